/*
 * Binds the HID and device-setup functions by name into a table and runs one link at a time, a
 * serial port or a HID device. A single Module object holds the table, the source of the functions
 * and the port state. DeviceModuleStartup fills the table, and the Call wrappers go through it,
 * answering with a failure value where an entry is null. Opening a link first closes the previous
 * one. A HID link has its own thread that moves incoming reports into the input ring until closing
 * stops and joins it.
 */
#include "core/CxxDevice.h"

#include "platform/system/Utf.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The platform layer answers for both libraries.
class PlatformSource : public DeviceApiSource {
public:
    bool HasLibrary(const char*) override { return true; }
    // The library argument is ignored and the name alone decides, so a name must be unique across
    // both libraries. An unknown name gives null, which BindOne reports as a failure.
    void* Symbol(const char*, const char* name) override {
        struct Entry {
            const char* name;
            void* function;
        };
        static const Entry entries[] = {
            {"HidD_GetHidGuid", reinterpret_cast<void*>(&::HidD_GetHidGuid)},
            {"HidD_GetAttributes", reinterpret_cast<void*>(&::HidD_GetAttributes)},
            {"HidD_GetProductString", reinterpret_cast<void*>(&::HidD_GetProductString)},
            {"HidD_SetFeature", reinterpret_cast<void*>(&::HidD_SetFeature)},
            {"HidD_SetOutputReport", reinterpret_cast<void*>(&::HidD_SetOutputReport)},
            {"HidD_GetSerialNumberString", reinterpret_cast<void*>(&::HidD_GetSerialNumberString)},
            {"SetupDiGetClassDevsW", reinterpret_cast<void*>(&::SetupDiGetClassDevsW)},
            {"SetupDiEnumDeviceInterfaces", reinterpret_cast<void*>(&::SetupDiEnumDeviceInterfaces)},
            {"SetupDiGetDeviceInterfaceDetailW",
             reinterpret_cast<void*>(&::SetupDiGetDeviceInterfaceDetailW)},
            {"SetupDiDestroyDeviceInfoList", reinterpret_cast<void*>(&::SetupDiDestroyDeviceInfoList)},
            {"SetupDiGetDeviceRegistryPropertyW",
             reinterpret_cast<void*>(&::SetupDiGetDeviceRegistryPropertyW)},
            {"SetupDiClassGuidsFromNameW", reinterpret_cast<void*>(&::SetupDiClassGuidsFromNameW)},
            {"SetupDiOpenDevRegKey", reinterpret_cast<void*>(&::SetupDiOpenDevRegKey)},
            {"SetupDiEnumDeviceInfo", reinterpret_cast<void*>(&::SetupDiEnumDeviceInfo)},
        };
        for (const auto& e : entries)
            if (std::strcmp(e.name, name) == 0)
                return e.function;
        return nullptr;
    }
};

// The state shared by everything below. The source is not owned: whoever sets it must keep it
// alive while binding can use it, and null selects the platform's own functions.
struct Module {
    DeviceApiTable table;
    bool bound = false;
    DeviceApiSource* source = nullptr;
    CxxPortState port;
};

Module& M() {
    // Built on first use, so callers do not depend on the order in which static objects are
    // initialised.
    static Module module;
    return module;
}

DeviceApiSource& Source() {
    static PlatformSource platform;
    return M().source ? *M().source : platform;
}

template <class F>
bool BindOne(F& entry, const char* library, const char* name) {
    // The cast is not checked, so the name must belong to a function with exactly the signature of
    // the entry.
    entry = reinterpret_cast<F>(Source().Symbol(library, name));
    return entry != nullptr;
}

void CloseHidDevice(CxxHidDevice& hid) {
    // Makes a second close do nothing.
    if (!hid.inUse)
        return;
    // The flag must drop before the wake byte is sent: the reader, once woken, goes back to test
    // it and has to find it false.
    hid.readActive.store(false);
    hid.writeActive.store(false);
    if (hid.wake[1] >= 0) {
        char c = 1;
        (void)!::write(hid.wake[1], &c, 1);
    }
    // The reader checks its flag at least every 100 ms; it is waited for, never left behind.
    if (hid.reader.joinable())
        hid.reader.join();
    // The device, the pipe and the input ring are in use by the reader, so they are released only
    // after the join.
    HidCloseDevice(hid.device);
    hid.device = INVALID_HANDLE_VALUE;
    for (int& fd : hid.wake) {
        if (fd >= 0)
            ::close(fd);
        // Marks the end as closed, so a later close does not hit a descriptor number that has been
        // reused.
        fd = -1;
    }
    hid.input.Destroy();
    hid.output.Destroy();
    hid.inUse = false;
}

