#include "engine/driver/CjeDrivers.h"

#include "engine/document/settings/CjeGlobal.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/driver/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

CxxFileSpec Folder(const std::string& path) {
    return CxxFileSpec(CxxTString().AssignNarrow(path));
}

std::vector<std::string> LibraryNames(CjeDrivers& drivers) {
    std::vector<std::string> names;
    for (int i = 0; i < drivers.GetDriverCount(); ++i)
        names.push_back(fs::path(drivers.GetDriverAt(i).m_file.GetNativePath()).filename().string());
    return names;
}

class DriverList : public testing::Test {
protected:
    DriverLayerGlobal global;
    BoxRecorder boxes;
    CjeDrivers drivers;
};

} // namespace

TEST_F(DriverList, DiscoveryLoadsOnlySoundLibrariesBelowTheDriversFolderAndPutsTheExampleLast) {
    // Drivers/Top.so lies in the folder itself; Vendor/ holds one library without the entry
    // point, one failing 102, one failing 103 and one with handshake status 1; Vendor/Deep/
    // holds a sound one; Example1/ and Example2/ each a library whose first type has ID 7.
    EXPECT_TRUE(drivers.DiscoverIn(Folder(std::string(UPEX_FAKE_DRIVER_TREE) + "/Drivers")));
    EXPECT_EQ(LibraryNames(drivers), (std::vector<std::string>{"Deep.so", "Second.so"}));
    ASSERT_EQ(drivers.GetFaceCount(), 2);
    EXPECT_EQ(drivers.GetFaceInfoAt(0).m_record.interfaceId, 41);
    EXPECT_EQ(drivers.GetFaceInfoAt(0).m_ports.Count(), 2u);
    EXPECT_EQ(drivers.GetFaceInfoAt(0).m_ports.At(1).GetName(), u"P1");
    EXPECT_EQ(RecordText(drivers.GetFaceInfoAt(1).m_record.name), u"Second");
    // Nothing stays loaded after discovery, and nothing was said about the refused ones.
    EXPECT_FALSE(drivers.GetDriverAt(0).IsLoaded());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DriverList, DiscoverySkipsLinksOutOfTheTreeAndFoldersReachedThroughLinks) {
    TempDir dir;
    const fs::path root = fs::path(dir.path()) / "Drivers";
    fs::create_directories(root / "Real");
    const fs::path outside = FakeDriverPath("Plain2");
    fs::copy_file(outside, root / "Real" / "Copy.so");
    fs::create_symlink(outside, root / "Real" / "Outside.so");
    fs::create_directory_symlink(fs::path(UPEX_FAKE_DRIVERS), root / "Linked");

    drivers.DiscoverIn(Folder(root.string()));
    EXPECT_EQ(LibraryNames(drivers), (std::vector<std::string>{"Copy.so"}));
}

// A driver that describes a type and a port at every index it is asked for would hold the
// start for ever. Its lists end where they start again or grow past what an interface has:
// what came before is kept, and the user is told that the driver failed, once for each
// reading of its lists.
TEST_F(DriverList, ADriverWhoseListsNeverEndIsReadOnlyAsFarAsTheyHold) {
    const std::u16string failed = u"The driver of the interface failed.";
    struct Case {
        const char* name;
        int types;
        std::size_t ports; // of each type
        int typeCalls, portCalls;
        bool portsEnd;
    };
    const Case cases[] = {
        // The same type and port every time: the port's repeat ends the reading.
        {"FloodSame", 1, 1, 1, 2, false},
        // A new port every time: the first type's list holds as many as a scan takes.
        {"FloodNew", 1, 256, 1, 257, false},
        // Types that end their ports: the same type again ends the list of types, new
        // ones end it at 64.
        {"FloodSameTypes", 1, 1, 2, 2, true},
        {"FloodNewTypes", 64, 1, 65, 64 * 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDriver fake(c.name);
        CjeDrivers list;
        boxes.texts.clear();
        ASSERT_TRUE(list.AddDriverFile(fake.File()));
        ASSERT_EQ(list.GetFaceCount(), c.types);
        for (int type = 0; type < c.types; ++type)
            EXPECT_EQ(list.GetFaceInfoAt(type).m_ports.Count(), c.ports);
        EXPECT_EQ(fake.Count(DriverCommand::kDescribeFace), c.typeCalls);
        EXPECT_EQ(fake.Count(DriverCommand::kDescribePort), c.portCalls);
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{failed});

        // The interface dialog's reading of the ports again keeps what the first did and
        // says so only when the ports themselves do not end.
        fake.ForgetCalls();
        boxes.texts.clear();
        list.GetDriverAt(0).m_handshake.flags |= 2;
        EXPECT_TRUE(list.RefreshPorts());
        for (int type = 0; type < c.types; ++type)
            EXPECT_EQ(list.GetFaceInfoAt(type).m_ports.Count(), c.ports);
        EXPECT_EQ(fake.Count(DriverCommand::kDescribePort), c.portCalls);
        EXPECT_EQ(boxes.texts.size(), c.portsEnd ? 0u : 1u);
    }
}

