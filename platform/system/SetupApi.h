// The device set-up and HID calls that the port listing and the HID link use, answered
// from the device lists of DeviceList.h: device sets of serial-port interfaces, of HID
// interfaces and of the "Ports" class, each device's key with its "PortName" (the device
// path), and the HID attribute and report calls on an open hidraw node.
#pragma once

#include "platform/base/WinDef.h"

// Serial-port interfaces, the "Ports" device class and HID interfaces.
extern const GUID GUID_DEVINTERFACE_COMPORT;
extern const GUID GUID_DEVCLASS_PORTS;
extern const GUID GUID_DEVINTERFACE_HID;

using HDEVINFO = HANDLE;
using HKEY = HANDLE;
using BOOLEAN = BYTE;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
// The error of the last device call of this thread.
DWORD GetLastDeviceError();

constexpr DWORD DIGCF_DEFAULT = 0x01;
constexpr DWORD DIGCF_PRESENT = 0x02;
constexpr DWORD DIGCF_ALLCLASSES = 0x04;
constexpr DWORD DIGCF_PROFILE = 0x08;
constexpr DWORD DIGCF_DEVICEINTERFACE = 0x10;
constexpr DWORD DICS_FLAG_GLOBAL = 0x01;
constexpr DWORD DIREG_DEV = 0x01;
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD SPDRP_HARDWAREID = 0x01;
constexpr DWORD SPDRP_FRIENDLYNAME = 0x0C;

struct SP_DEVINFO_DATA {
    DWORD cbSize = sizeof(SP_DEVINFO_DATA);
    GUID ClassGuid;
    DWORD DevInst = 0;
    UINT_PTR Reserved = 0;
};

struct SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    GUID InterfaceClassGuid;
    DWORD Flags = 0;
    UINT_PTR Reserved = 0;
};

// Variable length: the device path follows cbSize (set cbSize to the size of this record).
struct SP_DEVICE_INTERFACE_DETAIL_DATA_W {
    DWORD cbSize;
    WCHAR DevicePath[1];
};

struct HIDD_ATTRIBUTES {
    ULONG Size = sizeof(HIDD_ATTRIBUTES);
    USHORT VendorID = 0;
    USHORT ProductID = 0;
    USHORT VersionNumber = 0;
};

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HANDLE parent, DWORD flags);
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, SP_DEVINFO_DATA* device, const GUID* interfaceGuid,
                                 DWORD index, SP_DEVICE_INTERFACE_DATA* data);
BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize,
                                      DWORD* requiredSize, SP_DEVINFO_DATA* device);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, DWORD* type,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize);
BOOL SetupDiClassGuidsFromNameW(LPCWSTR className, GUID* guids, DWORD guidCount, DWORD* requiredCount);
// INVALID_HANDLE_VALUE when there is no such device.
HKEY SetupDiOpenDevRegKey(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD scope, DWORD profile, DWORD keyType,
                          DWORD access);
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA* device);

// The keys that SetupDiOpenDevRegKey hands out.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegCloseKey(HKEY key);

// Opens a hidraw node for reading and writing; INVALID_HANDLE_VALUE on failure.
HANDLE HidOpenDevice(LPCWSTR devicePath);
void HidCloseDevice(HANDLE device);
void HidD_GetHidGuid(GUID* guid);
BOOLEAN HidD_GetAttributes(HANDLE device, HIDD_ATTRIBUTES* attributes);
BOOLEAN HidD_GetProductString(HANDLE device, void* buffer, ULONG bufferBytes);
BOOLEAN HidD_GetSerialNumberString(HANDLE device, void* buffer, ULONG bufferBytes);
BOOLEAN HidD_SetFeature(HANDLE device, void* report, ULONG reportBytes);
BOOLEAN HidD_SetOutputReport(HANDLE device, void* report, ULONG reportBytes);
