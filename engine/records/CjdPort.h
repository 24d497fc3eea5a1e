// The ports an interface is reached through: the machine's serial ports as the device set-up
// calls list them (kind 1, named by their "PortName", on Linux the device path), or
// connections a driver names itself (its own kinds).
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdRoot.h"

#include <cstdint>
#include <vector>

// 0 no port; 1 found by the machine's enumeration; other kinds belong to the drivers.
enum PortKind : std::int32_t { kPortNone = 0, kPortSystem = 1 };

class CjdPort : public CjdRoot {
public:
    CjdPort();
    CjdPort(const CjdPort& other);
    CjdPort& operator=(const CjdPort& other);
    ~CjdPort() override;

    CxxTString GetName() const { return CxxTString(RecordText(m_record.name)); }

    PortRecord m_record;
    bool m_identified = false; // an interface was found on this port
};

class CjdPortVector {
public:
    CjdPortVector() = default;
    virtual ~CjdPortVector();

    // Index of the first port of that name in any case; -1 when none.
    int FindByName(std::u16string_view name) const;
    // Index of the first port with that kind, number and exactly that name; -1 when none.
    int FindPort(std::u16string_view name, std::int32_t kind, std::int32_t number) const;
    // Marks a listed port present, or appends it; false only when appending fails.
    bool AddPort(std::u16string_view name, std::int32_t kind, std::int32_t number, bool present);
    // The serial-port interfaces; false when their device set cannot be had, or when a
    // detail cannot be read before any port was added.
    bool EnumerateComPorts();
    // The "Ports" device class, leaving out printer ports; true when a port was added.
    bool EnumerateOtherPorts();
    // The second only when the first fails.
    void EnumerateAll();
    // Throws std::out_of_range outside the list.
    CjdPort& At(std::size_t index) { return m_ports.at(index); }
    const CjdPort& At(std::size_t index) const { return m_ports.at(index); }
    std::size_t Count() const { return m_ports.size(); }

    // The port number in a system port name: the first non-zero decimal number that starts
    // at any character of its last path part (COM12 and /dev/ttyUSB12 give 12); 0 for none.
    static std::int32_t PortNumberOfName(std::u16string_view name);

    std::vector<CjdPort> m_ports;
    std::int32_t m_kind = 0;
};
