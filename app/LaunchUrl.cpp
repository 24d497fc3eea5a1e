/*
 * Lets through a few kinds of address and hands them to the desktop's opener. The callback may run
 * after LaunchUrl has returned, so it holds its own copy of the address for the message.
 */
#include "app/LaunchUrl.h"

#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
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
    // One control character anywhere, such as a tab or line break, refuses the whole address.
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
    // An opener that finds no browser says so when it ends, after this has returned.
    const bool started = OpenWithDesktop(address, [address](const DesktopOpenOutcome& outcome) {
        if (outcome.opened)
            return;
        CxxTString text = CxxMessages().GetText(IDS_BROWSER_LAUNCH_FAILED);
        text.append(u"\n\n").append(address).append(u"\n\n").append(outcome.reason);
        AfxMessageBox(text.c_str(), MB_ICONWARNING);
    });
    if (app)
        app->DoWaitCursor(-1);
    return started ? 33 : 0;
}
