/*
 * Gathers independent helpers for pictures, paths, global memory, file resources, low memory and
 * the wait cursor. Picture fitting first settles a scale for each axis and then the offset that
 * aligns the scaled source in the target. The memory helpers pair each lock with an unlock and
 * hand a block to the caller only when it is complete. The low-memory monitor and the wait cursor
 * keep state between calls: a clock reading with a warning level, and a count of cursors begun.
 */
#include "framework/CaaUtilities.h"

#include "core/CxxFileLink.h"
#include "core/CxxGlobal.h"
#include "platform/system/CFile.h"
#include "platform/windows/CWinApp.h"
#include "platform/system/CaseFold.h"
#include "platform/system/Clock.h"
#include "platform/system/LargeMemory.h"
#include "platform/system/Paths.h"
#include "platform/system/Utf.h"
#include "resources/resource.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <system_error>

// --- picture placement ---------------------------------------------------------------------

namespace {

// Finds the shift for one axis, so the same code serves left/right and top/bottom. Each candidate
// lays a scaled source edge on the matching target edge, and the centre is their mean. A source
// from 0 to 200 at scale 0.25 is 50 long; in a target from 0 to 100 it gets 0 at the near edge, 50
// at the far edge and 25 centred.
double Offset(UINT align, UINT far, UINT centre, LONG nearEdge, LONG farEdge, LONG sourceNear, LONG sourceFar,
              double scale) {
    const double atFar = farEdge - std::trunc(sourceFar * scale);
    const double atNear = nearEdge - std::trunc(sourceNear * scale);
    if (align == far)
        return atFar;
    if (align == centre)
        return (atFar + atNear) / 2;
    return atNear;
}

} // namespace

void PicFitTransform(const RECT& source, double a, double b, const RECT& target, double c, double d,
                     UINT mode, double scale, PicTransform& out) {
    mode &= 0xFFFF;
    const double w = source.right - source.left;
    const double h = source.bottom - source.top;
    const double wt = target.right - target.left;
    const double ht = target.bottom - target.top;
    // A resolution of 0 would make every figure infinite; such a picture is taken at the
    // target's resolution.
    if (a <= 0)
        a = c > 0 ? c : 1;
    if (b <= 0)
        b = d > 0 ? d : 1;
    if (c <= 0)
        c = a;
    if (d <= 0)
        d = b;
    // Natural size keeps the physical size: a source at 192 dots per inch on a target at 96 is
    // scaled by 0.5. The caller's `scale` plays no part in this case.
    double xs = c / a;
    double ys = d / b;
    const UINT fit = mode & PIC_FIT_MASK;
    // An empty source has no size to fit; it keeps its natural size.
    if (fit != PIC_FIT_NATURAL && w != 0 && h != 0) {
        const double kx = (wt * a) / (w * c);
        const double ky = (ht * a) / (h * c);
        if (fit == PIC_FIT_STRETCH) {
            xs = c * kx * scale / a;
            ys = d * ky * scale / b;
        } else {
            // With equal resolutions, a 200 by 100 source in a 100 by 100 target gives kx 0.5 and
            // ky 1. Fitting inside takes the smaller, so the whole picture shows; filling takes
            // the larger, so the target is covered and the picture overhangs. Other fit values go
            // by the height.
            double k = ky;
            if (fit == PIC_FIT_INSIDE)
                k = kx < ky ? kx : ky;
            else if (fit == PIC_FIT_FILL)
                k = kx > ky ? kx : ky;
            xs = c * k * scale / a;
            ys = d * k * scale / b;
        }
    }
    out.m11 = xs;
    out.m22 = ys;
    out.m12 = out.m21 = 0;
    out.dx = Offset(mode & PIC_ALIGN_HMASK, PIC_ALIGN_RIGHT, PIC_ALIGN_HCENTRE, target.left, target.right,
                    source.left, source.right, xs);
    out.dy = Offset(mode & PIC_ALIGN_VMASK, PIC_ALIGN_BOTTOM, PIC_ALIGN_VCENTRE, target.top, target.bottom,
                    source.top, source.bottom, ys);
}

void PicTransformRect(const PicTransform& t, const RECT& in, RECT& out) {
    auto x = [&](LONG px, LONG py) { return static_cast<LONG>(t.m11 * px + t.m12 * py + t.dx); };
    auto y = [&](LONG px, LONG py) { return static_cast<LONG>(t.m21 * px + t.m22 * py + t.dy); };
    // The copy lets a caller pass the same rectangle as input and output; otherwise the new left
    // and top would go into the right and bottom.
    const RECT r = in;
    out.left = x(r.left, r.top);
    out.top = y(r.left, r.top);
    out.right = x(r.right, r.bottom);
    out.bottom = y(r.right, r.bottom);
}

void NormalizeRect(RECT& rect) {
    if (rect.right < rect.left)
        std::swap(rect.left, rect.right);
    if (rect.bottom < rect.top)
        std::swap(rect.top, rect.bottom);
}

