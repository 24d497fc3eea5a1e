// The document whose state a bar shows, as the program gives it to the bar at construction.
// The bars sit below the program's document and application and reach them only through
// this, so a bar without it cannot be made.
#pragma once

class CjeDoc;

class CbarDocumentSite {
public:
    virtual ~CbarDocumentSite() = default;
    // The engine side of the document the user works on; null when none is open.
    virtual CjeDoc* CurrentDocument() = 0;
};
