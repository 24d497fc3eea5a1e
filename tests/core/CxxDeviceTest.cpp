/*
 * Exercises device binding, port and HID listing, and the open, read, write and close path without
 * real hardware. A fake function source drives the binding cases, while the other tests build a
 * small /dev and /sys tree in a temporary directory, with a pseudo-terminal or a FIFO as the
 * device node. Roots are set before DeviceModuleStartup, and listing and opening follow it. The
 * open port, the bound function table and the roots are shared by the whole process, so the
 * fixture resets them after each test.
 */
#include "core/CxxDevice.h"
#include "platform/system/DeviceList.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The device libraries as a test wants them: present or not, with functions left out.
class FakeSource : public DeviceApiSource {
public:
    bool HasLibrary(const char* library) override { return libraries.count(library) > 0; }
    void* Symbol(const char* library, const char* name) override {
        // A name in missing is absent whichever library is asked for it. The address handed out
        // otherwise only has to be non-null: Dummy has none of the real signatures, so nothing may
        // be called through a table bound to this source.
        if (!libraries.count(library) || missing.count(name))
            return nullptr;
        return reinterpret_cast<void*>(&Dummy);
    }
    static void Dummy() {}
    std::set<std::string> libraries{kSetupLibrary, kHidLibrary};
    std::set<std::string> missing;
};

// Rebinds to the platform layer and the real /dev and /sys when a test ends.
class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        // This also runs when an ASSERT leaves a test early, so a port left open there is closed
        // too. The source and roots are reset before the startup call, which binds again from
        // them.
        ClosePort();
        SetDeviceApiSource(nullptr);
        SetDeviceRoots("", "");
        DeviceModuleStartup();
    }
};

// The port listing as the interface-driver layer does it: the serial-port interfaces
// and, for each, the "PortName" of its key.
std::vector<std::string> ListPortNames() {
    std::vector<std::string> names;
    HDEVINFO set = CallSetupDiGetClassDevs(&GUID_DEVINTERFACE_COMPORT, nullptr, nullptr,
                                           DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // An unbound table ends here as well, which is how the binding test gets an empty list.
    if (set == INVALID_HANDLE_VALUE)
        return names;
    SP_DEVICE_INTERFACE_DATA data;
    for (DWORD i = 0; CallSetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_COMPORT, i, &data);
         ++i) {
        DWORD required = 0;
        // Called without a buffer, this just reports the size needed, and the second call fills a
        // buffer of that size. cbSize takes the size of the fixed structure, not that of the
        // buffer.
        CallSetupDiGetDeviceInterfaceDetail(set, &data, nullptr, 0, &required, nullptr);
        std::vector<BYTE> buffer(required);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device;
        // Leaving by break rather than return lets the set still be destroyed below.
        if (!CallSetupDiGetDeviceInterfaceDetail(set, &data, detail, required, nullptr, &device))
            break;
        HKEY key = CallSetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV,
                                            KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key, u"PortName", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            // The size is in bytes, so a 22-byte value makes 11 UTF-16 units. The name is then
            // passed as a bare pointer, so the stored value has to include its terminating zero.
            std::vector<char16_t> name(size / 2);
            if (RegQueryValueExW(key, u"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name.data()),
                                 &size) == ERROR_SUCCESS)
                names.push_back(Utf16ToUtf8(name.data()));
        }
        RegCloseKey(key);
    }
    CallSetupDiDestroyDeviceInfoList(set);
    return names;
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}
} // namespace

