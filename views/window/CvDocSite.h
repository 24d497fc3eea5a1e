// What the data windows need of the program's document beyond the framework document: the
// engine document they draw, the layout record their moves feed, whether the program
// tiled the windows itself, the printer context broadcast and the document's handler of
// popup-menu commands. The program's document implements it; the windows below the
// program cannot name that class.
#pragma once

#include "platform/base/WinDef.h"
#include "platform/docview/CDocument.h"

#include <string>

class CDC;
class CDocument;
class CPrintInfo;
class CWnd;
class CjeDoc;
struct WINDOWPOS;

class CvDocSite {
public:
    virtual ~CvDocSite() = default;
    virtual CjeDoc& GetEngineDoc() = 0;
    // Records the window layout; clears the tiled flag for a move, size, show or hide.
    virtual void OnWindowPosChange(CWnd* window, const WINDOWPOS* position) = 0;
    virtual bool AreWindowsTiled() const = 0;
    // A printer context made from the printer defaults when none is given, broadcast to
    // every view with the PrinterDC hint.
    virtual void BroadcastPrinterDC(CDC* dc, CPrintInfo* info) = 0;
    // Commands 57000 to 57499 that no view tool took.
    virtual void OnPopupMenuCommand(unsigned id) = 0;

    // --- the Scope window ---
    // The scope's menu at a point of the Scope view (client coordinates), while the scope
    // is ready or capturing.
    virtual void ShowScopeMenu(POINT point) = 0;
    // The status bar's Cursor pane shows the readout (an empty text blanks it).
    virtual void ShowCursorPaneText(const std::u16string& text) = 0;
    // The main frame's scope bars bring their buttons in line with the scope at once.
    virtual void UpdateScopeBars() = 0;

    // --- the Notes window ---
    // Opens a link the user clicked in the notes through the main window's command; only
    // web and mail addresses are ever opened.
    virtual void OpenLink(const std::u16string& address) = 0;
    // The main window lays its bars out again (the tool bar's notes buttons follow the notes).
    virtual void RecalcMainLayout() = 0;
};

// The site of a framework document, or null when it is not the program's document.
inline CvDocSite* DocSiteOf(CDocument* document) {
    return dynamic_cast<CvDocSite*>(document);
}
