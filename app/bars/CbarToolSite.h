// The document whose buttons the tool bar shows, as the program gives it to the bar. The bar
// sits below the program's document and application and reaches them only through this.
#pragma once

#include "app/bars/CbarDocumentSite.h"
#include "framework/CaaWindowKind.h"

// The members below are asked only while there is a current document.
class CbarToolSite : public CbarDocumentSite {
public:
    // The kind of the document's active data window, None when it has none.
    virtual WindowKind ActiveWindowKind() = 0;
    // Whether the document has a window of the kind, and whether it is shown.
    virtual bool HasWindowOfKind(WindowKind kind) = 0;
    virtual bool IsWindowKindVisible(WindowKind kind) = 0;
    // Whether the notes are locked against editing; locked offers only the button that
    // unlocks them.
    virtual bool NotesLocked() = 0;
};
