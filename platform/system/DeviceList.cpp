/*
 * Lists serial ports and HID devices by reading the class folders of sysfs and checking that each
 * name also has a node under the device root. Each listing first copies both roots under the lock,
 * then works without it, so a change of roots affects later listings only. Serial ports get their
 * USB identity by climbing the device tree, while HID devices take theirs from the text of their
 * uevent file.
 */
#include "platform/system/DeviceList.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

namespace {
std::mutex g_rootsLock;
std::string g_dev = "/dev";
std::string g_sys = "/sys";

void Roots(std::string& dev, std::string& sys) {
    std::lock_guard<std::mutex> guard(g_rootsLock);
    dev = g_dev;
    sys = g_sys;
}

bool NodeExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // A file that is missing or unreadable gives an empty string, which callers take as "no such
    // attribute".
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order, so sorting keeps listings stable. The order is by characters:
    // ttyUSB10 comes before ttyUSB2. A folder that cannot be opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Walks up from a device's folder in /sys to the USB device that holds it.
void FindUsbIds(const std::string& sysRoot, const std::string& deviceLink, DeviceEntry& entry) {
    char resolved[PATH_MAX];
    // Class entries are reached through symbolic links, so the real path is needed: its parents
    // are the parent devices. The root is resolved too, or the prefix test below would fail when
    // the root is itself a link.
    if (!::realpath(deviceLink.c_str(), resolved))
        return;
    char rootResolved[PATH_MAX];
    std::string root = ::realpath(sysRoot.c_str(), rootResolved) ? rootResolved : sysRoot;
    std::string folder = resolved;
    // Climbs one folder at a time and stops at the root. For a port under 1-2/1-2:1.0/ttyUSB0, the
    // interface folder 1-2:1.0 has no idVendor, so the walk goes on to 1-2, which has both ids. A
    // device without a USB parent leaves the entry as it was.
    while (folder.size() > root.size() && StartsWith(folder, root.c_str())) {
        std::string vendor = ReadFirstLine(folder + "/idVendor");
        std::string product = ReadFirstLine(folder + "/idProduct");
        if (!vendor.empty() && !product.empty()) {
            entry.usb = true;
            entry.vendorId = static_cast<std::uint16_t>(std::strtoul(vendor.c_str(), nullptr, 16));
            entry.productId = static_cast<std::uint16_t>(std::strtoul(product.c_str(), nullptr, 16));
            entry.product = ReadFirstLine(folder + "/product");
            entry.serial = ReadFirstLine(folder + "/serial");
            return;
        }
        folder = folder.substr(0, folder.rfind('/'));
    }
}
} // namespace

void SetDeviceRoots(const std::string& devRoot, const std::string& sysRoot) {
    std::lock_guard<std::mutex> guard(g_rootsLock);
    // An empty argument restores the system's own folder.
    g_dev = devRoot.empty() ? "/dev" : devRoot;
    g_sys = sysRoot.empty() ? "/sys" : sysRoot;
}

std::vector<DeviceEntry> ListSerialPorts() {
    std::string dev, sys;
    Roots(dev, sys);
    std::vector<DeviceEntry> ports;
    const std::string classFolder = sys + "/class/tty";
    for (const std::string& name : Entries(classFolder)) {
        bool builtIn = StartsWith(name, "ttyS");
        if (!builtIn && !StartsWith(name, "ttyUSB") && !StartsWith(name, "ttyACM"))
            continue;
        const std::string folder = classFolder + "/" + name;
        // A port counts only with a device behind it in sysfs and a node that can be opened by
        // path; virtual terminals are already dropped by the name test.
        if (!NodeExists(folder + "/device") || !NodeExists(dev + "/" + name))
            continue;
        // The kernel lists built-in ports that have no hardware behind them; their type is 0.
        if (builtIn && ReadFirstLine(folder + "/type") == "0")
            continue;
        DeviceEntry entry;
        entry.kind = DeviceEntry::Kind::SerialPort;
        entry.name = name;
        entry.devicePath = dev + "/" + name;
        FindUsbIds(sys, folder + "/device", entry);
        ports.push_back(std::move(entry));
    }
    return ports;
}

std::vector<DeviceEntry> ListHidDevices() {
    std::string dev, sys;
    Roots(dev, sys);
    std::vector<DeviceEntry> devices;
    const std::string classFolder = sys + "/class/hidraw";
    for (const std::string& name : Entries(classFolder)) {
        if (!StartsWith(name, "hidraw") || !NodeExists(dev + "/" + name))
            continue;
        DeviceEntry entry;
        entry.kind = DeviceEntry::Kind::Hid;
        entry.name = name;
        entry.devicePath = dev + "/" + name;
        // HID_ID=<bus>:<vendor>:<product> in hexadecimal; bus 3 is USB.
        std::ifstream uevent(classFolder + "/" + name + "/device/uevent");
        std::string line;
        while (std::getline(uevent, line)) {
            if (StartsWith(line, "HID_ID=")) {
                unsigned bus = 0, vendor = 0, product = 0;
                // The 7 skips "HID_ID=". A value of 0003:00001234:0000ABCD gives bus 3, vendor
                // 0x1234 and product 0xABCD; unless all three numbers parse, the entry's ids stay
                // untouched.
                if (std::sscanf(line.c_str() + 7, "%x:%x:%x", &bus, &vendor, &product) == 3) {
                    entry.usb = bus == 3;
                    entry.vendorId = static_cast<std::uint16_t>(vendor);
                    entry.productId = static_cast<std::uint16_t>(product);
                }
            } else if (StartsWith(line, "HID_NAME=")) {
                // Both "HID_NAME=" and "HID_UNIQ=" are nine characters long, so the value starts
                // at 9 in either case.
                entry.product = line.substr(9);
            } else if (StartsWith(line, "HID_UNIQ=")) {
                entry.serial = line.substr(9);
            }
        }
        devices.push_back(std::move(entry));
    }
    return devices;
}