// --- paths ---------------------------------------------------------------------------------

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

} // namespace

// One separator is dropped when both sides bring one, and one is added when neither does. An empty
// part therefore still gives a non-empty path its closing backslash. A result that is too long is
// cut to 1023 characters without notice, which leaves room for a terminator within the limit.
void AppendPathSegment(std::u16string& path, std::u16string_view part) {
    const bool partLeads = !part.empty() && IsSeparator(part.front());
    if (path.empty()) {
        path.assign(partLeads ? part.substr(1) : part);
    } else {
        const bool pathEnds = IsSeparator(path.back());
        if (pathEnds && partLeads)
            part.remove_prefix(1);
        else if (!pathEnds && !partLeads)
            path.push_back(u'\\');
        path.append(part);
    }
    if (path.size() > kFrameworkPathLimit - 1)
        path.resize(kFrameworkPathLimit - 1);
}

// The separator itself stays: "C:\dir\a.txt" becomes "C:\dir\" and "C:a.txt" becomes "C:".
void StripFileName(std::u16string& path) {
    const std::size_t at = path.find_last_of(u"/:\\");
    if (at == std::u16string::npos)
        path.clear();
    else
        path.resize(at + 1);
}

std::u16string GetModuleFolder() {
    std::u16string path = GetProgramFilePath();
    StripFileName(path);
    return path;
}

std::size_t MakePathRelativeToModule(std::u16string* destination, std::u16string_view path) {
    const std::u16string folder = GetModuleFolder();
    // The folder ends with its separator, so a match stops at a folder boundary: with the program
    // in "C:\app\", the path "C:\apple\x" is not taken as inside. Either slash matches the other,
    // and an empty folder matches nothing.
    bool inFolder = !folder.empty() && path.size() >= folder.size();
    for (std::size_t i = 0; inFolder && i < folder.size(); ++i) {
        const char16_t p = path[i], f = folder[i];
        inFolder = (IsSeparator(p) && IsSeparator(f)) || FoldCaseSimple(p) == FoldCaseSimple(f);
    }
    const std::u16string_view result = inFolder ? path.substr(folder.size()) : path;
    if (destination)
        destination->assign(result);
    // The extra 1 counts a terminator, so a caller can size a buffer by calling without a
    // destination.
    return result.size() + 1;
}

bool ResolveShortcut(CWnd*, std::u16string_view linkPath, std::u16string& target) {
    std::error_code error;
    const std::filesystem::path native(ToNativePath(std::u16string(linkPath)));
    // symlink_status looks at the link itself, not at what it points to. Its error needs no test,
    // because a failed status is not a symlink either.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(native, error)))
        return false;
    // canonical follows a chain of links to the end and fails when the target does not exist;
    // `target` then keeps its old value.
    const std::filesystem::path resolved = std::filesystem::canonical(native, error);
    if (error)
        return false;
    target = Utf8ToUtf16(resolved.string());
    return true;
}

bool FullPath(std::u16string& out, std::u16string_view path) {
    if (path.empty())
        return false;
    std::u16string absolute(path);
    if (!IsSeparator(path.front())) {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        if (error)
            return false;
        absolute = Utf8ToUtf16(here.string()) + u"/" + absolute;
    }
    // `out` is written only here, after the last step that can fail.
    out = NormalizePathLexically(absolute, u'/');
    return true;
}

// --- global memory -------------------------------------------------------------------------

void* GlobalAllocLock(HGLOBAL& handle, std::size_t bytes) {
    handle = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!handle)
        return nullptr;
    void* p = GlobalLock(handle);
    if (!p) {
        // A block that cannot be locked is of no use to the caller, so it is freed here rather
        // than leaked.
        GlobalFree(handle);
        handle = nullptr;
    }
    return p;
}

