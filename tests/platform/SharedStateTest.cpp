#include "platform/system/Resources.h"
#include "platform/system/SharedLibrary.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "tests/platform/driver/TestDriverProbe.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::u16string Loaded(UINT id) {
    char16_t buffer[64] = {};
    LoadStringW(nullptr, id, buffer, 64);
    return buffer;
}

struct RecordingBox {
    RecordingBox() {
        previous = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            return IDNO;
        });
    }
    ~RecordingBox() { SetMessageBoxHook(previous); }
    MessageBoxHook previous;
    std::vector<std::u16string> texts;
};

} // namespace

// A library the system installed is found by its versioned file name, where Open takes a
// bare name as one in the current folder; a function is bound with its own type, and a
// missing one leaves its slot empty.
TEST(SharedPlatformState, InstalledLibrariesAreFoundByNameAndTheirFunctionsBoundByType) {
    SharedLibrary local;
    EXPECT_FALSE(local.Open("libm.so.6"));
    SharedLibrary libm;
    ASSERT_TRUE(libm.OpenInstalled("libm.so.6")) << libm.LastError();
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(libm.Bind("cos", cosine));
    EXPECT_EQ(cosine(0.0), 1.0);
    int (*missing)() = +[] { return 1; };
    EXPECT_FALSE(libm.Bind("no_such_function_here", missing));
    EXPECT_EQ(missing, nullptr);
}

// A driver library shares the program's platform (one copy of it in the process), so it
// sees the program's application object and message-box hook; only its resources are its
// own, and only while the program is calling into it.
TEST(SharedPlatformState, DriverSeesTheProgramsStateAndItsOwnStringsDuringTheCall) {
    SharedLibrary driver;
    ASSERT_TRUE(driver.Open(UPEX_TEST_DRIVER_PATH)) << driver.LastError();
    auto call = reinterpret_cast<TestDriverEntry>(driver.Symbol("TestDriverCall"));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(driver.Symbol("_Z19TestDriverResourcesv"), nullptr) << "the driver exports only its entry";

    CWinApp app;
    RecordingBox box;
    const std::u16string programText = Loaded(27110);
    ASSERT_FALSE(programText.empty());
    ASSERT_TRUE(Loaded(61711).empty());
    const HINSTANCE before = AfxExchangeResourceHandle(nullptr);
    AfxSetResourceHandle(before);

    TestDriverProbe probe;
    EXPECT_EQ(call(&probe, 0), 1);
    EXPECT_EQ(probe.app, &app);
    EXPECT_EQ(probe.boxAnswer, IDNO);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], u"From the driver");
    EXPECT_EQ(std::u16string(probe.sharedText), u"Driver's own text");
    EXPECT_EQ(std::u16string(probe.ownText), u"Only in the driver");
    EXPECT_EQ(probe.resourceModule, probe.ownModule);

    // After the call the program's own texts are found again, also after a call that threw.
    EXPECT_EQ(Loaded(27110), programText);
    EXPECT_TRUE(Loaded(61711).empty());
    TestDriverProbe failed;
    EXPECT_THROW(call(&failed, 1), std::runtime_error);
    EXPECT_EQ(std::u16string(failed.ownText), u"Only in the driver");
    EXPECT_EQ(Loaded(27110), programText);
    EXPECT_EQ(AfxExchangeResourceHandle(before), before);
}
