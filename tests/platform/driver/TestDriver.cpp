// A driver library for the tests: it links the program's shared platform and keeps a
// resource module of its own, as an interface driver does.
#include "platform/system/Resources.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "tests/platform/driver/TestDriverProbe.h"

#include <stdexcept>

HINSTANCE TestDriverResources();

extern "C" __attribute__((visibility("default"))) int TestDriverCall(TestDriverProbe* probe, int fail) {
    ResourceModuleScope resources(TestDriverResources());
    probe->app = AfxGetApp();
    probe->boxAnswer = MessageBoxW(nullptr, u"From the driver", u"Driver", MB_YESNO);
    LoadStringW(nullptr, 27110, probe->sharedText, 64);
    LoadStringW(nullptr, 61711, probe->ownText, 64);
    probe->resourceModule = AfxGetResourceHandle();
    probe->ownModule = TestDriverResources();
    if (fail)
        throw std::runtime_error("the driver failed");
    return 1;
}
