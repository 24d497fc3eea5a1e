// The RTF reader. It walks the stream once with an explicit stack of group states (no
// recursion, so hostile nesting cannot exhaust the stack), turns text, character and
// paragraph formatting into the document's formats, and keeps pictures and embedded
// objects as items whose groups are written back unchanged. What it does not know it
// skips or reads as text, the way RTF asks readers to; nothing in a stream is fatal.
#include "platform/qt/RichText.h"

#include <QColor>
#include <QList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextOption>

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace richtext {
namespace {

// Groups nested deeper than this share the state of the deepest one: their text is kept,
// only their formatting scope is lost.
constexpr std::size_t kMaxDepth = 512;

// Where the content of a group goes. Nested groups inherit it, and TextByte, AppendText and
// ControlWord each branch on it, so the same byte may be text, a hex digit or part of a font name.
// Text under Object and ObjectResult is dropped, but a picture found there becomes the object's
// presentation.
enum class Dest {
    Text,        // document text
    Skip,        // a destination whose content is not text
    FontTable,   // \fonttbl
    ColorTable,  // \colortbl
    Pict,        // \pict: picture data
    Object,      // \object: kept as its raw group
    ObjectClass, // \objclass text
    ObjectResult,
    FieldInst // \fldinst text
};

// What a control word means to the reader; several words may share one value. The order matters:
// ControlWord treats everything from Rtf to SkipDest as a destination by comparing values, so a
// new destination belongs inside that range and anything else outside it.
enum class Kw {
    None,
    // destinations
    Rtf,
    FontTable,
    ColorTable,
    Pict,
    Object,
    ObjClass,
    Result,
    Field,
    FldInst,
    FldRslt,
    Transparent, // groups read as text: \shppict, \shprslt, \pntext, \listtext, \shp
    SkipDest,
    // document
    AnsiCpg,
    Ansi,
    Mac,
    Pc,
    Pca,
    Deff,
    Uc,
    U,
    Bin,
    // characters
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Font,
    ColorFg,
    ColorBg,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Dn,
    // fonts and colours in their tables
    FontCharset,
    FontPitch,
    FontFamily,
    Red,
    Green,
    Blue,
    // paragraphs
    Pard,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    TabStop,
    BarTab,
    TabRight,
    TabCenter,
    TabDecimal,
    Par,
    Line,
    Tab,
    Cell,
    Row,
    InTable,
    // characters by name
    Char,
    // pictures and objects
    PngBlip,
    JpegBlip,
    EmfBlip,
    WMetafile,
    DiBitmap,
    WBitmap,
    PictOther,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    ObjW,
    ObjH,
    ObjScaleX,
    ObjScaleY
};

struct KeywordInfo {
    Kw kw;
    int value = 0; // family byte, character, or default parameter
};

// Builds the table once, on first use. The keys are views of string literals, which live as long
// as the program; a key taken from a temporary string would dangle.
const std::unordered_map<std::string_view, KeywordInfo>& Keywords() {
    static const std::unordered_map<std::string_view, KeywordInfo> table = [] {
        std::unordered_map<std::string_view, KeywordInfo> t;
        t["rtf"] = {Kw::Rtf};
        t["fonttbl"] = {Kw::FontTable};
        t["colortbl"] = {Kw::ColorTable};
        t["pict"] = {Kw::Pict};
        t["object"] = {Kw::Object};
        t["objclass"] = {Kw::ObjClass};
        t["result"] = {Kw::Result};
        t["field"] = {Kw::Field};
        t["fldinst"] = {Kw::FldInst};
        t["fldrslt"] = {Kw::FldRslt};
        for (const char* w : {"shppict", "shprslt", "pntext", "listtext", "shp", "upr", "ud"})
            t[w] = {Kw::Transparent};
        // Destinations whose content is not document text. Unknown ones marked with \* are
        // skipped as well; the unmarked ones listed here must be, or their words would
        // show as text.
        for (const char* w : {"stylesheet",
                              "info",
                              "header",
                              "footer",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footerl",
                              "footerr",
                              "footerf",
                              "footnote",
                              "annotation",
                              "atnid",
                              "atnauthor",
                              "atndate",
                              "atnicn",
                              "atnref",
                              "atntime",
                              "atrfstart",
                              "atrfend",
                              "author",
                              "buptim",
                              "comment",
                              "creatim",
                              "doccomm",
                              "keywords",
                              "operator",
                              "printim",
                              "revtim",
                              "subject",
                              "title",
                              "company",
                              "category",
                              "manager",
                              "hlinkbase",
                              "xe",
                              "tc",
                              "txe",
                              "rxe",
                              "nonshppict",
                              "objdata",
                              "pn",
                              "listtable",
                              "listoverridetable",
                              "revtbl",
                              "rsidtbl",
                              "generator",
                              "themedata",
                              "colorschememapping",
                              "latentstyles",
                              "datastore",
                              "xmlnstbl",
                              "filetbl",
                              "pgdsctbl",
                              "private",
                              "userprops",
                              "docvar",
                              "bkmkstart",
                              "bkmkend",
                              "template",
                              "mmathPr",
                              "pnseclvl",
                              "ftnsep",
                              "ftnsepc",
                              "ftncn",
                              "aftnsep",
                              "aftnsepc",
                              "aftncn",
                              "background",
                              "shpinst",
                              "sp",
                              "sn",
                              "sv",
                              "do",
                              "pgptbl",
                              "password",
                              "datafield",
                              "fldtype",
                              "blipuid",
                              "picprop",
                              "objalias",
                              "objsect",
                              "objtime",
                              "objname",
                              "bkmkcolf",
                              "bkmkcoll",
                              "protusertbl",
                              "wgrffmtfilter",
                              "nesttableprops",
                              "panose",
                              "falt",
                              "fontemb",
                              "fontfile",
                              "formfield",
                              "macpict",
                              "pmmetafile"})
            t[w] = {Kw::SkipDest};
        t["ansicpg"] = {Kw::AnsiCpg};
        t["ansi"] = {Kw::Ansi};
        t["mac"] = {Kw::Mac};
        t["pc"] = {Kw::Pc};
        t["pca"] = {Kw::Pca};
        t["deff"] = {Kw::Deff};
        t["uc"] = {Kw::Uc};
        t["u"] = {Kw::U};
        t["bin"] = {Kw::Bin};
        t["plain"] = {Kw::Plain};
        t["b"] = {Kw::Bold};
        t["i"] = {Kw::Italic};
        // The document has a single kind of underline here, so all these styles become it.
        for (const char* w :
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t[w] = {Kw::Underline};
        t["ulnone"] = {Kw::UnderlineNone};
        t["strike"] = {Kw::Strike};
        t["striked"] = {Kw::Strike};
        t["fs"] = {Kw::FontSize};
        t["f"] = {Kw::Font};
        t["cf"] = {Kw::ColorFg};
        t["cb"] = {Kw::ColorBg};
        // Highlighting, \cb and \chcbpat set the same background, so the last one read wins.
        t["highlight"] = {Kw::ColorBg};
        t["chcbpat"] = {Kw::ColorBg};
        t["super"] = {Kw::Super};
        t["sub"] = {Kw::Sub};
        t["nosupersub"] = {Kw::NoSuperSub};
        t["up"] = {Kw::Up, 6};
        t["dn"] = {Kw::Dn, 6};
        t["fcharset"] = {Kw::FontCharset};
        t["fprq"] = {Kw::FontPitch};
        t["fnil"] = {Kw::FontFamily, 0x00};
        t["froman"] = {Kw::FontFamily, 0x10};
        t["fswiss"] = {Kw::FontFamily, 0x20};
        t["fmodern"] = {Kw::FontFamily, 0x30};
        t["fscript"] = {Kw::FontFamily, 0x40};
        t["fdecor"] = {Kw::FontFamily, 0x50};
        t["ftech"] = {Kw::FontFamily, 0x00};
        t["fbidi"] = {Kw::FontFamily, 0x00};
        t["red"] = {Kw::Red};
        t["green"] = {Kw::Green};
        t["blue"] = {Kw::Blue};
        t["pard"] = {Kw::Pard};
        t["ql"] = {Kw::AlignLeft};
        t["qr"] = {Kw::AlignRight};
        t["qc"] = {Kw::AlignCenter};
        t["qj"] = {Kw::AlignJustify};
        t["qd"] = {Kw::AlignJustify};
        t["li"] = {Kw::LeftIndent};
        t["lin"] = {Kw::LeftIndent};
        t["ri"] = {Kw::RightIndent};
        t["rin"] = {Kw::RightIndent};
        t["fi"] = {Kw::FirstIndent};
        t["sb"] = {Kw::SpaceBefore};
        t["sa"] = {Kw::SpaceAfter};
        t["tx"] = {Kw::TabStop};
        t["tb"] = {Kw::BarTab};
        t["tqr"] = {Kw::TabRight};
        t["tqc"] = {Kw::TabCenter};
        t["tqdec"] = {Kw::TabDecimal};
        t["par"] = {Kw::Par};
        // Page and section breaks are kept only as the end of a paragraph.
        t["page"] = {Kw::Par};
        t["sect"] = {Kw::Par};
        t["row"] = {Kw::Row};
        // The end of a nested row must not end the paragraph that holds the outer row. Read as
        // \par, inside a table it leaves at most a line break waiting.
        t["nestrow"] = {Kw::Par};
        t["intbl"] = {Kw::InTable};
        t["line"] = {Kw::Line};
        t["tab"] = {Kw::Tab};
        t["cell"] = {Kw::Cell};
        t["nestcell"] = {Kw::Cell};
        t["emdash"] = {Kw::Char, 0x2014};
        t["endash"] = {Kw::Char, 0x2013};
        t["emspace"] = {Kw::Char, 0x2003};
        t["enspace"] = {Kw::Char, 0x2002};
        t["qmspace"] = {Kw::Char, 0x2005};
        t["bullet"] = {Kw::Char, 0x2022};
        t["lquote"] = {Kw::Char, 0x2018};
        t["rquote"] = {Kw::Char, 0x2019};
        t["ldblquote"] = {Kw::Char, 0x201C};
        t["rdblquote"] = {Kw::Char, 0x201D};
        t["zwj"] = {Kw::Char, 0x200D};
        t["zwnj"] = {Kw::Char, 0x200C};
        t["ltrmark"] = {Kw::Char, 0x200E};
        t["rtlmark"] = {Kw::Char, 0x200F};
        t["pngblip"] = {Kw::PngBlip};
        t["jpegblip"] = {Kw::JpegBlip};
        t["emfblip"] = {Kw::EmfBlip};
        t["wmetafile"] = {Kw::WMetafile};
        t["dibitmap"] = {Kw::DiBitmap};
        t["wbitmap"] = {Kw::WBitmap};
        t["picw"] = {Kw::PicW};
        t["pich"] = {Kw::PicH};
        t["picwgoal"] = {Kw::PicWGoal};
        t["pichgoal"] = {Kw::PicHGoal};
        t["picscalex"] = {Kw::PicScaleX};
        t["picscaley"] = {Kw::PicScaleY};
        t["objw"] = {Kw::ObjW};
        t["objh"] = {Kw::ObjH};
        t["objscalex"] = {Kw::ObjScaleX};
        t["objscaley"] = {Kw::ObjScaleY};
        return t;
    }();
    return table;
}

// Character formatting as the stream states it. The initial values are what \plain goes back to.
// Each group has its own copy, so closing a group restores the formatting from before it.
struct CharState {
    int font = -1; // -1: the default font (\deff)
    // 24 half-points are 12 points. It must stay above zero, because CurrentCharFormat divides by
    // it.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int fg = 0; // colour table index; 0 or an empty entry: automatic
    int bg = 0;
    int vertical = 0; // 1 superscript, 2 subscript
    // Positive raises the text, negative lowers it; a half-point is 10 twips.
    int offsetTwips = 0;
    // The link target lives with the character state so that it ends with the group of the field's
    // result.
    QString href;
};

// Paragraph formatting, with \pard going back to these initial values. Indents and spacing are in
// twips, but the tab positions are already converted to pixels when they are added.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0;
    int ri = 0;
    int fi = 0;
    int sb = 0;
    int sa = 0;
    QList<QTextOption::Tab> tabs;
    // The alignment for the next tab stop only; \tx and \tb set it back to left.
    QTextOption::TabType nextTab = QTextOption::LeftTab;
    bool inTable = false;
};

struct Group {
    Dest dest = Dest::Text;
    // Tells the group that began a destination from the groups nested in it, so that closing an
    // inner group does not finish a picture early.
    bool ownsDest = false; // this group opened its destination
    bool isField = false;
    bool isObject = false;
    bool starred = false; // \* seen: an unknown destination word skips the group
    int uc = 1;
    qsizetype start = 0; // offset of the group's '{'
    CharState ch;
    ParaState para;
};

// One font of the table. A character set of -1 means that none was given, which leaves the choice
// of code page to the document.
struct FontEntry {
    QString name;
    int charSet = -1;
    int family = 0;
    int pitch = 0;
};

// An open field, gathering the text of its instruction until \fldrslt asks for the link in it.
struct Field {
    QString inst;
};

// The picture being read. The scales are percentages applied when the group closes.
struct PictState {
    Item item;
    int scaleX = 100;
    int scaleY = 100;
    // Hex digits come one at a time and may be parted by line ends or control words, so the
    // half-read byte is kept here between calls.
    bool highNibble = true;
    unsigned char pending = 0;
};

// Collected for the outermost object only. Objects nested in it add to the same state, and the
// first picture found anywhere inside becomes the presentation.
struct ObjectState {
    QString objectClass;
    QSize objTwips;
    int scaleX = 100;
    int scaleY = 100;
    Item presentation;
    bool hasPresentation = false;
};

// Returns 0 to 15, or -1 for anything that is not a hex digit; callers depend on the negative
// value to skip or refuse the character.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Picture sizes beyond this (in twips, pixels or 0.01 mm) are damage, not pictures.
constexpr int kMaxExtent = 1'000'000;

// A size scaled by a percentage, kept within the sizes a picture may have.
int Scaled(int size, int percent) {
    // The product needs 64 bits: the largest size times the largest scale is 1,000,000 * 10,000,
    // far beyond int. A size of 2880 at 50 percent gives 1440.
    return static_cast<int>(std::clamp<qint64>(static_cast<qint64>(size) * percent / 100, 0, kMaxExtent));
}

// Plain ASCII on purpose: a control word ends at the first other byte, and accented letters in the
// text after it must not be drawn into the word.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The URL of a HYPERLINK field instruction, or empty.
QString HyperlinkTarget(const QString& inst) {
    QString s = inst.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    // 9 is the length of "HYPERLINK".
    s = s.mid(9).trimmed();
    // Switches such as \l "anchor" before or after the address are not part of it.
    while (s.startsWith(QLatin1Char('\\'))) {
        int sp = s.indexOf(QLatin1Char(' '));
        if (sp < 0)
            return {};
        s = s.mid(sp).trimmed();
        // A quoted string right after a switch is taken as its argument and dropped. For \o "tip"
        // "page.htm" the first pass leaves "page.htm" in its quotes, and the code below the loop
        // strips them.
        if (s.startsWith(QLatin1Char('"'))) {
            int end = s.indexOf(QLatin1Char('"'), 1);
            s = end < 0 ? QString() : s.mid(end + 1).trimmed();
        }
    }
    // A quoted address may contain spaces. If the closing quote is absent, the rest of the
    // instruction is taken.
    if (s.startsWith(QLatin1Char('"'))) {
        int end = s.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? s.mid(1) : s.mid(1, end - 1);
    }
    int sp = s.indexOf(QLatin1Char(' '));
    return sp < 0 ? s : s.left(sp);
}

// Turns one stream into document content. Run splits it into groups, control words, symbols and
// plain bytes. Text bytes gather in m_bytes, are decoded by FlushBytes, pass through AppendText
// into m_text and reach the cursor in FlushText. Each stage must be flushed before anything that
// changes how it is read or where it goes. The cursor, bytes and options are held by reference and
// must outlive the reader, and since no state is reset, a reader serves for one Run.
class Reader {
public:
    Reader(QTextCursor& cursor, const QByteArray& in, const ReadOptions& options)
        : m_cursor(cursor), m_in(in), m_options(options) {}

    ReadResult Run();

private:
    // Valid from the moment Run pushes the root state, because CloseGroup refuses to pop the last
    // one. The reference dies when a group is pushed or popped.
    Group& Top() { return m_stack.back(); }
    void OpenGroup(qsizetype at);
    bool CloseGroup(qsizetype at); // false when the outermost group closed
    void ControlWord(std::string_view word, bool hasParam, int param);
    void ControlSymbol(char c);
    void TextByte(char c);
    void SkipGroup();
    void SetDest(Dest dest);
    void Destination(Kw kw);

    void FlushBytes();
    void AppendText(const QString& text);
    void TakeSeparator();
    bool InDocumentText();
    void AppendChar(char16_t c) { AppendText(QString(QChar(c))); }
    void FlushText();
    void FlushBreaks();
    void Paragraph();
    void InsertItem(const Item& item);
    void FinishPicture(const Group& group, qsizetype end);
    void FinishObject(const Group& group, qsizetype end);
    void FinishFontEntry();

    QTextCharFormat CurrentCharFormat();
    QTextBlockFormat CurrentBlockFormat() const;
    const FontEntry* FontOf(int index) const;
    int CodePageOfFont(int index) const;

    QTextCursor& m_cursor;
    const QByteArray& m_in;
    const ReadOptions& m_options;
    // The next byte to read. It is shared: ControlWord, ControlSymbol and SkipGroup move it on
    // past data they consume themselves.
    qsizetype m_pos = 0;
    std::vector<Group> m_stack;
    std::size_t m_overflow = 0; // groups opened beyond kMaxDepth
    int m_skipChars = 0;        // characters still to skip after \u
    int m_ansiCodePage = 1252;
    int m_deff = -1;

    // Keyed by the number in \f, since the numbers need be neither dense nor in order.
    std::map<int, FontEntry> m_fonts;
    // The number of the font entry being read, or -1 between entries.
    int m_fontIndex = -1;
    FontEntry m_fontEntry;
    // The name stays undecoded until the entry ends, because its code page depends on a character
    // set that is known for certain only then.
    QByteArray m_fontNameBytes;

    // Colours in table order. An entry without components is stored as an invalid colour and means
    // automatic.
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells an empty entry from black, as both have all three components at 0.
    bool m_colorSet = false;

    // One element for each open \field, innermost last, so that a nested field does not mix its
    // instruction with the outer one.
    std::vector<Field> m_fields;
    PictState m_pict;
    ObjectState m_object;
    // How many \object groups are open. Above zero, nothing is written into the document.
    int m_objectLevel = 0;

    QByteArray m_bytes; // undecoded text bytes
    QString m_text;     // decoded text waiting for insertion
    QTextCharFormat m_textFormat;
    // Guards the cached m_format. Whatever changes the character state must set it; opening a
    // group need not, as the new group starts with the same state. Closing a group sets it, which
    // also covers newly read font and colour tables.
    bool m_formatDirty = true;
    QTextCharFormat m_format;
    // Paragraph breaks that have been read but not inserted. Holding them back lets Run drop the
    // one after the last paragraph of a whole document.
    int m_pendingBreaks = 0;
    // A table row is one paragraph: its cells are parted by tabs and the paragraphs of a
    // cell by line breaks, each written only when more of the row follows.
    char16_t m_pendingSeparator = 0;
    bool m_wroteContent = false;
    ReadResult m_result;
};

// Falls back to the default font for a negative or unknown number, and returns null if that is not
// in the table either.
const FontEntry* Reader::FontOf(int index) const {
    auto it = m_fonts.find(index >= 0 ? index : m_deff);
    if (it == m_fonts.end() && index >= 0)
        it = m_fonts.find(m_deff);
    return it == m_fonts.end() ? nullptr : &it->second;
}

int Reader::CodePageOfFont(int index) const {
    const FontEntry* f = FontOf(index);
    // Character sets 0 to 2, and a set that was not given, leave the choice to the document. With
    // \ansicpg1250, a font of set 0 is read as 1250, while one of set 204 is read as 1251.
    if (f && f->charSet > 2) {
        int cp = CodePageOfCharSet(f->charSet);
        if (cp)
            return cp;
    }
    return m_ansiCodePage;
}

// Builds the format for the innermost group, or returns the cached one if nothing has changed
// since. The cache matters because every piece of text asks for it.
QTextCharFormat Reader::CurrentCharFormat() {
    if (!m_formatDirty)
        return m_format;
    const CharState& ch = Top().ch;
    QTextCharFormat f;
    if (const FontEntry* font = FontOf(ch.font)) {
        f.setFontFamilies(QStringList{font->name});
        f.setProperty(kCharSet, font->charSet >= 0 ? font->charSet : 0);
        // Family and pitch share one number: family 0x20 with pitch 2 gives 0x22.
        f.setProperty(kPitchAndFamily, font->family | font->pitch);
    } else {
        // With no font to go by, only the font properties come from the caller's defaults; size,
        // weight and the rest still follow the stream.
        for (int p : {int(QTextFormat::FontFamilies), int(kCharSet), int(kPitchAndFamily)}) {
            if (m_options.defaults.hasProperty(p))
                f.setProperty(p, m_options.defaults.property(p));
        }
    }
    f.setFontPointSize(ch.halfPoints / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    // Index 0 stays automatic even if the table gives it a colour, and an index beyond the table
    // is ignored.
    if (ch.fg > 0 && ch.fg < m_colors.size() && m_colors[ch.fg].isValid())
        f.setForeground(m_colors[ch.fg]);
    if (ch.bg > 0 && ch.bg < m_colors.size() && m_colors[ch.bg].isValid())
        f.setBackground(m_colors[ch.bg]);
    if (ch.vertical == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.vertical == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (ch.offsetTwips != 0) {
        f.setProperty(kOffsetTwips, ch.offsetTwips);
        f.setBaselineOffset(100.0 * ch.offsetTwips / (ch.halfPoints * 10.0));
    }
    if (!ch.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(ch.href);
    }
    m_format = f;
    m_formatDirty = false;
    return f;
}

// Converts the current paragraph state into a block format. The conversion to pixels waits until
// here, except for the tabs, which are in pixels already.
QTextBlockFormat Reader::CurrentBlockFormat() const {
    const ParaState& p = m_stack.back().para;
    QTextBlockFormat b;
    b.setAlignment(p.align);
    b.setLeftMargin(TwipsToPixels(p.li));
    b.setRightMargin(TwipsToPixels(p.ri));
    b.setTextIndent(TwipsToPixels(p.fi));
    b.setTopMargin(TwipsToPixels(p.sb));
    b.setBottomMargin(TwipsToPixels(p.sa));
    b.setTabPositions(p.tabs);
    return b;
}

// Decodes the gathered bytes with the code page of the current font. Bytes are gathered because a
// character may take two of them: in Shift_JIS, \'82\'a0 is one character. It has to run before
// the font, the group or the destination changes, or the bytes would be read with the wrong code
// page or land in the wrong place.
void Reader::FlushBytes() {
    if (m_bytes.isEmpty())
        return;
    const QString text = DecodeBytes(m_bytes, CodePageOfFont(Top().ch.font));
    m_bytes.clear();
    AppendText(text);
}

// Sends decoded text where the current group wants it: to the field's instruction, to the object's
// class name or into the document. Under other destinations it is dropped.
void Reader::AppendText(const QString& text) {
    switch (Top().dest) {
    case Dest::FieldInst:
        if (!m_fields.empty())
            m_fields.back().inst += text;
        return;
    case Dest::ObjectClass:
        m_object.objectClass += text;
        return;
    case Dest::Text:
        break;
    default:
        return;
    }
    if (m_objectLevel > 0)
        return;
    // A waiting tab or line break of a table row belongs before this text, and now it is certain
    // that more of the row follows.
    TakeSeparator();
    QTextCharFormat f = CurrentCharFormat();
    // Pieces with equal formats are joined into one insertion; a change of format writes out what
    // came before.
    if (!m_text.isEmpty() && f != m_textFormat)
        FlushText();
    if (m_text.isEmpty())
        m_textFormat = f;
    m_text += text;
}

void Reader::TakeSeparator() {
    if (!m_pendingSeparator)
        return;
    const QChar separator(m_pendingSeparator);
    // Cleared before the call, because AppendText calls back here and would otherwise never come
    // to an end.
    m_pendingSeparator = 0;
    AppendText(QString(separator));
}

// Inserts the breaks held back so far. A new block starts with the format of the block before it,
// until Paragraph or the end of Run gives it its own.
void Reader::FlushBreaks() {
    for (; m_pendingBreaks > 0; --m_pendingBreaks)
        m_cursor.insertBlock();
}

void Reader::FlushText() {
    if (m_text.isEmpty())
        return;
    // The held breaks came before this text in the stream, so they are inserted first.
    FlushBreaks();
    m_cursor.insertText(m_text, m_textFormat);
    m_text.clear();
    m_wroteContent = true;
}

// Text of the document itself, not of a destination or an object's inside.
bool Reader::InDocumentText() {
    return Top().dest == Dest::Text && m_objectLevel == 0;
}

// Ends a paragraph. RTF applies the formatting in force at the paragraph mark to the paragraph it
// ends, so the text is written first, the block is then formatted, and the break itself is only
// counted.
void Reader::Paragraph() {
    if (!InDocumentText())
        return;
    // A tab after the last cell of a row, or a line break with nothing behind it, is dropped here.
    m_pendingSeparator = 0;
    FlushBytes();
    FlushText();
    // For an empty paragraph no text has inserted the earlier break yet. Without this step the
    // format would fall on the previous paragraph.
    FlushBreaks();
    m_cursor.setBlockFormat(CurrentBlockFormat());
    m_cursor.setBlockCharFormat(CurrentCharFormat());
    ++m_pendingBreaks;
    m_wroteContent = true;
}

// Places a picture or object at the cursor. All waiting text, separators and breaks go first, so
// that the item keeps its place in the stream.
void Reader::InsertItem(const Item& item) {
    FlushBytes();
    TakeSeparator();
    FlushText();
    FlushBreaks();
    QTextImageFormat f = MakeItemFormat(m_cursor.document(), item);
    // The callback gets the finished format before the image is inserted.
    if (m_options.onItem)
        m_options.onItem(f);
    m_cursor.insertImage(f);
    ++m_result.items;
    m_wroteContent = true;
}

// Makes the current group a destination. For Skip it also consumes the rest of the group and
// closes it, so references to that group are invalid afterwards and callers must return without
// touching it.
void Reader::SetDest(Dest dest) {
    Group& g = Top();
    g.dest = dest;
    g.ownsDest = true;
    if (dest == Dest::Skip)
        SkipGroup();
}

// Stores the font entry being read. An entry may end at its ';', at the next \f or at the end of a
// group, and all three call this; with no entry open it does nothing. A repeated number replaces
// the earlier font.
void Reader::FinishFontEntry() {
    if (m_fontIndex < 0)
        return;
    const int cp = m_fontEntry.charSet > 2 ? CodePageOfCharSet(m_fontEntry.charSet) : 0;
    m_fontEntry.name = DecodeBytes(m_fontNameBytes, cp ? cp : m_ansiCodePage).trimmed();
    m_fonts[m_fontIndex] = m_fontEntry;
    m_fontIndex = -1;
    m_fontEntry = FontEntry();
    m_fontNameBytes.clear();
}

// Pushes a copy of the current state, so the new group inherits everything except what identifies
// its parent.
void Reader::OpenGroup(qsizetype at) {
    FlushBytes();
    m_skipChars = 0;
    if (m_stack.size() >= kMaxDepth) {
        // Only counted, so that the matching closing brace is not taken for the end of a group on
        // the stack.
        ++m_overflow;
        return;
    }
    Group g = Top();
    g.ownsDest = false;
    g.isField = false;
    g.isObject = false;
    g.starred = false;
    g.start = at;
    m_stack.push_back(std::move(g));
}

// Finishes what the group had begun and returns to its parent's state. The bytes are flushed
// first, while the group's font and destination still hold.
bool Reader::CloseGroup(qsizetype at) {
    FlushBytes();
    m_skipChars = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return true;
    }
    // The root state stays on the stack. Its closing brace ends the reading, and what follows it
    // in the data is ignored.
    if (m_stack.size() <= 1)
        return false;
    // The group is popped before its picture or object is finished, so that Top() is the
    // surrounding group: its destination decides whether the item is inserted.
    Group g = std::move(m_stack.back());
    m_stack.pop_back();
    if (g.ownsDest) {
        switch (g.dest) {
        case Dest::FontTable:
            FinishFontEntry();
            break;
        case Dest::Pict:
            FinishPicture(g, at);
            break;
        default:
            break;
        }
    }
    if (g.dest == Dest::FontTable && !g.ownsDest && Top().dest == Dest::FontTable)
        FinishFontEntry(); // an entry in its own group without its ';'
    if (g.isObject)
        FinishObject(g, at);
    if (g.isField && !m_fields.empty())
        m_fields.pop_back();
    m_formatDirty = true;
    return true;
}

// Completes a picture once its group has closed: takes over the raw group, works out the goal size
// and hands the item on to the document or to the enclosing object.
void Reader::FinishPicture(const Group& group, qsizetype end) {
    Item item = m_pict.item;
    item.kind = ItemKind::Picture;
    // Both braces are included. At 10 for the opening and 50 for the closing one, that is 41
    // bytes.
    item.raw = m_in.mid(group.start, end + 1 - group.start);
    QSize goal = item.goalTwips;
    // Goal sizes are in twips, 1440 to the inch. A metafile 2540 units wide, which is one inch,
    // gets 1440.
    if (goal.isEmpty() && !item.source.isEmpty()) {
        // Without a goal size, bitmaps give pixels and metafiles hundredths of a millimetre.
        if (item.type == PictureType::Emf || item.type == PictureType::Wmf)
            goal = QSize(qRound(item.source.width() * 1440.0 / 2540.0),
                         qRound(item.source.height() * 1440.0 / 2540.0));
        else
            goal = QSize(PixelsToTwips(item.source.width()), PixelsToTwips(item.source.height()));
    }
    item.goalTwips = QSize(Scaled(goal.width(), m_pict.scaleX), Scaled(goal.height(), m_pict.scaleY));
    m_pict = PictState();
    // A picture inside an object is not inserted by itself. The first one becomes what the object
    // shows, and later ones are passed over.
    if (m_objectLevel > 0) {
        if (!m_object.hasPresentation) {
            m_object.presentation = item;
            m_object.hasPresentation = true;
        }
        return;
    }
    // A picture in a place that holds no document text is dropped.
    if (Top().dest == Dest::Text)
        InsertItem(item);
}

// Turns the outermost object into one item when its group closes; the end of a nested object only
// lowers the level.
void Reader::FinishObject(const Group& group, qsizetype end) {
    --m_objectLevel;
    if (m_objectLevel > 0)
        return;
    Item item;
    // Brings along the picture's type, data and sizes. Kind, raw group and class are then replaced
    // by the object's own, so that the whole object is kept and not just its picture.
    if (m_object.hasPresentation)
        item = m_object.presentation;
    item.kind = ItemKind::Object;
    item.raw = m_in.mid(group.start, end + 1 - group.start);
    item.objectClass = m_object.objectClass.trimmed();
    // The object's own size, where both sides are given, takes precedence over the picture's.
    if (!m_object.objTwips.isEmpty())
        item.goalTwips = QSize(Scaled(m_object.objTwips.width(), m_object.scaleX),
                               Scaled(m_object.objTwips.height(), m_object.scaleY));
    m_object = ObjectState();
    if (Top().dest == Dest::Text)
        InsertItem(item);
}

// Skips the rest of the current group (its destination is not text) and closes it.
void Reader::SkipGroup() {
    // Only braces are counted and no states are pushed, so depth within skipped content costs
    // nothing. Control words still have to be recognised, as escaped braces and binary data may
    // contain brace bytes that close nothing.
    int depth = 1;
    const qsizetype n = m_in.size();
    while (m_pos < n) {
        char c = m_in[m_pos];
        if (c == '{') {
            ++depth;
            ++m_pos;
        } else if (c == '}') {
            if (--depth == 0) {
                CloseGroup(m_pos);
                ++m_pos;
                return;
            }
            ++m_pos;
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= n)
                break;
            if (!IsLetter(m_in[m_pos])) {
                // Passes over the quote and the two hex digits, three bytes in all.
                if (m_in[m_pos] == '\'')
                    m_pos += 2;
                ++m_pos;
                continue;
            }
            qsizetype w = m_pos;
            while (m_pos < n && IsLetter(m_in[m_pos]))
                ++m_pos;
            bool bin = std::string_view(m_in.constData() + w, m_pos - w) == "bin";
            qint64 param = 0;
            bool neg = m_pos < n && m_in[m_pos] == '-';
            if (neg)
                ++m_pos;
            while (m_pos < n && IsDigit(m_in[m_pos])) {
                // The number stops growing once it has reached a billion, so a long run of digits
                // cannot overflow.
                if (param < 1'000'000'000)
                    param = param * 10 + (m_in[m_pos] - '0');
                ++m_pos;
            }
            if (m_pos < n && m_in[m_pos] == ' ')
                ++m_pos;
            // The bytes after \bin are raw. Three bytes "}}}" after \bin3 must not count as
            // closing braces. The length is limited to what the data still holds.
            if (bin && !neg)
                m_pos += std::min<qint64>(param, n - m_pos);
        } else {
            ++m_pos;
        }
    }
    // The data ended inside the group: close it so the reader ends cleanly.
    CloseGroup(n - 1);
}

// Handles the words that decide what the current group contains. SetDest may already have closed
// the group, so each case that calls it ends right after.
void Reader::Destination(Kw kw) {
    Group& g = Top();
    switch (kw) {
    case Kw::FontTable:
        SetDest(Dest::FontTable);
        break;
    case Kw::ColorTable:
        // A new table replaces the old one, and its indexes start again from 0.
        m_colors.clear();
        SetDest(Dest::ColorTable);
        break;
    case Kw::Pict:
        m_pict = PictState();
        SetDest(Dest::Pict);
        break;
    case Kw::Object:
        // An object is taken from document text or from another object's result. Elsewhere its
        // whole group is skipped.
        if (g.dest != Dest::Text && g.dest != Dest::ObjectResult) {
            SetDest(Dest::Skip);
            break;
        }
        FlushText();
        g.isObject = true;
        // Only the outermost object starts with fresh state; a nested one must not wipe what has
        // been gathered so far.
        if (m_objectLevel++ == 0)
            m_object = ObjectState();
        SetDest(Dest::Object);
        break;
    case Kw::ObjClass:
        SetDest(m_objectLevel > 0 ? Dest::ObjectClass : Dest::Skip);
        break;
    case Kw::Result:
        // Outside an object \result means nothing, and the group goes on as its parent did.
        if (m_objectLevel > 0)
            SetDest(Dest::ObjectResult);
        break;
    case Kw::Field:
        if (g.dest == Dest::Text) {
            g.isField = true;
            m_fields.push_back(Field());
        }
        break;
    case Kw::FldInst:
        // An instruction without an open field has nowhere to go.
        SetDest(m_fields.empty() ? Dest::Skip : Dest::FieldInst);
        break;
    case Kw::FldRslt:
        if (!m_fields.empty()) {
            // The instruction must have been read by now, which holds when \fldinst comes before
            // \fldrslt. The link then applies to this group and those inside it. A field that is
            // not a hyperlink simply shows its result as text.
            QString href = HyperlinkTarget(m_fields.back().inst);
            if (!href.isEmpty()) {
                g.ch.href = href;
                m_formatDirty = true;
            }
        }
        break;
    case Kw::Transparent:
        break;
    case Kw::SkipDest:
        SetDest(Dest::Skip);
        break;
    default:
        break;
    }
}

// Carries out one control word, with m_pos already past the word, its number and the delimiting
// space. Destinations and \bin are dealt with first; then the current destination decides whether
// the word describes a font, a colour, a picture, an object or the text.
void Reader::ControlWord(std::string_view word, bool hasParam, int param) {
    if (word != "bin")
        FlushBytes();
    Group& g = Top();
    // The mark \* concerns only the word right after it, so it is read and cleared at once.
    const bool starred = g.starred;
    g.starred = false;
    auto it = Keywords().find(word);
    if (it == Keywords().end()) {
        // An unknown word marked with \* opens a destination that readers may ignore.
        if (starred)
            SetDest(Dest::Skip);
        else if (m_skipChars > 0)
            --m_skipChars;
        return;
    }
    const Kw kw = it->second.kw;
    // Relies on the order of the enumerators in Kw.
    if (kw >= Kw::Rtf && kw <= Kw::SkipDest) {
        m_skipChars = 0;
        Destination(kw);
        return;
    }
    if (kw == Kw::Bin) {
        // Binary data: picture bytes inside a picture, skipped anywhere else.
        qint64 n = hasParam && param > 0 ? std::min<qint64>(param, m_in.size() - m_pos) : 0;
        if (g.dest == Dest::Pict)
            m_pict.item.data.append(m_in.constData() + m_pos, static_cast<qsizetype>(n));
        m_pos += n;
        return;
    }
    if (m_skipChars > 0 && kw != Kw::U) {
        --m_skipChars;
        return;
    }
    // For switches such as bold: \b and \b1 turn it on, \b0 turns it off.
    const bool on = !hasParam || param != 0;
    CharState& ch = g.ch;
    ParaState& para = g.para;
    auto charChanged = [this] { m_formatDirty = true; };

    // In the font table these words describe the entry being read. \f opens an entry here, whereas
    // in text it selects a font.
    if (g.dest == Dest::FontTable) {
        switch (kw) {
        case Kw::Font:
            FinishFontEntry();
            m_fontIndex = param;
            m_fontEntry = FontEntry();
            return;
        case Kw::FontCharset:
            m_fontEntry.charSet = param;
            return;
        case Kw::FontPitch:
            // Keeping the pitch within 0 to 2 also keeps it clear of the family, which starts at
            // 0x10.
            m_fontEntry.pitch = std::clamp(param, 0, 2);
            return;
        case Kw::FontFamily:
            m_fontEntry.family = it->second.value;
            return;
        default:
            return;
        }
    }
    if (g.dest == Dest::ColorTable) {
        switch (kw) {
        case Kw::Red:
            m_red = std::clamp(param, 0, 255);
            m_colorSet = true;
            return;
        case Kw::Green:
            m_green = std::clamp(param, 0, 255);
            m_colorSet = true;
            return;
        case Kw::Blue:
            m_blue = std::clamp(param, 0, 255);
            m_colorSet = true;
            return;
        default:
            return;
        }
    }
    if (g.dest == Dest::Pict) {
        Item& item = m_pict.item;
        switch (kw) {
        case Kw::PngBlip:
            item.type = PictureType::Png;
            return;
        case Kw::JpegBlip:
            item.type = PictureType::Jpeg;
            return;
        case Kw::EmfBlip:
            item.type = PictureType::Emf;
            return;
        case Kw::WMetafile:
            item.type = PictureType::Wmf;
            item.mapMode = hasParam ? param : 8;
            return;
        case Kw::DiBitmap:
            item.type = PictureType::Dib;
            return;
        case Kw::WBitmap:
            item.type = PictureType::Ddb;
            return;
        case Kw::PicW:
            item.source.setWidth(std::clamp(param, 0, kMaxExtent));
            return;
        case Kw::PicH:
            item.source.setHeight(std::clamp(param, 0, kMaxExtent));
            return;
        case Kw::PicWGoal:
            item.goalTwips.setWidth(std::clamp(param, 0, kMaxExtent));
            return;
        case Kw::PicHGoal:
            item.goalTwips.setHeight(std::clamp(param, 0, kMaxExtent));
            return;
        case Kw::PicScaleX:
            // At least 1 percent, so that a scale of 0 does not wipe out the size.
            m_pict.scaleX = std::clamp(param, 1, 10000);
            return;
        case Kw::PicScaleY:
            m_pict.scaleY = std::clamp(param, 1, 10000);
            return;
        default:
            return;
        }
    }
    if (g.dest == Dest::Object) {
        switch (kw) {
        case Kw::ObjW:
            // The size starts out with both sides at -1 and counts as empty until both are
            // positive, so one side alone does not override the picture's size.
            m_object.objTwips.setWidth(std::clamp(param, 0, kMaxExtent));
            return;
        case Kw::ObjH:
            m_object.objTwips.setHeight(std::clamp(param, 0, kMaxExtent));
            return;
        case Kw::ObjScaleX:
            m_object.scaleX = std::clamp(param, 1, 10000);
            return;
        case Kw::ObjScaleY:
            m_object.scaleY = std::clamp(param, 1, 10000);
            return;
        default:
            return;
        }
    }

    switch (kw) {
    case Kw::AnsiCpg:
        m_ansiCodePage = param > 0 ? param : 1252;
        break;
    case Kw::Ansi:
        m_ansiCodePage = 1252;
        break;
    case Kw::Mac:
        m_ansiCodePage = 10000;
        break;
    case Kw::Pc:
        m_ansiCodePage = 437;
        break;
    case Kw::Pca:
        m_ansiCodePage = 850;
        break;
    case Kw::Deff:
        m_deff = param;
        charChanged();
        break;
    case Kw::Uc:
        // Belongs to the group, so the previous count returns when the group closes.
        g.uc = std::clamp(param, 0, 16);
        break;
    case Kw::U:
        AppendChar(static_cast<char16_t>(param < 0 ? param + 65536 : param));
        m_skipChars = g.uc;
        break;
    case Kw::Plain: {
        // The link belongs to the field and not to the character formatting, so \plain must not
        // remove it.
        QString href = ch.href;
        ch = CharState();
        ch.href = href;
        charChanged();
        break;
    }
    case Kw::Bold:
        ch.bold = on;
        charChanged();
        break;
    case Kw::Italic:
        ch.italic = on;
        charChanged();
        break;
    case Kw::Underline:
        ch.underline = on;
        charChanged();
        break;
    case Kw::UnderlineNone:
        ch.underline = false;
        charChanged();
        break;
    case Kw::Strike:
        ch.strike = on;
        charChanged();
        break;
    case Kw::FontSize:
        // Sizes of zero or less are ignored, which keeps the division in CurrentCharFormat valid.
        // The upper limit of 3276 half-points is 1638 points.
        if (hasParam && param > 0)
            ch.halfPoints = std::min(param, 3276);
        charChanged();
        break;
    case Kw::Font:
        ch.font = hasParam ? param : -1;
        charChanged();
        break;
    case Kw::ColorFg:
        ch.fg = param;
        charChanged();
        break;
    case Kw::ColorBg:
        ch.bg = param;
        charChanged();
        break;
    case Kw::Super:
        ch.vertical = on ? 1 : 0;
        charChanged();
        break;
    case Kw::Sub:
        ch.vertical = on ? 2 : 0;
        charChanged();
        break;
    case Kw::NoSuperSub:
        ch.vertical = 0;
        charChanged();
        break;
    case Kw::Up:
    case Kw::Dn: {
        int halfPoints = std::clamp(hasParam ? param : it->second.value, -3276, 3276);
        ch.offsetTwips = (kw == Kw::Up ? 10 : -10) * halfPoints;
        charChanged();
        break;
    }
    case Kw::Pard:
        // This also takes the paragraph out of the table until the next \intbl.
        para = ParaState();
        break;
    case Kw::AlignLeft:
        para.align = Qt::AlignLeft;
        break;
    case Kw::AlignRight:
        para.align = Qt::AlignRight;
        break;
    case Kw::AlignCenter:
        para.align = Qt::AlignHCenter;
        break;
    case Kw::AlignJustify:
        para.align = Qt::AlignJustify;
        break;
    case Kw::LeftIndent:
        // 31680 twips are 22 inches. Indents may be negative, unlike the spacing before and after
        // a paragraph.
        para.li = std::clamp(param, -31680, 31680);
        break;
    case Kw::RightIndent:
        para.ri = std::clamp(param, -31680, 31680);
        break;
    case Kw::FirstIndent:
        para.fi = std::clamp(param, -31680, 31680);
        break;
    case Kw::SpaceBefore:
        para.sb = std::clamp(param, 0, 31680);
        break;
    case Kw::SpaceAfter:
        para.sa = std::clamp(param, 0, 31680);
        break;
    case Kw::TabStop:
    case Kw::BarTab:
        // The number of stops is limited, because the list is copied with every nested group.
        if (param >= 0 && para.tabs.size() < 256) {
            // A bar tab is kept as a plain left stop, whatever alignment was announced before it.
            QTextOption::TabType type = kw == Kw::BarTab ? QTextOption::LeftTab : para.nextTab;
            para.tabs.append(QTextOption::Tab(TwipsToPixels(std::min(param, 31680)), type,
                                              type == QTextOption::DelimiterTab ? QChar('.') : QChar()));
        }
        para.nextTab = QTextOption::LeftTab;
        break;
    case Kw::TabRight:
        para.nextTab = QTextOption::RightTab;
        break;
    case Kw::TabCenter:
        para.nextTab = QTextOption::CenterTab;
        break;
    case Kw::TabDecimal:
        para.nextTab = QTextOption::DelimiterTab;
        break;
    case Kw::InTable:
        para.inTable = true;
        break;
    case Kw::Par:
        // Inside a table a paragraph mark does not end the block, since the whole row is one
        // paragraph. It leaves a line break waiting, unless a separator is waiting already.
        if (!para.inTable) {
            Paragraph();
        } else if (InDocumentText()) {
            FlushBytes();
            if (!m_pendingSeparator)
                m_pendingSeparator = QChar::LineSeparator;
        }
        break;
    case Kw::Cell:
        if (InDocumentText()) {
            FlushBytes();
            // Replaces a waiting line break, so a paragraph mark at the end of a cell leaves no
            // trace. Reading a\cell b\cell\row gives "a", a tab and "b": the second tab is still
            // waiting when \row discards it.
            m_pendingSeparator = u'\t';
        }
        break;
    case Kw::Row:
        // The end of the row is the real paragraph end, whatever \intbl says.
        Paragraph();
        break;
    case Kw::Line:
        // Breaks the line without starting a new block, so the paragraph formatting carries on.
        AppendChar(QChar::LineSeparator);
        break;
    case Kw::Tab:
        AppendChar(u'\t');
        break;
    case Kw::Char:
        AppendChar(static_cast<char16_t>(it->second.value));
        break;
    default:
        break;
    }
}

// Handles a backslash followed by something other than a letter; m_pos is already past that
// character.
void Reader::ControlSymbol(char c) {
    Group& g = Top();
    if (c == '*') {
        g.starred = true;
        return;
    }
    // Dealt with before the flush below, so that consecutive \'hh bytes stay together and two-byte
    // characters can be decoded whole.
    if (c == '\'') {
        int hi = m_pos < m_in.size() ? HexValue(m_in[m_pos]) : -1;
        int lo = m_pos + 1 < m_in.size() ? HexValue(m_in[m_pos + 1]) : -1;
        // Without two hex digits only the \' is dropped, and what follows is read as usual.
        if (hi < 0 || lo < 0)
            return;
        m_pos += 2;
        TextByte(static_cast<char>(hi * 16 + lo));
        return;
    }
    FlushBytes();
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        TextByte(c);
        break;
    case '~':
        AppendChar(0x00A0);
        break;
    case '-':
        AppendChar(0x00AD);
        break;
    case '_':
        AppendChar(0x2011);
        break;
    // RTF treats a backslash before a line end as a paragraph mark.
    case '\r':
    case '\n':
        Paragraph();
        break;
    case '\t':
        AppendChar(u'\t');
        break;
    default:
        break;
    }
}

// Takes one byte of content, either plain or from \'hh, and uses it as the destination demands.
void Reader::TextByte(char c) {
    Group& g = Top();
    switch (g.dest) {
    case Dest::Pict: {
        int v = HexValue(c);
        // Spaces and other stray characters are passed over without disturbing the pairing of
        // digits.
        if (v < 0)
            return;
        // The digits "4f" give 0x40 first and then 0x40 | 0x0F, which is 0x4F. A single digit left
        // over at the end is never added to the data.
        if (m_pict.highNibble) {
            m_pict.pending = static_cast<unsigned char>(v << 4);
        } else {
            m_pict.item.data.append(static_cast<char>(m_pict.pending | v));
        }
        m_pict.highNibble = !m_pict.highNibble;
        return;
    }
    case Dest::FontTable:
        if (c == ';')
            FinishFontEntry();
        else if (m_fontIndex >= 0)
            m_fontNameBytes.append(c);
        return;
    case Dest::ColorTable:
        if (c == ';') {
            // Each ';' ends one entry, so the position in the list is the index used by \cf. A
            // table starting with ';' has the automatic colour at index 0.
            m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        return;
    case Dest::Text:
    case Dest::FieldInst:
    case Dest::ObjectClass:
        break;
    default:
        return;
    }
    // The count is in bytes, before decoding, so each \'hh uses up one of it.
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (c == '\0')
        return;
    if (c == '\t') {
        // The bytes before the tab are decoded first; otherwise the tab would overtake them on the
        // way to m_text.
        FlushBytes();
        AppendChar(u'\t');
        return;
    }
    m_bytes.append(c);
}

// Reads the stream from start to end and writes it at the cursor, replacing any selection. The
// edit block makes the whole insertion a single undo step.
ReadResult Reader::Run() {
    m_cursor.beginEditBlock();
    if (m_cursor.hasSelection())
        m_cursor.removeSelectedText();
    // The root state has to exist before anything else runs, as every handler uses Top().
    m_stack.emplace_back();
    m_stack.back().start = m_pos;
    const qsizetype n = m_in.size();
    bool started = false;
    while (m_pos < n) {
        char c = m_in[m_pos];
        if (c == '{') {
            if (!started) {
                started = true; // the outermost group is the root state
                ++m_pos;
                continue;
            }
            OpenGroup(m_pos);
            ++m_pos;
        } else if (c == '}') {
            // The closing brace of the outermost group ends the reading.
            if (!CloseGroup(m_pos))
                break;
            ++m_pos;
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= n)
                break;
            char d = m_in[m_pos];
            if (!IsLetter(d)) {
                ++m_pos;
                ControlSymbol(d);
                continue;
            }
            qsizetype w = m_pos;
            // A control word is cut off after 32 letters, and further letters are read as text.
            while (m_pos < n && IsLetter(m_in[m_pos]) && m_pos - w < 32)
                ++m_pos;
            std::string_view word(m_in.constData() + w, static_cast<std::size_t>(m_pos - w));
            bool hasParam = false;
            bool neg = false;
            qint64 value = 0;
            // A minus sign belongs to the word only if a digit follows; otherwise it is text, as
            // in \b-x.
            if (m_pos < n && m_in[m_pos] == '-' && m_pos + 1 < n && IsDigit(m_in[m_pos + 1])) {
                neg = true;
                ++m_pos;
            }
            while (m_pos < n && IsDigit(m_in[m_pos])) {
                hasParam = true;
                // The value stops growing long before 64 bits run out, and the clamp below then
                // brings it into the range of int.
                if (value < 100'000'000'000LL)
                    value = value * 10 + (m_in[m_pos] - '0');
                ++m_pos;
            }
            // A single space after a control word delimits it and is not text; a second one would
            // be.
            if (m_pos < n && m_in[m_pos] == ' ')
                ++m_pos;
            value = std::clamp<qint64>(neg ? -value : value, INT32_MIN, INT32_MAX);
            ControlWord(word, hasParam, static_cast<int>(value));
        } else if (c == '\r' || c == '\n') {
            // Bare line ends only wrap the RTF source and carry no meaning.
            ++m_pos;
        } else {
            TextByte(c);
            ++m_pos;
        }
    }
    // The end of the data closes what is still open.
    FlushBytes();
    while (m_stack.size() > 1) {
        // Otherwise CloseGroup would merely count down the overflow instead of closing a group.
        // Closing from the innermost outwards still finishes a picture or object that the data
        // broke off in.
        m_overflow = 0;
        CloseGroup(n - 1);
    }
    FlushText();
    if (m_options.wholeDocument) {
        // A closing paragraph mark ends the document's last paragraph; an unclosed last
        // paragraph still takes the formatting in force at the end.
        if (m_pendingBreaks == 0) {
            m_cursor.setBlockFormat(CurrentBlockFormat());
            // The length of a block includes its paragraph separator, so 1 means an empty
            // paragraph.
            if (m_cursor.block().length() <= 1)
                m_cursor.setBlockCharFormat(CurrentCharFormat());
        }
        // A document ending in \par has no empty paragraph after it: "a\par b\par" gives two
        // paragraphs, not three.
        m_pendingBreaks = 0;
    } else {
        // An inserted fragment keeps its last break, so that the text after the cursor starts a
        // paragraph of its own.
        FlushBreaks();
    }
    m_cursor.endEditBlock();
    m_result.rtf = true;
    return m_result;
}

// Accepts leading blanks and line ends before the opening "{\rtf". Data that is too short yields a
// shorter piece and simply does not match.
bool LooksLikeRtf(const QByteArray& bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

} // namespace

// Entry point for bytes that should be RTF. Anything without the RTF opening is inserted as plain
// Windows-1252 text with the default format, and the result is returned as initialised.
ReadResult ReadRtf(QTextCursor& cursor, const QByteArray& bytes, const ReadOptions& options) {
    if (!LooksLikeRtf(bytes)) {
        ReadPlainText(cursor, bytes, false, options.defaults);
        return {};
    }
    Reader reader(cursor, bytes, options);
    return reader.Run();
}

// Inserts plain text at the cursor, one block for each line, replacing any selection. The bytes
// are either UTF-16 with the low byte first or Windows-1252.
void ReadPlainText(QTextCursor& cursor, const QByteArray& bytes, bool unicode,
                   const QTextCharFormat& format) {
    QString text;
    if (unicode) {
        text.reserve(bytes.size() / 2);
        // A last odd byte is ignored. The unsigned casts stop high bytes from spreading their
        // sign: E9 00 must give U+00E9, not U+FFE9.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    } else {
        text = DecodeBytes(bytes, 1252);
    }
    text.remove(QChar(0));
    // The pair goes first; if single carriage returns were replaced before it, each "\r\n" would
    // become two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    // Blocks are inserted between lines, not after them. "a" with a line end gives two paragraphs,
    // the second empty, and empty text inserts nothing.
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        if (!paragraphs[i].isEmpty())
            cursor.insertText(paragraphs[i], format);
    }
    cursor.endEditBlock();
}

} // namespace richtext
