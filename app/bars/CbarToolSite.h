// The document whose buttons the tool bar shows, as the program gives it to the bar. The bar
// sits below the program's document and application and reaches them only through this.
#pragma once

#include "app/bars/CbarDocumentSite.h"
#include "framework/CaaWindowKind.h"

#include <vector>

class CbarToolSite : public CbarDocumentSite {
public:
    // The pictures of the data windows' own buttons, in the program's order of its data
    // windows; asked with or without a document.
    virtual std::vector<int> WindowButtonImages() = 0;

    // The members below are asked only while there is a current document.
    // The kind of the document's active data window, None when it has none.
    virtual WindowKind ActiveWindowKind() = 0;
    // The kinds of the data windows the document has, in the program's order of its data
    // windows, and whether a window of a kind is shown.
    virtual std::vector<WindowKind> OpenWindowKinds() = 0;
    virtual bool IsWindowKindVisible(WindowKind kind) = 0;
    // Whether the notes are locked against editing; locked offers only the button that
    // unlocks them.
    virtual bool NotesLocked() = 0;
};
