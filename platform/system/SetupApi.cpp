/*
 * Answers Windows-style device set-up, registry and HID calls from Linux device lists and hidraw
 * nodes. SetupDiGetClassDevsW takes a snapshot of the matching devices; the enumeration calls then
 * hand out positions in it, which the detail, property and key calls turn back into entries. A
 * caller ends with SetupDiDestroyDeviceInfoList for the set and RegCloseKey for each key. The HID
 * calls stand apart from the sets: they work on a descriptor wrapped by HidOpenDevice and report
 * failure by their result alone.
 */
#include "platform/system/SetupApi.h"

#include "platform/system/CaseFold.h"
#include "platform/system/DeviceList.h"
#include "platform/system/SerialPort.h"
#include "platform/system/Utf.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <new>
#include <sys/ioctl.h>
#include <unistd.h>

const GUID GUID_DEVINTERFACE_COMPORT = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
const GUID GUID_DEVCLASS_PORTS = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
const GUID GUID_DEVINTERFACE_HID = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

namespace {
// Kept per thread, so one thread's failure does not overwrite another's. Successful calls other
// than SetupDiGetClassDevsW leave the old value, so it tells something only right after a set-up
// call has failed.
thread_local DWORD t_lastError = 0;

BOOL Fail(DWORD error) {
    t_lastError = error;
    return FALSE;
}

// The device list is filled once and not changed afterwards, so an index handed out by an
// enumeration keeps naming the same device for the life of the set.
struct DeviceSet {
    static constexpr DWORD kMagic = 0x44455653; // "DEVS"
    DWORD magic = kMagic;
    GUID guid;
    bool interfaces = false;
    std::vector<DeviceEntry> devices;
};

// Holds its own copy of the port name, so a key can still be queried after its device set has been
// destroyed.
struct DeviceKey {
    static constexpr DWORD kMagic = 0x44454B59; // "DEKY"
    DWORD magic = kMagic;
    bool hasPortName = false;
    std::u16string portName;
};

DeviceSet* AsSet(HDEVINFO h) {
    auto* s = static_cast<DeviceSet*>(h);
    // Sets and keys are both plain HANDLEs to the caller; the magic number tells them apart. Null
    // and INVALID_HANDLE_VALUE are ruled out before it is read.
    return h && h != INVALID_HANDLE_VALUE && s->magic == DeviceSet::kMagic ? s : nullptr;
}

DeviceKey* AsKey(HKEY h) {
    auto* k = static_cast<DeviceKey*>(h);
    return h && h != INVALID_HANDLE_VALUE && k->magic == DeviceKey::kMagic ? k : nullptr;
}

// DevInst is the device's position in the set, so it has meaning only together with the set that
// filled it in.
const DeviceEntry* DeviceAt(DeviceSet* set, SP_DEVINFO_DATA* device) {
    if (!set || !device || device->DevInst >= set->devices.size())
        return nullptr;
    return &set->devices[device->DevInst];
}

// Copies a text into a byte buffer as UTF-16 with a terminator, as the HID string calls do.
BOOLEAN CopyHidString(const std::string& utf8, void* buffer, ULONG bufferBytes) {
    std::u16string text = Utf8ToUtf16(utf8);
    // The size is in bytes and includes the terminator: "abc" needs 8. A smaller buffer is refused
    // without a partial copy.
    std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (!buffer || bufferBytes < bytes)
        return FALSE;
    std::memcpy(buffer, text.c_str(), bytes);
    return TRUE;
}
} // namespace

