// The RTF writer and the plain-text streams. The RTF is plain and conservative, so that
// older readers take it: Windows-1252 text with \'hh escapes, \u escapes with a '?'
// fallback for everything else, one font and colour table, formatting written as it
// changes, and every paragraph's formatting in full after \pard.
#include "platform/qt/RichText.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextFragment>
#include <QTextOption>

#include <map>
#include <tuple>

namespace richtext {
namespace {

// Orders fonts by all three fields, so one face used with charset 0 and with charset 204 becomes
// two entries in the font table, each with its own \fcharset.
struct FontKey {
    QString face;
    int charSet = 0;
    int pitchAndFamily = 0;
    bool operator<(const FontKey& o) const {
        return std::tie(face, charSet, pitchAndFamily) < std::tie(o.face, o.charSet, o.pitchAndFamily);
    }
};

// Character formatting as the reader holds it. The defaults have to equal what \plain restores:
// font 0 (the \deff0 font), 24 half-points (12 pt), automatic colours and everything else off.
// Emit writes only differences from these, so a changed default here would silently drop a control
// word after each \plain.
struct State {
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int fg = 0;
    int bg = 0;
    int vertical = 0;
    int offsetHalfPoints = 0;
};

// Visits the fragments of the characters from..to, block by block.
template <class OnBlockStart, class OnText, class OnBlockEnd>
void VisitRange(const QTextDocument& doc, int from, int to, bool whole, OnBlockStart onStart, OnText onText,
                OnBlockEnd onEnd) {
    // The first block is visited even when from equals to, so an empty range still yields one
    // paragraph's formatting.
    const QTextBlock first = doc.findBlock(from);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        const int start = b.position();
        // A block's length counts its separator. With paragraphs "ab" and "cd" the separators sit
        // at 2 and 5, and a range 0..3 takes the first one but stops before the second block,
        // which starts at 3.
        const int separator = start + b.length() - 1;
        // For a whole document the end test is skipped, because an empty last paragraph starts
        // exactly at the end of the range and would be lost.
        if (!whole && b != first && start >= to)
            break;
        onStart(b);
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = frag.position();
            // A fragment can begin before the range or run past it, so it is clipped; s - fs turns
            // the document position into an index in the fragment's text.
            const int s = std::max(fs, from);
            const int e = std::min(fs + frag.length(), to);
            if (s < e)
                onText(frag.text().mid(s - fs, e - s), frag.charFormat());
        }
        // In a whole document the last paragraph's end is reported too, although its separator
        // lies just outside the range.
        onEnd(b, whole || (separator >= from && separator < to));
    }
}

// Builds the document in two passes over the same range: the first numbers the fonts and colours,
// the second writes text that refers to those numbers. The output methods share m_needDelimiter
// and m_state, so their call order matters. Document and options are held by reference and must
// outlive the writer.
class Writer {
public:
    Writer(const QTextDocument& doc, int from, int to, const WriteOptions& options)
        : m_doc(doc), m_from(from), m_to(to), m_options(options) {
        // The option counts only when the range really covers everything; a partial selection must
        // not gain a closing \par.
        m_whole = options.wholeDocument && from == 0 && to >= doc.characterCount() - 1;
    }

    QByteArray Run();

private:
    FontKey FontOf(const QTextCharFormat& f) const;
    int FontIndex(const QTextCharFormat& f) const;
    int ColorIndex(const QColor& c) const;
    State StateOf(const QTextCharFormat& f) const;
    void Emit(const State& s);
    void Word(const char* word);
    void Word(const char* word, int value);
    void Symbol(const char* text);
    void Char(char c);
    void Text(const QString& text, int codePage);
    void Paragraph(const QTextBlockFormat& f);
    void Item(const QTextCharFormat& f);
    void OpenLink(const QString& href);
    void CloseLink();

    const QTextDocument& m_doc;
    int m_from;
    int m_to;
    const WriteOptions& m_options;
    bool m_whole = false;
    std::map<FontKey, int> m_fonts;
    std::vector<FontKey> m_fontList;
    // Maps a colour to its place in the colour table, counted from 1 because 0 is the automatic
    // colour. m_colorList keeps the same colours in table order.
    std::map<QRgb, int> m_colors;
    std::vector<QRgb> m_colorList;
    QByteArray m_out;
    // True while the output ends in a control word that a following plain character would run
    // into. Code that appends to m_out directly has to keep it right itself.
    bool m_needDelimiter = false;
    // What a reader has in force at this point of the output; Emit compares against it.
    State m_state;
    // The state from before the open link's groups, which a reader returns to when they close.
    State m_linkSaved;
    // The unescaped target of the open link, empty when none is open.
    QString m_link;
};

