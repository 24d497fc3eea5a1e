#include "platform/docview/CPrintInfo.h"

#include "platform/controls/CommonDialogs.h"

#include <QDir>
#include <QPrinterInfo>

#include <algorithm>
#include <utility>

namespace {

std::u16string QuerySystemPrinter() {
    return QPrinterInfo::defaultPrinterName().toStdU16String();
}

SystemPrinterQuery g_systemPrinter = &QuerySystemPrinter;
// Set once the system has been asked for its default queue (the print service is running in
// this process from then on, so asking again costs little).
bool g_systemAsked = false;

PrinterSettings& DefaultSettings() {
    static PrinterSettings settings;
    return settings;
}

} // namespace

UINT CPrintInfo::GetFromPage() const {
    if (m_nFromPage == 0)
        return m_nMinPage;
    return std::clamp(m_nFromPage, m_nMinPage, std::max(m_nMinPage, m_nMaxPage));
}

UINT CPrintInfo::GetToPage() const {
    if (m_nToPage == 0)
        return m_nMaxPage;
    return std::clamp(m_nToPage, GetFromPage(), std::max(GetFromPage(), m_nMaxPage));
}

void SetDefaultPrinterSettings(const PrinterSettings& settings) {
    DefaultSettings() = settings;
}

const PrinterSettings& GetDefaultPrinterSettings() {
    return DefaultSettings();
}

bool GetPrinterDeviceDefaults(PrinterSettings& settings) {
    settings = DefaultSettings();
    if (!settings.outputFile.empty() || !settings.printerName.empty())
        return true;
    if (!g_systemPrinter)
        return false;
    g_systemAsked = true;
    settings.printerName = g_systemPrinter();
    return !settings.printerName.empty();
}

bool GetKnownPrinterDeviceDefaults(PrinterSettings& settings) {
    const PrinterSettings& chosen = DefaultSettings();
    if (g_systemAsked || !chosen.outputFile.empty() || !chosen.printerName.empty())
        return GetPrinterDeviceDefaults(settings);
    settings = chosen;
    return false;
}

PrinterSettings GetPrintLayoutDefaults() {
    PrinterSettings settings;
    if (!GetPrinterDeviceDefaults(settings))
        settings.outputFile =
            QDir::temp().filePath(QStringLiteral("upex-layout-unused.pdf")).toStdU16String();
    return settings;
}

SystemPrinterQuery SetSystemPrinterQuery(SystemPrinterQuery query) {
    // Another system: its queue has not been asked for yet.
    g_systemAsked = false;
    return std::exchange(g_systemPrinter, query);
}

bool ToolkitPrintDialog(CPrintInfo& info) {
    // The common print dialog, with its own hook for tests and its modal run.
    const bool known = info.GetMaxPage() != CPrintInfo::kUnknownMaxPage;
    DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION;
    if (!known)
        flags |= PD_NOPAGENUMS;
    CPrintDialog dialog(FALSE, flags);
    dialog.m_settings = info.m_printer;
    // The dialog pages within the job's pages (a job of unknown length offers no range).
    dialog.m_pd.nMinPage = static_cast<WORD>(std::min<UINT>(info.GetMinPage(), 0xFFFF));
    dialog.m_pd.nMaxPage = static_cast<WORD>(std::min<UINT>(info.GetMaxPage(), 0xFFFF));
    dialog.m_pd.nFromPage = static_cast<WORD>(std::min<UINT>(info.GetFromPage(), 0xFFFF));
    dialog.m_pd.nToPage = static_cast<WORD>(std::min<UINT>(info.GetToPage(), 0xFFFF));
    if (dialog.DoModal() != IDOK)
        return false;
    info.m_printer = dialog.m_settings;
    if (dialog.PrintRange())
        info.SetPageRange(static_cast<UINT>(dialog.GetFromPage()), static_cast<UINT>(dialog.GetToPage()));
    // The printer or file stays chosen for the next print, as Print Setup's choice does; the
    // document's name and the number of copies are this job's alone.
    PrinterSettings kept = dialog.m_settings;
    kept.documentName.clear();
    kept.copies = 1;
    SetDefaultPrinterSettings(kept);
    return true;
}