TEST_F(DeviceTest, BindingNeedsEveryRequiredFunctionOfALoadedLibrary) {
    FakeSource source;
    SetDeviceApiSource(&source);
    // HidD_SetOutputReport may be missing without harm, but losing SetupDiEnumDeviceInfo unbinds
    // the HID functions too, although their library is present. The last case leaves the table
    // unbound, and the calls after the loop depend on that.
    struct Case {
        std::set<std::string> libraries;
        std::set<std::string> missing;
        bool bound;
        bool hidBound;
    } cases[] = {
        {{DeviceApiSource::kSetupLibrary, DeviceApiSource::kHidLibrary}, {}, true, true},
        {{DeviceApiSource::kSetupLibrary}, {}, true, false}, // no HID library: bound without HID
        {{DeviceApiSource::kSetupLibrary, DeviceApiSource::kHidLibrary},
         {"HidD_SetOutputReport"},
         true,
         true},
        {{DeviceApiSource::kSetupLibrary, DeviceApiSource::kHidLibrary},
         {"SetupDiEnumDeviceInfo"},
         false,
         false},
        {{DeviceApiSource::kHidLibrary}, {"HidD_GetAttributes"}, false, false},
        {{}, {}, false, false},
    };
    for (const auto& c : cases) {
        source.libraries = c.libraries;
        source.missing = c.missing;
        // Startup runs again for each case without a reset between them, so the null checks also
        // show that pointers bound by an earlier case are gone.
        EXPECT_EQ(DeviceModuleStartup(), c.bound);
        EXPECT_EQ(IsDeviceApiBound(), c.bound);
        EXPECT_EQ(GetDeviceApiTable().HidD_GetAttributes != nullptr, c.hidBound);
        EXPECT_EQ(GetDeviceApiTable().SetupDiEnumDeviceInfo != nullptr, c.bound);
    }
    // Unbound, every guarded call answers "no device".
    EXPECT_EQ(CallSetupDiGetClassDevs(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT),
              INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device;
    EXPECT_FALSE(CallSetupDiEnumDeviceInfo(nullptr, 0, &device));
    EXPECT_EQ(CallSetupDiOpenDevRegKey(nullptr, &device, 0, 0, 0, 0), nullptr);
    DWORD required = 7;
    EXPECT_FALSE(CallSetupDiClassGuidsFromName(u"Ports", nullptr, 0, &required));
    EXPECT_TRUE(ListPortNames().empty());
}

TEST_F(DeviceTest, NothingPresentListsNothingAndClosingSucceeds) {
    TempDir dir;
    fs::create_directories(dir.file("dev"));
    // ttyS0 has both a node and a device directory, so its type of 0 is what keeps it off the
    // list. In the next test ttyS1 has the same layout with type 4 and is listed.
    fs::create_directories(dir.file("sys/class/tty/ttyS0/device"));
    WriteText(dir.file("sys/class/tty/ttyS0/type"), "0\n"); // a built-in port without hardware
    WriteText(dir.file("dev/ttyS0"), "");
    SetDeviceRoots(dir.file("dev"), dir.file("sys"));
    ASSERT_TRUE(DeviceModuleStartup());
    EXPECT_TRUE(ListPortNames().empty());
    EXPECT_TRUE(ListHidDevices().empty());
    EXPECT_FALSE(IsPortOpen());
    // Closing with nothing open counts as success, and so does repeating it. TearDown closes once
    // more after tests that have already closed their port.
    EXPECT_TRUE(ClosePort());
    EXPECT_TRUE(ClosePort());
    EXPECT_FALSE(OpenSerialPort(u"/nonexistent/ttyUSB9", 9600));
}

TEST_F(DeviceTest, APseudoTerminalIsListedAndOpenedAsASerialPort) {
    int master = -1, slave = -1;
    char slaveName[256];
    // The slave is needed only by its path, since the port is opened by name. The master stays
    // open as the far end of the line.
    ASSERT_EQ(openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
    ::close(slave);

    // A /dev and /sys of our own: a USB serial adapter whose node is the pseudo-terminal,
    // and a built-in port that is real hardware.
    TempDir dir;
    const std::string usb = dir.file("sys/devices/usb1/1-1");
    fs::create_directories(usb + "/1-1:1.0");
    WriteText(usb + "/idVendor", "04d8\n");
    WriteText(usb + "/idProduct", "f00d\n");
    WriteText(usb + "/product", "Data Logger\n");
    fs::create_directories(dir.file("sys/class/tty/ttyUSB0"));
    // The link leads to the interface directory 1-1:1.0, while idVendor and idProduct lie one
    // level up in 1-1, so finding the ids means climbing from the link's target. The relative path
    // is resolved from ttyUSB0's own directory, and three steps up from there is sys.
    fs::create_directory_symlink("../../../devices/usb1/1-1/1-1:1.0",
                                 dir.file("sys/class/tty/ttyUSB0/device"));
    fs::create_directories(dir.file("sys/class/tty/ttyS1/device"));
    WriteText(dir.file("sys/class/tty/ttyS1/type"), "4\n");
    fs::create_directories(dir.file("dev"));
    fs::create_symlink(slaveName, dir.file("dev/ttyUSB0"));
    WriteText(dir.file("dev/ttyS1"), "");
    SetDeviceRoots(dir.file("dev"), dir.file("sys"));
    ASSERT_TRUE(DeviceModuleStartup());

    // ttyS1 comes first although ttyUSB0 was created first. The device checks below rely on the
    // same order when they take index 1 for the USB adapter.
    EXPECT_EQ(ListPortNames(), (std::vector<std::string>{dir.file("dev/ttyS1"), dir.file("dev/ttyUSB0")}));

    // The "Ports" class lists the same devices, with their hardware ids.
    GUID ports;
    DWORD count = 0;
    ASSERT_TRUE(CallSetupDiClassGuidsFromName(u"ports", &ports, 1, &count));
    EXPECT_EQ(count, 1u);
    HDEVINFO set = CallSetupDiGetClassDevs(&ports, nullptr, nullptr, DIGCF_PRESENT);
    SP_DEVINFO_DATA device;
    ASSERT_TRUE(CallSetupDiEnumDeviceInfo(set, 1, &device));
    EXPECT_FALSE(CallSetupDiEnumDeviceInfo(set, 2, &device));
    // Entry 1 is fetched again because the failed call for index 2 may have changed the structure.
    ASSERT_TRUE(CallSetupDiEnumDeviceInfo(set, 1, &device));
    char16_t id[64] = {};
    DWORD type = 0;
    // The property is a list of strings, and building a u16string from the array stops at the
    // first zero, so just the first id is compared. The lower-case 04d8 and f00d from the files
    // come back in upper case.
    ASSERT_TRUE(GetDeviceApiTable().SetupDiGetDeviceRegistryPropertyW(
        set, &device, SPDRP_HARDWAREID, &type, reinterpret_cast<BYTE*>(id), sizeof id, nullptr));
    EXPECT_EQ(std::u16string(id), u"USB\\VID_04D8&PID_F00D");
    EXPECT_EQ(type, REG_MULTI_SZ);
    CallSetupDiDestroyDeviceInfoList(set);

    // Opened as the link: bytes from the other side arrive within the port's time-outs.
    ASSERT_TRUE(OpenSerialPort(Utf8ToUtf16(dir.file("dev/ttyUSB0")), 115200));
    EXPECT_TRUE(IsPortOpen());
    HANDLE port = GetPortState().serial;
    COMMTIMEOUTS t;
    t.ReadTotalTimeoutConstant = 2000;
    ASSERT_TRUE(SerialSetTimeouts(port, t));
    // No newline is sent, so the read below succeeds only if the port has left the terminal's line
    // mode, which would hold the bytes back until a line ended.
    ASSERT_EQ(::write(master, "hi", 2), 2);
    char in[2] = {};
    DWORD got = 0;
    ASSERT_TRUE(SerialRead(port, in, 2, got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(in, 2), "hi");
    DWORD written = 0;
    ASSERT_TRUE(SerialWrite(port, "ok", 2, written));
    EXPECT_EQ(written, 2u);
    char back[2] = {};
    // With terminal echo still on, the earlier "hi" would come back here ahead of "ok".
    ASSERT_EQ(::read(master, back, 2), 2);
    EXPECT_EQ(std::string(back, 2), "ok");

    // Nothing waiting: a read ends with what came once its time-out passes.
    t.ReadTotalTimeoutConstant = 30;
    SerialSetTimeouts(port, t);
    // Running out of time is a success with a count of 0, so callers have to look at the count and
    // not just at the result.
    ASSERT_TRUE(SerialRead(port, in, 2, got));
    EXPECT_EQ(got, 0u);

    // A second opener is refused while the link holds the port.
    EXPECT_EQ(SerialOpen(dir.file("dev/ttyUSB0")), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(ClosePort());
    EXPECT_FALSE(IsPortOpen());
    ::close(master);
}

TEST_F(DeviceTest, AHidDeviceFillsItsInputRingUntilClosed) {
    TempDir dir;
    fs::create_directories(dir.file("sys/class/hidraw/hidraw0/device"));
    // HID_ID holds bus, vendor and product in hexadecimal: bus 0003 is USB, and 000004D8 and
    // 0000F00D become the 16-bit ids checked below.
    WriteText(dir.file("sys/class/hidraw/hidraw0/device/uevent"),
              "DRIVER=hid-generic\nHID_ID=0003:000004D8:0000F00D\nHID_NAME=Data Logger\nHID_UNIQ=A1\n");
    fs::create_directories(dir.file("dev"));
    ASSERT_EQ(::mkfifo(dir.file("dev/hidraw0").c_str(), 0600), 0); // stands in for the node
    SetDeviceRoots(dir.file("dev"), dir.file("sys"));
    ASSERT_TRUE(DeviceModuleStartup());

    HDEVINFO set = CallSetupDiGetClassDevs(&GUID_DEVINTERFACE_HID, nullptr, nullptr,
                                           DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVICE_INTERFACE_DATA data;
    ASSERT_TRUE(CallSetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_HID, 0, &data));
    EXPECT_FALSE(CallSetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_HID, 1, &data));
    CallSetupDiDestroyDeviceInfoList(set);
    std::vector<DeviceEntry> hid = ListHidDevices();
    ASSERT_EQ(hid.size(), 1u);
    EXPECT_TRUE(hid[0].usb);
    EXPECT_EQ(hid[0].vendorId, 0x04D8);
    EXPECT_EQ(hid[0].productId, 0xF00D);
    EXPECT_EQ(hid[0].product, "Data Logger");

    ASSERT_TRUE(OpenHidDevice(Utf8ToUtf16(hid[0].devicePath)));
    EXPECT_TRUE(IsPortOpen());
    // Opening a FIFO for writing blocks until it has a reader, so the device must be opened first;
    // the other way round this single thread would hang. OpenHidDevice in turn must not wait for a
    // writer.
    int writer = ::open(dir.file("dev/hidraw0").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "\x01\x02\x03", 3), 3);
    CxxByteRing& input = GetPortState().hid.input;
    // The ring is filled in the background after the open, so the test polls for up to about a
    // second (500 waits of 2 ms) and stops once three bytes are in.
    for (int i = 0; i < 500 && input.Count() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    BYTE report[8];
    // Asking for 8 bytes returns the 3 that are there, without waiting for more.
    ASSERT_EQ(input.Read(report, sizeof report), 3u);
    EXPECT_EQ(report[2], 3);
    EXPECT_TRUE(ClosePort());
    EXPECT_FALSE(IsPortOpen());
    // Closing also switches the ring off, even though the writing end is still open at this point.
    EXPECT_FALSE(GetPortState().hid.input.IsActive());
    ::close(writer);
}