// Charset and pitch come from the same format as the face. A run that names its own face but no
// charset gets 0, not the default format's charset, which may not suit that face.
FontKey Writer::FontOf(const QTextCharFormat& f) const {
    FontKey key;
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) {
        key.face = families.first();
        key.charSet = f.intProperty(kCharSet);
        key.pitchAndFamily = f.intProperty(kPitchAndFamily);
        return key;
    }
    const QTextCharFormat& d = m_options.defaults;
    const QStringList defaults = d.fontFamilies().toStringList();
    key.face =
        !defaults.isEmpty() && !defaults.first().isEmpty() ? defaults.first() : m_doc.defaultFont().family();
    key.charSet = d.intProperty(kCharSet);
    key.pitchAndFamily = d.intProperty(kPitchAndFamily);
    return key;
}

int Writer::FontIndex(const QTextCharFormat& f) const {
    auto it = m_fonts.find(FontOf(f));
    return it == m_fonts.end() ? 0 : it->second;
}

// Looks up by rgb(), which ignores alpha, so colours differing only in transparency share an
// entry. An unlisted colour falls back to 0, the automatic one.
int Writer::ColorIndex(const QColor& c) const {
    auto it = m_colors.find(c.rgb());
    return it == m_colors.end() ? 0 : it->second;
}

State Writer::StateOf(const QTextCharFormat& f) const {
    State s;
    s.font = FontIndex(f);
    double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0;
    // A size that is missing or not positive falls back to the default format, then to the
    // document font. That font reports -1 when it is sized in pixels, and then 20 half-points (10
    // pt) are used.
    if (points <= 0)
        points = m_options.defaults.hasProperty(QTextFormat::FontPointSize)
                     ? m_options.defaults.fontPointSize()
                     : m_doc.defaultFont().pointSizeF();
    s.halfPoints = points > 0 ? qRound(points * 2) : 20;
    // RTF has only bold on or off, so DemiBold and heavier weights all become \b.
    s.bold = f.fontWeight() >= QFont::DemiBold;
    s.italic = f.fontItalic();
    s.underline = f.fontUnderline();
    s.strike = f.fontStrikeOut();
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s.fg = ColorIndex(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s.bg = ColorIndex(f.background().color());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s.vertical = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s.vertical = 2;
    // A half-point is 10 twips. Adding or subtracting 5 first rounds to the nearest, since integer
    // division truncates towards zero: 25 gives 3 and -25 gives -3.
    const int offset = f.intProperty(kOffsetTwips);
    s.offsetHalfPoints = offset >= 0 ? (offset + 5) / 10 : (offset - 5) / 10;
    return s;
}

// Leaves the delimiter pending instead of writing a space at once: a backslash or brace that
// follows ends the word by itself, and an unneeded space could show up as text.
void Writer::Word(const char* word) {
    m_out += '\\';
    m_out += word;
    m_needDelimiter = true;
}

void Writer::Word(const char* word, int value) {
    m_out += '\\';
    m_out += word;
    m_out += QByteArray::number(value);
    m_needDelimiter = true;
}

// For output that starts with a backslash, brace or semicolon, which ends a preceding control word
// without a space.
void Writer::Symbol(const char* text) {
    m_out += text;
    m_needDelimiter = false;
}

// Writes the pending space first, so \b and then "x" give "\b x" instead of the unknown word \bx.
// Text that itself begins with a space gets two, as the reader swallows the first.
void Writer::Char(char c) {
    if (m_needDelimiter)
        m_out += ' ';
    m_out += c;
    m_needDelimiter = false;
}

// Writes only the properties that differ from m_state, then records the new state. It must be
// called before the text it applies to.
void Writer::Emit(const State& s) {
    State& c = m_state;
    if (s.font != c.font)
        Word("f", s.font);
    if (s.halfPoints != c.halfPoints)
        Word("fs", s.halfPoints);
    if (s.bold != c.bold)
        s.bold ? Word("b") : Word("b", 0);
    if (s.italic != c.italic)
        s.italic ? Word("i") : Word("i", 0);
    if (s.underline != c.underline)
        s.underline ? Word("ul") : Word("ulnone");
    if (s.strike != c.strike)
        s.strike ? Word("strike") : Word("strike", 0);
    if (s.fg != c.fg)
        Word("cf", s.fg);
    if (s.bg != c.bg)
        Word("highlight", s.bg);
    if (s.vertical != c.vertical)
        Word(s.vertical == 1 ? "super" : s.vertical == 2 ? "sub" : "nosupersub");
    if (s.offsetHalfPoints != c.offsetHalfPoints) {
        if (s.offsetHalfPoints >= 0)
            Word("up", s.offsetHalfPoints);
        else
            Word("dn", -s.offsetHalfPoints);
    }
    c = s;
}

// Escapes text one UTF-16 unit at a time. The codePage is that of the font in force, since a
// reader decodes \'hh bytes by the font's charset.
void Writer::Text(const QString& text, int codePage) {
    static const char hex[] = "0123456789abcdef";
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'\\':
            Symbol("\\\\");
            continue;
        case u'{':
            Symbol("\\{");
            continue;
        case u'}':
            Symbol("\\}");
            continue;
        case u'\t':
            Word("tab");
            continue;
        case 0x2028:
            Word("line");
            continue;
        case 0x00A0:
            Symbol("\\~");
            continue;
        case 0x00AD:
            Symbol("\\-");
            continue;
        case 0x2011:
            Symbol("\\_");
            continue;
        // The object placeholder has no text form; Run sends embedded items to Item instead.
        case 0xFFFC:
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c < 0x80) {
            Char(static_cast<char>(c));
            continue;
        }
        // Other control characters are dropped, as a raw CR or LF would be ignored by readers
        // anyway.
        if (c < 0x20)
            continue;
        const int b = codePage == 1252 ? Windows1252Byte(c) : -1;
        if (b >= 0) {
            char esc[5] = {'\\', '\'', hex[b >> 4], hex[b & 15], 0};
            Symbol(esc);
            continue;
        }
        // The fallback is written as an escape too: some readers take the letters after
        // a plain '?' for part of the \u word.
        Word("u", static_cast<std::int16_t>(c));
        Symbol("\\'3f");
    }
}

