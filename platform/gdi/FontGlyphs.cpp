/*
 * Reports what the font selected into a DC can really draw: the glyph index behind each character
 * of a text, and the family name the request came out as. Both answers start from DcData and the
 * DC's current font, and a handle without data behind it yields the failure value.
 */
#include "platform/gdi/FontGlyphs.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/qt/DeviceContextPrivate.h"

#include <QFontInfo>
#include <QRawFont>

#include <algorithm>
#include <cstring>

DWORD GetGlyphIndicesW(HDC dc, const char16_t* text, int count, WORD* indices, DWORD flags) {
    DeviceContextPrivate* d = DcData(dc);
    if (!d || count < 0 || (count > 0 && (!text || !indices)))
        return GDI_ERROR;
    // The raw font is the one face the request resolved to, without the toolkit's
    // per-character fallback, so its answer is what the face itself holds.
    const QRawFont raw = QRawFont::fromFont(d->Font().font);
    const WORD missing = (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
    for (int i = 0; i < count;) {
        int units = 1;
        char32_t ucs4 = text[i];
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its
            // partner skips this and is looked up by its own value.
            ucs4 = 0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
        }
        WORD glyph = missing;
        if (raw.isValid() && raw.supportsCharacter(static_cast<uint>(ucs4))) {
            const QList<quint32> found = raw.glyphIndexesForString(QString::fromUcs4(&ucs4, 1));
            // Index 0 is the font's own missing glyph, so it counts as not found. The cap at
            // 0xFFFE keeps a found glyph distinct from the 0xFFFF mark.
            if (!found.isEmpty() && found.front() != 0)
                glyph = static_cast<WORD>(std::min<quint32>(found.front(), 0xFFFE));
        }
        for (int k = 0; k < units; ++k)
            indices[i + k] = glyph;
        i += units;
    }
    return static_cast<DWORD>(count);
}

int GetResolvedTextFace(HDC dc, int count, char16_t* face) {
    DeviceContextPrivate* d = DcData(dc);
    if (!d)
        return 0;
    const QString name = QFontInfo(d->Font().font).family();
    if (!face)
        return static_cast<int>(name.size()) + 1;
    if (count <= 0)
        return 0;
    const int n = std::min<int>(count - 1, static_cast<int>(name.size()));
    std::memcpy(face, name.utf16(), static_cast<std::size_t>(n) * 2);
    face[n] = 0;
    return n;
}

std::u16string GetResolvedTextFace(const CDC& dc) {
    // This first call counts the terminator and the second does not, so the resize below drops it
    // from the string.
    const int needed = GetResolvedTextFace(dc.m_hAttribDC, 0, nullptr);
    if (needed <= 0)
        return {};
    std::u16string face(static_cast<std::size_t>(needed), u'\0');
    face.resize(static_cast<std::size_t>(GetResolvedTextFace(dc.m_hAttribDC, needed, face.data())));
    return face;
}
