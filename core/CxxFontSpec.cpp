/*
 * Converts a font between three forms: a size with a LOGFONTW, one line of comma-separated text,
 * and a CFont ready for drawing. Archives and the profile both go through ToText and FromText,
 * which must therefore agree on the order of the fields. A new spec copies the process-wide
 * default, first built from fixed values and a face that is available. InitDefault replaces that
 * default with the string table's font; specs made earlier keep what they copied.
 */
#include "core/CxxFontSpec.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "platform/gdi/CDC.h"
#include "platform/system/Profile.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct ProcessDefault {
    // Once true, BuildBuiltInDefault returns at once; without it, each new CxxFontSpec would undo
    // the default that InitDefault installed.
    bool built = false;
    LOGFONTW logFont;
    int size = 80;
};

ProcessDefault& Default() {
    static ProcessDefault d;
    return d;
}

void CopyFace(LOGFONTW& lf, std::u16string_view face) {
    // Leaves room for the terminator: a face of 40 characters is cut to 31. Zeroing the whole tail
    // also removes what is left of a longer earlier name.
    std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face.data(), n * sizeof(char16_t));
    std::fill(lf.lfFaceName + n, lf.lfFaceName + LF_FACESIZE, u'\0');
}

void BuildBuiltInDefault() {
    ProcessDefault& d = Default();
    if (d.built)
        return;
    d.logFont = LOGFONTW{};
    d.logFont.lfWeight = FW_NORMAL;
    d.logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    d.logFont.lfClipPrecision = CLIP_TT_ALWAYS;
    d.logFont.lfQuality = PROOF_QUALITY;
    d.logFont.lfPitchAndFamily = 0;
    CopyFace(d.logFont, GetDefaultFaceName());
    d.size = 80;
    d.built = true;
}

int FaceLength(const LOGFONTW& lf) {
    // Bounded by the array as well as by the terminator, so a face that fills all its characters
    // is still measured correctly.
    int n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n])
        ++n;
    return n;
}

// One scanned number the way the C library's wide scanf reads %i, %li and %u: blanks
// skipped, an optional sign; %i also takes 0x... as hexadecimal and 0... as octal.
bool ScanNumber(const std::u16string& s, std::size_t& pos, bool baseByPrefix, std::int64_t& value) {
    // Works on a copy, so a failed scan leaves the caller's position where it was.
    std::size_t p = pos;
    while (p < s.size() && CxxIsSpace(s[p]))
        ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) {
        negative = s[p] == u'-';
        ++p;
    }
    int base = 10;
    if (baseByPrefix && p < s.size() && s[p] == u'0') {
        auto isHex = [](char16_t c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        };
        // The prefix counts only with a hexadecimal digit behind it: "0x1F" gives 31, while "0x,"
        // is read as octal 0 and stops at the 'x'.
        if (p + 2 < s.size() && (s[p + 1] == u'x' || s[p + 1] == u'X') && isHex(s[p + 2])) {
            base = 16;
            p += 2;
        } else {
            // The leading zero is not skipped, so a lone "0" still has a digit to read. "010"
            // gives 8, and "08" gives 0 and stops at the '8'.
            base = 8;
        }
    }
    auto digit = [base](char16_t c) -> int {
        int v = -1;
        if (c >= u'0' && c <= u'9')
            v = c - u'0';
        else if (c >= u'a' && c <= u'f')
            v = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            v = c - u'A' + 10;
        return v >= 0 && v < base ? v : -1;
    };
    std::size_t start = p;
    std::uint64_t magnitude = 0;
    while (p < s.size() && digit(s[p]) >= 0) {
        // Saturate: what matters of an absurd number is only that it is absurd.
        magnitude = std::min<std::uint64_t>(magnitude * base + digit(s[p]), 0xFFFFFFFFFFull);
        ++p;
    }
    // A sign or blanks without a digit are no number.
    if (p == start)
        return false;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    pos = p;
    return true;
}

LONG ToLong(std::int64_t v) {
    // Brings the saturated values of ScanNumber into range, so an absurdly long number becomes
    // INT32_MAX instead of wrapping round.
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

const CxxTString& GetDefaultFaceName() {
    static const CxxTString name = [] {
        bool found = false;
        HDC screen = CreateCompatibleDC(nullptr);
        LOGFONTW filter;
        CopyFace(filter, u"Tahoma");
        // The callback is called only if a family of that name exists, so being called at all is
        // the answer; it reports through the bool whose address travels as the LPARAM.
        EnumFontFamiliesExW(
            screen, &filter,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data) {
                *reinterpret_cast<bool*>(data) = true;
                return 0; // the first match ends the search
            },
            reinterpret_cast<LPARAM>(&found), 0);
        DeleteDC(screen);
        return CxxTString(found ? u"Tahoma" : u"Arial");
    }();
    return name;
}

const CxxTString& GetDefaultFontText() {
    static const CxxTString text = [] {
        CxxTString t;
        t.LoadResourceText(IDS_DEFAULT_FONT);
        t.Replace(u"Tahoma", GetDefaultFaceName());
        return t;
    }();
    return text;
}

CxxDynamic& CxxFontSpec::Creator() {
    return CxxDynamicCreator<CxxFontSpec>::Instance("CxxFontSpec");
}

CxxFontSpec::CxxFontSpec() {
    // Must come before Reset, which copies the default without checking that it has been built.
    // Reset is virtual, but called from here it is this class's own version that runs, even for a
    // derived object.
    BuildBuiltInDefault();
    Reset();
}

CxxFontSpec::~CxxFontSpec() = default;

void CxxFontSpec::Reset() {
    const ProcessDefault& d = Default();
    m_logFont = d.logFont;
    m_size = d.size;
    m_defaultSize = d.size;
}

