/*
 * Gives serial and HID links one set of read, purge and close operations, chosen by the kind in
 * the shared port state. Serial reads wait inside the port's own time-outs, while HID reads only
 * look at the input ring, so their waiting is done by loops here. g_byteTimeout sets the pace of
 * both and is swapped for a while during a serial purge.
 */
#include "drivers/example/CjdLink.h"

#include "platform/system/Clock.h"

#include <atomic>

namespace {
std::atomic<int> g_byteTimeout{20};
}

int GetByteTimeout() {
    return g_byteTimeout.load();
}

void SetByteTimeout(int ms) {
    g_byteTimeout = ms;
}

bool IsHidLink() {
    return GetPortState().kind == CxxPortState::kHid;
}

bool IsLinkOpen() {
    CxxPortState& p = GetPortState();
    if (p.kind == CxxPortState::kHid)
        return p.hid.inUse && p.hid.device != INVALID_HANDLE_VALUE;
    return p.serial != INVALID_HANDLE_VALUE;
}

bool SetLinkTimeouts() {
    CxxPortState& p = GetPortState();
    if (p.serial == INVALID_HANDLE_VALUE)
        return false;
    COMMTIMEOUTS t;
    const DWORD ms = static_cast<DWORD>(g_byteTimeout.load() < 0 ? 0 : g_byteTimeout.load());
    t.ReadIntervalTimeout = ms;
    // With multipliers of 0 the total limit does not grow with the length: at 20 ms, a read of 1
    // byte and one of 64 bytes have the same limit.
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = ms;
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = ms;
    return SerialSetTimeouts(p.serial, t);
}

bool LinkRead(std::size_t count, BYTE* buffer) {
    CxxPortState& p = GetPortState();
    // Does not wait: a HID read fails at once when fewer than count bytes are in the ring.
    if (p.kind == CxxPortState::kHid)
        return RingReadLocked(p.hid.input, buffer, count);
    if (p.serial == INVALID_HANDLE_VALUE)
        return false;
    // Applied before each read, so a changed byte time-out takes effect on the next one.
    SetLinkTimeouts();
    DWORD got = 0;
    return SerialRead(p.serial, buffer, static_cast<DWORD>(count), got) && got == count;
}

int LinkReadByte() {
    if (!IsLinkOpen())
        return -1;
    const DWORD start = timeGetTime();
    const DWORD limit = static_cast<DWORD>(g_byteTimeout.load() < 0 ? 0 : g_byteTimeout.load());
    // The test comes last, so one read is tried even with a time-out of 0. On a HID link this loop
    // is the whole wait.
    do {
        BYTE byte = 0;
        if (LinkRead(1, &byte))
            return byte;
        // The link may have been closed during the attempt; without this test the loop would run
        // on until the time-out.
        if (!IsLinkOpen())
            return -1;
    } while (timeGetTime() - start < limit);
    return -1;
}

void LinkPurge(int flags, int byteTimeout, DWORD totalMs) {
    const int saved = g_byteTimeout.load();
    if (!IsLinkOpen())
        return;
    CxxPortState& p = GetPortState();
    if (p.kind == CxxPortState::kHid) {
        HidPurge(p.hid, flags, byteTimeout, totalMs);
        return;
    }
    if (flags & 2)
        SerialPurge(p.serial, PURGE_TXABORT | PURGE_TXCLEAR);
    if (flags & 1) {
        SerialPurge(p.serial, PURGE_RXABORT | PURGE_RXCLEAR);
        // LinkReadByte takes its limit from this variable, so it is replaced for the drain and
        // restored after the loop. With byteTimeout 5 and totalMs 50, draining ends after about 5
        // ms of silence, or at about 50 ms if bytes keep coming.
        g_byteTimeout = byteTimeout;
        const DWORD start = timeGetTime();
        // Each read waits at most the byte time-out, so the loop ends when the line is quiet.
        while (timeGetTime() - start < totalMs && LinkReadByte() >= 0) {
        }
        g_byteTimeout = saved;
    }
}

bool LinkClose() {
    return ClosePort();
}

bool LinkShutdown() {
    LinkClose();
    // Makes IsLinkOpen report a HID link as closed and HidPurge return without doing anything.
    GetPortState().hid.inUse = false;
    return true;
}

bool HidRead(CxxHidDevice& device, BYTE* buffer, std::size_t count) {
    return RingReadLocked(device.input, buffer, count);
}

void HidPurge(CxxHidDevice& device, int flags, int byteTimeout, DWORD totalMs) {
    if (!device.inUse || device.device == INVALID_HANDLE_VALUE)
        return;
    if (flags & 2)
        RingClear(device.output);
    if (flags & 1) {
        RingClear(device.input);
        const DWORD start = timeGetTime();
        const DWORD limit = static_cast<DWORD>(byteTimeout < 0 ? 0 : byteTimeout);
        // The outer loop limits the whole drain and the inner one the wait for each byte. A
        // byteTimeout of 0 or less skips the inner loop, so the drain ends at once.
        while (timeGetTime() - start < totalMs) {
            const DWORD byteStart = timeGetTime();
            bool came = false;
            while (timeGetTime() - byteStart < limit) {
                BYTE b = 0;
                if (RingReadLocked(device.input, &b, 1)) {
                    came = true;
                    break;
                }
                // The ring read returns immediately, so the processor is offered to other threads
                // between attempts.
                std::this_thread::yield();
            }
            if (!came)
                break;
        }
        // Drops what is left when the total time ran out while bytes were still coming.
        RingClear(device.input);
    }
}

bool HidClose() {
    return ClosePort();
}

void RingClear(CxxByteRing& ring) {
    ring.Clear();
}

bool RingRead(CxxByteRing& ring, BYTE* destination, std::size_t length) {
    // One reader per ring: what is waiting can only grow between the count and the read.
    if (ring.Count() < length)
        return false;
    return ring.Read(destination, length) == length;
}

bool RingReadLocked(CxxByteRing& ring, BYTE* destination, std::size_t length) {
    // No lock is taken here; the active test is all this adds to RingRead.
    if (!ring.IsActive())
        return false;
    return RingRead(ring, destination, length);
}
