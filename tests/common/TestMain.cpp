#include "core/CxxCore.h"
#include "framework/CaaFramework.h"
#include "framework/graph/CaaGraphRegister.h"
#include "media/CaaMediaRegister.h"
#include "resources/UpexResources.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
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
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    CxxRegisterCoreClasses();
    CaaRegisterFrameworkClasses();
    CaaRegisterGraphClasses();
    CaaRegisterMediaClasses();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