TEST_F(DriverList, LookUpsByGlobalNumberAndTheFallbacks) {
    EXPECT_THROW(drivers.GetFaceInfoAt(0), std::out_of_range);
    CjeFaceSpec spec;
    EXPECT_FALSE(drivers.SelectFaceSpec(spec));
    EXPECT_EQ(spec.m_handshake.flags, 0);
    EXPECT_EQ(spec.GetInterfaceName(), u"");

    ASSERT_TRUE(drivers.AddDriverFile(FakeDriverFile("NoPorts")));
    ASSERT_TRUE(drivers.AddDriverFile(FakeDriverFile("Face")));
    ASSERT_EQ(drivers.GetFaceCount(), 2);
    // Past the last type: the first driver's first type.
    EXPECT_EQ(drivers.GetFaceInfoAt(5).m_record.interfaceId, 50);
    EXPECT_EQ(drivers.GetDriverInfoForFace(1).m_file.GetNativePath(), FakeDriverPath("Face"));

    // A type without ports: false, with an initialised port.
    SetRecordText(spec.m_port.name, u"COM9");
    spec.m_port.kind = 3;
    EXPECT_FALSE(drivers.GetFaceSpecAt(spec, nullptr, 0));
    EXPECT_EQ(spec.m_faceInfo.interfaceId, 50);
    EXPECT_EQ(spec.GetPortName(), u"");
    EXPECT_EQ(spec.m_port.kind, 0);

    // The chosen port name wins over the remembered port, which wins over port 0.
    CjdPortVector* ports = nullptr;
    SetRecordText(spec.m_port.name, u"p1");
    EXPECT_TRUE(drivers.GetFaceSpecAt(spec, &ports, 1));
    EXPECT_EQ(spec.GetPortName(), u"P1");
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->Count(), 2u);
    SetRecordText(spec.m_port.name, u"gone");
    drivers.GetFaceInfoAt(1).m_rememberedPort = 1;
    EXPECT_TRUE(drivers.GetFaceSpecAt(spec, nullptr, 1));
    EXPECT_EQ(spec.GetPortName(), u"P1");
    SetRecordText(spec.m_port.name, u"gone");
    drivers.GetFaceInfoAt(1).m_rememberedPort = 9;
    EXPECT_TRUE(drivers.GetFaceSpecAt(spec, nullptr, 1));
    EXPECT_EQ(spec.GetPortName(), u"P0");

    int face = 0;
    int port = 0;
    SetRecordText(spec.m_port.name, u"P1");
    EXPECT_TRUE(drivers.FindFaceSpec(spec, &ports, face, port, true));
    EXPECT_EQ(face, 1);
    EXPECT_EQ(port, 1);
    spec.m_faceInfo.interfaceId = 99;
    EXPECT_FALSE(drivers.FindFaceSpec(spec, &ports, face, port, false));
    EXPECT_EQ(ports, nullptr);
    EXPECT_EQ(port, -1);
    // An ID that no driver offers selects the first type.
    EXPECT_FALSE(drivers.SelectFaceSpec(spec));
    EXPECT_EQ(spec.m_faceInfo.interfaceId, 50);
}

TEST_F(DriverList, ConnectKeepsTheLibraryOnlyWhenTheOpenSucceeded) {
    FakeDriver fake("Face");
    CjeFaceSpec spec;
    spec.m_driverFile = fake.File();

    fake->result[DriverCommand::kOpenFace] = 5;
    {
        CjeDriver driver;
        EXPECT_TRUE(driver.Connect(spec));
        EXPECT_TRUE(driver.IsLoaded());
        EXPECT_EQ(global.GetLastResult(), 5);
    }
    fake->result[DriverCommand::kOpenFace] = 0x8006;
    CjeDriver driver;
    EXPECT_FALSE(driver.Connect(spec));
    EXPECT_FALSE(driver.IsLoaded());
    EXPECT_EQ(global.GetLastResult(), 0x8006);
}

TEST_F(DriverList, IdentificationOrderPutsListedIdsFirstAndStopsAtThirteen) {
    ASSERT_TRUE(drivers.AddDriverFile(FakeDriverFile("Plain1")));
    ASSERT_TRUE(drivers.AddDriverFile(FakeDriverFile("Multi")));
    ASSERT_TRUE(drivers.AddDriverFile(FakeDriverFile("Plain2")));
    CjeDriverInfo* multi = &drivers.GetDriverAt(1);
    EXPECT_EQ(drivers.GetByKindPriority(0), multi);
    EXPECT_EQ(drivers.GetByKindPriority(1), multi);
    EXPECT_EQ(drivers.GetByKindPriority(2), &drivers.GetDriverAt(0));
    EXPECT_EQ(drivers.GetByKindPriority(3), &drivers.GetDriverAt(2));
    EXPECT_EQ(drivers.GetByKindPriority(4), nullptr);
    EXPECT_EQ(drivers.GetByKindPriority(13), nullptr);
}