void ReadReports(CxxHidDevice* hid) {
    // Taken once for the whole loop; it stays valid because CloseHidDevice joins this thread
    // before closing the device.
    const int fd = FdFromDeviceHandle(hid->device);
    BYTE report[256];
    while (hid->readActive.load()) {
        // Waiting on the wake pipe as well lets a close end the wait at once instead of after the
        // 100 ms timeout.
        pollfd fds[2] = {{fd, POLLIN, 0}, {hid->wake[0], POLLIN, 0}};
        int r = ::poll(fds, 2, 100);
        // A timeout, a failed poll or a wake byte leads back to the flag test. The byte is left in
        // the pipe, since the flag is already down when it is sent.
        if (r <= 0 || fds[1].revents)
            continue;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // The device went away; nothing more will come.
            if (!(fds[0].revents & POLLIN))
                break;
        }
        // Zero means the end of the data. A negative result, such as an interrupted read, just
        // starts another round.
        ssize_t n = ::read(fd, report, sizeof report);
        if (n > 0)
            hid->input.Write(report, static_cast<std::size_t>(n));
        else if (n == 0)
            break;
    }
}

} // namespace

void SetDeviceApiSource(DeviceApiSource* source) {
    // Takes effect at the next binding; entries already in the table keep pointing into the old
    // source.
    M().source = source;
}

const DeviceApiTable& GetDeviceApiTable() {
    return M().table;
}

bool IsDeviceApiBound() {
    // Gives the outcome of the last DeviceModuleStartup, or false after a shutdown. Calling
    // BindDeviceApi or UnbindDeviceApi directly does not change it.
    return M().bound;
}

void UnbindDeviceApi() {
    DeviceApiTable& t = M().table;
    // This flag outlives the clearing, so that a later startup does not treat the table as new.
    bool initialised = t.initialised;
    t = DeviceApiTable{};
    t.initialised = initialised;
}

bool BindDeviceApi() {
    // Starting from an empty table keeps entries of an earlier source from mixing with the new
    // ones.
    UnbindDeviceApi();
    DeviceApiTable& t = M().table;
    DeviceApiSource& source = Source();
    t.setupLibrary = source.HasLibrary(DeviceApiSource::kSetupLibrary);
    t.hidLibrary = source.HasLibrary(DeviceApiSource::kHidLibrary);
    // One library is enough to go on. The entries of an absent one stay null, and their wrappers
    // report failure.
    if (!t.setupLibrary && !t.hidLibrary) {
        UnbindDeviceApi();
        return false;
    }
    // BindOne stands to the left of && so that it runs even after an earlier name has failed.
    bool ok = true;
    if (t.hidLibrary) {
        const char* lib = DeviceApiSource::kHidLibrary;
        ok = BindOne(t.HidD_GetHidGuid, lib, "HidD_GetHidGuid") && ok;
        ok = BindOne(t.HidD_GetAttributes, lib, "HidD_GetAttributes") && ok;
        ok = BindOne(t.HidD_GetProductString, lib, "HidD_GetProductString") && ok;
        ok = BindOne(t.HidD_SetFeature, lib, "HidD_SetFeature") && ok;
        // The result is left out of ok, so the entry may be null after a successful binding and
        // has to be tested before use.
        BindOne(t.HidD_SetOutputReport, lib, "HidD_SetOutputReport"); // older systems lack it
        ok = BindOne(t.HidD_GetSerialNumberString, lib, "HidD_GetSerialNumberString") && ok;
    }
    if (t.setupLibrary) {
        const char* lib = DeviceApiSource::kSetupLibrary;
        ok = BindOne(t.SetupDiGetClassDevsW, lib, "SetupDiGetClassDevsW") && ok;
        ok = BindOne(t.SetupDiEnumDeviceInterfaces, lib, "SetupDiEnumDeviceInterfaces") && ok;
        ok = BindOne(t.SetupDiGetDeviceInterfaceDetailW, lib, "SetupDiGetDeviceInterfaceDetailW") && ok;
        ok = BindOne(t.SetupDiDestroyDeviceInfoList, lib, "SetupDiDestroyDeviceInfoList") && ok;
        ok = BindOne(t.SetupDiGetDeviceRegistryPropertyW, lib, "SetupDiGetDeviceRegistryPropertyW") && ok;
        ok = BindOne(t.SetupDiClassGuidsFromNameW, lib, "SetupDiClassGuidsFromNameW") && ok;
        ok = BindOne(t.SetupDiOpenDevRegKey, lib, "SetupDiOpenDevRegKey") && ok;
        ok = BindOne(t.SetupDiEnumDeviceInfo, lib, "SetupDiEnumDeviceInfo") && ok;
    }
    // All or nothing: one required name missing from a library that is present empties the whole
    // table.
    if (!ok) {
        UnbindDeviceApi();
        return false;
    }
    return true;
}

