// What a view's printing (and print preview) passes between its steps: the pages asked
// for, the page being printed, the area to draw in, the printer chosen, and why a job
// failed.
//
// Every print that is not direct shows the toolkit's print dialog (the system's printers,
// a PDF file, the page range, copies); tests answer that dialog as a user would, or through
// the common print dialog's hook (platform/controls/CommonDialogs.h).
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
    // Why the job failed, in words for the user (which printer or file, and what went wrong);
    // empty when it printed or was cancelled.
    std::u16string m_failure;

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = kUnknownMaxPage;
    UINT m_nFromPage = 0; // 0: from the first page
    UINT m_nToPage = 0;   // 0: to the last page
};

// The printer settings of the program's run: Print Setup's choice and the last print
// dialog's (printer or file, paper, copies), which the next print starts from.
void SetDefaultPrinterSettings(const PrinterSettings& settings);
const PrinterSettings& GetDefaultPrinterSettings();
// The common print dialog for a job (printer or PDF file, page range, copies). The job's
// settings come in as the dialog's first choice; OK leaves the choice in the job and keeps
// the printer or file for the next print. False when the user cancels.
bool ToolkitPrintDialog(CPrintInfo& info);

// The printer the views lay out for outside a print job: the PDF file or queue of the
// default settings, else the system's default print queue. False when there is neither, so
// a machine without printers gets no printer context at all.
bool GetPrinterDeviceDefaults(PrinterSettings& settings);
// The same without starting the system's print service: asking it loads the print libraries
// and may wait on a print server, which a window that only lays out for a printer it may never
// use should not pay for. The default queue is asked only once something that prints has
// asked GetPrinterDeviceDefaults; until then only the default settings answer.
bool GetKnownPrinterDeviceDefaults(PrinterSettings& settings);
// The printer a print counts its pages for before its dialog shows: the defaults as above,
// else (no printer installed) a PDF file on the default paper, which the print dialog offers
// on every machine. Its file is never written: it serves the layout only.
PrinterSettings GetPrintLayoutDefaults();
// The name of the system's default print queue, empty without one. Replaceable so that
// tests decide whether a printer exists; returns the previous query. The new query counts
// as not asked yet.
using SystemPrinterQuery = std::u16string (*)();
SystemPrinterQuery SetSystemPrinterQuery(SystemPrinterQuery query);
