/*
 * Checks the list of ports, first with entries added by hand and then filled through the device
 * set-up calls. The device tests build small dev and sys trees in a temporary directory and point
 * the device layer at them, so the results do not depend on the ports of the machine.
 * CountingSource supplies the set-up functions by name and puts counting wrappers in place of two
 * of them, which lets a test see which look-ups a listing made. Roots and source are set before
 * DeviceModuleStartup is called, and PortTest puts both back after each test.
 */
#include "core/CxxDevice.h"
#include "engine/records/CjdPort.h"
#include "platform/system/DeviceList.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
// The platform's device set-up calls, counting how often a device set is asked for and how
// often the "Ports" class is looked up. No HID library, so nothing else needs binding.
int g_classDevs = 0;
int g_classLookups = 0;

// The count goes up before the call is forwarded, so a request that fails or finds nothing is
// counted too.
HDEVINFO CountingClassDevs(const GUID* guid, LPCWSTR enumerator, HANDLE parent, DWORD flags) {
    ++g_classDevs;
    return SetupDiGetClassDevsW(guid, enumerator, parent, flags);
}
BOOL CountingClassGuids(LPCWSTR name, GUID* guids, DWORD count, DWORD* required) {
    ++g_classLookups;
    return SetupDiClassGuidsFromNameW(name, guids, count, required);
}

class CountingSource : public DeviceApiSource {
public:
    bool HasLibrary(const char* library) override { return std::strcmp(library, kSetupLibrary) == 0; }
    // The name is copied into a std::string so that == compares the characters; comparing the bare
    // pointers would compare addresses.
    void* Symbol(const char*, const char* name) override {
        const std::string n = name;
        if (n == "SetupDiGetClassDevsW")
            return reinterpret_cast<void*>(&CountingClassDevs);
        if (n == "SetupDiClassGuidsFromNameW")
            return reinterpret_cast<void*>(&CountingClassGuids);
        if (n == "SetupDiEnumDeviceInterfaces")
            return reinterpret_cast<void*>(&SetupDiEnumDeviceInterfaces);
        if (n == "SetupDiGetDeviceInterfaceDetailW")
            return reinterpret_cast<void*>(&SetupDiGetDeviceInterfaceDetailW);
        if (n == "SetupDiDestroyDeviceInfoList")
            return reinterpret_cast<void*>(&SetupDiDestroyDeviceInfoList);
        if (n == "SetupDiGetDeviceRegistryPropertyW")
            return reinterpret_cast<void*>(&SetupDiGetDeviceRegistryPropertyW);
        if (n == "SetupDiOpenDevRegKey")
            return reinterpret_cast<void*>(&SetupDiOpenDevRegKey);
        if (n == "SetupDiEnumDeviceInfo")
            return reinterpret_cast<void*>(&SetupDiEnumDeviceInfo);
        // A name not listed above gets null, so a further set-up function that the port code comes
        // to depend on has to be added to the list.
        return nullptr;
    }
};

// A /dev and /sys of the test's own with the named serial ports.
void MakeSerialPorts(const TempDir& dir, std::initializer_list<const char*> names) {
    // Both directories are made even when no names are given, which gives a machine that has a
    // valid device tree but no ports.
    fs::create_directories(dir.file("dev"));
    fs::create_directories(dir.file("sys/class/tty"));
    for (const char* name : names) {
        // A port needs two things: a directory sys/class/tty/<name>/device and an entry
        // dev/<name>. For "ttyUSB1" these are sys/class/tty/ttyUSB1/device and an empty file
        // dev/ttyUSB1.
        fs::create_directories(dir.file(std::string("sys/class/tty/") + name + "/device"));
        WriteBytes(dir.file(std::string("dev/") + name), {});
    }
    SetDeviceRoots(dir.file("dev"), dir.file("sys"));
}

class PortTest : public ::testing::Test {
protected:
    // A source is a local of the test body and is already destroyed here, so its pointer has to be
    // cleared before the start-up runs again, even when an assertion ended the test early. The
    // start-up comes last so that later tests find the functions bound from the defaults.
    void TearDown() override {
        SetDeviceApiSource(nullptr);
        SetDeviceRoots("", "");
        DeviceModuleStartup();
    }
};
} // namespace