bool DeviceModuleStartup() {
    Module& m = M();
    if (!m.table.initialised) {
        m.table = DeviceApiTable{};
        m.table.initialised = true;
    }
    m.bound = BindDeviceApi();
    return m.bound;
}

void DeviceModuleShutdown() {
    ClosePort();
    UnbindDeviceApi();
    M().bound = false;
}

HDEVINFO CallSetupDiGetClassDevs(const GUID* classGuid, LPCWSTR enumerator, HANDLE parent, DWORD flags) {
    auto f = M().table.SetupDiGetClassDevsW;
    // INVALID_HANDLE_VALUE is also what the real function returns on failure, so callers need only
    // one test.
    return f ? f(classGuid, enumerator, parent, flags) : INVALID_HANDLE_VALUE;
}

BOOL CallSetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device, const GUID* interfaceGuid,
                                     DWORD index, SP_DEVICE_INTERFACE_DATA* data) {
    auto f = M().table.SetupDiEnumDeviceInterfaces;
    return f ? f(set, device, interfaceGuid, index, data) : FALSE;
}

BOOL CallSetupDiGetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                         SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                         DWORD* requiredSize, SP_DEVINFO_DATA* device) {
    auto f = M().table.SetupDiGetDeviceInterfaceDetailW;
    return f ? f(set, data, detail, detailSize, requiredSize, device) : FALSE;
}

void CallSetupDiDestroyDeviceInfoList(HDEVINFO set) {
    if (auto f = M().table.SetupDiDestroyDeviceInfoList)
        f(set);
}

BOOL CallSetupDiClassGuidsFromName(LPCWSTR className, GUID* guids, DWORD guidCount, DWORD* requiredCount) {
    auto f = M().table.SetupDiClassGuidsFromNameW;
    return f ? f(className, guids, guidCount, requiredCount) : FALSE;
}

HKEY CallSetupDiOpenDevRegKey(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD scope, DWORD profile,
                              DWORD keyType, DWORD access) {
    auto f = M().table.SetupDiOpenDevRegKey;
    return f ? f(set, device, scope, profile, keyType, access) : nullptr;
}

BOOL CallSetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device) {
    auto f = M().table.SetupDiEnumDeviceInfo;
    return f ? f(set, index, device) : FALSE;
}

// --- byte ring ---------------------------------------------------------------------------

void CxxByteRing::Create(std::size_t size) {
    std::lock_guard<CCriticalSection> guard(m_lock);
    // Fixes the capacity, since Write never enlarges the buffer. Earlier content is dropped.
    m_buffer.assign(size, 0);
    m_writeOffset = m_readOffset = m_count = 0;
    m_active.store(true);
}

void CxxByteRing::Destroy() {
    std::lock_guard<CCriticalSection> guard(m_lock);
    m_active.store(false);
    m_buffer.clear();
    // clear() alone would keep the memory reserved. With the size at 0, later writes and reads
    // take 0 bytes and never reach the modulo.
    m_buffer.shrink_to_fit();
    m_writeOffset = m_readOffset = m_count = 0;
}

std::size_t CxxByteRing::Write(const BYTE* bytes, std::size_t n) {
    std::lock_guard<CCriticalSection> guard(m_lock);
    // m_count never exceeds the size, so the subtraction cannot wrap. A ring of 8 holding 6 takes
    // 2 of 5 offered bytes; the return value tells the caller that 3 were left out.
    std::size_t take = std::min(n, m_buffer.size() - m_count);
    for (std::size_t i = 0; i < take; ++i) {
        m_buffer[m_writeOffset] = bytes[i];
        // In a ring of 8, offset 7 is followed by 0. Equal offsets can mean empty or full, and
        // m_count tells which.
        m_writeOffset = (m_writeOffset + 1) % m_buffer.size();
    }
    m_count += take;
    return take;
}

