// Serial ports over termios: opened raw (no echo, no line editing, no signals), with the
// read and write time-outs of the original's port model.
//
// A device handle wraps a file descriptor; INVALID_HANDLE_VALUE is "not open".
#pragma once

#include "platform/base/WinDef.h"

#include <string>

HANDLE DeviceHandleFromFd(int fd);
int FdFromDeviceHandle(HANDLE handle);

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;        // most ms between two bytes of one read
    DWORD ReadTotalTimeoutMultiplier = 0; // ms per byte asked for
    DWORD ReadTotalTimeoutConstant = 0;   // ms added to the total
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};
constexpr DWORD MAXDWORD = 0xFFFFFFFF;

constexpr DWORD PURGE_TXABORT = 0x0001;
constexpr DWORD PURGE_RXABORT = 0x0002;
constexpr DWORD PURGE_TXCLEAR = 0x0004;
constexpr DWORD PURGE_RXCLEAR = 0x0008;

// Opens a port by device path ("/dev/ttyUSB0"), for this process alone, raw 8N1 at 9600
// baud; INVALID_HANDLE_VALUE when it cannot be opened or is not a terminal.
HANDLE SerialOpen(const std::string& devicePath);
void SerialClose(HANDLE port);
// Baud rate, data bits (5-8), parity (0 none, 1 odd, 2 even) and stop bits (1 or 2).
bool SerialConfigure(HANDLE port, DWORD baud, int dataBits = 8, int parity = 0, int stopBits = 1);
bool SerialGetTimeouts(HANDLE port, COMMTIMEOUTS& timeouts);
bool SerialSetTimeouts(HANDLE port, const COMMTIMEOUTS& timeouts);
// Reads up to n bytes within the port's time-outs; `got` is what came. False on an error.
bool SerialRead(HANDLE port, void* buffer, DWORD n, DWORD& got);
bool SerialWrite(HANDLE port, const void* buffer, DWORD n, DWORD& written);
bool SerialPurge(HANDLE port, DWORD flags);
