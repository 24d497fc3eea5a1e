/*
 * Lists the machine's serial ports as port records. EnumerateAll tries the serial-port device
 * interfaces first and the Ports device class only when that fails; both read a port's name from
 * the device's registry key, work out its number from the name and hand it to AddPort, which
 * merges it with a port already listed. Enumerating only adds or marks ports: one listed earlier
 * and not found again stays, with its present mark unchanged.
 */
#include "engine/records/CjdPort.h"

#include "core/CxxDevice.h"

#include <cstring>
#include <new>

namespace {
// A device's "PortName" when its key has one as a text.
bool ReadPortName(HDEVINFO set, SP_DEVINFO_DATA& device, CxxTString& out) {
    HKEY key = CallSetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV,
                                        KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
    if (!key || key == INVALID_HANDLE_VALUE)
        return false;
    bool ok = false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, u"PortName", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size >= 1) {
        // One unit more than asked for, so that a value stored without a terminator ends.
        std::vector<char16_t> buffer(size / sizeof(char16_t) + 2, 0);
        // The size first reported is passed, not the buffer's, so the units past it stay zero.
        // COM12 with its terminator is 12 bytes in a buffer of 8 units; a value that grew in
        // between makes the call fail.
        DWORD bytes = size;
        if (RegQueryValueExW(key, u"PortName", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &bytes) == ERROR_SUCCESS) {
            std::size_t n = 0;
            while (n < buffer.size() && buffer[n] != 0)
                ++n;
            out.assign(buffer.data(), n);
            ok = true;
        }
    }
    RegCloseKey(key);
    return ok;
}
} // namespace

CjdPort::CjdPort() {
    std::memset(&m_record, 0, sizeof m_record);
    InitPortRecord(&m_record);
}

// The CjdRoot part is started afresh, not copied, and the assignment below leaves it alone too.
CjdPort::CjdPort(const CjdPort& other) : CjdRoot(), m_identified(other.m_identified) {
    std::memcpy(&m_record, &other.m_record, sizeof m_record);
}

CjdPort& CjdPort::operator=(const CjdPort& other) {
    std::memcpy(&m_record, &other.m_record, sizeof m_record);
    m_identified = other.m_identified;
    return *this;
}

CjdPort::~CjdPort() = default;

CjdPortVector::~CjdPortVector() = default;

int CjdPortVector::FindByName(std::u16string_view name) const {
    for (std::size_t i = 0; i < m_ports.size(); ++i)
        if (m_ports[i].GetName().EqualsNoCase(name))
            return static_cast<int>(i);
    return -1;
}

// Case counts here, unlike in FindByName, so COM3 and com3 are different ports to AddPort.
int CjdPortVector::FindPort(std::u16string_view name, std::int32_t kind, std::int32_t number) const {
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        const PortRecord& r = m_ports[i].m_record;
        if (r.kind == kind && r.number == number && RecordText(r.name) == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool CjdPortVector::AddPort(std::u16string_view name, std::int32_t kind, std::int32_t number, bool present) {
    const int found = FindPort(name, kind, number);
    if (found >= 0) {
        // Passing false does not clear the mark of a listed port. The result is true either way,
        // so an enumeration that finds only known ports still counts as having added some.
        if (present)
            m_ports[found].m_record.present = 1;
        return true;
    }
    try {
        CjdPort port;
        SetRecordText(port.m_record.name, name);
        port.m_record.kind = kind;
        port.m_record.number = number;
        port.m_record.present = present ? 1 : 0;
        m_ports.push_back(port);
        return true;
    } catch (...) {
        return false;
    }
}

std::int32_t CjdPortVector::PortNumberOfName(std::u16string_view name) {
    const std::size_t slash = name.find_last_of(u"/\\");
    if (slash != std::u16string_view::npos)
        name.remove_prefix(slash + 1);
    // Start positions are tried in turn until one gives a number: ttyUSB12 gives 0 at its first
    // six positions and 12 at the seventh. A port numbered 0, such as ttyS0, gives the same 0 as a
    // name without a number.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::uint32_t n = CxxTString(name.substr(i)).ToULong();
        if (n != 0)
            return static_cast<std::int32_t>(n);
    }
    return 0;
}

bool CjdPortVector::EnumerateComPorts() {
    HDEVINFO set = CallSetupDiGetClassDevs(&GUID_DEVINTERFACE_COMPORT, nullptr, nullptr,
                                           DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE || !set)
        return false;
    // Reaching the end of the list without a single port is still success, so EnumerateAll does
    // not go on to the second method.
    bool result = true;
    bool added = false;
    for (DWORD i = 0;; ++i) {
        SP_DEVICE_INTERFACE_DATA data;
        if (!CallSetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_COMPORT, i, &data))
            break; // the end of the list
        DWORD required = 0;
        // This call only asks for the size. Without a buffer it is expected to fail, so its result
        // is not looked at.
        CallSetupDiGetDeviceInterfaceDetail(set, &data, nullptr, 0, &required, nullptr);
        std::vector<BYTE> buffer;
        bool detailed = required >= sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (detailed) {
            try {
                buffer.assign(required, 0);
            } catch (const std::bad_alloc&) {
                detailed = false;
            }
        }
        SP_DEVINFO_DATA device;
        if (detailed) {
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
            // SetupAPI wants the size of the fixed structure here, not the length of the whole
            // buffer.
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            detailed = CallSetupDiGetDeviceInterfaceDetail(set, &data, detail, required, nullptr, &device);
        }
        if (!detailed) {
            // Leaves by break so that the device set is still released. A failure on the first
            // port gives false; one after two ports were added gives true with just those two.
            result = added;
            break;
        }
        CxxTString name;
        if (ReadPortName(set, device, name) && AddPort(name, kPortSystem, PortNumberOfName(name), true))
            added = true;
    }
    CallSetupDiDestroyDeviceInfoList(set);
    return result;
}

bool CjdPortVector::EnumerateOtherPorts() {
    GUID guid;
    DWORD required = 0;
    // Room for one GUID is offered first. When the class name has more, the call fails but reports
    // how many, the second call fetches them, and the first is used.
    if (!CallSetupDiClassGuidsFromName(u"Ports", &guid, 1, &required)) {
        if (required < 1)
            return false;
        std::vector<GUID> guids(required);
        if (!CallSetupDiClassGuidsFromName(u"Ports", guids.data(), required, &required))
            return false;
        guid = guids[0];
    } else if (required < 1) {
        return false;
    }
    HDEVINFO set = CallSetupDiGetClassDevs(&guid, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE || !set)
        return false;
    bool added = false;
    SP_DEVINFO_DATA device;
    for (DWORD i = 0; CallSetupDiEnumDeviceInfo(set, i, &device); ++i) {
        CxxTString name;
        if (!ReadPortName(set, device, name))
            continue;
        if (CxxTString(name.substr(0, 3)).EqualsNoCase(u"LPT"))
            continue; // printer ports
        if (AddPort(name, kPortSystem, PortNumberOfName(name), true))
            added = true;
    }
    CallSetupDiDestroyDeviceInfoList(set);
    return added;
}

void CjdPortVector::EnumerateAll() {
    if (!EnumerateComPorts())
        EnumerateOtherPorts();
}