TEST_F(DriverList, ScanWithoutFindAllStopsAfterTheFirstFind) {
    FakeDriver multi("Multi");
    FakeDriver plain("Plain2");
    ASSERT_TRUE(drivers.AddDriverFile(multi.File()));
    ASSERT_TRUE(drivers.AddDriverFile(plain.File()));
    multi.ForgetCalls();
    plain.ForgetCalls();

    ASSERT_TRUE(drivers.StartIdentify());
    EXPECT_EQ(drivers.GetPass(), 0);
    EXPECT_FALSE(drivers.IdentifyStep());
    EXPECT_EQ(drivers.GetPass(), 3);
    EXPECT_EQ(multi.Count(DriverCommand::kScanForFaces), 1);
    EXPECT_EQ(plain.Count(DriverCommand::kScanForFaces), 0);
    drivers.ReleaseAll();
    EXPECT_EQ(drivers.GetPass(), -1);
    EXPECT_FALSE(drivers.GetDriverAt(0).IsLoaded());

    // The driver's find marks its port.
    int face = 0;
    int port = 0;
    ASSERT_TRUE(drivers.FindFirstIdentified(face, port));
    EXPECT_EQ(face, 0);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(drivers.GetFaceInfoAt(face).m_record.interfaceId, 21);

    // The scan's record went with the drivers; a second scan makes a fresh one and runs as
    // the first did, with nothing found left over from it.
    multi.ForgetCalls();
    ASSERT_TRUE(drivers.StartIdentify());
    EXPECT_FALSE(drivers.IdentifyStep());
    EXPECT_EQ(drivers.GetPass(), 3);
    EXPECT_EQ(multi.Count(DriverCommand::kScanForFaces), 1);
    drivers.ReleaseAll();
    face = 0;
    port = 0;
    ASSERT_TRUE(drivers.FindFirstIdentified(face, port));
    EXPECT_EQ(drivers.GetFaceInfoAt(face).m_record.interfaceId, 21);
}

TEST_F(DriverList, ADriverThatThrowsWhileTheScanAsksItIsPassedOverOnTheWorker) {
    FakeDriver thrower("Plain2");
    FakeDriver finder("Plain1");
    ASSERT_TRUE(drivers.AddDriverFile(thrower.File()));
    ASSERT_TRUE(drivers.AddDriverFile(finder.File()));
    thrower->throwAt = DriverCommand::kScanForFaces;
    thrower.ForgetCalls();
    finder.ForgetCalls();

    // On a worker, as the program scans: what escaped there would end the program.
    std::thread worker([&] {
        if (drivers.StartIdentify())
            while (drivers.IdentifyStep()) {
            }
    });
    worker.join();
    EXPECT_GE(thrower.Count(DriverCommand::kScanForFaces), 1);
    EXPECT_EQ(finder.Count(DriverCommand::kScanForFaces), 1);
    int face = 0;
    int port = 0;
    ASSERT_TRUE(drivers.FindFirstIdentified(face, port));
    EXPECT_EQ(drivers.GetFaceInfoAt(face).m_record.interfaceId, 40);
    drivers.ReleaseAll();
}

TEST_F(DriverList, StoppingAScanBetweenStepsUnloadsTheDriverItWaitedFor) {
    ASSERT_TRUE(drivers.AddDriverFile(FakeDriverFile("Plain2")));
    ASSERT_TRUE(drivers.StartIdentify());
    EXPECT_TRUE(drivers.GetDriverAt(0).IsLoaded());
    drivers.ReleaseAll();
    EXPECT_FALSE(drivers.GetDriverAt(0).IsLoaded());
    EXPECT_EQ(drivers.GetDriverAt(0).m_loadCount, 0);
}

TEST_F(DriverList, ScanOnAWorkerWhileTheInterfaceThreadWatchesItsProgress) {
    FakeDriver first("Plain2");
    FakeDriver second("Face");
    ASSERT_TRUE(drivers.AddDriverFile(first.File()));
    ASSERT_TRUE(drivers.AddDriverFile(second.File()));
    first.ForgetCalls();
    second.ForgetCalls();

    std::atomic<bool> done{false};
    std::thread worker([&] {
        if (drivers.StartIdentify())
            while (drivers.IdentifyStep()) {
            }
        drivers.ReleaseAll();
        done = true;
    });
    int highest = -1;
    while (!done) {
        highest = std::max(highest, drivers.GetPass() * 10 + drivers.GetPosition());
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_LE(highest, 31);
    // Nobody found anything: every driver was asked once in each of the three passes.
    EXPECT_EQ(first.Count(DriverCommand::kScanForFaces), 3);
    EXPECT_EQ(second.Count(DriverCommand::kScanForFaces), 3);
    EXPECT_EQ(drivers.GetPass(), -1);
}