// Resets the reader and m_state together; if only one were reset, Emit would leave out words that
// are needed or repeat ones that are not.
void Writer::Paragraph(const QTextBlockFormat& f) {
    // Every paragraph starts from plain text, as most writers do: readers that lose the
    // character state at a paragraph end still get every run right.
    Word("pard");
    Word("plain");
    m_state = State();
    switch (f.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter:
        Word("qc");
        break;
    case Qt::AlignRight:
        Word("qr");
        break;
    case Qt::AlignJustify:
        Word("qj");
        break;
    default:
        break;
    }
    auto twips = [&](QTextFormat::Property p, const char* word) {
        if (!f.hasProperty(p))
            return;
        // Zero is what \pard has just set, so it needs no word.
        const int t = PixelsToTwips(f.doubleProperty(p));
        if (t != 0)
            Word(word, t);
    };
    twips(QTextFormat::BlockLeftMargin, "li");
    twips(QTextFormat::BlockRightMargin, "ri");
    twips(QTextFormat::TextIndent, "fi");
    twips(QTextFormat::BlockTopMargin, "sb");
    twips(QTextFormat::BlockBottomMargin, "sa");
    for (const QTextOption::Tab& tab : f.tabPositions()) {
        // The kind of a tab applies to the next \tx, so it has to come first; a left tab has no
        // kind word.
        if (tab.type == QTextOption::RightTab)
            Word("tqr");
        else if (tab.type == QTextOption::CenterTab)
            Word("tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            Word("tqdec");
        Word("tx", PixelsToTwips(tab.position));
    }
}

void Writer::Item(const QTextCharFormat& f) {
    richtext::Item item;
    if (!ItemFromFormat(f, item))
        return;
    // Stored RTF is copied as it is and takes precedence over the picture fields. No delimiter is
    // written before it, so it has to begin with a brace or backslash.
    if (!item.raw.isEmpty()) {
        m_out += item.raw;
        m_needDelimiter = false;
        return;
    }
    const char* type = nullptr;
    switch (item.type) {
    case PictureType::Png:
        type = "pngblip";
        break;
    case PictureType::Jpeg:
        type = "jpegblip";
        break;
    case PictureType::Emf:
        type = "emfblip";
        break;
    case PictureType::Wmf:
        type = "wmetafile";
        break;
    case PictureType::Dib:
        type = "dibitmap";
        break;
    default:
        return; // nothing another reader could show
    }
    Symbol("{");
    Word("pict");
    if (item.type == PictureType::Wmf)
        Word(type, item.mapMode);
    else if (item.type == PictureType::Dib)
        Word(type, 0);
    else
        Word(type);
    if (!item.source.isEmpty()) {
        Word("picw", item.source.width());
        Word("pich", item.source.height());
    }
    // An empty size is left out rather than written as zero.
    if (!item.goalTwips.isEmpty()) {
        Word("picwgoal", item.goalTwips.width());
        Word("pichgoal", item.goalTwips.height());
    }
    // The line break also ends the last control word. Without it, \pichgoal300 followed by data
    // starting with 89 would be read as 30089.
    m_out += "\r\n";
    const QByteArray hexData = item.data.toHex();
    // Each line holds 128 hex digits, which is 64 bytes of picture data.
    for (qsizetype i = 0; i < hexData.size(); i += 128) {
        m_out += hexData.mid(i, 128);
        m_out += "\r\n";
    }
    Symbol("}");
}

// Leaves three groups open, the field, its result and an inner one, for the link's text to go
// into. CloseLink has to close exactly these three.
void Writer::OpenLink(const QString& href) {
    QString target = href;
    // The target stands between quotes in the field instruction, so a quote inside it would end it
    // early.
    target.replace(QLatin1Char('"'), QLatin1String("%22"));
    Symbol("{");
    Word("field");
    Symbol("{\\*");
    Word("fldinst");
    Symbol("{");
    Text(QStringLiteral("HYPERLINK \"") + target + QLatin1Char('"'), 1252);
    Symbol("}}{");
    Word("fldrslt");
    Symbol("{");
    m_linkSaved = m_state;
    // Keeps the original href, not the escaped one, because Run compares it with the next
    // fragment's href to see whether the link goes on.
    m_link = href;
}

// Does nothing when no link is open, so Run can call it freely. Closing the groups makes the
// reader drop formatting set inside them, hence the restored m_state.
void Writer::CloseLink() {
    if (m_link.isEmpty())
        return;
    Symbol("}}}");
    m_state = m_linkSaved;
    m_link.clear();
}

QByteArray Writer::Run() {
    // The tables first: every font and colour the range uses.
    auto collect = [this](const QString&, const QTextCharFormat& f) {
        // Embedded items are written without font or colour words, so they add nothing to the
        // tables.
        if (IsItemFormat(f))
            return;
        FontKey key = FontOf(f);
        if (!m_fonts.count(key)) {
            m_fonts.emplace(key, static_cast<int>(m_fontList.size()));
            m_fontList.push_back(key);
        }
        for (const QBrush& brush : {f.foreground(), f.background()}) {
            if (brush.style() == Qt::NoBrush)
                continue;
            const QRgb rgb = brush.color().rgb();
            if (!m_colors.count(rgb)) {
                // The size is read before the push, so the first colour gets 1, the second 2.
                m_colors.emplace(rgb, static_cast<int>(m_colorList.size()) + 1);
                m_colorList.push_back(rgb);
            }
        }
    };
    // Block character formats are collected as well, because the second pass emits them for empty
    // paragraphs.
    VisitRange(
        m_doc, m_from, m_to, m_whole, [](const QTextBlock&) {}, collect,
        [&](const QTextBlock& b, bool) { collect(QString(), b.charFormat()); });
    // A range holding nothing but items leaves no font, yet \deff0 needs an entry to point to; an
    // empty format resolves to the default font.
    if (m_fontList.empty())
        collect(QString(), QTextCharFormat());

    Symbol("{");
    Word("rtf", 1);
    Word("ansi");
    Word("ansicpg", 1252);
    Word("deff", 0);
    Symbol("{");
    Word("fonttbl");
    for (std::size_t i = 0; i < m_fontList.size(); ++i) {
        const FontKey& k = m_fontList[i];
        static const char* const families[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor"};
        // The high four bits give the family and the low two the pitch: 0x22 gives \fswiss and
        // \fprq2. Families beyond the list become \fnil.
        const int family = (k.pitchAndFamily >> 4) & 0x0F;
        Symbol("{");
        Word("f", static_cast<int>(i));
        Word(family < 6 ? families[family] : "fnil");
        if (k.pitchAndFamily & 3)
            Word("fprq", k.pitchAndFamily & 3);
        Word("fcharset", k.charSet);
        Text(k.face, 1252);
        Symbol(";}");
    }
    Symbol("}");
    if (!m_colorList.empty()) {
        m_out += "\r\n";
        Symbol("{");
        Word("colortbl");
        // The empty first entry is colour 0, the automatic one. It shifts the listed colours to
        // start at 1, matching m_colors.
        Symbol(";");
        for (QRgb rgb : m_colorList) {
            Word("red", qRed(rgb));
            Word("green", qGreen(rgb));
            Word("blue", qBlue(rgb));
            Symbol(";");
        }
        Symbol("}");
    }
    m_out += "\r\n";
    Word("uc", 1);

    auto codePageOf = [this](const QTextCharFormat& f) {
        const int cp = CodePageOfCharSet(FontOf(f).charSet);
        return cp == 0 ? 1252 : cp;
    };
    VisitRange(
        m_doc, m_from, m_to, m_whole, [&](const QTextBlock& b) { Paragraph(b.blockFormat()); },
        [&](const QString& text, const QTextCharFormat& f) {
            const QString href = f.isAnchor() ? f.anchorHref() : QString();
            // Neighbouring fragments with the same target stay in one field, so a bold word inside
            // a link does not split it. An anchor without a target counts as no link.
            if (href != m_link) {
                CloseLink();
                if (!href.isEmpty())
                    OpenLink(href);
            }
            if (IsItemFormat(f)) {
                // Adjacent items with equal formats can share one fragment, so the item is written
                // once for each placeholder.
                for (QChar c : text) {
                    if (c.unicode() == 0xFFFC)
                        Item(f);
                }
                return;
            }
            Emit(StateOf(f));
            Text(text, codePageOf(f));
        },
        [&](const QTextBlock& b, bool separator) {
            // Links are closed before the paragraph ends, since the next Paragraph resets m_state
            // and a later close would restore a stale one. A link across two paragraphs becomes
            // two fields.
            CloseLink();
            if (!separator)
                return;
            // An empty paragraph has no run to carry its font and size, so they are written before
            // \par to keep the line's height.
            if (b.length() <= 1)
                Emit(StateOf(b.charFormat()));
            Word("par");
            m_out += "\r\n";
            m_needDelimiter = false;
        });
    Symbol("}");
    return m_out;
}

} // namespace

// A negative to means the end of the document, and a to before from gives an empty range. The
// final separator, which characterCount includes, is left out of end; an empty document therefore
// has end 0.
QByteArray WriteRtf(const QTextDocument& document, int from, int to, const WriteOptions& options) {
    const int end = document.characterCount() - 1;
    from = std::clamp(from, 0, end);
    to = to < 0 ? end : std::clamp(to, from, end);
    Writer writer(document, from, to, options);
    return writer.Run();
}

// Takes the range as WriteRtf does, but never writes a line break after the last paragraph: "ab"
// and "cd" give "ab\r\ncd". The result carries no byte order mark and no terminating zero.
QByteArray WritePlainText(const QTextDocument& document, int from, int to, bool unicode) {
    const int end = document.characterCount() - 1;
    from = std::clamp(from, 0, end);
    to = to < 0 ? end : std::clamp(to, from, end);
    QString text;
    const QTextBlock first = document.findBlock(from);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        const int start = b.position();
        if (b != first && start >= to)
            break;
        const int separator = start + b.length() - 1;
        const int s = std::max(start, from);
        const int e = std::min(separator, to);
        if (s < e)
            text += b.text().mid(s - start, e - s);
        if (separator >= from && separator < to)
            text += QLatin1String("\r\n");
    }
    // Done on the collected text, after the position arithmetic, because removing placeholders or
    // widening line separators earlier would shift the indices.
    text.remove(QChar(0xFFFC));
    text.replace(QChar(QChar::LineSeparator), QLatin1String("\r\n"));
    QByteArray out;
    if (unicode) {
        out.reserve(text.size() * 2);
        // Low byte first, so "A" becomes 41 00 whatever the byte order of the machine.
        for (QChar c : text) {
            out.append(static_cast<char>(c.unicode() & 0xFF));
            out.append(static_cast<char>(c.unicode() >> 8));
        }
    } else {
        out.reserve(text.size());
        for (QChar c : text) {
            // Characters without a Windows-1252 byte become '?', one for each UTF-16 unit.
            const int b = Windows1252Byte(c.unicode());
            out.append(b >= 0 ? static_cast<char>(b) : '?');
        }
    }
    return out;
}

} // namespace richtext
