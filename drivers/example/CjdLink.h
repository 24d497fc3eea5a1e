// The driver's operations on the one link the core holds open (a serial port or a HID
// device): reading single bytes with a time-out, purging and draining, closing, and taking
// bytes from the HID device's input ring all or nothing. Every wait is measured with the
// millisecond clock in unsigned arithmetic.
#pragma once

#include "core/CxxDevice.h"

#include <cstdint>

// The link's byte time-out in milliseconds (20 at load).
int GetByteTimeout();
void SetByteTimeout(int ms);

bool IsHidLink();
bool IsLinkOpen();
// Read-interval, read-total constant and write-total constant time-outs = the byte
// time-out, multipliers 0.
bool SetLinkTimeouts();
// True only when all `count` bytes came.
bool LinkRead(std::size_t count, BYTE* buffer);
// 0 ... 255, or -1 when the link is closed or no byte came within the byte time-out.
int LinkReadByte();
// Flag 2 aborts output; flag 1 aborts input and drops what still comes in, each byte
// within `byteTimeout`, for at most `totalMs`. Nothing on a closed link.
void LinkPurge(int flags, int byteTimeout, DWORD totalMs);
bool LinkClose();
bool LinkShutdown();

bool HidRead(CxxHidDevice& device, BYTE* buffer, std::size_t count);
void HidPurge(CxxHidDevice& device, int flags, int byteTimeout, DWORD totalMs);
bool HidClose();

void RingClear(CxxByteRing& ring);
// False, taking nothing, when fewer than `length` bytes wait; else the bytes in order,
// continuing at the start of the buffer past its end.
bool RingRead(CxxByteRing& ring, BYTE* destination, std::size_t length);
// The same, false when the ring does not exist.
bool RingReadLocked(CxxByteRing& ring, BYTE* destination, std::size_t length);
