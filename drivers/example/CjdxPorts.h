// The port list a driver offers for one interface type (command 105).
#pragma once

#include "engine/records/CjdPort.h"

// Empties the list, remembers the kind flags and adds, in this order: 2 "USB"; 16
// "Bluetooth"; 4 three printer ports; 8 ten USB-PP ports; 1 the serial ports.
void RebuildPortList(CjdPortVector& ports, int flags);
// COM1 to COM9 as placeholders not present, then the system's serial ports (or, when that
// enumeration fails, the "Ports" device class without printer ports), which mark a listed
// port present or are appended.
void AddSerialPorts(CjdPortVector& ports);
