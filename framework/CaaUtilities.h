// Small services that several parts of the framework share: fitting a picture into a
// rectangle, path helpers, global-memory helpers, the low-memory monitor, the delayed wait
// cursor and the nudge that wakes idle processing.
#pragma once

#include "platform/system/GlobalMemory.h"
#include "platform/system/Resources.h"
#include "platform/base/WinUser.h"

#include <cstddef>
#include <functional>
#include <string>

class CWnd;
class CxxFileLink;

// --- picture placement ---------------------------------------------------------------------
// (x, y) maps to (m11 x + m12 y + dx, m21 x + m22 y + dy).
struct PicTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// Mode bits of PicFitTransform: how the source fills the target, and where it sits.
constexpr UINT PIC_FIT_NATURAL = 0x0000;
constexpr UINT PIC_FIT_INSIDE = 0x0010;
constexpr UINT PIC_FIT_FILL = 0x0020;
constexpr UINT PIC_FIT_STRETCH = 0x0030;
constexpr UINT PIC_FIT_MASK = 0x00F0;
constexpr UINT PIC_ALIGN_TOP = 0x0000;
constexpr UINT PIC_ALIGN_BOTTOM = 0x0100;
constexpr UINT PIC_ALIGN_VCENTRE = 0x0200;
constexpr UINT PIC_ALIGN_VMASK = 0x0F00;
constexpr UINT PIC_ALIGN_LEFT = 0x0000;
constexpr UINT PIC_ALIGN_RIGHT = 0x1000;
constexpr UINT PIC_ALIGN_HCENTRE = 0x2000;
constexpr UINT PIC_ALIGN_HMASK = 0xF000;

// The transform that puts the source rectangle (at its resolutions) into the target (at
// its resolutions) by the mode: natural size, fit inside, fill or stretch, aligned left,
// right or centred and top, bottom or centred; `scale` multiplies the fitted size.
void PicFitTransform(const RECT& source, double sourceResX, double sourceResY, const RECT& target,
                     double targetResX, double targetResY, UINT mode, double scale, PicTransform& out);
// The rectangle's two corners through the transform, each coordinate truncated.
void PicTransformRect(const PicTransform& transform, const RECT& in, RECT& out);
// Swaps the edges of a rectangle given the wrong way round.
void NormalizeRect(RECT& rect);

// --- paths ---------------------------------------------------------------------------------
// Paths here are the program's (backslashes kept); the limit is the original's buffer size.
constexpr std::size_t kFrameworkPathLimit = 1024;

// Appends `part` with exactly one backslash between; an empty path takes the part without
// its leading backslash. The path never grows beyond the limit.
void AppendPathSegment(std::u16string& path, std::u16string_view part);
// Cuts the path after its last '/', ':' or '\'; a path without any becomes empty.
void StripFileName(std::u16string& path);
// The folder of the program file, with its separator.
std::u16string GetModuleFolder();
// The path after the program's folder when it starts with it (compared without regard to
// case), else the whole path. With a destination the result is copied there. The answer is
// the result's length plus 1.
std::size_t MakePathRelativeToModule(std::u16string* destination, std::u16string_view path);
// Shortcuts are symbolic links here: the final target of a link (absolute), false when the
// path is not a link or its target cannot be resolved.
bool ResolveShortcut(CWnd* owner, std::u16string_view linkPath, std::u16string& target);
// The absolute form of a path (relative ones against the current folder), with '.' and
// '..' resolved; false for an empty path.
bool FullPath(std::u16string& out, std::u16string_view path);

// --- global memory -------------------------------------------------------------------------
// A movable block, locked; null (and a null handle) when either step fails.
void* GlobalAllocLock(HGLOBAL& handle, std::size_t bytes);
void GlobalUnlockFree(HGLOBAL handle);
std::size_t GlobalSizeOf(HGLOBAL handle);
// True for a count of 0 or the same handle; false when either is null; else whether the
// first `count` bytes are equal (a block shorter than the count never is).
bool GlobalMemEqual(HGLOBAL a, HGLOBAL b, std::size_t count);
// Writes the first `count` bytes of the block through the link; true when all went.
bool GlobalWriteTo(CxxFileLink& link, HGLOBAL handle, std::size_t count);
// Reads `count` bytes through the link into a new block, handed out only when all came.
bool GlobalReadFrom(CxxFileLink& link, HGLOBAL& handle, std::size_t count);

// --- resources -----------------------------------------------------------------------------
// The bytes of a file resource (a picture, a sound, data of the program's own types) of the
// module; a null module searches the current resource module (a loaded language library)
// and then the program's. Null with size 0 when there is none. The bytes belong to the
// module's tables: nothing to unlock or free.
const BYTE* LockResourceBytes(HINSTANCE module, UINT id, UINT type, std::size_t* size);
std::size_t ResourceSizeOf(HINSTANCE module, UINT id, UINT type);

// --- low memory ----------------------------------------------------------------------------
// Warns the user once each time memory gets worse: level 0 fine, 1 low (no 512 KB block),
// 2 very low (no 256 KB block). The probe allocation can be replaced, so that tests can
// play a shortage that this machine would never show.
class LowMemoryMonitor {
public:
    using Allocator = std::function<bool(std::size_t bytes)>;

    // The level by the probe sizes, without warnings and without touching the clock.
    int Probe();
    // At most one real check every 10 s (by the millisecond clock); warns on a worse level.
    int Check();
    // Null restores the real allocation. Returns the previous one.
    Allocator SetAllocator(Allocator allocator);

    DWORD m_lastCheck = 0;
    int m_largeProbe = 0x80000;
    int m_smallProbe = 0x40000;
    int m_level = 0;

    static LowMemoryMonitor& Instance();

private:
    bool CanAllocate(std::size_t bytes) const;
    Allocator m_allocator;
};

// --- wait cursor ---------------------------------------------------------------------------
// A wait cursor that shows only when an operation takes longer than the delay.
class WaitCursorTimer {
public:
    // Records the start; with delay 0 the wait cursor begins at once.
    void Start(DWORD delayMs);
    // Begins the wait cursor when the delay has passed and it is not shown yet; true when
    // it is shown now. Users call this from their long loops.
    bool Poll();
    // Ends the wait cursor as many times as it was begun.
    void Stop();
    ~WaitCursorTimer() { Stop(); }

    int m_shown = 0;
    DWORD m_start = 0;
    DWORD m_delay = 0;
};

// Posts the kick-idle message to the main window, so that idle processing runs again.
void PostKickIdle();
