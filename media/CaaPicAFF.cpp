/*
 * Takes in the bytes of a draw file, rebuilds the boxes stored in them and works out where the
 * picture lies on a device, without rendering its objects. Archived bytes and bytes from a memory
 * file both enter through SetBytes, which derives the two frames that GetFrameRect later maps. The
 * object walks rely on ObjectAt to check each size before fields are read, and they end at the
 * first object that fails. Box edges stay in draw units until DrawBoxToDevice converts them.
 */
#include "media/CaaPicAFF.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxMemFile.h"
#include "media/CaaPicFit.h"
#include "platform/gdi/CDC.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

namespace {

constexpr std::size_t kHeaderBytes = 40;
constexpr int kMaxNesting = 64;

// Reads little-endian whatever the host's byte order; the shifts are unsigned so that a high top
// byte cannot overflow. The caller must know that four bytes are there.
std::int32_t Get32(const std::vector<BYTE>& b, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) |
                                     (std::uint32_t(b[at + 2]) << 16) | (std::uint32_t(b[at + 3]) << 24));
}

void Put32(std::vector<BYTE>& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    b[at] = BYTE(u);
    b[at + 1] = BYTE(u >> 8);
    b[at + 2] = BYTE(u >> 16);
    b[at + 3] = BYTE(u >> 24);
}

CaaDrawBox GetBox(const std::vector<BYTE>& b, std::size_t at) {
    return CaaDrawBox{Get32(b, at), Get32(b, at + 4), Get32(b, at + 8), Get32(b, at + 12)};
}

void PutBox(std::vector<BYTE>& b, std::size_t at, const CaaDrawBox& box) {
    Put32(b, at, box.x0);
    Put32(b, at + 4, box.y0);
    Put32(b, at + 8, box.x1);
    Put32(b, at + 12, box.y1);
}

// Types whose box is stored at offset 8, right after type and size, and is taken as it stands.
// Types 6 and 7 are absent because their boxes are computed from what they contain.
bool HasOwnBox(std::int32_t type) {
    switch (type) {
    case 1:
    case 2:
    case 5:
    case 9:
    case 10:
    case 12:
    case 13:
    case 785:
    case 786:
        return true;
    default:
        return false;
    }
}

// The bytes an object of the type needs before its fields can be read.
std::size_t HeaderSizeOf(std::int32_t type) {
    // These minimums cover the fixed offsets read elsewhere without a further check: DrawInkBox
    // reads colours at 24 and 28 for types 1 and 2, and at 52 and 56 for type 12. A new fixed read
    // needs its minimum raised here.
    switch (type) {
    case 1:
    case 2:
        return 32; // box and two colours
    case 6:
        return 36;
    case 7:
        return 28;
    case 12:
        return 60;
    default:
        return HasOwnBox(type) ? 24 : 8;
    }
}

// The object at `at` inside [at, end): its type and size, when the size is sane.
bool ObjectAt(const std::vector<BYTE>& b, std::size_t at, std::size_t end, std::int32_t& type,
              std::size_t& size) {
    // This also rejects an offset past the end, so end - at below cannot wrap around.
    if (at + 8 > end)
        return false;
    type = Get32(b, at);
    const std::int32_t s = Get32(b, at + 4);
    // The sign is tested before the casts, which would turn a negative size into a huge one. With
    // at = 40 and end = 100, sizes up to 60 pass. The minimum is at least 8, so each accepted
    // object moves a walk forward.
    if (s <= 0 || static_cast<std::size_t>(s) > end - at || static_cast<std::size_t>(s) < HeaderSizeOf(type))
        return false;
    size = static_cast<std::size_t>(s);
    return true;
}