void CxxFontSpec::InitDefault() {
    BuildBuiltInDefault();
    CxxFontSpec spec;
    // Parsing goes into a temporary spec, so a text that breaks off early leaves the process-wide
    // default alone.
    if (spec.FromText(GetDefaultFontText()) >= 14) {
        Default().logFont = spec.m_logFont;
        Default().size = spec.m_size;
    }
}

void CxxFontSpec::ToText(CxxTString& out) const {
    const LOGFONTW& f = m_logFont;
    out.clear();
    // The order here is the order in which FromText fills its array: the size, five numbers of the
    // logical font, then the eight byte fields.
    out.AppendFormat(u"%i,%li,%li,%li,%li,%li,%u,%u,%u,%u,%u,%u,%u,%u,", m_size, f.lfHeight, f.lfWidth,
                     f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut,
                     f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily);
    // The face may hold anything, commas and percent signs included: appended as it is.
    out.append(f.lfFaceName, static_cast<std::size_t>(FaceLength(f)));
}

int CxxFontSpec::FromText(const CxxTString& text) {
    // All numbers are collected here first, so a line that fails halfway leaves no mixture of old
    // and new fields in the font.
    std::int64_t v[14] = {};
    std::size_t pos = 0;
    int count = 0;
    for (int i = 0; i < 14; ++i) {
        // The first value is %i, the next five %li, the last eight %u.
        if (!ScanNumber(text, pos, i < 6, v[i]))
            return count;
        ++count;
        // The fourteenth number needs its comma too: a line that ends right after it answers 14
        // but leaves the font as it was.
        if (pos >= text.size() || text[pos] != u',')
            return count;
        ++pos;
    }
    LOGFONTW& f = m_logFont;
    m_size = static_cast<int>(ToLong(v[0]));
    f.lfHeight = ToLong(v[1]);
    f.lfWidth = ToLong(v[2]);
    f.lfEscapement = ToLong(v[3]);
    f.lfOrientation = ToLong(v[4]);
    f.lfWeight = ToLong(v[5]);
    BYTE* bytes[8] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                      &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *bytes[i] = static_cast<BYTE>(static_cast<std::uint64_t>(v[6 + i]) & 0xFF);
    // pos stands just past the fourteenth comma, so further commas belong to the face name.
    CopyFace(f, std::u16string_view(text).substr(pos));
    return count;
}

void CxxFontSpec::GetDisplayText(CxxTString& out) const {
    try {
        // Built in a local string so that an exception halfway yields an empty text and not half a
        // description.
        CxxTString s(m_logFont.lfFaceName, static_cast<std::size_t>(FaceLength(m_logFont)));
        CxxTString word;
        if (m_logFont.lfWeight >= FW_BOLD && word.LoadResourceText(IDS_FONT_BOLD))
            s += u" " + word;
        if (m_logFont.lfItalic && word.LoadResourceText(IDS_FONT_ITALIC))
            s += u" " + word;
        if (m_size > 0) {
            word.LoadResourceText(IDS_FONT_POINTS);
            // Whole points only, by integer division: a size of 85 is shown as 8.
            s.AppendFormat(u" %d ", m_size / 10);
            s += word;
        }
        out = s;
    } catch (...) {
        out.clear();
    }
}

bool CxxFontSpec::CreateScaledFont(CFont& font, CDC* dc, double zoom) const {
    // The result is in tenths of a point: size 80 at zoom 1.25 gives 100, which is 10 points. An
    // infinite zoom ends at 30000, but NaN passes through clamp and floor unchanged and has to be
    // caught before the conversion to LONG.
    double h = std::clamp(m_size * zoom, 1.0, 30000.0);
    h = std::clamp(std::floor(h + 0.5), 1.0, 30000.0);
    if (!(h >= 1.0)) // a zoom that is not a number
        h = 1.0;
    LOGFONTW lf = m_logFont;
    lf.lfHeight = -static_cast<LONG>(h);
    if (font.CreatePointFontIndirect(&lf, dc))
        return true;

    LOGFONTW gui;
    if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui)) {
        // The fallbacks drop both the zoom and the device context. A width of 0 lets the system
        // choose one that suits the new height.
        gui.lfHeight = -m_size;
        gui.lfWidth = 0;
        if (font.CreatePointFontIndirect(&gui, nullptr))
            return true;
    }

    CFont fallback;
    // This font serves only to obtain a filled-in LOGFONTW; its 80 is replaced by m_size below.
    if (!fallback.CreatePointFont(80, u"MS Sans Serif"))
        return false;
    LOGFONTW last;
    fallback.GetLogFont(&last);
    last.lfHeight = -m_size;
    last.lfWidth = 0;
    return font.CreatePointFontIndirect(&last, nullptr) != FALSE;
}

void CxxFontSpec::WriteProfile(const CxxTString& section, const CxxTString& key) const {
    CxxTString text;
    ToText(text);
    AfxGetProfile().WriteString(std::u16string_view(section), std::u16string_view(key),
                                std::u16string_view(text));
}

void CxxFontSpec::ReadProfile(const CxxTString& section, const CxxTString& key) {
    CxxTString current;
    ToText(current);
    // The present font serves as the default value, so a missing entry is read back as the same
    // font.
    CxxTString value = AfxGetProfile().GetString(section, key, current);
    FromText(value);
}

void CxxFontSpec::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        CxxTString text;
        ToText(text);
        text.Write(ar);
    } else {
        CxxTString text;
        text.Read(ar);
        // The count is ignored: a malformed string has already been taken from the archive, and
        // the font simply keeps its values.
        FromText(text);
    }
}
