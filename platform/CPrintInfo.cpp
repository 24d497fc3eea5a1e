#include "platform/CPrintInfo.h"

#include <algorithm>

namespace {

PrintDialogHook g_printDialog = nullptr;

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
