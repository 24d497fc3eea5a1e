#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdGlobal.h"
#include "engine/records/CjdHostCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// A driver's entry point that answers every command with a chosen result and remembers
// what it was sent.
struct FakeDriver {
    std::int32_t answer = 0;
    std::vector<std::int32_t> codes;
    void* lastP = nullptr;
    std::intptr_t lastA = 0;
    std::int32_t openedId = 0;
    std::int32_t openedPort = 0;
};
FakeDriver* g_driver = nullptr;

std::int32_t FakeEntry(std::int32_t code, void* p, std::intptr_t a, std::intptr_t) {
    g_driver->codes.push_back(code);
    g_driver->lastP = p;
    g_driver->lastA = a;
    // An open reads the interface and port it is given and describes what it opened.
    if (code == DriverCommand::kOpenFace && p && a) {
        g_driver->openedId = static_cast<FaceInfoRecord*>(p)->interfaceId;
        g_driver->openedPort = reinterpret_cast<PortRecord*>(a)->number;
        static_cast<FaceInfoRecord*>(p)->inputCount = 6;
        reinterpret_cast<PortRecord*>(a)->kind = 4;
    }
    return g_driver->answer;
}

// The engine globals as the services see them: a quiet-step count of their own.
class QuietGlobal : public CjdGlobal {
public:
    int32_t GetQuietDepth() const override { return quietDepth; }
    int32_t quietDepth = 0;
};

// Tables knowing one class, "temperature" with code 2, and one unit, "degC" in it.
class FakeTables : public CjdHostTables {
public:
    bool GetSensorClassName(std::int32_t code, CxxTString& out) override {
        out = u"Unknown";
        if (code != 2)
            return false;
        out = u"temperature";
        return true;
    }
    bool SensorClassIndex(const CxxTString& name, std::int32_t& code) override {
        if (thrower)
            throw std::runtime_error("table broken");
        code = name.EqualsNoCase(u"temperature") ? 2 : 0;
        return code != 0;
    }
    bool IsSensorClass(const CxxTString& name) override { return name.EqualsNoCase(u"temperature"); }
    bool SensorClassText(const CxxTString& name, CxxTString& out) override {
        out = name;
        if (!IsSensorClass(name))
            return false;
        out = u"temperature";
        return true;
    }
    bool UnitTableLookup(std::int32_t& code, const CxxTString& unit, const CxxTString& cls) override {
        seenUnit = unit;
        code = unit == u"degC" && (cls.empty() || IsSensorClass(cls)) ? 7 : 0;
        return code != 0;
    }
    bool TranslateUnit(const CxxTString& unit, const CxxTString& cls, CxxTString& out) override {
        out = unit;
        std::int32_t code;
        if (!UnitTableLookup(code, unit, cls))
            return false;
        out = u"\u00B0C";
        return true;
    }
    bool IsKnownUnitInClass(const CxxTString& unit, const CxxTString& cls) override {
        std::int32_t code;
        return UnitTableLookup(code, unit, cls);
    }
    bool thrower = false;
    CxxTString seenUnit;
};

class HostCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_driver = &driver;
        SetHostTables(&tables);
    }
    void TearDown() override {
        SetHostTables(nullptr);
        SetHostFrames(nullptr);
        g_driver = nullptr;
    }
    FakeDriver driver;
    FakeTables tables;
};
} // namespace

