// What a view's printing (and print preview) passes between its steps: the pages asked
// for, the page being printed, the area to draw in, and the printer chosen.
//
// The print dialog is a hook the application installs (tests install none): without one
// a print job goes to the default printer settings, which a program can point at a PDF
// file or a print queue.
#pragma once

#include "platform/base/AfxTypes.h"
#include "platform/gdi/PrinterDC.h"

#include <string>

class CPrintInfo {
public:
    // Pages not yet known: the view is asked after each page whether to go on.
    static constexpr UINT kUnknownMaxPage = 0xFFFF;

    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    // The range the user chose, inside the document's pages.
    UINT GetFromPage() const;
    UINT GetToPage() const;
    void SetPageRange(UINT from, UINT to) {
        m_nFromPage = from;
        m_nToPage = to;
    }

    BOOL m_bDirect = FALSE;  // no dialog
    BOOL m_bPreview = FALSE; // drawing for the print preview
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    // Two formats on two lines: the page text for one page and for two pages shown.
    std::u16string m_strPageDesc = u"Page %u\nPages %u-%u\n";
    CRect m_rectDraw; // logical units of the page being drawn
    void* m_lpUserData = nullptr;
    PrinterSettings m_printer;

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = kUnknownMaxPage;
    UINT m_nFromPage = 0; // 0: from the first page
    UINT m_nToPage = 0;   // 0: to the last page
};

// Shows the print dialog for the job; false cancels it.
using PrintDialogHook = bool (*)(CPrintInfo& info);
void SetPrintDialogHook(PrintDialogHook hook);
PrintDialogHook GetPrintDialogHook();
void SetDefaultPrinterSettings(const PrinterSettings& settings);
// The common print dialog (printer or file, page range, copies): a hook the program
// installs at start-up with SetPrintDialogHook. The job's settings come in as the dialog's
// first choice; false when the user cancels.
bool ToolkitPrintDialog(CPrintInfo& info);
const PrinterSettings& GetDefaultPrinterSettings();

// The printer the views lay out for outside a print job: the PDF file or queue of the
// default settings, else the system's default print queue. False when there is neither, so
// a machine without printers gets no printer context at all.
bool GetPrinterDeviceDefaults(PrinterSettings& settings);
// The same without starting the system's print service: asking it loads the print libraries
// and may wait on a print server, which a window that only lays out for a printer it may never
// use should not pay for. The default queue is asked only once something that prints has
// asked GetPrinterDeviceDefaults; until then only the default settings answer.
bool GetKnownPrinterDeviceDefaults(PrinterSettings& settings);
// The name of the system's default print queue, empty without one. Replaceable so that
// tests decide whether a printer exists; returns the previous query. The new query counts
// as not asked yet.
using SystemPrinterQuery = std::u16string (*)();
SystemPrinterQuery SetSystemPrinterQuery(SystemPrinterQuery query);