CaaDrawBox Recompute(std::vector<BYTE>& b, std::size_t start, std::size_t end, int depth) {
    CaaDrawBox result;
    std::size_t at = start;
    std::int32_t type = 0;
    std::size_t size = 0;
    while (ObjectAt(b, at, end, type, size)) {
        // The contents of type 6 start after 36 bytes and run to its end. For type 7 only the
        // first object after 28 bytes counts towards the box, and if that object is invalid the
        // range is empty.
        if (type == 6 || type == 7) {
            std::size_t innerStart = at + (type == 6 ? 36 : 28);
            std::size_t innerEnd = at + size;
            if (type == 7) {
                std::int32_t innerType = 0;
                std::size_t innerSize = 0;
                innerEnd = ObjectAt(b, innerStart, at + size, innerType, innerSize) ? innerStart + innerSize
                                                                                    : innerStart;
            }
            CaaDrawBox inner;
            // At the nesting limit the inner box keeps its inverted default, which is written back
            // as an empty box and leaves the union unchanged when added.
            if (depth < kMaxNesting)
                inner = Recompute(b, innerStart, innerEnd, depth + 1);
            PutBox(b, at + 8, inner);
            result.Add(inner);
        } else if (HasOwnBox(type)) {
            result.Add(GetBox(b, at + 8));
        }
        at += size;
    }
    return result;
}

bool Transparent(std::int32_t colour) {
    return colour == -1;
}

} // namespace

// The default box is inverted, with the largest values as its lower edges and the smallest as its
// upper ones, so the first real box replaces all four.
void CaaDrawBox::Add(const CaaDrawBox& o) {
    if (o.x0 < x0)
        x0 = o.x0;
    if (o.y0 < y0)
        y0 = o.y0;
    if (o.x1 > x1)
        x1 = o.x1;
    if (o.y1 > y1)
        y1 = o.y1;
}

CaaDrawBox RecomputeDrawBoxes(std::vector<BYTE>& bytes, std::size_t start, std::size_t end) {
    if (end > bytes.size())
        end = bytes.size();
    return Recompute(bytes, start, end, 0);
}

void WalkDrawObjects(const std::vector<BYTE>& bytes, const std::function<int(std::size_t)>& visitor) {
    const std::size_t end = bytes.size();
    std::size_t at = kHeaderBytes;
    std::int32_t type = 0;
    std::size_t size = 0;
    // Stepping over just a group's header makes its objects the next ones in line, so nested
    // groups need no recursion and no depth limit here.
    while (ObjectAt(bytes, at, end, type, size)) {
        const int answer = visitor(at);
        if (answer < 0)
            return;
        // Groups are entered: their objects follow their 36-byte header.
        at += (answer != 0 && type == 6) ? 36 : size;
    }
}

CaaDrawBox DrawInkBox(const std::vector<BYTE>& bytes) {
    CaaDrawBox ink;
    WalkDrawObjects(bytes, [&](std::size_t at) {
        const std::int32_t type = Get32(bytes, at);
        // Answering 1 enters a type 6 group, whose objects are then judged one by one, while a
        // type 7 object is stepped over whole.
        if (!HasOwnBox(type))
            return 1;
        bool invisible = false;
        if (type == 1 || type == 2)
            invisible = Transparent(Get32(bytes, at + 24)) && Transparent(Get32(bytes, at + 28));
        else if (type == 12)
            invisible = Transparent(Get32(bytes, at + 52)) && Transparent(Get32(bytes, at + 56));
        if (!invisible)
            ink.Add(GetBox(bytes, at + 8));
        return 1;
    });
    return ink;
}