TEST_F(HostCallbackTest, WrappersStoreTheResultAndSucceedOnZeroOnly) {
    QuietGlobal global;
    CjdDriverEntry unbound;
    EXPECT_EQ(unbound.Call(DriverCommand::kHandshake), 0x8001);
    EXPECT_FALSE(unbound.Command(DriverCommand::kHandshake));
    EXPECT_EQ(global.GetLastResult(), 0x8001);

    CjdDriverEntry entry(&FakeEntry);
    driver.answer = 5; // a status without the failure bit
    EXPECT_FALSE(entry.Command(DriverCommand::kRescanInputs));
    EXPECT_EQ(global.GetLastResult(), 5);
    FaceInfoRecord face;
    InitFaceInfoRecord(&face);
    face.interfaceId = 40;
    PortRecord port;
    InitPortRecord(&port);
    port.number = 3;
    EXPECT_TRUE(entry.Open(face, port)); // opening accepts it
    // The driver read the host's records and what it wrote came back into them.
    EXPECT_EQ(driver.openedId, 40);
    EXPECT_EQ(driver.openedPort, 3);
    EXPECT_EQ(face.inputCount, 6);
    EXPECT_EQ(port.kind, 4);
    driver.answer = 0x8000 | 12;
    EXPECT_FALSE(entry.Open(face, port));
    EXPECT_EQ(global.GetLastResult(), 0x800C);

    // The idle command and the link poll leave lastResult as it was.
    global.SetLastResult(0x8042);
    driver.answer = 3;
    entry.Idle();
    EXPECT_EQ(global.GetLastResult(), 0x8042);
    FaceSessionRecord session;
    InitFaceSessionRecord(&session);
    EXPECT_FALSE(entry.PollLink(session));
    driver.answer = 0;
    EXPECT_TRUE(entry.PollLink(session));
    EXPECT_EQ(global.GetLastResult(), 0x8042);
    EXPECT_EQ(driver.codes, (std::vector<std::int32_t>{113, 106, 106, 101, 115, 115}));

    EXPECT_TRUE(entry.SetHostCallback());
    EXPECT_EQ(driver.lastP, reinterpret_cast<void*>(&HostCallback));
    EXPECT_EQ(global.GetLastResult(), 0);
}

TEST_F(HostCallbackTest, ServicesAnswerFromTheInstalledTables) {
    QuietGlobal global;
    char16_t out[16] = {};
    HostServiceRecord r{};
    r.outText = out;
    r.outText2 = out;
    r.capacity = 16;

    struct Case {
        std::int32_t service;
        const char16_t* textA;
        const char16_t* textB;
        std::int32_t number;
        std::int32_t result;
        std::int32_t numberAfter;
        const char16_t* outAfter;
    } cases[] = {
        {0, nullptr, nullptr, 2, 0, 2, u"temperature"},
        {0, nullptr, nullptr, 9, 0x8000, 9, u"Unknown"},
        {1, nullptr, u"TEMPERATURE", 0, 0, 2, u""},
        {1, nullptr, u"light", 5, 0x8000, 0, u""},
        {2, nullptr, u"temperature", 0, 0, 0, u""},
        {2, nullptr, u"light", 0, 0x8000, 0, u""},
        {3, nullptr, u"Temperature", 0, 0, 0, u"temperature"},
        {3, nullptr, u"light", 0, 0x8000, 0, u"light"},
        {4, u"degC", u"", 0, 0, 7, u""},
        {4, u"degC", u"light", 0, 0x8000, 0, u""},
        {5, u"degC", u"temperature", 0, 0, 0, u"\u00B0C"},
        {5, u"V", nullptr, 0, 0x8000, 0, u"V"},
        {6, u"degC", nullptr, 0, 0, 0, u""},
        {6, u"K", nullptr, 0, 0x8000, 0, u""},
    };
    for (const auto& c : cases) {
        out[0] = 0;
        r.textA = c.textA;
        r.textB = c.textB;
        r.number = c.number;
        global.SetLastResult(0x8011);
        EXPECT_EQ(HostCallback(c.service, &r, 0, 0), c.result) << c.service;
        EXPECT_EQ(r.number, c.numberAfter) << c.service;
        EXPECT_EQ(std::u16string(out), std::u16string(c.outAfter)) << c.service;
        EXPECT_EQ(global.GetLastResult(), 0) << c.service;
    }

    // Without tables, or without a record, the look-ups fail.
    EXPECT_EQ(HostCallback(0, nullptr, 0, 0), 0x8000);
    SetHostTables(nullptr);
    r.number = 2;
    EXPECT_EQ(HostCallback(0, &r, 0, 0), 0x8000);
}

TEST_F(HostCallbackTest, BoundaryServicesAndFailures) {
    HostServiceRecord r{};
    // Without the driver layer's global object nothing is served.
    EXPECT_EQ(HostCallback(9, &r, 0, 0), 0x8001);

    QuietGlobal global;
    EXPECT_EQ(HostCallback(10, &r, 0, 0), 0x8001);
    EXPECT_EQ(HostCallback(-1, &r, 0, 0), 0x8001);
    EXPECT_EQ(HostCallback(9, nullptr, 0, 0), 0);
    EXPECT_EQ(HostCallback(8, nullptr, 0, 0), 0x8000);
    global.quietDepth = 1;
    EXPECT_EQ(HostCallback(8, nullptr, 0, 0), 0);

    // An exception in a service never reaches the driver.
    tables.thrower = true;
    r.textB = u"temperature";
    EXPECT_EQ(HostCallback(1, &r, 0, 0), 0x8003);
}