void GlobalUnlockFree(HGLOBAL handle) {
    if (!handle)
        return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

std::size_t GlobalSizeOf(HGLOBAL handle) {
    return handle ? GlobalSize(handle) : 0;
}

bool GlobalMemEqual(HGLOBAL a, HGLOBAL b, std::size_t count) {
    if (count == 0 || a == b)
        return true;
    if (!a || !b)
        return false;
    // Comparing past the end of a block would read memory that is not the picture's.
    if (GlobalSize(a) < count || GlobalSize(b) < count)
        return false;
    const void* pa = GlobalLock(a);
    const void* pb = GlobalLock(b);
    const bool same = pa && pb && std::memcmp(pa, pb, count) == 0;
    if (pa)
        GlobalUnlock(a);
    if (pb)
        GlobalUnlock(b);
    return same;
}

bool GlobalWriteTo(CxxFileLink& link, HGLOBAL handle, std::size_t count) {
    if (count == 0 || !handle)
        return true;
    // The link takes a UINT count, so a larger one is refused instead of being cut short by the
    // cast.
    if (count > GlobalSize(handle) || count > 0xFFFFFFFFu)
        return false;
    void* p = GlobalLock(handle);
    if (!p)
        return false;
    const UINT written = link.Write(p, static_cast<UINT>(count));
    GlobalUnlock(handle);
    return written == count;
}

bool GlobalReadFrom(CxxFileLink& link, HGLOBAL& handle, std::size_t count) {
    if (count == 0)
        return true;
    if (count > 0xFFFFFFFFu)
        return false;
    // The data goes into a block of its own, so a short read frees that block and leaves the
    // caller's handle as it was. On success the handle is overwritten without freeing what it held
    // before; that stays with the caller.
    HGLOBAL block = nullptr;
    void* p = GlobalAllocLock(block, count);
    if (!p)
        return false;
    const UINT read = link.Read(p, static_cast<UINT>(count));
    GlobalUnlock(block);
    if (read != count) {
        GlobalFree(block);
        return false;
    }
    handle = block;
    return true;
}

// --- resources -----------------------------------------------------------------------------

const BYTE* LockResourceBytes(HINSTANCE module, UINT id, UINT type, std::size_t* size) {
    const ResFileEntry* entry = FindFileResource(module, type, id);
    if (size)
        *size = entry ? entry->size : 0;
    return entry ? entry->data : nullptr;
}

std::size_t ResourceSizeOf(HINSTANCE module, UINT id, UINT type) {
    std::size_t size = 0;
    LockResourceBytes(module, id, type, &size);
    return size;
}

// --- low memory ----------------------------------------------------------------------------

LowMemoryMonitor& LowMemoryMonitor::Instance() {
    static LowMemoryMonitor monitor;
    return monitor;
}

LowMemoryMonitor::Allocator LowMemoryMonitor::SetAllocator(Allocator allocator) {
    Allocator previous = std::move(m_allocator);
    m_allocator = std::move(allocator);
    return previous;
}

bool LowMemoryMonitor::CanAllocate(std::size_t bytes) const {
    if (m_allocator)
        return m_allocator(bytes);
    // The probe asks the system for the block's pages itself, as the allocator would for a
    // block this large. A probe block freed through the allocator would teach it to keep
    // every later block up to this size in its heap: a large record made zeroed would then
    // be cleared page by page, and freed ones would stay resident, from the start on.
    return SystemCanGivePages(bytes);
}

int LowMemoryMonitor::Probe() {
    // The small block is tried first, since failing it is the worse level and settles the answer.
    if (!CanAllocate(static_cast<std::size_t>(m_smallProbe)))
        return 2;
    if (!CanAllocate(static_cast<std::size_t>(m_largeProbe)))
        return 1;
    return 0;
}

int LowMemoryMonitor::Check() {
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFF000 to 0x00001000
    // it is 8192 ms, still inside the interval. Until 10 s have passed the last level is returned
    // without probing.
    if (static_cast<DWORD>(now - m_lastCheck) < 10000)
        return m_level;
    m_lastCheck = now;
    if (Probe() != 0)
        malloc_trim(static_cast<std::size_t>(m_largeProbe)); // give freed memory back first
    if (!CanAllocate(static_cast<std::size_t>(m_smallProbe))) {
        // The stored level still holds the previous result here, so the box appears only on the
        // way down. Going from 2 back to 1 is silent, while a return to 0 makes the next shortage
        // warn again.
        if (m_level != 2)
            CxxGlobal::WarningBoxById(IDS_MEMORY_VERY_LOW);
        m_level = 2;
        return 2;
    }
    if (!CanAllocate(static_cast<std::size_t>(m_largeProbe))) {
        if (m_level < 1)
            CxxGlobal::WarningBoxById(IDS_MEMORY_LOW);
        m_level = 1;
        return 1;
    }
    m_level = 0;
    return 0;
}

// --- wait cursor ---------------------------------------------------------------------------

void WaitCursorTimer::Start(DWORD delayMs) {
    m_start = timeGetTime();
    m_delay = delayMs;
    if (delayMs == 0) {
        if (CWinApp* app = AfxGetApp())
            app->DoWaitCursor(1);
        // Counted even when there is no application object, so that Poll sees the cursor as begun.
        // Start does not reset the count, so Stop also ends cursors left from an earlier Start.
        ++m_shown;
    }
}

bool WaitCursorTimer::Poll() {
    if (m_shown > 0)
        return true;
    // Unsigned as well, so the delay holds across a wrap of the timer.
    if (static_cast<DWORD>(timeGetTime() - m_start) < m_delay)
        return false;
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
    ++m_shown;
    return true;
}

// Counts down to zero, so a second call, such as the destructor's after an explicit Stop, does
// nothing.
void WaitCursorTimer::Stop() {
    for (; m_shown > 0; --m_shown) {
        if (CWinApp* app = AfxGetApp())
            app->DoWaitCursor(-1);
    }
}

void PostKickIdle() {
    if (CWnd* main = AfxGetMainWnd()) {
        // Posted rather than sent, so the caller does not wait for the window to handle it;
        // without a window handle nothing is posted.
        if (main->m_hWnd)
            main->PostMessage(WM_KICKIDLE, 0, 0);
    }
}