std::size_t CxxByteRing::Read(BYTE* out, std::size_t n) {
    std::lock_guard<CCriticalSection> guard(m_lock);
    // Does not wait for more: with 3 bytes stored, a request for 10 returns 3, and an empty ring
    // returns 0.
    std::size_t take = std::min(n, m_count);
    for (std::size_t i = 0; i < take; ++i) {
        out[i] = m_buffer[m_readOffset];
        m_readOffset = (m_readOffset + 1) % m_buffer.size();
    }
    m_count -= take;
    return take;
}

void CxxByteRing::Clear() {
    std::lock_guard<CCriticalSection> guard(m_lock);
    // Forgets the content but keeps the buffer, so the ring can be used again at once.
    m_writeOffset = m_readOffset = m_count = 0;
}

std::size_t CxxByteRing::Count() {
    std::lock_guard<CCriticalSection> guard(m_lock);
    // Only a snapshot when another thread uses the ring, as the number can change once the lock is
    // released.
    return m_count;
}

// --- the link ------------------------------------------------------------------------------

CxxPortState& GetPortState() {
    return M().port;
}

bool OpenSerialPort(std::u16string_view devicePath, DWORD baud) {
    // Closed before the new port is tried, so after a failed open no link is left.
    ClosePort();
    CxxPortState& p = M().port;
    HANDLE port = SerialOpen(Utf16ToUtf8(devicePath));
    if (port == INVALID_HANDLE_VALUE)
        return false;
    // The timeouts are saved here because ClosePort puts them back.
    if (!SerialConfigure(port, baud) || !SerialGetTimeouts(port, p.savedTimeouts)) {
        SerialClose(port);
        return false;
    }
    // Recorded only after every step has worked; otherwise ClosePort would write back timeouts
    // that were never read.
    p.kind = CxxPortState::kSerial;
    p.serial = port;
    return true;
}

bool OpenHidDevice(std::u16string_view devicePath, std::size_t ringSize) {
    ClosePort();
    CxxHidDevice& hid = M().port.hid;
    // A view need not end in a zero, which the c_str() call below requires, so the path is copied.
    std::u16string path(devicePath);
    HANDLE device = HidOpenDevice(path.c_str());
    if (device == INVALID_HANDLE_VALUE)
        return false;
    // The reader polls end 0, and CloseHidDevice writes to end 1 to wake it.
    if (::pipe2(hid.wake, O_CLOEXEC) != 0) {
        HidCloseDevice(device);
        hid.wake[0] = hid.wake[1] = -1;
        return false;
    }
    hid.device = device;
    // A requested size of 0 becomes 1, so the ring always has room for at least a byte.
    hid.input.Create(ringSize ? ringSize : 1);
    hid.output.Create(ringSize ? ringSize : 1);
    // Set before the thread starts: CloseHidDevice would otherwise return at once in the handler
    // below and leave the device and pipe open.
    hid.inUse = true;
    // The reader tests this flag first, so it must be up before the thread exists, or the thread
    // could end immediately.
    hid.readActive.store(true);
    hid.writeActive.store(true);
    try {
        hid.reader = std::thread(ReadReports, &hid);
    } catch (const std::exception&) {
        CloseHidDevice(hid);
        return false;
    }
    // Set last. Until then IsPortOpen looks at the serial handle, which ClosePort has made
    // invalid.
    M().port.kind = CxxPortState::kHid;
    return true;
}

bool IsPortOpen() {
    const CxxPortState& p = M().port;
    if (p.kind == CxxPortState::kHid)
        return p.hid.inUse && p.hid.device != INVALID_HANDLE_VALUE && p.hid.reader.joinable() &&
               p.hid.wake[0] >= 0;
    return p.serial != INVALID_HANDLE_VALUE;
}

bool ClosePort() {
    CxxPortState& p = M().port;
    // Both kinds are closed whatever p.kind says. Each part checks its own state, so closing with
    // nothing open does no work and returns true.
    CloseHidDevice(p.hid);
    if (p.serial != INVALID_HANDLE_VALUE) {
        // Needs the handle still open, so it comes before the close.
        SerialSetTimeouts(p.serial, p.savedTimeouts);
        SerialClose(p.serial);
        p.serial = INVALID_HANDLE_VALUE;
    }
    // With the serial handle invalid, this kind makes IsPortOpen answer false.
    p.kind = CxxPortState::kSerial;
    return !p.hid.inUse && p.serial == INVALID_HANDLE_VALUE;
}
