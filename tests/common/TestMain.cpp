// The main of every test program, compiled into each one: it starts the libraries that the
// program links the way the program's start-up does (resources, then class registration),
// and no others, so a test program needs only its own library and what that one needs. The
// build says which are linked (UPEX_TEST_START_... in upex_test).
#if UPEX_TEST_START_PLATFORM
#include "platform/system/Resources.h"
#include "platform/system/Utf.h"
#include "platform/windows/MessageBox.h"
#include "resources/UpexResources.h"
#endif
#if UPEX_TEST_START_CORE
#include "core/CxxCore.h"
#endif
#if UPEX_TEST_START_FRAMEWORK
#include "framework/CaaFramework.h"
#endif
#if UPEX_TEST_START_GRAPH
#include "framework/graph/CaaGraphRegister.h"
#endif
#if UPEX_TEST_START_MEDIA
#include "media/CaaMediaRegister.h"
#endif

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Each test program keeps its settings in a folder of its own, removed at exit: the profile
// the bars and dialogs write must be neither the user's nor shared with the other test
// programs that ctest runs at the same time (they would read each other's sizes).
void UsePrivateConfigFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/upex-test-config-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return;
    static std::string folder;
    folder = pattern;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
}

} // namespace

int main(int argc, char** argv) {
    UsePrivateConfigFolder();
    // Tests run in the "C" locale unless they switch on purpose (see LocaleGuard); with
    // UPEX_TEST_KEEP_LOCALE=1 they keep the environment's, as the program does when the
    // toolkit starts, so that one run shows what a user's number formatting changes.
    const char* keep = std::getenv("UPEX_TEST_KEEP_LOCALE");
    if (keep && std::string_view(keep) == "1") {
        const char* name = std::setlocale(LC_ALL, "");
        std::printf("Tests run in the locale \"%s\" of the environment\n", name ? name : "(unavailable)");
        if (!name)
            return 2;
    } else {
        std::setlocale(LC_ALL, "C");
    }
#if UPEX_TEST_START_PLATFORM
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    // A box shows on screen unless a test answers it, and no one would click it here: a box
    // that no test expected fails the test that showed it, with its text.
    SetMessageBoxHook([](const MessageBoxRequest& request) {
        ADD_FAILURE() << "a message box no test answers: " << Utf16ToUtf8(request.text);
        return DefaultMessageBoxAnswer(request.type);
    });
#endif
#if UPEX_TEST_START_CORE
    CxxRegisterCoreClasses();
#endif
#if UPEX_TEST_START_FRAMEWORK
    CaaRegisterFrameworkClasses();
#endif
#if UPEX_TEST_START_GRAPH
    CaaRegisterGraphClasses();
#endif
#if UPEX_TEST_START_MEDIA
    CaaRegisterMediaClasses();
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