TEST_F(HostCallbackTest, TextsAreBoundedBothWays) {
    QuietGlobal global;
    // Service 0 with room for four units writes three and a terminator.
    char16_t out[8];
    std::fill(std::begin(out), std::end(out), u'#');
    HostServiceRecord r{};
    r.outText = out;
    r.capacity = 4;
    r.number = 2;
    EXPECT_EQ(HostCallback(0, &r, 0, 0), 0);
    EXPECT_EQ(std::u16string(out, 4), std::u16string(u"tem\0", 4));
    EXPECT_EQ(out[4], u'#');
    // No room at all: nothing written.
    r.capacity = 0;
    out[0] = u'#';
    EXPECT_EQ(HostCallback(0, &r, 0, 0), 0);
    EXPECT_EQ(out[0], u'#');

    // A unit text without a terminator is read no further than 1024 units.
    std::vector<char16_t> endless(4096, u'u');
    r.textA = endless.data();
    r.textB = nullptr;
    EXPECT_EQ(HostCallback(6, &r, 0, 0), 0x8000);
    EXPECT_EQ(tables.seenUnit.size(), kHostTextLimit);
}

TEST_F(HostCallbackTest, SweepsFromADriverThreadLeaveLastResultAlone) {
    QuietGlobal global;
    struct Sink : CjdHostFrames {
        bool ForwardFrame(const void* frame) override {
            seen = frame;
            return true;
        }
        const void* seen = nullptr;
    } sink;
    int frame = 42;
    global.SetLastResult(0x8005); // an error the user-interface thread is reporting
    std::int32_t without = -1, with = -1;
    std::thread driverThread([&] {
        without = HostCallback(7, &frame, 0, 0);
        SetHostFrames(&sink);
        with = HostCallback(7, &frame, 0, 0);
    });
    driverThread.join();
    EXPECT_EQ(without, 0x8000);
    EXPECT_EQ(with, 0);
    EXPECT_EQ(sink.seen, &frame);
    EXPECT_EQ(global.GetLastResult(), 0x8005);
}

namespace {

// A library entry that notes how many callers are inside it at once. The first caller stays
// inside until the other thread is about to call, and a good while after, so that a second
// caller let in would be seen inside.
std::atomic<int> g_inside{0};
std::atomic<int> g_mostInside{0};
std::atomic<bool> g_otherAboutToCall{false};

std::int32_t CountingEntry(std::int32_t code, void*, std::intptr_t, std::intptr_t) {
    const int now = g_inside.fetch_add(1) + 1;
    int most = g_mostInside.load();
    while (now > most && !g_mostInside.compare_exchange_weak(most, now)) {
    }
    if (code == 140) {
        while (!g_otherAboutToCall.load())
            std::this_thread::yield();
        for (int k = 0; k < 20000; ++k)
            std::this_thread::yield();
    }
    if (code == 101) {
        // A call from inside the library on the same thread (a driver's prompt lets the
        // program's tick run) is let in.
        CjdDriverEntry again(&CountingEntry);
        again.Call(102);
    }
    g_inside.fetch_sub(1);
    return 0;
}

} // namespace

TEST(DriverEntry, CallsIntoOneLibraryNeverOverlapAcrossThreads) {
    // The scan holds the library on purpose while the tick's link polls wait: with the steady
    // clock a busy machine would pass their limit and give the library up.
    const DriverCallClock previousClock = SetDriverCallClock([]() -> std::uint64_t { return 0; });
    g_mostInside = 0;
    g_otherAboutToCall = false;
    CjdDriverEntry scan(&CountingEntry);
    CjdDriverEntry tick(&CountingEntry);
    std::thread worker([&] { scan.Call(140); });
    // The program's tick, while the scan is inside.
    while (g_inside.load() == 0)
        std::this_thread::yield();
    g_otherAboutToCall = true;
    for (int k = 0; k < 100; ++k)
        tick.Call(115);
    worker.join();
    EXPECT_EQ(g_mostInside.load(), 1);
    EXPECT_EQ(tick.Call(101), 0);
    EXPECT_EQ(g_mostInside.load(), 2); // the same thread's own call from inside
    SetDriverCallClock(previousClock);
}
