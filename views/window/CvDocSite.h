// What the data windows need of the program's document beyond the framework document: the
// engine document they draw, the layout record their moves feed, whether the program
// tiled the windows itself, the printer context broadcast and the document's handler of
// popup-menu commands. The program's document implements it; the windows below the
// program cannot name that class.
#pragma once

#include "platform/docview/CDocument.h"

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
};

// The site of a framework document, or null when it is not the program's document.
inline CvDocSite* DocSiteOf(CDocument* document) {
    return dynamic_cast<CvDocSite*>(document);
}
