/*
 * Opens, configures, reads, writes and flushes serial ports through termios and poll. SerialOpen
 * leaves the descriptor non-blocking, so SerialRead and SerialWrite do their waiting in WaitFor,
 * measured against the time-outs stored for that descriptor. Those sit in one map behind
 * g_portsLock: SerialOpen adds the entry, SerialClose removes it, and a read or write on a port
 * without an entry fails. The lock is held for the map alone, not during input or output.
 */
#include "platform/system/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Time-outs are a property of the open port, kept here per descriptor.
std::mutex g_portsLock;
// Callers hold g_portsLock for as long as they use the map or an iterator into it.
std::map<int, COMMTIMEOUTS>& Timeouts() {
    static std::map<int, COMMTIMEOUTS> map;
    return map;
}

// The result 0 marks a rate that is not in the list. SerialConfigure refuses it before changing
// the port, since termios takes speed 0 (B0) as a request to hang up.
speed_t SpeedOf(DWORD baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return 0;
    }
}

using Clock = std::chrono::steady_clock;

// Goes negative once the deadline has passed. Callers raise that to 0, because WaitFor takes a
// negative time as no limit.
long long MsLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// Waits until the descriptor can be used; false on a time-out (timeoutMs < 0: for ever).
bool WaitFor(int fd, short events, long long timeoutMs) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The cap keeps the cast to int in range; 1 << 30 ms is about twelve days.
        int r = ::poll(&p, 1, timeoutMs < 0 ? -1 : static_cast<int>(std::min<long long>(timeoutMs, 1 << 30)));
        if (r < 0 && errno == EINTR)
            continue;
        // poll also counts a hang-up or device error as ready, so the caller's next read or write
        // is what meets it.
        return r > 0;
    }
}
} // namespace

// Adding 1 keeps descriptor 0 from turning into a null handle: 0 becomes 1 and 3 becomes 4.
// FdFromDeviceHandle takes it off again.
HANDLE DeviceHandleFromFd(int fd) {
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

int FdFromDeviceHandle(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle) - 1);
}

