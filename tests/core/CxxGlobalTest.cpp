#include "core/CxxGlobal.h"
#include "core/CxxResourceStrings.h"
#include "core/CxxRuntime.h"
#include "platform/system/CFile.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"
#include "resources/resource.h"
#include "tests/core/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace cxx_global_test {

namespace {
// A number the string table leaves empty.
constexpr unsigned kMissing = 29;
} // namespace

TEST(CxxMsg, TextsAreCachedAndMissingNumbersShareTheFallback) {
    CxxMsg msg;
    const CxxTString& decimal = msg.GetText(IDS_DECIMAL_SEPARATOR);
    EXPECT_EQ(decimal, u".");
    EXPECT_EQ(&msg.GetText(IDS_DECIMAL_SEPARATOR), &decimal); // loaded once, then kept

    const CxxTString& seven = msg.GetText(kMissing);
    EXPECT_EQ(seven, u"!29!");
    CxxTString out;
    EXPECT_FALSE(msg.LoadText(kMissing, out));
    EXPECT_EQ(out, u"!29!");
    msg.GetText(123);
    EXPECT_EQ(seven, u"!123!"); // the next miss overwrites the shared fallback
    EXPECT_EQ(msg.Find(kMissing), nullptr);

    EXPECT_TRUE(msg.LoadText(IDS_DECIMAL_SEPARATOR, out));
    EXPECT_EQ(out, u".");
    EXPECT_TRUE(msg.Insert(5, u"five"));
    EXPECT_TRUE(msg.Insert(5, u"other")); // an existing entry is kept
    EXPECT_EQ(msg.GetText(5), u"five");
    EXPECT_EQ(msg.Find(0xFFFFFFFFu), nullptr);
}

namespace {
class CountingGlobal : public CxxGlobal {
public:
    void Tick() override { ++ticks; }
    int ticks = 0;
};

class FakeTimerService : public ThreadTimerService {
public:
    UINT_PTR Start(UINT periodMs, std::function<void()> callback) override {
        timers[++lastId] = {periodMs, std::move(callback)};
        return lastId;
    }
    void Stop(UINT_PTR id) override { timers.erase(id); }
    std::map<UINT_PTR, std::pair<UINT, std::function<void()>>> timers;
    UINT_PTR lastId = 0;
};
} // namespace

TEST(CxxGlobal, OneGlobalObjectOwnsTheTableAndTheTick) {
    EXPECT_EQ(CxxGlobal::Get(), nullptr);
    CxxMsg& processTable = CxxMessages();
    FakeTimerService timers;
    ThreadTimerService* previous = SetThreadTimerService(&timers);
    {
        CountingGlobal global;
        EXPECT_EQ(CxxGlobal::Get(), &global);
        EXPECT_EQ(&CxxMessages(), &global.m_msg);
        EXPECT_FALSE(global.m_started);
        ASSERT_TRUE(global.Start());
        EXPECT_TRUE(global.m_started);
        CallTimerHook();
        EXPECT_EQ(global.ticks, 1);

        // The hook timer runs the tick every 5 ms; a second start replaces the first timer.
        ASSERT_TRUE(global.StartHookTimer());
        ASSERT_TRUE(global.StartHookTimer());
        ASSERT_EQ(timers.timers.size(), 1u);
        EXPECT_EQ(timers.timers.begin()->second.first, 5u);
        timers.timers.begin()->second.second();
        EXPECT_EQ(global.ticks, 2);

        global.m_msg.GetText(IDS_DECIMAL_SEPARATOR);
        EXPECT_FALSE(global.m_msg.empty());
        global.Shutdown();
        EXPECT_TRUE(global.m_msg.empty());
    }
    // Destruction stops the timer and clears the pointer; the hook then does nothing.
    EXPECT_TRUE(timers.timers.empty());
    EXPECT_EQ(CxxGlobal::Get(), nullptr);
    EXPECT_EQ(&CxxMessages(), &processTable);
    CallTimerHook();
    SetThreadTimerService(previous);
}

