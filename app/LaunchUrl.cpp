#include "app/LaunchUrl.h"

#include "platform/system/CaseFold.h"
#include "platform/system/DesktopOpener.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"

namespace {

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() > prefix.size() && EqualsNoCaseSimple(text.substr(0, prefix.size()), prefix);
}

} // namespace

bool IsLaunchableAddress(std::u16string_view address) {
    for (char16_t c : address)
        if (c < 0x20 || c == 0x7F)
            return false;
    return StartsWithNoCase(address, u"http://") || StartsWithNoCase(address, u"https://") ||
           StartsWithNoCase(address, u"mailto:");
}

int LaunchUrl(const std::u16string& address) {
    if (!IsLaunchableAddress(address))
        return 0;
    CWinApp* app = AfxGetApp();
    if (app)
        app->DoWaitCursor(1);
    const bool opened = OpenWithDesktop(address);
    if (app)
        app->DoWaitCursor(-1);
    if (opened)
        return 33;
    AfxMessageBox(IDS_BROWSER_LAUNCH_FAILED, MB_ICONWARNING);
    return 0;
}
