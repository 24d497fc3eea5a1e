#include "app/HelpPages.h"

#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxMsg.h"
#include "platform/system/DesktopOpener.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"

namespace {

constexpr UINT kHelpNotOpened = 61703;

const char16_t* PageName(HelpPage page) {
    switch (page) {
    case HelpPage::Contents:
        return u"Help/index.html";
    case HelpPage::Quick:
        return u"Help/Quick.html";
    case HelpPage::OnlineSupport:
        return u"uPEXa.htm";
    }
    return u"";
}

} // namespace

std::u16string HelpPagePath(HelpPage page) {
    CxxTString path;
    ProgramDataPath(PageName(page), path);
    return path;
}

namespace {

// The box names the page's file, so that the user can open it by hand (no browser or opener
// may be installed); the opener's reason follows when there is one.
void TellPageNotOpened(const std::u16string& path, const std::u16string& reason) {
    CxxTString text = CxxMessages().GetText(kHelpNotOpened);
    text.append(u"\n\n").append(CxxFormat(CxxMessages().GetText(IDS_HELP_PAGE_FILE).c_str(), path));
    if (!reason.empty())
        text.append(u"\n\n").append(reason);
    AfxMessageBox(text.c_str(), MB_ICONWARNING);
}

} // namespace

bool OpenHelpPage(HelpPage page) {
    const std::u16string path = HelpPagePath(page);
    if (!CxxFileSpec(path).Exists()) {
        TellPageNotOpened(path, {});
        return false;
    }
    CWinApp* app = AfxGetApp();
    if (app)
        app->DoWaitCursor(1);
    // The opener's end comes later (it may find no browser): the box then comes from the
    // event loop, the path travelling with it.
    const bool started = OpenWithDesktop(path, [path](const DesktopOpenOutcome& outcome) {
        if (!outcome.opened)
            TellPageNotOpened(path, outcome.reason);
    });
    if (app)
        app->DoWaitCursor(-1);
    return started;
}
