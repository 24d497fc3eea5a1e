// Serial-port and HID device access. The device set-up and HID calls are bound into one
// table at start-up; each has a guarded call that answers "no device" (an invalid device
// set, no key, false) when its library or function is missing, so the port listing simply
// finds nothing. The module also holds the one open link, a serial port or a HID device,
// and closes it at exit.
#pragma once

#include "platform/system/SerialPort.h"
#include "platform/system/SetupApi.h"
#include "platform/system/Threads.h"

#include <atomic>
#include <string_view>
#include <thread>
#include <vector>

struct DeviceApiTable {
    bool initialised = false;
    bool setupLibrary = false; // the device set-up functions' library was found
    bool hidLibrary = false;   // the HID functions' library was found
    void (*HidD_GetHidGuid)(GUID*) = nullptr;
    BOOLEAN (*HidD_GetAttributes)(HANDLE, HIDD_ATTRIBUTES*) = nullptr;
    BOOLEAN (*HidD_GetProductString)(HANDLE, void*, ULONG) = nullptr;
    BOOLEAN (*HidD_SetFeature)(HANDLE, void*, ULONG) = nullptr;
    BOOLEAN (*HidD_SetOutputReport)(HANDLE, void*, ULONG) = nullptr; // optional
    BOOLEAN (*HidD_GetSerialNumberString)(HANDLE, void*, ULONG) = nullptr;
    HDEVINFO (*SetupDiGetClassDevsW)(const GUID*, LPCWSTR, HANDLE, DWORD) = nullptr;
    BOOL(*SetupDiEnumDeviceInterfaces)
    (HDEVINFO, SP_DEVINFO_DATA*, const GUID*, DWORD, SP_DEVICE_INTERFACE_DATA*) = nullptr;
    BOOL(*SetupDiGetDeviceInterfaceDetailW)
    (HDEVINFO, SP_DEVICE_INTERFACE_DATA*, SP_DEVICE_INTERFACE_DETAIL_DATA_W*, DWORD, DWORD*,
     SP_DEVINFO_DATA*) = nullptr;
    BOOL (*SetupDiDestroyDeviceInfoList)(HDEVINFO) = nullptr;
    BOOL(*SetupDiGetDeviceRegistryPropertyW)
    (HDEVINFO, SP_DEVINFO_DATA*, DWORD, DWORD*, BYTE*, DWORD, DWORD*) = nullptr;
    BOOL (*SetupDiClassGuidsFromNameW)(LPCWSTR, GUID*, DWORD, DWORD*) = nullptr;
    HKEY (*SetupDiOpenDevRegKey)(HDEVINFO, SP_DEVINFO_DATA*, DWORD, DWORD, DWORD, DWORD) = nullptr;
    BOOL (*SetupDiEnumDeviceInfo)(HDEVINFO, DWORD, SP_DEVINFO_DATA*) = nullptr;
};

// Where the table's entries come from: the platform layer, or a stand-in in tests.
class DeviceApiSource {
public:
    static constexpr const char* kSetupLibrary = "SETUPAPI.DLL";
    static constexpr const char* kHidLibrary = "HID.DLL";
    virtual ~DeviceApiSource() = default;
    virtual bool HasLibrary(const char* library) = 0;
    virtual void* Symbol(const char* library, const char* name) = 0;
};
// Replaces the source (not owned); null restores the platform layer.
void SetDeviceApiSource(DeviceApiSource* source);

bool DeviceModuleStartup();
void DeviceModuleShutdown();
bool BindDeviceApi();
void UnbindDeviceApi();
bool IsDeviceApiBound();
const DeviceApiTable& GetDeviceApiTable();

HDEVINFO CallSetupDiGetClassDevs(const GUID* classGuid, LPCWSTR enumerator, HANDLE parent, DWORD flags);
BOOL CallSetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device, const GUID* interfaceGuid,
                                     DWORD index, SP_DEVICE_INTERFACE_DATA* data);
BOOL CallSetupDiGetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                         SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                         DWORD* requiredSize, SP_DEVINFO_DATA* device);
void CallSetupDiDestroyDeviceInfoList(HDEVINFO set);
BOOL CallSetupDiClassGuidsFromName(LPCWSTR className, GUID* guids, DWORD guidCount, DWORD* requiredCount);
HKEY CallSetupDiOpenDevRegKey(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD scope, DWORD profile,
                              DWORD keyType, DWORD access);
BOOL CallSetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device);

// --- the open link ---------------------------------------------------------------------

// A byte ring shared between a transfer thread and its reader, under its own lock.
class CxxByteRing {
public:
    void Create(std::size_t size);
    void Destroy();
    // Appends what fits; returns the bytes taken.
    std::size_t Write(const BYTE* bytes, std::size_t n);
    // Takes up to n bytes; returns the count.
    std::size_t Read(BYTE* out, std::size_t n);
    void Clear();
    std::size_t Count();
    bool IsActive() const { return m_active.load(); }

private:
    CCriticalSection m_lock;
    std::vector<BYTE> m_buffer;
    std::size_t m_writeOffset = 0;
    std::size_t m_readOffset = 0;
    std::size_t m_count = 0;
    std::atomic<bool> m_active{false};
};

// The HID device: its node, a reader that fills the input ring, and the output ring.
struct CxxHidDevice {
    bool inUse = false;
    HANDLE device = INVALID_HANDLE_VALUE;
    std::atomic<bool> readActive{false};
    std::atomic<bool> writeActive{false};
    std::thread reader;
    int wake[2] = {-1, -1}; // wakes the reader when the device closes
    CxxByteRing input;
    CxxByteRing output;
};

struct CxxPortState {
    enum Kind { kSerial = 0, kHid = 1 };
    int kind = kSerial;
    HANDLE serial = INVALID_HANDLE_VALUE;
    COMMTIMEOUTS savedTimeouts;
    CxxHidDevice hid;
};
CxxPortState& GetPortState();

// Opens a serial port as the link (closing any other) and keeps its time-outs to restore.
bool OpenSerialPort(std::u16string_view devicePath, DWORD baud);
// Opens a HID device as the link; its reports are read into the input ring.
bool OpenHidDevice(std::u16string_view devicePath, std::size_t ringSize = 4096);
// HID: the device is in use and open; serial: the port is open.
bool IsPortOpen();
// Closes the HID device and the serial port; true when nothing is open afterwards.
bool ClosePort();
