// The document whose buttons the tool bar shows, as the program gives it to the bar. The bar
// sits below the program's document and application and reaches them only through this.
#pragma once

#include "app/bars/CbarDocumentSite.h"

// The members below are asked only while there is a current document.
class CbarToolSite : public CbarDocumentSite {
public:
    // The kind of the document's active window (7 Graph to 17), 0 when it has none.
    virtual int ActiveWindowKind() = 0;
    // Whether the document has a window of the kind, and whether it is shown.
    virtual bool HasWindowOfKind(int kind) = 0;
    virtual bool IsWindowKindVisible(int kind) = 0;
    // Whether the notes are locked against editing; locked offers only the button that
    // unlocks them.
    virtual bool NotesLocked() = 0;
};