TEST(CjdPortVector, AddingAndFindingPorts) {
    CjdPortVector ports;
    EXPECT_TRUE(ports.AddPort(u"COM3", 1, 3, false));
    // The same name, kind and number update the existing entry: the count stays 1 and present goes
    // to 1. AddPort returns true for an update as well as for a new entry.
    EXPECT_TRUE(ports.AddPort(u"COM3", 1, 3, true));
    ASSERT_EQ(ports.Count(), 1u);
    EXPECT_EQ(ports.At(0).m_record.present, 1);
    EXPECT_FALSE(ports.At(0).m_identified);
    EXPECT_TRUE(ports.AddPort(u"COM3", 1, 3, false)); // not present now: the word stays
    EXPECT_EQ(ports.At(0).m_record.present, 1);
    EXPECT_TRUE(ports.AddPort(u"com3", 1, 3, true)); // another spelling is another port
    EXPECT_EQ(ports.Count(), 2u);

    // The two searches differ: FindByName ignores case and gives the first match, index 0
    // ("COM3"), while FindPort wants the exact spelling, kind and number and gives index 1.
    EXPECT_EQ(ports.FindByName(u"com3"), 0);
    EXPECT_EQ(ports.FindPort(u"com3", 1, 3), 1);
    EXPECT_EQ(ports.FindPort(u"COM3", 2, 3), -1);
    EXPECT_EQ(ports.FindByName(u"COM4"), -1);
    EXPECT_THROW(ports.At(2), std::out_of_range);

    ports.AddPort(std::u16string(100, u'p'), 5, 0, true);
    EXPECT_EQ(ports.At(2).GetName().size(), 79u);

    // In these cases the number is the run of digits that ends the name: "/tmp/x9/dev/ttyACM2"
    // gives 2 and not 9, and "A0B07" gives 7. A name without digits at its end gives 0, so
    // "Bluetooth" cannot be told from "/dev/ttyS0" by number.
    struct Case {
        const char16_t* name;
        std::int32_t number;
    } numbers[] = {{u"COM3", 3},       {u"COM12", 12},    {u"/dev/ttyUSB12", 12}, {u"/tmp/x9/dev/ttyACM2", 2},
                   {u"/dev/ttyS0", 0}, {u"Bluetooth", 0}, {u"A0B07", 7}};
    for (const auto& c : numbers)
        EXPECT_EQ(CjdPortVector::PortNumberOfName(c.name), c.number) << Utf16ToUtf8(c.name);
}

TEST_F(PortTest, TheMachinesSerialPortsAreListedWithTheirNumbers) {
    TempDir dir;
    MakeSerialPorts(dir, {"ttyUSB1", "ttyUSB12"});
    ASSERT_TRUE(DeviceModuleStartup());
    CjdPortVector ports;
    ports.EnumerateAll();
    ASSERT_EQ(ports.Count(), 2u);
    EXPECT_EQ(Utf16ToUtf8(ports.At(0).GetName()), dir.file("dev/ttyUSB1"));
    EXPECT_EQ(ports.At(0).m_record.number, 1);
    EXPECT_EQ(ports.At(1).m_record.number, 12);
    EXPECT_EQ(ports.At(1).m_record.kind, 1);
    EXPECT_EQ(ports.At(1).m_record.present, 1);

    // Listing again finds the same ports, and the "Ports" class lists them too.
    ports.At(0).m_record.present = 0;
    // The entry's present word was cleared just before, so the 1 checked below has to come from
    // this second listing, which updates the entry and adds no duplicate.
    EXPECT_TRUE(ports.EnumerateComPorts());
    EXPECT_EQ(ports.Count(), 2u);
    EXPECT_EQ(ports.At(0).m_record.present, 1);
    CjdPortVector other;
    // A fresh list is used because AddPort merges equal ports: in the first list the count would
    // be 2 whether or not this call found anything.
    EXPECT_TRUE(other.EnumerateOtherPorts());
    EXPECT_EQ(other.Count(), 2u);
}

TEST_F(PortTest, AnEmptyInterfaceSetEndsTheListing) {
    TempDir dir;
    MakeSerialPorts(dir, {});
    CountingSource source;
    SetDeviceApiSource(&source);
    ASSERT_TRUE(DeviceModuleStartup());
    // The counters are cleared after the start-up, so only calls made by the listings below are
    // counted.
    g_classDevs = g_classLookups = 0;
    CjdPortVector ports;
    EXPECT_TRUE(ports.EnumerateComPorts());
    ports.EnumerateAll();
    EXPECT_EQ(ports.Count(), 0u);
    // One device set for EnumerateComPorts and one for EnumerateAll. EnumerateComPorts returned
    // true although it found no port.
    EXPECT_EQ(g_classDevs, 2);
    EXPECT_EQ(g_classLookups, 0); // the "Ports" class was never asked for
    EXPECT_FALSE(ports.EnumerateOtherPorts());
    EXPECT_EQ(g_classLookups, 1);

    // Without the device set-up functions nothing is found and nothing is lost.
    SetDeviceApiSource(nullptr);
    UnbindDeviceApi();
    ports.AddPort(u"Demo", 7, 0, true);
    // With no functions bound EnumerateComPorts returns false, unlike on the machine without ports
    // above. The port added by hand stays in the list after all three calls.
    EXPECT_FALSE(ports.EnumerateComPorts());
    EXPECT_FALSE(ports.EnumerateOtherPorts());
    ports.EnumerateAll();
    EXPECT_EQ(ports.Count(), 1u);
}
