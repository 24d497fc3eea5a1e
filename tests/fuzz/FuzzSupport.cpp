#include "tests/fuzz/FuzzSupport.h"

#include "core/CxxCore.h"
#include "core/CxxEval.h"
#include "framework/CaaFramework.h"
#include "framework/graph/CaaGraphRegister.h"
#include "media/CaaMediaRegister.h"
#include "platform/system/Utf.h"
#include "platform/windows/MessageBox.h"
#include "resources/UpexResources.h"

#include <clocale>
#include <cstdlib>
#include <string_view>

void FuzzStartOnce() {
    static const bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        std::setlocale(LC_ALL, "C");
        AfxSetInstanceHandle(UpexMainResources());
        AfxSetResourceHandle(nullptr);
        CxxRegisterCoreClasses();
        CaaRegisterFrameworkClasses();
        CaaRegisterGraphClasses();
        CaaRegisterMediaClasses();
        CxxEval::InitKeywords();
        // A reader that cannot go on tells the user with a box (a sound whose file is
        // missing, a damaged document); nobody is there to press its button.
        SetMessageBoxHook(
            [](const MessageBoxRequest& request) { return DefaultMessageBoxAnswer(request.type); });
        return true;
    }();
    (void)started;
}

std::u16string FuzzText(const std::uint8_t* data, std::size_t size) {
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}