// The hexadecimal digits of mode act separately: the lowest swaps the axes when non-zero, the next
// picks the scaling, the third the vertical and the fourth the horizontal placement. An empty box
// or a resolution of zero or less gives back the target.
RECT DrawBoxToDevice(const CaaDrawBox& box, const RECT& t, double dpiX, double dpiY, UINT mode) {
    const double bw = double(box.x1) - box.x0;
    const double bh = double(box.y1) - box.y0;
    if (bw <= 0 || bh <= 0 || dpiX <= 0 || dpiY <= 0)
        return t;
    const bool swap = (mode & 0x000F) != 0;
    const UINT fit = mode & 0x00F0;
    const double tw = double(t.right) - t.left;
    const double th = double(t.bottom) - t.top;
    double sx, sy;
    if (fit == 0) {
        // Scales are in 1/256 pixel per draw unit, and 46080 / 256 = 180. One inch at 96 dpi is
        // thus 46080 * 96 / 180 = 24576, or 96 pixels.
        sx = (swap ? dpiY : dpiX) / 180;
        sy = (swap ? dpiX : dpiY) / 180;
    } else {
        sx = (swap ? th : tw) * 256 / (swap ? bh : bw);
        sy = (swap ? tw : th) * 256 / (swap ? bw : bh);
        // 0x10 keeps the smaller scale so that the whole box fits, and 0x20 the larger so that it
        // covers the target. At equal resolutions, scales 2 and 3 become 2 for 0x10 and 3 for
        // 0x20. Other non-zero values stretch each axis on its own.
        if (fit == 0x10 || fit == 0x20) {
            const bool useX = fit == 0x10 ? (sy / dpiY > sx / dpiX) : !(sy / dpiY > sx / dpiX);
            if (useX)
                sy = dpiY * sx / dpiX;
            else
                sx = dpiX * sy / dpiY;
        }
    }
    auto R = [](double v) { return std::floor(v + 0.5); };
    double a, b, c, d, left, right, top, bottom;
    if (!swap) {
        // The factors are 16.16 fixed point. d is negative because y grows upward in the drawing
        // and downward on the device.
        a = R(sx * 65536);
        d = R(-sy * 65536);
        b = c = 0;
        // Each value is the offset that puts one box edge on the matching target edge; the mean of
        // a pair centres the box.
        left = t.left * 256.0 - std::trunc(sx * box.x0);
        right = t.right * 256.0 - std::trunc(sx * box.x1);
        top = t.top * 256.0 + std::trunc(sy * box.y1);
        bottom = t.bottom * 256.0 + std::trunc(sy * box.y0);
    } else {
        a = d = 0;
        b = R(-sx * 65536);
        c = R(sy * 65536);
        left = t.left * 256.0 - std::trunc(sy * box.y0);
        right = t.right * 256.0 - std::trunc(sy * box.y1);
        top = t.top * 256.0 - std::trunc(sx * box.x0);
        bottom = t.bottom * 256.0 - std::trunc(sx * box.x1);
    }
    double tx = left, ty = top;
    switch (mode & 0xF000) {
    case 0x1000:
        tx = right;
        break;
    case 0x2000:
        tx = std::trunc((left + right) / 2);
        break;
    }
    switch (mode & 0x0F00) {
    case 0x100:
        ty = bottom;
        break;
    case 0x200:
        ty = std::trunc((top + bottom) / 2);
        break;
    }
    auto map = [&](double x, double y, LONG& ox, LONG& oy) {
        const double px = std::trunc(tx + x * a / 65536 + y * b / 65536);
        const double py = std::trunc(ty + x * c / 65536 + y * d / 65536);
        // Clamped before the cast, since converting a double outside the range of LONG is
        // undefined.
        ox = static_cast<LONG>(std::clamp(std::trunc(px / 256), -2147483648.0, 2147483647.0));
        oy = static_cast<LONG>(std::clamp(std::trunc(py / 256), -2147483648.0, 2147483647.0));
    };
    RECT out;
    map(box.x0, box.y1, out.left, out.top);
    map(box.x1, box.y0, out.right, out.bottom);
    return out;
}

CaaPicAFF::CaaPicAFF() {
    m_type = kMediaTagAFF;
    m_resX = m_resY = kDrawUnitsPerInch;
}

CxxDynamic& CaaPicAFF::Creator() {
    return CxxDynamicCreator<CaaPicAFF>::Instance("CaaPicAFF");
}

void CaaPicAFF::Clear() {
    m_bytes.clear();
    m_keptBytes.clear();
    m_inkFrame = RECT{0, 0, 0, 0};
}

void CaaPicAFF::AddColours(CaaLogicalPalette&) {
    WalkDrawObjects(m_bytes, [](std::size_t) { return 1; });
}

