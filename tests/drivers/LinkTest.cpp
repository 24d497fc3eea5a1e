// The link operations on the core's link, and the port lists of the driver.
#include "core/CxxDevice.h"
#include "drivers/example/CjdLink.h"
#include "drivers/example/CjdxDriver.h"
#include "drivers/example/CjdxPorts.h"
#include "platform/system/DeviceList.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/drivers/DriverTestFace.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Checks byte ring reads that take the whole request or nothing, the link functions while no port
// is open, and the port lists built from a mask of kinds. The lists come from device folders that
// the tests create, whose roots must be set before the device module starts. The driver's GetPort
// keeps its list between calls and builds it anew at index 0 or when the kinds change.
TEST(Link, RingReadTakesAllOrNothingAcrossTheEnd) {
    CxxByteRing ring;
    ring.Create(16);
    BYTE bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<BYTE>(i);
    // Move the offsets to 14, then put six bytes in: 14, 15, 0, 1, 2, 3.
    ASSERT_EQ(ring.Write(bytes, 14), 14u);
    BYTE scratch[16];
    ASSERT_EQ(ring.Read(scratch, 14), 14u);
    const BYTE six[6] = {14, 15, 0, 1, 2, 3};
    ASSERT_EQ(ring.Write(six, 6), 6u);

    BYTE out[8] = {};
    EXPECT_FALSE(RingRead(ring, out, 7)) << "fewer than asked: nothing taken";
    EXPECT_EQ(ring.Count(), 6u);
    // The five bytes lie in two pieces, two at offsets 14 and 15 and three from offset 0, and must
    // come out joined in order.
    ASSERT_TRUE(RingRead(ring, out, 5));
    EXPECT_EQ(std::vector<BYTE>(out, out + 5), (std::vector<BYTE>{14, 15, 0, 1, 2}));
    EXPECT_EQ(ring.Count(), 1u);
    ASSERT_TRUE(RingReadLocked(ring, out, 1));
    EXPECT_EQ(out[0], 3);

    // A request for zero bytes could be met by an empty ring, so its refusal shows that the ring's
    // existence is checked as well.
    ring.Destroy();
    EXPECT_FALSE(RingReadLocked(ring, out, 0)) << "a ring that does not exist";
}

TEST(Link, OperationsOnAClosedLinkReturnAtOnce) {
    ManualClock clock; // frozen: a wait would never end
    // Closing first makes the test independent of a link that an earlier one left open.
    ClosePort();
    ASSERT_FALSE(IsLinkOpen());
    EXPECT_EQ(LinkReadByte(), -1);
    // The purge must leave this timeout of 20 as it was.
    SetByteTimeout(20);
    LinkPurge(3, 50, 3000);
    EXPECT_EQ(GetByteTimeout(), 20);
    BYTE b = 0;
    EXPECT_FALSE(LinkRead(1, &b));
    EXPECT_TRUE(LinkClose());
}

namespace {

class Ports : public ::testing::Test {
protected:
    // The roots are shared by the whole process, so they are cleared and the module started again;
    // later tests would otherwise look in this test's temporary folders.
    void TearDown() override {
        SetDeviceRoots("", "");
        DeviceModuleStartup();
    }
};

class PortDriver : public CjdxDriver {};

} // namespace

TEST_F(Ports, ListsByKindWithTheSerialPlaceholdersFirst) {
    TempDir dir;
    fs::create_directories(dir.file("dev"));
    // The port is described twice, by a node under dev and by a device entry under sys, both with
    // the same name.
    fs::create_directories(dir.file("sys/class/tty/ttyUSB3/device"));
    WriteBytes(dir.file("dev/ttyUSB3"), {});
    SetDeviceRoots(dir.file("dev"), dir.file("sys"));
    ASSERT_TRUE(DeviceModuleStartup());

    CjdPortVector ports;
    RebuildPortList(ports, 1);
    // Nine placeholders, COM1 to COM9, marked not present, come before the one real port. Its
    // number 3 is taken from the end of ttyUSB3.
    ASSERT_EQ(ports.Count(), 10u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ports.At(i).GetName(), CxxFormat(u"COM%d", i + 1));
        EXPECT_EQ(ports.At(i).m_record.present, 0);
        EXPECT_EQ(ports.At(i).m_record.number, i + 1);
    }
    EXPECT_EQ(Utf16ToUtf8(ports.At(9).GetName()), dir.file("dev/ttyUSB3"));
    EXPECT_EQ(ports.At(9).m_record.number, 3);
    EXPECT_EQ(ports.At(9).m_record.present, 1);

    RebuildPortList(ports, 2);
    ASSERT_EQ(ports.Count(), 1u);
    EXPECT_EQ(ports.At(0).GetName(), u"USB");
    EXPECT_EQ(ports.At(0).m_record.kind, 2);

    // The kinds are bits that can be combined: one Bluetooth entry, three LPT and ten USB-PP make
    // 14. USB-PP numbers start above 100, so the tenth is 110.
    RebuildPortList(ports, 4 | 8 | 16);
    ASSERT_EQ(ports.Count(), 14u);
    EXPECT_EQ(ports.At(0).GetName(), u"Bluetooth");
    EXPECT_EQ(ports.At(3).GetName(), u"LPT3");
    EXPECT_EQ(ports.At(13).GetName(), u"USB-PP10");
    EXPECT_EQ(ports.At(13).m_record.number, 110);
}

TEST_F(Ports, GetPortRebuildsAtIndexZeroOrForOtherKinds) {
    PortDriver driver;
    FaceInfoRecord info;
    InitFaceInfoRecord(&info);
    info.portKind = 4;
    PortRecord port;
    ASSERT_TRUE(driver.GetPort(&info, &port, 0));
    EXPECT_EQ(RecordText(port.name), u"LPT1");
    // A marker in the kept list shows whether it was rebuilt.
    driver.m_ports.At(2).m_record.number = 99;
    ASSERT_TRUE(driver.GetPort(&info, &port, 2));
    EXPECT_EQ(port.number, 99) << "index 2 with the same kinds reuses the list";
    // Kind 4 has three ports, at indexes 0 to 2. A false return is how a caller stepping through
    // the indexes learns that the list has ended.
    EXPECT_FALSE(driver.GetPort(&info, &port, 3)) << "past the last port";
    ASSERT_TRUE(driver.GetPort(&info, &port, 0));
    ASSERT_TRUE(driver.GetPort(&info, &port, 2));
    EXPECT_EQ(port.number, 3) << "index 0 rebuilt it";

    info.portKind = 8;
    ASSERT_TRUE(driver.GetPort(&info, &port, 3));
    EXPECT_EQ(RecordText(port.name), u"USB-PP4") << "other kinds rebuild at any index";
}
