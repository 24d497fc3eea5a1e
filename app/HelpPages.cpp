#include "app/HelpPages.h"

#include "core/CxxFileSpec.h"
#include "platform/system/DesktopOpener.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"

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
    if (!opened)
        AfxMessageBox(kHelpNotOpened, MB_ICONWARNING);
    return opened;
}