bool CaaPicAFF::SetBytes(std::vector<BYTE> bytes) {
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), "Draw", 4) != 0)
        return false;
    // The order matters: nested boxes are rebuilt before their union goes into the header at
    // offset 24, and the ink box is read before the bytes are moved away. Refused bytes return
    // earlier and leave the picture as it was.
    const CaaDrawBox all = RecomputeDrawBoxes(bytes, kHeaderBytes, bytes.size());
    PutBox(bytes, 24, all);
    const CaaDrawBox ink = DrawInkBox(bytes);
    m_bytes = std::move(bytes);
    m_keptBytes.clear();
    m_frame = RECT{all.x0, all.y0, all.x1, all.y1};
    m_inkFrame = RECT{ink.x0, ink.y0, ink.x1, ink.y1};
    return true;
}

bool CaaPicAFF::IsEqual(const CaaMedia* other) const {
    // The exact type is required, which also makes the cast below valid. Stored bytes already have
    // rebuilt boxes, so files differing only in outdated group boxes compare equal.
    if (!other || other->m_type != kMediaTagAFF || typeid(*other) != typeid(CaaPicAFF))
        return false;
    return m_bytes == static_cast<const CaaPicAFF*>(other)->m_bytes;
}

void CaaPicAFF::GetImportFilter(CxxTString& out) const {
    out = u"Draw file (*.aff)|*.aff|All Files (*.*)|*.*||";
}

void CaaPicAFF::GetExportFilter(CxxTString& out) const {
    out = u"Draw file (*.aff)|*.aff||";
}

bool CaaPicAFF::LoadFromMemory(CxxMemFile& memFile, UINT count) {
    // SetBytes leaves the old content alone when it refuses, so clearing first ensures that a
    // failed load ends with an empty picture.
    Clear();
    return CaaLoadContentBytes(memFile, count,
                               [this](std::vector<BYTE> bytes) { return SetBytes(std::move(bytes)); });
}

bool CaaPicAFF::SaveToMemFile(CxxMemFile& memFile) {
    return memFile.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size())) == m_bytes.size();
}

bool CaaPicAFF::DrawFitted(CDC*, const RECT&, bool, bool) {
    return true;
}

bool CaaPicAFF::DrawInRect(CDC*, const RECT&, bool, bool) {
    return true;
}

bool CaaPicAFF::GetFrameRect(RECT& out, CDC* dc, const RECT& rect, bool useInkFrame, bool keepProportions) {
    out = rect;
    if (!dc)
        return true;
    const RECT& f = useInkFrame ? m_inkFrame : m_frame;
    const CaaDrawBox box{f.left, f.top, f.right, f.bottom};
    double dpiX, dpiY;
    CaaFit::LogicalDpi(dc, dpiX, dpiY);
    RECT device = rect;
    dc->LPtoDP(&device);
    const LONG ox = device.left, oy = device.top;
    // The target is moved to the origin for the mapping and the offset is added back afterwards.
    // With proportions kept, a box one inch square in a 200 by 100 pixel target at 96 dpi spans 50
    // to 150 across and the full height.
    const RECT origin{0, 0, device.right - ox, device.bottom - oy};
    RECT mapped = DrawBoxToDevice(box, origin, dpiX, dpiY, keepProportions ? 0x2210 : 0x30);
    if (mapped.left == origin.left && mapped.top == origin.top && mapped.right == origin.right &&
        mapped.bottom == origin.bottom && (box.x1 <= box.x0 || box.y1 <= box.y0))
        return true; // an empty drawing places nowhere: the target stands
    mapped.left += ox;
    mapped.right += ox;
    mapped.top += oy;
    mapped.bottom += oy;
    dc->DPtoLP(&mapped);
    out = mapped;
    return true;
}

void CaaPicAFF::Serialize(CxxArchive& ar) {
    // Class record, base fields and content block must keep this order, as reading follows the
    // same path as writing.
    ar.SerializeClass(Creator());
    CaaPic::Serialize(ar);
    // Bytes that are no draw file stay with the picture, so that saving writes them back.
    SerializeContentBytes(ar, m_bytes,
                          [this](std::vector<BYTE> bytes) { return SetBytes(std::move(bytes)); });
}
