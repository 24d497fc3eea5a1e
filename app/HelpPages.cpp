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

bool OpenHelpPage(HelpPage page) {
    const std::u16string path = HelpPagePath(page);
    CWinApp* app = AfxGetApp();
    if (app)
        app->DoWaitCursor(1);
    const bool opened = CxxFileSpec(path).Exists() && OpenWithDesktop(path);
    if (app)
        app->DoWaitCursor(-1);
    if (!opened) {
        // The box names the page's file, so that the user can open it by hand (no browser
        // or opener may be installed).
        CxxTString text = CxxMessages().GetText(kHelpNotOpened);
        text.append(u"\n\n").append(CxxFormat(CxxMessages().GetText(IDS_HELP_PAGE_FILE).c_str(), path));
        AfxMessageBox(text.c_str(), MB_ICONWARNING);
    }
    return opened;
}
