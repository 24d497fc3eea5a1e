/*
 * Rebuilds a port list from kind bits, each known bit adding its group; other bits stay in m_kind
 * but add nothing.
 */
#include "drivers/example/CjdxPorts.h"

#include "drivers/example/CjdxGlobal.h"

namespace {

void AddNumbered(CjdPortVector& ports, UINT textId, int first, int last, int kind, int numberBase,
                 bool present) {
    const CxxTString format = CjdxGlobal::Get().GetText(textId);
    for (int i = first; i <= last; ++i) {
        CxxTString name;
        name.Format(format.c_str(), i);
        // With base 100, names 1 to 10 get numbers 101 to 110, clear of the printer ports' 1 to 3.
        ports.AddPort(name, kind, numberBase + i, present);
    }
}

} // namespace

void RebuildPortList(CjdPortVector& ports, int flags) {
    ports.m_ports.clear();
    ports.m_kind = flags;
    CjdxGlobal& global = CjdxGlobal::Get();
    if (flags & 2)
        ports.AddPort(global.GetText(24126), 2, 0, true);
    if (flags & 16)
        ports.AddPort(global.GetText(24129), 16, 0, true);
    if (flags & 4)
        AddNumbered(ports, 24127, 1, 3, 4, 0, true);
    if (flags & 8)
        AddNumbered(ports, 24128, 1, 10, 8, 100, true);
    if (flags & 1)
        AddSerialPorts(ports);
}

void AddSerialPorts(CjdPortVector& ports) {
    // Added before the enumeration, which can mark a port present only if it is already listed.
    AddNumbered(ports, 24125, 1, 9, kPortSystem, 0, false);
    if (!ports.EnumerateComPorts())
        ports.EnumerateOtherPorts();
}
