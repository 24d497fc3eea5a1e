// The serial ports and HID devices present on the machine, found under /dev and /sys:
// serial ports are the /sys/class/tty entries ttyS*, ttyUSB* and ttyACM* that belong to
// real hardware (a ttyS* whose port type is unknown is a placeholder and left out); HID
// devices are the hidraw nodes. USB vendor and product ids come from /sys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DeviceEntry {
    enum class Kind { SerialPort, Hid };
    Kind kind = Kind::SerialPort;
    std::string name;       // "ttyUSB0", "hidraw1"
    std::string devicePath; // "/dev/ttyUSB0"
    bool usb = false;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string product; // what the device calls itself, when known
    std::string serial;  // its serial number, when known
};

// Both lists, in name order.
std::vector<DeviceEntry> ListSerialPorts();
std::vector<DeviceEntry> ListHidDevices();

// Where the lists are looked for ("/dev" and "/sys"); tests point them at a tree of their
// own. Empty strings restore the system's.
void SetDeviceRoots(const std::string& devRoot, const std::string& sysRoot);