HANDLE SerialOpen(const std::string& devicePath) {
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK lets the open
    // return without waiting for a carrier signal.
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    termios tio{};
    // Ports are for one user at a time: the terminal's exclusive mode keeps other openers
    // out, and a lock also those that the exclusive mode lets through (the superuser).
    if (::tcgetattr(fd, &tio) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // With VMIN and VTIME at 0 a read returns at once with what is there, which leaves the length
    // of a wait to poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    // Reached only when every step has succeeded, so a failed open leaves no entry. The time-outs
    // start at 0, which makes reads and writes wait without limit until SerialSetTimeouts changes
    // them.
    std::lock_guard<std::mutex> guard(g_portsLock);
    Timeouts()[fd] = COMMTIMEOUTS{};
    return DeviceHandleFromFd(fd);
}

void SerialClose(HANDLE port) {
    int fd = FdFromDeviceHandle(port);
    if (fd < 0)
        return;
    {
        // The entry goes before the descriptor is closed. After the close the system may give the
        // same number to another thread's SerialOpen, and a late erase would remove that port's
        // time-outs.
        std::lock_guard<std::mutex> guard(g_portsLock);
        Timeouts().erase(fd);
    }
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

bool SerialConfigure(HANDLE port, DWORD baud, int dataBits, int parity, int stopBits) {
    int fd = FdFromDeviceHandle(port);
    speed_t speed = SpeedOf(baud);
    termios tio{};
    if (fd < 0 || speed == 0 || dataBits < 5 || dataBits > 8 || ::tcgetattr(fd, &tio) != 0)
        return false;
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The old bits must go first, as the new ones are only or-ed in. A parity other than 1 or 2
    // therefore means none.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    // The table starts at 5 data bits: 8 picks sizes[3], which is CS8.
    tio.c_cflag |= sizes[dataBits - 5];
    if (parity == 1)
        tio.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        tio.c_cflag |= PARENB;
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

bool SerialGetTimeouts(HANDLE port, COMMTIMEOUTS& timeouts) {
    std::lock_guard<std::mutex> guard(g_portsLock);
    auto it = Timeouts().find(FdFromDeviceHandle(port));
    if (it == Timeouts().end())
        return false;
    // Hands out a copy, so a read or write under way keeps the limits it started with.
    timeouts = it->second;
    return true;
}

bool SerialSetTimeouts(HANDLE port, const COMMTIMEOUTS& timeouts) {
    std::lock_guard<std::mutex> guard(g_portsLock);
    auto it = Timeouts().find(FdFromDeviceHandle(port));
    if (it == Timeouts().end())
        return false;
    it->second = timeouts;
    return true;
}

bool SerialRead(HANDLE port, void* buffer, DWORD n, DWORD& got) {
    got = 0;
    int fd = FdFromDeviceHandle(port);
    COMMTIMEOUTS t;
    if (fd < 0 || !SerialGetTimeouts(port, t))
        return false;
    // The original's rules: MAXDWORD interval with no totals returns what is there; no
    // time-outs at all waits for every byte; otherwise a total and an inter-byte limit.
    bool immediate = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutConstant == 0 &&
                     t.ReadTotalTimeoutMultiplier == 0;
    bool hasTotal = t.ReadTotalTimeoutConstant != 0 || t.ReadTotalTimeoutMultiplier != 0;
    // Asking for 20 bytes with a multiplier of 10 and a constant of 100 gives 300 ms. The deadline
    // is fixed once per call, so arriving bytes do not extend it.
    auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(t.ReadTotalTimeoutMultiplier) * n +
                                                 t.ReadTotalTimeoutConstant);
    auto* out = static_cast<unsigned char*>(buffer);
    while (got < n) {
        long long wait = -1;
        if (immediate)
            wait = 0;
        else if (hasTotal)
            wait = std::max(0LL, MsLeft(deadline));
        // The inter-byte limit counts only after the first byte and can only shorten the wait:
        // with 120 ms of the total left and an interval of 50, the wait is 50.
        if (got > 0 && t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD)
            wait = wait < 0 ? t.ReadIntervalTimeout : std::min<long long>(wait, t.ReadIntervalTimeout);
        if (!WaitFor(fd, POLLIN, wait))
            return true; // a time-out is no error: `got` tells what came
        ssize_t r = ::read(fd, out + got, n - got);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        if (r == 0)
            return true;
        got += static_cast<DWORD>(r);
    }
    return true;
}

bool SerialWrite(HANDLE port, const void* buffer, DWORD n, DWORD& written) {
    written = 0;
    int fd = FdFromDeviceHandle(port);
    COMMTIMEOUTS t;
    if (fd < 0 || !SerialGetTimeouts(port, t))
        return false;
    bool hasTotal = t.WriteTotalTimeoutConstant != 0 || t.WriteTotalTimeoutMultiplier != 0;
    auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(t.WriteTotalTimeoutMultiplier) * n +
                                                 t.WriteTotalTimeoutConstant);
    const auto* in = static_cast<const unsigned char*>(buffer);
    while (written < n) {
        // A time-out returns true with `written` below n, so callers must compare the two.
        if (!WaitFor(fd, POLLOUT, hasTotal ? std::max(0LL, MsLeft(deadline)) : -1))
            return true;
        ssize_t r = ::write(fd, in + written, n - written);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        written += static_cast<DWORD>(r);
    }
    return true;
}

bool SerialPurge(HANDLE port, DWORD flags) {
    int fd = FdFromDeviceHandle(port);
    if (fd < 0)
        return false;
    // Abort and clear bits lead to the same flush of their direction's queue.
    bool in = flags & (PURGE_RXABORT | PURGE_RXCLEAR);
    bool out = flags & (PURGE_TXABORT | PURGE_TXCLEAR);
    if (in && out)
        return ::tcflush(fd, TCIOFLUSH) == 0;
    if (in)
        return ::tcflush(fd, TCIFLUSH) == 0;
    if (out)
        return ::tcflush(fd, TCOFLUSH) == 0;
    return true;
}
