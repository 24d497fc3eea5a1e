// Fonts and text of DeviceContext: logical fonts made real through Qt's font engine, face
// names mapped onto the installed families, text output with the interface's alignment
// and background rules, measurement and metrics.
#include "platform/gdi/DeviceContext.h"
#include "platform/qt/DeviceContextPrivate.h"
#include "platform/qt/QtApplication.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// A face name and its substitutes in order of preference; the first one installed is taken, and a
// null target is skipped.
struct FaceMapping {
    const char16_t* face;
    const char* targets[2];
};

// Faces the program and its stored documents name, and what stands for them here. Metric
// twins first (same widths, so layouts hold), then the closest look.
const FaceMapping kFaceMappings[] = {
    {u"Arial", {"Liberation Sans", "DejaVu Sans"}},
    {u"Helvetica", {"Liberation Sans", "DejaVu Sans"}},
    {u"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
    {u"Times", {"Liberation Serif", "DejaVu Serif"}},
    {u"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
    {u"Courier", {"Liberation Mono", "DejaVu Sans Mono"}},
    {u"Tahoma", {"DejaVu Sans", "Liberation Sans"}},
    {u"MS Sans Serif", {"DejaVu Sans", "Liberation Sans"}},
    {u"Microsoft Sans Serif", {"DejaVu Sans", "Liberation Sans"}},
    {u"MS Shell Dlg", {"DejaVu Sans", "Liberation Sans"}},
    {u"MS Shell Dlg 2", {"DejaVu Sans", "Liberation Sans"}},
    {u"System", {"DejaVu Sans", "Liberation Sans"}},
    {u"Verdana", {"DejaVu Sans", "Liberation Sans"}},
    {u"Segoe UI", {"DejaVu Sans", "Liberation Sans"}},
    {u"Lucida Console", {"DejaVu Sans Mono", "Liberation Mono"}},
    {u"Consolas", {"DejaVu Sans Mono", "Liberation Mono"}},
    {u"Fixedsys", {"DejaVu Sans Mono", "Liberation Mono"}},
    {u"Terminal", {"DejaVu Sans Mono", "Liberation Mono"}},
};

// What is known about installed fonts, shared by all threads. The mutex guards every field, and
// the helpers below that take a FamilyCache do not lock it: their callers hold the lock. It is not
// recursive, so a holder must not call ResolveFontFamily.
struct FamilyCache {
    std::mutex mutex;
    bool loaded = false;
    QStringList installed;
    QHash<QString, QString> byLower; // lower-case name -> installed spelling
    std::map<QString, double> emRatio;
};

// Allocated once and never freed, so it remains usable while other statics are being destroyed at
// exit.
FamilyCache& Families() {
    static FamilyCache* cache = new FamilyCache;
    return *cache;
}

// Runs once, under the caller's lock. Families that are installed later do not appear in the
// cache.
void LoadFamilies(FamilyCache& c) {
    if (c.loaded)
        return;
    // The font database needs a running Qt application, so this has to come before the query.
    EnsureQtApplication();
    c.installed = QFontDatabase::families();
    for (const QString& f : c.installed)
        c.byLower.insert(f.toLower(), f);
    c.loaded = true;
}

// Looks up a name in any case and returns the spelling the system uses, or an empty string if it
// is not installed.
QString InstalledFamily(FamilyCache& c, const QString& name) {
    auto it = c.byLower.find(name.toLower());
    return it == c.byLower.end() ? QString() : it.value();
}

// Finds the table row for a face, ignoring case, and returns its first installed target. With
// Liberation Sans installed and DejaVu Sans not, "tahoma" gives "Liberation Sans". Empty means no
// row, or no target installed.
QString MappedFamily(FamilyCache& c, const QString& face) {
    for (const FaceMapping& m : kFaceMappings) {
        if (QString::fromUtf16(m.face).compare(face, Qt::CaseInsensitive) != 0)
            continue;
        for (const char* t : m.targets) {
            if (!t)
                continue;
            QString found = InstalledFamily(c, QString::fromLatin1(t));
            if (!found.isEmpty())
                return found;
        }
    }
    return QString();
}

// Chooses by the kind of face when its name led nowhere. The high four bits hold the family and
// the low two the pitch; roman is tested first, so a fixed-pitch roman request still gets a serif
// face.
QString FallbackFamily(FamilyCache& c, BYTE pitchAndFamily) {
    const BYTE family = pitchAndFamily & 0xF0;
    const char* order[3];
    if (family == FF_ROMAN) {
        order[0] = "Liberation Serif", order[1] = "DejaVu Serif", order[2] = "Liberation Sans";
    } else if (family == FF_MODERN || (pitchAndFamily & 3) == FIXED_PITCH) {
        order[0] = "Liberation Mono", order[1] = "DejaVu Sans Mono", order[2] = "Liberation Sans";
    } else {
        order[0] = "Liberation Sans", order[1] = "DejaVu Sans", order[2] = "Liberation Serif";
    }
    for (const char* name : order) {
        QString found = InstalledFamily(c, QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    // With none of the preferred families there, any installed one is better than none; the result
    // is empty only when the system reports no families.
    return c.installed.isEmpty() ? QString() : c.installed.front();
}

QString FaceOf(const LOGFONTW& lf) {
    int n = 0;
    // A name that fills the whole array has no terminating zero, so the length is bounded by
    // LF_FACESIZE as well.
    while (n < LF_FACESIZE && lf.lfFaceName[n])
        ++n;
    return QString::fromUtf16(lf.lfFaceName, n);
}

// Character height (em) over cell height (ascent + descent) of a family, to make a font
// whose cell is a given height.
double EmRatio(FamilyCache& c, const QFont& probeBase) {
    // The ratio depends on family, weight and slant but not on size, so one probe serves all
    // sizes. The map is changed here, which is why the caller must hold the cache's lock.
    const QString key = probeBase.families().value(0) + QString::number(probeBase.weight()) +
                        (probeBase.italic() ? QStringLiteral("i") : QString());
    auto it = c.emRatio.find(key);
    if (it != c.emRatio.end())
        return it->second;
    QFont probe = probeBase;
    // Measured at a large size so that rounding to pixels hardly counts. An ascent of 900 and a
    // descent of 300 give 1000 / 1200 = 0.833, so a cell 24 high asks for an em of 20.
    probe.setPixelSize(1000);
    QFontMetricsF m(probe);
    double cell = m.ascent() + m.descent();
    double ratio = cell > 0 ? 1000.0 / cell : 1.0;
    c.emRatio[key] = ratio;
    return ratio;
}

QString TextOf(const char16_t* text, UINT count) {
    return text && count ? QString::fromUtf16(text, static_cast<qsizetype>(count)) : QString();
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int RoundInt(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

} // namespace

// The lock is held for the whole lookup and released on return, so Realize may take it again
// later. A null or empty face goes straight to the fallback by pitch and family.
QString ResolveFontFamily(const char16_t* face, BYTE pitchAndFamily) {
    FamilyCache& c = Families();
    std::lock_guard<std::mutex> lock(c.mutex);
    LoadFamilies(c);
    QString name = face ? QString::fromUtf16(face) : QString();
    if (!name.isEmpty()) {
        // The table first: a system that happens to carry a font of that name gets the
        // same substitute everywhere, so layouts do not change from machine to machine.
        QString mapped = MappedFamily(c, name);
        if (!mapped.isEmpty())
            return mapped;
        QString installed = InstalledFamily(c, name);
        if (!installed.isEmpty())
            return installed;
    }
    return FallbackFamily(c, pitchAndFamily);
}

// Builds a font and its metrics, in device pixels, from the arguments alone. The fields source,
// dpi and widths are left for Font() to set.
RealizedFont DeviceContextPrivate::Realize(const LOGFONTW& lf, double scale, bool aliased, int dpiY) {
    EnsureQtApplication();
    RealizedFont r;
    r.logFont = lf;
    r.scale = scale;
    r.aliased = aliased;
    QString face = FaceOf(lf);
    QString family = ResolveFontFamily(
        face.isEmpty() ? nullptr : reinterpret_cast<const char16_t*>(face.utf16()), lf.lfPitchAndFamily);
    QFont font;
    font.setFamilies(QStringList{family});
    // FW_DONTCARE is 0 and means a normal weight; other values are brought into the range of 1 to
    // 1000 that QFont accepts.
    const LONG weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // The interface does not kern: a text measures the sum of its characters.
    font.setKerning(false);
    font.setStyleStrategy(aliased || lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias
                                                                            : QFont::PreferAntialias);
    double height = std::abs(static_cast<double>(lf.lfHeight)) * scale;
    int em;
    if (lf.lfHeight == 0) {
        // At 96 dots per inch this gives 16 pixels. The scale plays no part in the default size.
        em = std::max(1, RoundInt(dpiY / 6.0)); // the default size: 12 points
    } else if (lf.lfHeight < 0) {
        // A negative height is the em itself: -12 at scale 1 gives 12 pixels.
        em = std::max(1, RoundInt(height));
    } else {
        // A positive height is that of the cell, ascent plus descent, and is converted to an em
        // first. The lock can be taken here because ResolveFontFamily has already let it go.
        FamilyCache& c = Families();
        std::lock_guard<std::mutex> lock(c.mutex);
        em = std::max(1, RoundInt(height * EmRatio(c, font)));
    }
    em = std::min(em, 30000);
    font.setPixelSize(em);
    if (lf.lfWidth != 0) {
        // The natural width has to be measured at the final pixel size, so this follows
        // setPixelSize. The stretch is a percentage: an average of 8 where 6 is wanted gives 75.
        QFontMetricsF natural(font);
        double avg = natural.averageCharWidth();
        double want = std::abs(static_cast<double>(lf.lfWidth)) * scale;
        if (avg > 0)
            font.setStretch(std::clamp(RoundInt(100.0 * want / avg), 1, 4000));
    }
    r.font = font;
    r.emPixels = em;

    // Measured after the stretch is set, so the widths below include it.
    QFontMetrics m(font);
    TEXTMETRICW& tm = r.metrics;
    tm.tmAscent = m.ascent();
    tm.tmDescent = m.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell that exceeds the em; clamped because a font's ascent and descent can
    // add up to less than its em.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - em);
    tm.tmExternalLeading = std::max(0, m.leading());
    tm.tmAveCharWidth = m.averageCharWidth();
    tm.tmMaxCharWidth = m.maxWidth();
    tm.tmWeight = weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dpiY;
    tm.tmDigitizedAspectY = dpiY;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // QFontInfo describes the font that was really matched, not the one asked for. Note the sense
    // of the flag below: TMPF_FIXED_PITCH set in the metrics means that the pitch varies.
    const bool fixed = QFontInfo(font).fixedPitch();
    BYTE familyBits = lf.lfPitchAndFamily & 0xF0;
    // Without a family in the request, one is guessed from the resolved name. The order matters:
    // "DejaVu Sans Mono" must be caught by "mono" first, and a name with both "sans" and "serif"
    // counts as sans.
    if (familyBits == FF_DONTCARE) {
        QString f = family.toLower();
        familyBits = f.contains(QStringLiteral("mono")) ? FF_MODERN
                     : f.contains(QStringLiteral("serif"))
                         ? (f.contains(QStringLiteral("sans")) ? FF_SWISS : FF_ROMAN)
                         : FF_SWISS;
    }
    // Every font here is an outline font: it scales and rotates.
    tm.tmPitchAndFamily =
        static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | familyBits);
    // DEFAULT_CHARSET is a request and not a real character set, so the metrics report ANSI in its
    // place.
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    return r;
}

// The font for the current selection, scale and surface kind, tried in fontCache, then among the
// kept fonts, then made anew. The reference is to fontCache itself, so a later call can change
// what it refers to.
const RealizedFont& DeviceContextPrivate::Font() const {
    const GdiFontData* src = a.font.get();
    const double scale = std::abs(ScaleY());
    const bool aliased = Mono();
    const int dpi = dpiY;
    // The pointer alone is not enough: a deleted font's address can be used again by a new one, so
    // the contents are compared too. Without a selected font this test fails and the search goes
    // on below.
    if (fontCache.source == src && fontCache.scale == scale && fontCache.aliased == aliased && src &&
        std::memcmp(&fontCache.logFont, &src->font, sizeof(LOGFONTW)) == 0)
        return fontCache;
    LOGFONTW lf = src ? src->font : LOGFONTW{};
    // Views make the same few fonts anew for every item they draw; on the user-interface
    // thread the fonts made real lately are kept, with the widths measured in them. Other
    // threads realize their own, as a font's engine belongs to the thread that uses it.
    std::vector<RealizedFont>* recent = nullptr;
    if (const QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread()) {
        // Never destroyed: the fonts must not outlive the toolkit's font cache at exit.
        static auto* kept = new std::vector<RealizedFont>();
        recent = kept;
        for (const RealizedFont& r : *recent)
            if (r.scale == scale && r.aliased == aliased && r.dpi == dpi &&
                std::memcmp(&r.logFont, &lf, sizeof(LOGFONTW)) == 0) {
                // The copy shares its table of widths with the kept entry, so text measured
                // through one is known to the other.
                fontCache = r;
                fontCache.source = src;
                return fontCache;
            }
    }
    fontCache = Realize(lf, scale, aliased, dpi);
    // Kept apart from the logical font because the default size depends on it: the same LOGFONTW
    // gives another em at another resolution.
    fontCache.dpi = dpi;
    fontCache.widths = std::make_shared<QHash<QString, int>>();
    if (recent) {
        constexpr std::size_t kKeptFonts = 32;
        // The entry added first is dropped, however recently it was used.
        if (recent->size() >= kKeptFonts)
            recent->erase(recent->begin());
        recent->push_back(fontCache);
    }
    // Set after the font was put among the kept ones, so those do not carry a pointer to a font
    // object that may be gone by then; a hit sets its own source.
    fontCache.source = src;
    return fontCache;
}

// Width in device pixels, with the extra spacing between characters included.
int DeviceContextPrivate::TextWidth(const RealizedFont& f, const QString& text) const {
    if (text.isEmpty())
        return 0;
    int w = 0;
    if (f.widths) {
        // The table holds widths without the extra spacing, which can change while the font stays
        // the same and is added on return.
        if (auto known = f.widths->constFind(text); known != f.widths->constEnd()) {
            w = *known;
        } else {
            w = QFontMetrics(f.font).horizontalAdvance(text);
            // Bounded: texts that change all the time (running values) must not pile up.
            constexpr qsizetype kKeptWidths = 4096;
            // The table is emptied as a whole when full; the texts still in use are simply
            // measured again.
            if (f.widths->size() >= kKeptWidths)
                f.widths->clear();
            f.widths->insert(text, w);
        }
    } else {
        w = QFontMetrics(f.font).horizontalAdvance(text);
    }
    // The extra is rounded to pixels first and then multiplied: 2 units at scale 1.5 make 3
    // pixels, so 4 UTF-16 units add 12.
    return w +
           static_cast<int>(std::lround(a.charExtra * std::abs(ScaleX()))) * static_cast<int>(text.size());
}

namespace {

// Device-unit advance of each UTF-16 unit (a surrogate pair's second unit advances 0).
std::vector<int> Advances(const DeviceContextPrivate& d, const RealizedFont& f, const QString& text) {
    QFontMetrics m(f.font);
    const int extra = static_cast<int>(std::lround(d.a.charExtra * std::abs(d.ScaleX())));
    std::vector<int> out(static_cast<std::size_t>(text.size()), 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character and must be measured as a whole; its width goes to the
        // first unit, and the second keeps the 0 it was created with.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out[static_cast<std::size_t>(i)] = m.horizontalAdvance(text.mid(i, 2)) + extra;
            ++i;
        } else {
            out[static_cast<std::size_t>(i)] = m.horizontalAdvance(text[i]) + extra;
        }
    }
    return out;
}

} // namespace

// The work runs in a fixed order: place the text, move the current position, fill the rectangle,
// then draw. Measuring and moving come before the test for a drawable surface, so a context that
// cannot draw still tracks its position.
BOOL DeviceContext::ExtTextOutW(int x, int y, UINT options, const RECT* rect, const char16_t* text,
                                UINT count, const INT* dx) {
    if (count > 0 && !text)
        return FALSE;
    const QString s = TextOf(text, count);
    const bool updateCp = (d->a.textAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the text starts at the current position and the x and y passed in are
    // ignored.
    const POINT refLogical = updateCp ? d->a.position : POINT{x, y};
    const QPoint ref = d->ToDevice(refLogical.x, refLogical.y);
    const double sx = std::abs(d->ScaleX());

    // Positions of the characters along the baseline (device units).
    std::vector<double> offsets;
    double width = 0;
    if (dx) {
        // With ETO_PDY the array holds pairs of x and y distances; a step of 2 picks the x values.
        const int step = (options & ETO_PDY) ? 2 : 1;
        offsets.reserve(count);
        double pos = 0;
        for (UINT i = 0; i < count; ++i) {
            offsets.push_back(pos);
            pos += dx[i * step] * sx;
        }
        width = pos;
    } else if (!s.isEmpty()) {
        width = d->TextWidth(d->Font(), s);
    }

    const UINT align = d->a.textAlign;
    // TA_CENTER contains the bit of TA_RIGHT, so all its bits are compared and right is considered
    // only when centring is ruled out.
    const bool center = (align & TA_CENTER) == TA_CENTER;
    const bool right = !center && (align & TA_RIGHT);
    if (updateCp) {
        // The position is kept in logical units, so the device width is divided by the scale: 45
        // pixels at 1.5 move it by 30. Centred text leaves it where it was.
        int advance = RoundInt(width / (sx > 0 ? sx : 1));
        if (right)
            d->a.position.x -= advance;
        else if (!center)
            d->a.position.x += advance;
    }
    if (!d->CanDraw())
        return TRUE;

    d->EnsureClip();
    QRegion clip = d->effectiveClip;
    QRect optRect;
    if (rect)
        optRect = d->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    // The rectangle is filled whether or not there is text. It is limited by the context's clip,
    // not by ETO_CLIPPED, which applies to the text further down.
    if (rect && (options & ETO_OPAQUE) && !optRect.isEmpty()) {
        BrushSampler back;
        back.mode = BrushSampler::Solid;
        back.color = d->SurfaceRgb(d->a.bkColor);
        if (d->Raster())
            d->FillRectBrush(optRect, back, R2_COPYPEN);
        else if (QPainter* page = d->PagePainter()) {
            page->save();
            d->PreparePagePainter(*page);
            page->fillRect(optRect, QColor(back.color));
            page->restore();
        }
    }
    // No text is the usual way to fill a rectangle (FillSolidRect): that does not make the
    // selected font real, whose face file and engine would stay in memory for nothing.
    if (s.isEmpty())
        return TRUE;
    const RealizedFont& f = d->Font();
    // An empty rectangle clips away all of the text, instead of counting as no clip.
    if (rect && (options & ETO_CLIPPED))
        clip &= optRect.isEmpty() ? QRegion() : QRegion(optRect);
    if (clip.isEmpty())
        return TRUE;

    const TEXTMETRICW& tm = f.metrics;
    // From here on positions are relative to the reference point, in device pixels.
    const double offX = center ? -width / 2 : right ? -width : 0;
    double baseline;
    // TA_BASELINE contains the bit of TA_BOTTOM and so must be tested first. As y grows downwards,
    // bottom alignment lifts the baseline by the descent and top alignment lowers it by the
    // ascent.
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (align & TA_BOTTOM)
        baseline = -tm.tmDescent;
    else
        baseline = tm.tmAscent;
    // Escapement is in tenths of a degree, counterclockwise. The painter turns clockwise for
    // positive angles, so 900 becomes rotate(-90).
    const double angle = f.logFont.lfEscapement / 10.0;

    QImage* img = d->Surface();
    QPainter local;
    QPainter* p = nullptr;
    if (img) {
        // An image gets a painter of its own that ends with this call; the page's painter is
        // shared, so its state is saved and restored around the text.
        if (!local.begin(img))
            return FALSE;
        p = &local;
    } else {
        p = d->PagePainter();
        if (!p)
            return TRUE;
        p->save();
    }
    // The clip is in device coordinates and has to be set before translate and rotate, which would
    // otherwise move and turn it with the text.
    p->setClipRegion(clip);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, !f.aliased && f.logFont.lfQuality != NONANTIALIASED_QUALITY);
    // Moving before turning makes the text rotate about its reference point.
    p->translate(ref.x(), ref.y());
    if (angle != 0)
        p->rotate(-angle);
    // Drawn in the turned frame, so the background follows rotated text. Rounding the left edge
    // down and the width up keeps part of a pixel from being left out.
    if (d->a.bkMode == OPAQUE)
        p->fillRect(QRectF(std::floor(offX), baseline - tm.tmAscent, std::ceil(width), tm.tmHeight),
                    QColor(d->SurfaceRgb(d->a.bkColor)));
    p->setFont(f.font);
    p->setPen(QColor(d->SurfaceRgb(d->a.textColor)));
    if (dx) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            // Both halves of a surrogate pair are drawn in one call, at the offset of the first; a
            // half alone has no glyph.
            qsizetype n = (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
            p->drawText(QPointF(offX + offsets[static_cast<std::size_t>(i)], baseline), s.mid(i, n));
            i += n - 1;
        }
    } else if (d->a.charExtra != 0) {
        // The painter knows nothing of the extra spacing, so each character is placed by its own
        // advance.
        auto adv = Advances(*d, f, s);
        double pos = offX;
        for (qsizetype i = 0; i < s.size(); ++i) {
            qsizetype n = (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
            p->drawText(QPointF(pos, baseline), s.mid(i, n));
            pos += adv[static_cast<std::size_t>(i)];
            i += n - 1;
        }
    } else {
        p->drawText(QPointF(offX, baseline), s);
    }
    if (img)
        local.end();
    else
        p->restore();
    return TRUE;
}

// Zero characters are valid, even with a null text: the width is then 0 and the height that of the
// font.
BOOL DeviceContext::GetTextExtentPoint32W(const char16_t* text, int count, SIZE* size) const {
    if (!size || count < 0 || (count > 0 && !text))
        return FALSE;
    const RealizedFont& f = d->Font();
    const int w = d->TextWidth(f, TextOf(text, static_cast<UINT>(count)));
    const double sx = std::abs(d->ScaleX()), sy = std::abs(d->ScaleY());
    // Measured in device pixels and turned into logical units here; a scale of 0 is replaced by 1
    // to avoid the division.
    size->cx = RoundInt(w / (sx > 0 ? sx : 1));
    size->cy = RoundInt(f.metrics.tmHeight / (sy > 0 ? sy : 1));
    return TRUE;
}

// Gives the running width after each UTF-16 unit and how many units fit into maxExtent. `fit`,
// `extents` and `size` may each be null.
BOOL DeviceContext::GetTextExtentExPointW(const char16_t* text, int count, int maxExtent, int* fit,
                                          int* extents, SIZE* size) const {
    if (count < 0 || (count > 0 && !text))
        return FALSE;
    const RealizedFont& f = d->Font();
    const QString s = TextOf(text, static_cast<UINT>(count));
    const auto adv = Advances(*d, f, s);
    const double sx = std::abs(d->ScaleX()), sy = std::abs(d->ScaleY());
    int pos = 0, fitted = 0;
    bool stillFits = true;
    for (int i = 0; i < count; ++i) {
        pos += adv[static_cast<std::size_t>(i)];
        // The sum is converted, not the single advances, so rounding errors do not add up:
        // advances of 5 at scale 2 give 3, 5 and 8, where rounding each would give 3, 6 and 9.
        int logical = RoundInt(pos / (sx > 0 ? sx : 1));
        if (extents)
            extents[i] = logical;
        // The first unit that goes too far ends the count for good. The loop still runs on, as the
        // extents and the size cover the whole text.
        if (stillFits && logical <= maxExtent)
            fitted = i + 1;
        else
            stillFits = false;
    }
    if (fit)
        *fit = fitted;
    if (size) {
        size->cx = RoundInt(pos / (sx > 0 ? sx : 1));
        size->cy = RoundInt(f.metrics.tmHeight / (sy > 0 ? sy : 1));
    }
    return TRUE;
}

BOOL DeviceContext::GetTextMetricsW(TEXTMETRICW* metrics) const {
    if (!metrics)
        return FALSE;
    *metrics = d->Font().metrics;
    const double sx = std::abs(d->ScaleX()), sy = std::abs(d->ScaleY());
    // The stored metrics are in device pixels; at a scale of 1 they are already the logical ones.
    if (sx != 1.0 || sy != 1.0) {
        auto v = [sy](LONG x) { return static_cast<LONG>(RoundInt(x / (sy > 0 ? sy : 1))); };
        auto h = [sx](LONG x) { return static_cast<LONG>(RoundInt(x / (sx > 0 ? sx : 1))); };
        metrics->tmAscent = v(metrics->tmAscent);
        metrics->tmDescent = v(metrics->tmDescent);
        // Summed from the rounded parts so that height equals ascent plus descent: 13 and 5 at
        // scale 2 become 7 and 3, which makes 10, while 18 / 2 would give 9.
        metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
        metrics->tmInternalLeading = v(metrics->tmInternalLeading);
        metrics->tmExternalLeading = v(metrics->tmExternalLeading);
        metrics->tmAveCharWidth = h(metrics->tmAveCharWidth);
        metrics->tmMaxCharWidth = h(metrics->tmMaxCharWidth);
    }
    return TRUE;
}

int DeviceContext::GetTextFaceW(int count, char16_t* face) const {
    const RealizedFont& f = d->Font();
    // The name that was asked for is reported, not its substitute; only a font without a name
    // shows the family chosen for it.
    QString name = FaceOf(f.logFont);
    if (name.isEmpty())
        name = f.font.families().value(0);
    // A null buffer asks for the size needed, terminating zero included.
    if (!face)
        return static_cast<int>(name.size()) + 1;
    if (count <= 0)
        return 0;
    // Cut to leave room for the zero. The return value counts the units copied without it.
    int n = std::min<int>(count - 1, static_cast<int>(name.size()));
    std::memcpy(face, name.utf16(), static_cast<std::size_t>(n) * 2);
    face[n] = 0;
    return n;
}

// Fills last - first + 1 entries, which the caller must provide, with logical widths. The
// context's extra spacing is not part of them.
BOOL DeviceContext::GetCharWidth32W(UINT first, UINT last, INT* widths) const {
    if (!widths || last < first || last - first > 0x10000)
        return FALSE;
    const RealizedFont& f = d->Font();
    QFontMetrics m(f.font);
    const double sx = std::abs(d->ScaleX());
    for (UINT c = first; c <= last; ++c)
        widths[c - first] =
            RoundInt(m.horizontalAdvance(QChar(static_cast<char16_t>(c))) / (sx > 0 ? sx : 1));
    return TRUE;
}

int EnumFontFamiliesExW(HDC, const LOGFONTW* filter, FONTENUMPROCW callback, LPARAM data, DWORD) {
    if (!callback)
        return 0;
    QStringList names;
    {
        // The lock covers the collecting of names only. The callbacks run after this block, since
        // one that made a font would try to lock the same mutex again.
        FamilyCache& c = Families();
        std::lock_guard<std::mutex> lock(c.mutex);
        LoadFamilies(c);
        names = c.installed;
        // Faces of the table are listed too, as long as a substitute is installed, so programs
        // that look for "Arial" in the list find it.
        for (const FaceMapping& m : kFaceMappings)
            if (!MappedFamily(c, QString::fromUtf16(m.face)).isEmpty())
                names << QString::fromUtf16(m.face);
    }
    // A system that really has one of the table's faces would otherwise list it twice.
    names.removeDuplicates();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // An empty face name in the filter, or no filter, lists everything; the filter's other fields
    // are not looked at.
    QString wanted = filter ? FaceOf(*filter) : QString();
    int result = 1;
    for (const QString& name : names) {
        if (!wanted.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        LOGFONTW lf;
        // Longer names are cut to fit the fixed array with its terminating zero.
        int n = std::min<int>(LF_FACESIZE - 1, static_cast<int>(name.size()));
        std::memcpy(lf.lfFaceName, name.utf16(), static_cast<std::size_t>(n) * 2);
        lf.lfFaceName[n] = 0;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfOutPrecision = OUT_STROKE_PRECIS;
        lf.lfClipPrecision = CLIP_STROKE_PRECIS;
        lf.lfQuality = DRAFT_QUALITY;
        lf.lfWeight = FW_NORMAL;
        TEXTMETRICW tm;
        tm.tmWeight = FW_NORMAL;
        tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE;
        // Both structures live for one round of the loop, so a callback must copy what it wants to
        // keep. A return of 0 stops the listing; the last value returned becomes the result, or 1
        // when no name matched.
        result = callback(&lf, &tm, TRUETYPE_FONTTYPE, data);
        if (result == 0)
            break;
    }
    return result;
}
