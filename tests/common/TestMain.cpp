#include "core/CxxCore.h"
#include "framework/CaaFramework.h"
#include "framework/graph/CaaGraphRegister.h"
#include "media/CaaMediaRegister.h"
#include "resources/UpexResources.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    // Tests run in the "C" locale unless they switch on purpose (see LocaleGuard).
    std::setlocale(LC_ALL, "C");
    AfxSetInstanceHandle(UpexMainResources());
    AfxSetResourceHandle(nullptr);
    CxxRegisterCoreClasses();
    CaaRegisterFrameworkClasses();
    CaaRegisterGraphClasses();
    CaaRegisterMediaClasses();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
