/*
 * Holds the process-wide printer defaults and the print dialog hook, settles a job's page range
 * and runs Qt's print dialog. ToolkitPrintDialog copies the job's settings into a QPrinter, lets
 * the dialog change it and copies the result back. A cancelled dialog leaves the CPrintInfo as it
 * was.
 */
#include "platform/CPrintInfo.h"

#include "platform/CWinApp.h"
#include "platform/CWnd.h"
#include "platform/qt/QtWindow.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

PrintDialogHook g_printDialog = nullptr;

PrinterSettings& DefaultSettings() {
    // Made on first use, so it is ready even for a caller that runs during static initialisation.
    static PrinterSettings settings;
    return settings;
}

} // namespace

// Zero means no choice and gives the first page. With pages 1 to 10, a wish for 15 gives 10. The
// inner max keeps the upper bound from falling below the lower one, for which std::clamp is
// undefined.
UINT CPrintInfo::GetFromPage() const {
    if (m_nFromPage == 0)
        return m_nMinPage;
    return std::clamp(m_nFromPage, m_nMinPage, std::max(m_nMinPage, m_nMaxPage));
}

UINT CPrintInfo::GetToPage() const {
    if (m_nToPage == 0)
        return m_nMaxPage;
    // The lower bound is the settled first page, so a range from 5 to 3 becomes page 5 alone.
    return std::clamp(m_nToPage, GetFromPage(), std::max(GetFromPage(), m_nMaxPage));
}

void SetPrintDialogHook(PrintDialogHook hook) {
    g_printDialog = hook;
}

PrintDialogHook GetPrintDialogHook() {
    return g_printDialog;
}

void SetDefaultPrinterSettings(const PrinterSettings& settings) {
    DefaultSettings() = settings;
}

const PrinterSettings& GetDefaultPrinterSettings() {
    return DefaultSettings();
}

bool ToolkitPrintDialog(CPrintInfo& info) {
    winqt::EnsureApplication();
    QPrinter printer(QPrinter::HighResolution);
    const PrinterSettings& wanted = info.m_printer;
    // An output file takes precedence over a printer name.
    if (!wanted.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdU16String(wanted.outputFile));
    } else if (!wanted.printerName.empty()) {
        printer.setPrinterName(QString::fromStdU16String(wanted.printerName));
    }
    printer.setPageOrientation(wanted.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Paper sizes are kept in tenths of a millimetre: 2100 by 2970 becomes 210 by 297 mm.
    printer.setPageSize(
        QPageSize(QSizeF(wanted.paperWidth / 10.0, wanted.paperHeight / 10.0), QPageSize::Millimeter));
    printer.setCopyCount(std::max(1, wanted.copies));

    QWidget* parent = nullptr;
    if (CWnd* main = AfxGetMainWnd())
        if (QWidget* w = winqt::WidgetOf(main->m_hWnd))
            parent = w->window();
    QPrintDialog dialog(&printer, parent);
    const bool known = info.GetMaxPage() != CPrintInfo::kUnknownMaxPage;
    if (known) {
        dialog.setMinMax(static_cast<int>(info.GetMinPage()), static_cast<int>(info.GetMaxPage()));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    } else {
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;

    PrinterSettings chosen = wanted;
    // The user may have switched between file and printer, so the one not chosen is cleared; a
    // file name left behind would win the next time.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        chosen.outputFile = printer.outputFileName().toStdU16String();
        chosen.printerName.clear();
    } else {
        chosen.outputFile.clear();
        chosen.printerName = printer.printerName().toStdU16String();
    }
    chosen.copies = printer.copyCount();
    chosen.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    const QSizeF paper = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    // Adding 0.5 rounds to the nearest tenth, where the cast alone would cut off.
    chosen.paperWidth = static_cast<int>(paper.width() * 10 + 0.5);
    chosen.paperHeight = static_cast<int>(paper.height() * 10 + 0.5);
    info.m_printer = chosen;
    // QPrinter reports page 0 when no range is set, and the job's range then stays.
    if (dialog.printRange() == QAbstractPrintDialog::PageRange && printer.fromPage() > 0)
        info.SetPageRange(static_cast<UINT>(printer.fromPage()), static_cast<UINT>(printer.toPage()));
    return true;
}