TEST(CxxGlobal, MessageBoxesFormatTheirArgumentsAndAnswer) {
    MessageBoxRecorder boxes(IDYES);
    CoreSetAppName(u"uPEXa");
    // An outside text full of conversions is shown as it is: it is an argument, not a format.
    EXPECT_FALSE(CxxGlobal::ErrorBoxById(IDS_COULD_NOT_READ_FILE, u"C:\\data\\50%s %n %d.csv"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"Could not read file 'C:\\data\\50%s %n %d.csv'");
    EXPECT_EQ(boxes.boxes[0].caption, u"uPEXa");
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONERROR | MB_OK | MB_SETFOREGROUND);

    EXPECT_FALSE(CxxGlobal::WarningBoxById(kMissing));
    EXPECT_EQ(boxes.boxes.back().text, u"!29!");
    EXPECT_EQ(boxes.boxes.back().type & MB_ICONMASK, MB_ICONWARNING);

    EXPECT_TRUE(CxxGlobal::AskYesNo(u"Delete %d items?", 3));
    EXPECT_EQ(boxes.boxes.back().text, u"Delete 3 items?");
    EXPECT_EQ(boxes.boxes.back().type & (MB_TYPEMASK | MB_ICONMASK), MB_YESNO | MB_ICONQUESTION);
    boxes.Answer(IDNO);
    EXPECT_FALSE(CxxGlobal::AskYesNo(u"Again?"));
    boxes.Answer(IDOK);
    EXPECT_TRUE(CxxGlobal::AskOkCancel(u"Go on?"));
    boxes.Answer(IDCANCEL);
    EXPECT_FALSE(CxxGlobal::AskOkCancel(u"Go on?"));
    EXPECT_FALSE(CxxGlobal::NotImplemented());
    EXPECT_EQ(boxes.boxes.back().text, u"Sorry, not implemented yet.");

    // A text longer than a box takes is cut at 1023 characters.
    CxxGlobal::InfoBox(u"%s", CxxTString(3000, u'x'));
    EXPECT_EQ(boxes.boxes.back().text.size(), 1023u);
    EXPECT_EQ(boxes.boxes.back().type & MB_ICONMASK, MB_ICONINFORMATION);
    CoreSetAppName(u"");
}

TEST(LoadStringRing, FourRotatingBuffersAndTheMissingText) {
    const char16_t* first = LoadStringRing(nullptr, IDS_DECIMAL_SEPARATOR);
    const char16_t* second = LoadStringRing(nullptr, 999999);
    LoadStringRing(nullptr, IDS_DECIMAL_SEPARATOR);
    LoadStringRing(nullptr, IDS_DECIMAL_SEPARATOR);
    const char16_t* fifth = LoadStringRing(nullptr, 0);
    EXPECT_EQ(fifth, first);
    EXPECT_NE(second, first);
    EXPECT_EQ(std::u16string(second), u"Missing string resource");
    EXPECT_EQ(std::u16string(fifth), u"Missing string resource"); // id 0 never has a text
    EXPECT_EQ(std::u16string(LoadStringRing(nullptr, IDS_COULD_NOT_WRITE_FILE)),
              u"Could not write to file '%s'");
    EXPECT_STREQ(LoadStringRingA(nullptr, IDS_DECIMAL_SEPARATOR), ".");
    EXPECT_STREQ(LoadStringRingA(nullptr, 1), "Missing string resource");
}

TEST(ResourceLibrary, CompanionNameFollowsTheProgramFile) {
    EXPECT_EQ(ResourceLibraryPathFor(u"/opt/a.b/bin/uPEXa"), u"/opt/a.b/bin/uPEXaR.so");
    EXPECT_EQ(ResourceLibraryPathFor(u"C:\\App\\X.EXE"), u"C:\\App\\XR.so");
    EXPECT_EQ(ResourceLibraryPathFor(u"/x/prog.v2.bin"), u"/x/prog.v2R.so");
}

TEST(ResourceLibrary, ReplacesTheProgramsTextsUntilFreed) {
    // A library that is not there changes nothing.
    EXPECT_FALSE(LoadResourceLibrary(u"/nonexistent/uPEXaR.so"));
    EXPECT_EQ(std::u16string(LoadStringRing(nullptr, IDS_DECIMAL_SEPARATOR)), u".");

    // With no name, the program's companion is loaded (core_testsR.so beside this test).
    ASSERT_TRUE(std::filesystem::exists(ToNativePath(ResourceLibraryPathFor(GetProgramFilePath()))));
    ASSERT_TRUE(LoadResourceLibrary(nullptr));
    EXPECT_EQ(std::u16string(LoadStringRing(nullptr, IDS_DECIMAL_SEPARATOR)), u",");
    EXPECT_EQ(std::u16string(LoadStringRing(nullptr, 60001)), u"only in the library");
    // Texts the library lacks still come from the program.
    EXPECT_EQ(std::u16string(LoadStringRing(nullptr, IDS_COULD_NOT_WRITE_FILE)),
              u"Could not write to file '%s'");
    // Made the framework's resource module (as the application does), it feeds the table.
    AfxSetResourceHandle(GetCurrentStringModule());
    {
        CxxMsg msg;
        EXPECT_EQ(msg.GetText(IDS_COULD_NOT_READ_FILE), u"Datei '%s' nicht lesbar");
    }
    FreeResourceLibrary();
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    EXPECT_EQ(std::u16string(LoadStringRing(nullptr, IDS_DECIMAL_SEPARATOR)), u".");
    EXPECT_EQ(std::u16string(LoadStringRing(nullptr, 60001)), u"Missing string resource");
}

} // namespace cxx_global_test