DWORD GetLastDeviceError() {
    return t_lastError;
}

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR, HANDLE, DWORD flags) {
    auto* set = new (std::nothrow) DeviceSet;
    if (!set) {
        t_lastError = ERROR_INSUFFICIENT_BUFFER;
        return INVALID_HANDLE_VALUE;
    }
    set->interfaces = (flags & DIGCF_DEVICEINTERFACE) != 0;
    // A null class becomes an all-zero GUID, which matches none of the lists below. A class or
    // flag combination that matches nothing still gives a valid, empty set, which the caller must
    // destroy too.
    set->guid = classGuid ? *classGuid : GUID{};
    if (set->interfaces && set->guid == GUID_DEVINTERFACE_COMPORT)
        set->devices = ListSerialPorts();
    else if (set->interfaces && set->guid == GUID_DEVINTERFACE_HID)
        set->devices = ListHidDevices();
    else if (!set->interfaces && set->guid == GUID_DEVCLASS_PORTS)
        set->devices = ListSerialPorts();
    t_lastError = 0;
    return set;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO h, SP_DEVINFO_DATA*, const GUID* interfaceGuid, DWORD index,
                                 SP_DEVICE_INTERFACE_DATA* data) {
    DeviceSet* set = AsSet(h);
    if (!set || !interfaceGuid || !data)
        return Fail(ERROR_INVALID_PARAMETER);
    // Both a foreign GUID and an index past the end answer "no more items", so a caller's loop
    // counting up from 0 ends here.
    if (!set->interfaces || !(*interfaceGuid == set->guid) || index >= set->devices.size())
        return Fail(ERROR_NO_MORE_ITEMS);
    data->InterfaceClassGuid = set->guid;
    data->Flags = 1; // active
    // Stored one higher than the index because 0 is the record's initial value: the detail call
    // can then refuse a record that no enumeration has filled in.
    data->Reserved = index + 1;
    return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO h, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                      DWORD* requiredSize, SP_DEVINFO_DATA* device) {
    DeviceSet* set = AsSet(h);
    if (!set || !data || data->Reserved == 0 || data->Reserved > set->devices.size())
        return Fail(ERROR_INVALID_PARAMETER);
    std::size_t index = data->Reserved - 1;
    std::u16string path = Utf8ToUtf16(set->devices[index].devicePath);
    // Size of the fixed part plus the path and its terminator: "/dev/ttyUSB0" has 12 units, so 4 +
    // 13 * 2 = 30 bytes.
    const DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                            (path.size() + 1) * sizeof(WCHAR));
    // The size and the device record are filled in before the buffer is checked. A first call with
    // a null detail thus fails with ERROR_INSUFFICIENT_BUFFER but still tells how much to allocate
    // for the second.
    if (requiredSize)
        *requiredSize = needed;
    if (device) {
        device->ClassGuid = set->guid;
        device->DevInst = static_cast<DWORD>(index);
    }
    if (!detail || detailSize < needed)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    // The caller must set cbSize beforehand. At least the header and one character are required,
    // which is 6 bytes; the record's own size meets that.
    if (detail->cbSize < offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + sizeof(WCHAR))
        return Fail(ERROR_INVALID_PARAMETER);
    std::memcpy(detail->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO h) {
    DeviceSet* set = AsSet(h);
    if (!set)
        return Fail(ERROR_INVALID_PARAMETER);
    set->magic = 0;
    delete set;
    return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO h, SP_DEVINFO_DATA* device, DWORD property, DWORD* type,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize) {
    const DeviceEntry* entry = DeviceAt(AsSet(h), device);
    if (!entry)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string value;
    DWORD kind = REG_SZ;
    if (property == SPDRP_FRIENDLYNAME) {
        // A device with product "USB Serial" and name "ttyUSB0" shows as "USB Serial (ttyUSB0)";
        // without a product the name stands alone.
        std::string shown = entry->product.empty() ? entry->name : entry->product + " (" + entry->name + ")";
        value = Utf8ToUtf16(shown);
        // The terminator is made part of the value because the size and the copy below go by
        // value.size().
        value += u'\0';
    } else if (property == SPDRP_HARDWAREID) {
        char id[64];
        // Vendor 0x1A2B with product 1 gives USB\VID_1A2B&PID_0001. Ports that are not on USB are
        // identified by their name.
        if (entry->usb)
            std::snprintf(id, sizeof id, "USB\\VID_%04X&PID_%04X", entry->vendorId, entry->productId);
        else
            std::snprintf(id, sizeof id, "SERIAL\\%s", entry->name.c_str());
        value = Utf8ToUtf16(id);
        value += u'\0';
        // A REG_MULTI_SZ list ends with an empty string, hence the second terminator. The
        // 21-character USB id above therefore takes 23 units, or 46 bytes.
        value += u'\0';
        kind = REG_MULTI_SZ;
    } else {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(char16_t));
    // Size and type are written even when the buffer turns out too small, so a caller can ask
    // first and allocate afterwards.
    if (requiredSize)
        *requiredSize = bytes;
    if (type)
        *type = kind;
    if (!buffer || bufferSize < bytes)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, value.data(), bytes);
    return TRUE;
}

BOOL SetupDiClassGuidsFromNameW(LPCWSTR className, GUID* guids, DWORD guidCount, DWORD* requiredCount) {
    if (!className)
        return Fail(ERROR_INVALID_PARAMETER);
    // Only the "Ports" class is known, in either letter case. Another name is no error: the call
    // succeeds with a count of 0 and leaves guids untouched, so callers must look at the count.
    bool ports = EqualsNoCaseSimple(className, u"Ports");
    if (requiredCount)
        *requiredCount = ports ? 1 : 0;
    if (ports) {
        if (!guids || guidCount < 1)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        guids[0] = GUID_DEVCLASS_PORTS;
    }
    return TRUE;
}

HKEY SetupDiOpenDevRegKey(HDEVINFO h, SP_DEVINFO_DATA* device, DWORD, DWORD, DWORD, DWORD) {
    const DeviceEntry* entry = DeviceAt(AsSet(h), device);
    auto* key = entry ? new (std::nothrow) DeviceKey : nullptr;
    if (!key) {
        t_lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    // Only serial ports get a "PortName". A key for another device opens as well, but
    // RegQueryValueExW then finds no value in it.
    if (entry->kind == DeviceEntry::Kind::SerialPort) {
        key->hasPortName = true;
        // The value is the full device path, such as "/dev/ttyUSB0", which is the form SerialOpen
        // takes once converted to UTF-8.
        key->portName = Utf8ToUtf16(entry->devicePath);
    }
    return key;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO h, DWORD index, SP_DEVINFO_DATA* device) {
    DeviceSet* set = AsSet(h);
    if (!set || !device)
        return Fail(ERROR_INVALID_PARAMETER);
    // Unlike the interface enumeration this checks neither GUID nor kind, so it walks interface
    // sets as well as class sets.
    if (index >= set->devices.size())
        return Fail(ERROR_NO_MORE_ITEMS);
    device->ClassGuid = set->guid;
    device->DevInst = index;
    return TRUE;
}

// Errors come back as the result and do not touch the thread's last error, unlike in the SetupDi
// calls.
LONG RegQueryValueExW(HKEY h, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    DeviceKey* key = AsKey(h);
    if (!key)
        return ERROR_INVALID_PARAMETER;
    if (!name || !key->hasPortName || !EqualsNoCaseSimple(name, u"PortName"))
        return ERROR_FILE_NOT_FOUND;
    DWORD bytes = static_cast<DWORD>((key->portName.size() + 1) * sizeof(char16_t));
    if (type)
        *type = REG_SZ;
    // A null data pointer asks for the size alone: "/dev/ttyUSB0" answers 26 bytes, terminator
    // included.
    if (!data) {
        if (size)
            *size = bytes;
        return ERROR_SUCCESS;
    }
    if (!size)
        return ERROR_INVALID_PARAMETER;
    // `size` carries the buffer's capacity in and the value's length out. When the capacity is too
    // small the needed length is reported and data stays untouched.
    if (*size < bytes) {
        *size = bytes;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, key->portName.c_str(), bytes);
    *size = bytes;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY h) {
    DeviceKey* key = AsKey(h);
    if (!key)
        return ERROR_INVALID_PARAMETER;
    key->magic = 0;
    delete key;
    return ERROR_SUCCESS;
}

HANDLE HidOpenDevice(LPCWSTR devicePath) {
    if (!devicePath)
        return INVALID_HANDLE_VALUE;
    std::string path = Utf16ToUtf8(devicePath);
    // The handle has the same form as a serial one but gets no time-out entry, which SerialRead
    // and SerialWrite require. It must be closed with HidCloseDevice.
    return DeviceHandleFromFd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
}

void HidCloseDevice(HANDLE device) {
    int fd = FdFromDeviceHandle(device);
    if (fd >= 0)
        ::close(fd);
}

void HidD_GetHidGuid(GUID* guid) {
    if (guid)
        *guid = GUID_DEVINTERFACE_HID;
}

BOOLEAN HidD_GetAttributes(HANDLE device, HIDD_ATTRIBUTES* attributes) {
    hidraw_devinfo info{};
    int fd = FdFromDeviceHandle(device);
    if (fd < 0 || !attributes || ::ioctl(fd, HIDIOCGRAWINFO, &info) != 0)
        return FALSE;
    // hidraw holds the ids as signed 16-bit numbers; the cast brings ids from 0x8000 up back to
    // their unsigned value.
    attributes->VendorID = static_cast<USHORT>(info.vendor);
    attributes->ProductID = static_cast<USHORT>(info.product);
    // hidraw_devinfo carries bus type, vendor and product but no version.
    attributes->VersionNumber = 0;
    return TRUE;
}

BOOLEAN HidD_GetProductString(HANDLE device, void* buffer, ULONG bufferBytes) {
    char name[256] = {};
    int fd = FdFromDeviceHandle(device);
    // Asking for one byte less than the array leaves its last zero in place, so the name is
    // terminated even when it fills the request.
    if (fd < 0 || ::ioctl(fd, HIDIOCGRAWNAME(sizeof name - 1), name) < 0)
        return FALSE;
    return CopyHidString(name, buffer, bufferBytes);
}

BOOLEAN HidD_GetSerialNumberString(HANDLE device, void* buffer, ULONG bufferBytes) {
    char uniq[256] = {};
    int fd = FdFromDeviceHandle(device);
    if (fd < 0 || ::ioctl(fd, HIDIOCGRAWUNIQ(sizeof uniq - 1), uniq) < 0)
        return FALSE;
    return CopyHidString(uniq, buffer, bufferBytes);
}

BOOLEAN HidD_SetFeature(HANDLE device, void* report, ULONG reportBytes) {
    int fd = FdFromDeviceHandle(device);
    if (fd < 0 || !report || reportBytes == 0)
        return FALSE;
    // On success the ioctl may return a byte count rather than 0, so only a negative result is a
    // failure.
    return ::ioctl(fd, HIDIOCSFEATURE(reportBytes), report) >= 0 ? TRUE : FALSE;
}

BOOLEAN HidD_SetOutputReport(HANDLE device, void* report, ULONG reportBytes) {
    int fd = FdFromDeviceHandle(device);
    if (fd < 0 || !report || reportBytes == 0)
        return FALSE;
    // hidraw takes an output report as one write whose first byte is the report number, 0 when the
    // device does not number its reports. A short write counts as failure.
    return ::write(fd, report, reportBytes) == static_cast<ssize_t>(reportBytes) ? TRUE : FALSE;
}
