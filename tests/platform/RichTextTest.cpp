// The RTF reader and writer behind the rich-edit control, checked against streams from an
// independent writer (pandoc), hand-written streams for what pandoc does not emit, and an
// independent reader (unrtf) of what we write.
#include "platform/richedit/CRichEditCtrl.h"
#include "platform/system/Utf.h"
#include "tests/common/RichEditSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace rich_text_test {

namespace {

// Ends in a slash so that file names can be appended directly.
const std::string kData = std::string(UPEX_TEST_SOURCE_DIR) + "/data/rtf/";

// Binary mode keeps line ends and high bytes as they are in the file. A file that cannot be opened
// gives an empty string, so callers should check for that.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One character as an HTML reader saw it.
struct SeenChar {
    char16_t c = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // 0 on the line, 1 superscript, 2 subscript, the same values as TextRun uses, so the two can
    // be compared directly.
    int vertical = 0;
    std::u16string face; // empty: the stream's default font
    std::string color;   // "#rrggbb", or empty
    bool link = false;   // inside a hyperlink, whose text unrtf replaces by a word of its own
};

// Takes the name between '&' and ';'. A numeric one must be decimal: "#8364" gives 8364, which is
// U+20AC. An unknown name becomes '?', which shows up as a text difference in the comparison
// instead of vanishing.
char16_t Entity(const std::string& name) {
    static const std::map<std::string, char16_t> table = {
        {"nbsp", 0xA0},    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},
        {"eacute", 0xE9},  {"uuml", 0xFC},    {"iuml", 0xEF},    {"frac12", 0xBD},  {"frac14", 0xBC},
        {"deg", 0xB0},     {"euro", 0x20AC},  {"Omega", 0x3A9},  {"mdash", 0x2014}, {"ndash", 0x2013},
        {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"bull", 0x2022},
        {"hellip", 0x2026}};
    if (!name.empty() && name[0] == '#')
        return static_cast<char16_t>(std::stoi(name.substr(1)));
    auto it = table.find(name);
    return it == table.end() ? u'?' : it->second;
}

// Finds name="value" inside a tag and returns the value, or an empty string when the attribute is
// missing. For color in `font color="#ff0000"` the value starts 5 + 2 characters after the match,
// past the equals sign and the opening quote.
std::string Attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(name + "=\"");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 2;
    return tag.substr(start, tag.find('"', start) - start);
}

// What unrtf's HTML says of each character: text, the emphasis tags and fonts around it.
// Paragraph and line ends are '\r'; the run of non-breaking spaces it writes for a tab
// stands for '\t'.
std::vector<SeenChar> ParseUnrtfHtml(const std::string& html, std::vector<std::string>& links) {
    // Stays empty when the page has no complete body, which the caller then sees as missing text.
    std::vector<SeenChar> out;
    std::size_t i = html.find("<body>");
    const std::size_t end = html.find("</body>");
    if (i == std::string::npos || end == std::string::npos)
        return out;
    i += 6;
    // Depths rather than flags, so that in nested tags of one kind the inner closing tag does not
    // end the outer one.
    int bold = 0, italic = 0, underline = 0, strike = 0, sub = 0, sup = 0, anchor = 0;
    struct Font {
        std::u16string face;
        std::string color;
    };
    // One entry for each open font tag, outermost first.
    std::vector<Font> fonts;
    // Stamps a character with whatever tags are open at this moment, so the state must be updated
    // before the text after a tag is read.
    auto emitChar = [&](char16_t c) {
        SeenChar s;
        s.c = c;
        s.bold = bold > 0;
        s.italic = italic > 0;
        s.underline = underline > 0;
        s.strike = strike > 0;
        s.vertical = sup > 0 ? 1 : sub > 0 ? 2 : 0;
        s.link = anchor > 0;
        // Goes from the outermost tag inwards, and each attribute keeps the last value given. A
        // face set outside and a colour set inside therefore both apply.
        for (const Font& f : fonts) {
            if (!f.face.empty())
                s.face = f.face;
            if (!f.color.empty())
                s.color = f.color;
        }
        out.push_back(s);
    };
    while (i < end) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t close = html.find('>', i);
            const std::string tag = html.substr(i + 1, close - i - 1);
            i = close + 1;
            const bool closing = !tag.empty() && tag[0] == '/';
            // The name runs up to the first space, so `font color="..."` gives "font" and "/font"
            // gives "font" with `closing` set. Without a space the length is clipped to the end of
            // the tag.
            std::string name = tag.substr(closing ? 1 : 0, tag.find_first_of(" >") - (closing ? 1 : 0));
            const int step = closing ? -1 : 1;
            if (name == "b")
                bold += step;
            else if (name == "i")
                italic += step;
            else if (name == "u")
                underline += step;
            else if (name == "s")
                strike += step;
            else if (name == "sub")
                sub += step;
            else if (name == "sup")
                sup += step;
            else if (name == "br")
                emitChar(u'\r');
            else if (name == "a") {
                // Only opening tags are kept as links, with all their attributes, so a caller can
                // search them for the target.
                anchor += step;
                if (!closing)
                    links.push_back(tag);
            } else if (name == "font") {
                // A closing tag with no open font is ignored, since popping an empty vector is
                // undefined.
                if (closing) {
                    if (!fonts.empty())
                        fonts.pop_back();
                } else {
                    // Pushed even when the tag has neither face nor colour, so that its closing
                    // tag removes this entry and not an outer one.
                    fonts.push_back({Utf8ToUtf16(Attribute(tag, "face")), Attribute(tag, "color")});
                }
            }
        } else if (c == '&') {
            const std::size_t semi = html.find(';', i);
            emitChar(Entity(html.substr(i + 1, semi - i - 1)));
            i = semi + 1;
        } else if (c == '\n' || c == '\r') {
            // Line ends in the HTML source are only layout; real breaks come from the br tags.
            ++i;
        } else {
            // Anything else is UTF-8 text.
            std::size_t n = 1;
            // The first byte of a UTF-8 sequence tells its length, and the whole sequence must be
            // converted at once: 0xE2 starts three bytes. A four-byte sequence gives two UTF-16
            // units and so two entries.
            const unsigned char b = static_cast<unsigned char>(c);
            if (b >= 0xF0)
                n = 4;
            else if (b >= 0xE0)
                n = 3;
            else if (b >= 0xC0)
                n = 2;
            for (char16_t u : Utf8ToUtf16(html.substr(i, n)))
                emitChar(u);
            i += n;
        }
    }
    // unrtf writes a tab as several non-breaking spaces.
    std::vector<SeenChar> merged;
    // Two or more non-breaking spaces in a row become one tab with the format of the first,
    // however many there are. A single one stays a non-breaking space.
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k].c == 0xA0 && k + 1 < out.size() && out[k + 1].c == 0xA0) {
            SeenChar tab = out[k];
            tab.c = u'\t';
            while (k + 1 < out.size() && out[k + 1].c == 0xA0)
                ++k;
            merged.push_back(tab);
        } else {
            merged.push_back(out[k]);
        }
    }
    // Line ends at the very end are dropped here and from our own text alike, since the two may
    // close the last paragraph differently.
    while (!merged.empty() && merged.back().c == u'\r')
        merged.pop_back();
    return merged;
}

std::string Hex(COLORREF c) {
    // Exactly '#', six digits and the terminating zero: RGB(255, 0, 0) gives "#ff0000".
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

// Reads what we wrote with unrtf and compares it, character by character, with the runs
// of the control that wrote it.
// Hyperlinks are compared by their targets: the tags unrtf wrote for them come back.
void ExpectUnrtfReadsTheSame(const std::string& rtf, const std::vector<TextRun>& runs,
                             std::vector<std::string>* links = nullptr) {
    TempDir dir;
    WriteBytes(dir.file("ours.rtf"), std::vector<unsigned char>(rtf.begin(), rtf.end()));
    UPEX_REQUIRE_PROGRAM(unrtf, "unrtf");
    std::string html;
    // Pictures are left out of the HTML, which is why the items in our own text are skipped below.
    ASSERT_EQ(RunProgram({unrtf, "--nopict", "--html", dir.file("ours.rtf")}, &html), 0);
    std::vector<std::string> seenLinks;
    std::vector<SeenChar> seen = ParseUnrtfHtml(html, seenLinks);
    // unrtf puts a word of its own in place of a link's text, so linked characters are dropped on
    // both sides and only the targets are passed on.
    seen.erase(std::remove_if(seen.begin(), seen.end(), [](const SeenChar& s) { return s.link; }),
               seen.end());
    if (links)
        *links = seenLinks;

    std::vector<SeenChar> ours;
    for (const TextRun& r : runs) {
        for (char16_t c : r.text) {
            // U+FFFC stands for an item, which has no text in the HTML. A paragraph end that
            // belongs to a link run is still kept, since it breaks the line all the same.
            if (c == u'\xFFFC' || (r.link && c != u'\r'))
                continue;
            SeenChar s;
            // Line breaks and paragraph ends both come back as br tags, so they are made equal
            // here.
            s.c = c == u'\v' ? u'\r' : c;
            s.bold = r.bold;
            s.italic = r.italic;
            s.underline = r.underline;
            s.strike = r.strike;
            s.vertical = r.vertical;
            s.face = r.face;
            // A run without a colour of its own counts as black, so that it has something to
            // compare with where unrtf does write a colour.
            s.color = r.color == 0xFFFFFFFF ? "#000000" : Hex(r.color);
            ours.push_back(s);
        }
    }
    while (!ours.empty() && ours.back().c == u'\r')
        ours.pop_back();

    std::u16string ourText, seenText;
    for (const SeenChar& s : ours)
        ourText += s.c;
    for (const SeenChar& s : seen)
        seenText += s.c;
    // Must stop the function on a difference: the loop below uses one index for both lists, which
    // is only valid when the texts match. UTF-8 makes the failure message readable.
    ASSERT_EQ(Utf16ToUtf8(seenText), Utf16ToUtf8(ourText));
    for (std::size_t k = 0; k < ours.size(); ++k) {
        const SeenChar& a = ours[k];
        const SeenChar& b = seen[k];
        if (a.c == u'\r' || a.c == u'\t' || a.c == u' ')
            continue; // unrtf moves tags around line ends and spaces
        // Shows up to 20 units of text from 10 before the character, or from the start when there
        // are fewer before it.
        SCOPED_TRACE("character " + std::to_string(k) + " '" + Utf16ToUtf8(std::u16string(1, a.c)) +
                     "' in \"" + Utf16ToUtf8(ourText.substr(k > 10 ? k - 10 : 0, 20)) + "\"");
        EXPECT_EQ(b.bold, a.bold);
        EXPECT_EQ(b.italic, a.italic);
        EXPECT_EQ(b.underline, a.underline);
        EXPECT_EQ(b.strike, a.strike);
        EXPECT_EQ(b.vertical, a.vertical);
        // unrtf closes its font tags where paragraph alignment changes and does not open
        // them again, so a face or colour is only compared where it wrote one.
        if (!b.face.empty()) {
            EXPECT_EQ(Utf16ToUtf8(b.face), Utf16ToUtf8(a.face));
        }
        if (!b.color.empty()) {
            EXPECT_EQ(b.color, a.color);
        }
    }
}

// The group that starts at `from` in an RTF stream, braces and all.
std::string GroupAt(const std::string& rtf, std::size_t from) {
    int depth = 0;
    for (std::size_t i = from; i < rtf.size(); ++i) {
        // Skips the character after a backslash, so the escaped braces \{ and \} do not count as
        // group limits.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        // The group ends where the depth returns to 0: from the start of "{a{b}c}d" the result is
        // "{a{b}c}".
        if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0)
            return rtf.substr(from, i + 1 - from);
    }
    // Reached when the group never closes, and also when `from` is npos because the caller's
    // search found nothing.
    return {};
}

// Two controls of the same size: a reads the stream under test and b reads what a wrote, so
// whatever the writer loses shows as a difference between them.
class RichText : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(a.Create(ES_MULTILINE, RECT{0, 0, 600, 400}, &host, 1));
        ASSERT_TRUE(b.Create(ES_MULTILINE, RECT{0, 0, 600, 400}, &host, 2));
    }

    // Streams `rtf` into a, out again and into b: both must hold the same runs and
    // paragraphs, and writing b again must give the same stream.
    std::string RoundTrip(const std::string& rtf) {
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(StreamInString(a, SF_RTF, rtf));
        const std::string ours = StreamOutString(a, SF_RTF);
        EXPECT_TRUE(StreamInString(b, SF_RTF, ours));
        const std::vector<TextRun> ra = Runs(a), rb = Runs(b);
        EXPECT_EQ(ra, rb) << "first:\n" << Describe(ra) << "second:\n" << Describe(rb);
        EXPECT_EQ(Paragraphs(a), Paragraphs(b));
        // A second pass must change nothing. This also catches losses that the comparison of runs
        // and paragraphs does not look at.
        EXPECT_EQ(StreamOutString(b, SF_RTF), ours);
        return ours;
    }

    ControlHost host;
    CRichEditCtrl a;
    CRichEditCtrl b;
};

TEST_F(RichText, PandocStreamKeepsItsTextRunsAndParagraphs) {
    UPEX_REQUIRE_PROGRAM(pandoc, "pandoc");
    TempDir dir;
    // The -s option makes pandoc write a complete document with its header, which carries the font
    // table, instead of a bare fragment.
    ASSERT_EQ(RunProgram({pandoc, "-s", "-f", "markdown", "-t", "rtf", kData + "notes.md", "-o",
                          dir.file("notes.rtf")}),
              0);
    const std::string rtf = ReadFile(dir.file("notes.rtf"));
    ASSERT_TRUE(StreamInString(a, SF_RTF, rtf));

    const std::vector<TextRun> runs = Runs(a);
    SCOPED_TRACE(Describe(runs));
    const std::u16string text = ControlText(a);
    EXPECT_NE(
        text.find(
            u"Readings at 20 \u00B0C: caf\u00E9 \u2014 \u201Cquoted\u201D \u00BD \u00FC \u20AC and \u03A9 "
            u"and \u65E5\u672C."),
        std::u16string::npos);
    // A forced line break stays within its paragraph as \v, whereas \r would start a new one.
    EXPECT_NE(text.find(u"Line one\vline two"), std::u16string::npos);
    EXPECT_EQ(text.find(u"Helvetica"), std::u16string::npos); // font names are not text

    const TextRun* heading = FindRun(runs, u"Pendulum");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->bold);
    // 360 twips are 18 points.
    EXPECT_EQ(heading->twips, 360);
    EXPECT_TRUE(FindRun(runs, u"simple pendulum")->bold);
    EXPECT_TRUE(FindRun(runs, u"length")->italic);
    EXPECT_FALSE(FindRun(runs, u"length")->bold);
    EXPECT_TRUE(FindRun(runs, u"mass")->bold && FindRun(runs, u"mass")->italic);
    EXPECT_EQ(FindRun(runs, u"T = 2 pi")->face, u"Courier");
    EXPECT_EQ(FindRun(runs, u"simple pendulum")->face, u"Helvetica");
    EXPECT_TRUE(FindRun(runs, u"this")->strike);
    const TextRun* link = FindRun(runs, u"Lab page");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->link && link->underline);
    int subscripts = 0, superscripts = 0;
    for (const TextRun& r : runs) {
        // Counts only runs that are exactly "2" and raised or lowered; a "2" on the line adds 0 to
        // the second counter.
        if (r.text == u"2")
            (r.vertical == 2 ? subscripts : superscripts) += r.vertical != 0;
    }
    EXPECT_EQ(subscripts, 1);
    EXPECT_EQ(superscripts, 1);

    // Bullets hang: the first line at the margin, the rest at the tab stop.
    const std::vector<ParagraphInfo> paragraphs = Paragraphs(a);
    // These point into `paragraphs`, so that vector must stay alive and unchanged while they are
    // used.
    const ParagraphInfo* bullet = nullptr;
    const ParagraphInfo* quote = nullptr;
    for (const ParagraphInfo& p : paragraphs) {
        if (p.text.find(u"first bullet") != std::u16string::npos)
            bullet = &p;
        if (p.text.find(u"quotation") != std::u16string::npos)
            quote = &p;
    }
    ASSERT_TRUE(bullet && quote);
    EXPECT_EQ(bullet->text, u"\u2022\tfirst bullet");
    EXPECT_EQ(bullet->startIndent, 0);
    // The offset is counted from the first line's indent, so the first line starts at 0 and the
    // following ones at 0 + 360 twips, where the tab stop also puts the text after the bullet.
    EXPECT_EQ(bullet->offset, 360);
    EXPECT_EQ(bullet->tabs, std::vector<LONG>{360});
    EXPECT_EQ(quote->startIndent, 720);

    // A table row is one paragraph with its cells parted by tabs.
    std::vector<std::u16string> rows;
    for (const ParagraphInfo& p : paragraphs) {
        // Bullet paragraphs contain a tab as well, so they are told apart from table rows by the
        // bullet character.
        if (p.text.find(u'\t') != std::u16string::npos && p.text.find(u'\u2022') == std::u16string::npos)
            rows.push_back(p.text);
    }
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Quantity\tValue", u"mass\t2 kg", u"length\t1 m"}));

    // Streams the same RTF into a again, so Runs(a) below still describes what this output was
    // written from.
    const std::string ours = RoundTrip(rtf);
    EXPECT_NE(ours.find("HYPERLINK \"http://example.com/lab?a=1&b=2\""), std::string::npos);
    std::vector<std::string> links;
    ExpectUnrtfReadsTheSame(ours, Runs(a), &links);
    // A skip or fatal failure inside the helper only leaves the helper, so it has to be checked
    // here before the links are used.
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_NE(links[0].find("http://example.com/lab?a=1&b=2"), std::string::npos) << links[0];
}

TEST_F(RichText, HandWrittenStreamKeepsColoursAlignmentTabsAndItems) {
    const std::string rtf = ReadFile(kData + "formatting.rtf");
    ASSERT_FALSE(rtf.empty());
    ASSERT_TRUE(StreamInString(a, SF_RTF, rtf));
    const std::vector<TextRun> runs = Runs(a);
    SCOPED_TRACE(Describe(runs));

    const std::u16string text = ControlText(a);
    // These strings must not leak into the visible text. "Paint.Picture" still has to survive as
    // the object's user type, which is checked further down.
    for (const char16_t* hidden : {u"never text", u"Not text", u"Nobody", u"Hand written", u"Paint.Picture"})
        EXPECT_EQ(text.find(hidden), std::u16string::npos) << Utf16ToUtf8(hidden);
    EXPECT_NE(text.find(u"Justified text with a made up control word."), std::u16string::npos);

    // 320 twips are 16 points.
    EXPECT_EQ(FindRun(runs, u"Centred title")->twips, 320);
    EXPECT_EQ(FindRun(runs, u"red")->color, RGB(255, 0, 0));
    EXPECT_EQ(FindRun(runs, u"green")->color, RGB(0, 128, 0));
    EXPECT_EQ(FindRun(runs, u"marked")->back, RGB(0, 0, 255));
    EXPECT_EQ(FindRun(runs, u"Plain")->color, 0xFFFFFFFFu);
    EXPECT_TRUE(FindRun(runs, u"italic")->italic);
    EXPECT_TRUE(FindRun(runs, u"underlined")->underline);
    EXPECT_TRUE(FindRun(runs, u"struck")->strike);
    EXPECT_EQ(FindRun(runs, u"Name")->face, u"Times New Roman");

    const std::vector<ParagraphInfo> p = Paragraphs(a);
    // Stops here when the count is wrong, because the lines below index the paragraphs directly.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].alignment, PFA_CENTER);
    EXPECT_EQ(p[1].alignment, PFA_LEFT);
    // A tab stop keeps its position in the low 24 bits and its alignment above them: the second
    // stop is at 4320 twips, or 3 inches, with alignment 2, right-aligned. The first has alignment
    // 0, left.
    EXPECT_EQ(p[2].tabs, (std::vector<LONG>{1440, 4320 | (2 << 24)}));
    EXPECT_EQ(p[3].alignment, PFA_RIGHT);
    EXPECT_EQ(p[3].startIndent, 360);
    EXPECT_EQ(p[3].offset, 360);
    EXPECT_EQ(p[3].rightIndent, 360);
    EXPECT_EQ(p[4].alignment, PFA_JUSTIFY);

    // The three pictures and the object are items, shown at their goal sizes.
    IRichEditOle* ole = a.GetIRichEditOle();
    ASSERT_NE(ole, nullptr);
    ASSERT_EQ(ole->GetObjectCount(), 4);
    REOBJECT object;
    ASSERT_EQ(ole->GetObject(0, &object, REO_GETOBJ_NO_INTERFACES), S_OK);
    // 900 * 2540 / 1440 = 1587.5, rounded up.
    EXPECT_EQ(object.sizel.cx, 1588); // 900 twips in 0.01 mm
    // REO_GETOBJ_POLEOBJ hands out a reference, which has to be released after use, unlike the
    // call above that asks for no interfaces.
    ASSERT_EQ(ole->GetObject(2, &object, REO_GETOBJ_POLEOBJ), S_OK);
    ASSERT_NE(object.poleobj, nullptr);
    EXPECT_EQ(object.poleobj->GetUserType(), u"Paint.Picture");
    object.poleobj->Release();
    ole->Release();

    // The object and the pictures go out byte for byte as they came.
    const std::string ours = RoundTrip(rtf);
    for (const char* group : {"{\\object", "{\\pict\\pngblip", "{\\pict\\dibitmap0", "{\\pict\\jpegblip"}) {
        // Takes the first group of each kind. If the file has none, the search gives npos and
        // GroupAt returns an empty string, which stops the test instead of letting an empty search
        // succeed.
        const std::string original = GroupAt(rtf, rtf.find(group));
        ASSERT_FALSE(original.empty()) << group;
        EXPECT_NE(ours.find(original), std::string::npos) << group;
    }
    ExpectUnrtfReadsTheSame(ours, Runs(a));
}

TEST_F(RichText, DamagedStreamsKeepWhatCanBeRead) {
    struct Case {
        const char* name;
        std::string rtf;
        std::u16string text;
    };
    // 100000 nested groups would exhaust the call stack of a reader that called itself for every
    // brace. The text after them shows that the depth is counted back correctly.
    const std::string deep =
        "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " after}";
    const Case cases[] = {
        {"unclosed", "{\\rtf1 abc", u"abc"},
        {"extra closing braces end the stream", "{\\rtf1 abc}} def", u"abc"},
        {"unknown destination", "{\\rtf1 {\\*\\unknown {nested} junk}visible}", u"visible"},
        {"bad hex escape", "{\\rtf1 a\\'zzb}", u"azzb"},
        {"binary data longer than the stream", "{\\rtf1 x\\bin999999999 y}", u"x"},
        {"negative unicode escapes", "{\\rtf1 \\u-4064?\\u8364\\'3f}", u"\uF020\u20AC"},
        {"nesting beyond any sensible depth", deep, u"deep after"},
        {"document code page", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", u"\u0410\u0431"},
        {"font character set", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0\\'c0}", u"\u0410"},
        {"not rtf at all", "not rtf\r\nsecond line", u"not rtf\rsecond line"},
        {"table cells beyond their rows",
         "{\\rtf1 a\\cell b{\\pard\\intbl c\\par d\\cell}\\row e\\cell\\par f}", u"a\tbc\vd\re\rf"},
        {"number overflow", "{\\rtf1\\fs99999999999999999999 big\\par}", u"big"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is ignored, since a damaged stream may report either; only the text counts.
        // The same control is used throughout, so each stream must also replace the text of the
        // one before, the empty stream included.
        StreamInString(a, SF_RTF, c.rtf);
        EXPECT_EQ(Utf16ToUtf8(ControlText(a)), Utf16ToUtf8(c.text));
    }
}

TEST_F(RichText, PlainTextStreamsInWindows1252AndUtf16) {
    ASSERT_TRUE(StreamInString(a, SF_TEXT, std::string("one\r\ntwo\rthree\nfour \x80\xE9")));
    // CR LF, a lone CR and a lone LF each become one \r. On the way out every one is written as CR
    // LF, so the original mixture is not restored.
    EXPECT_EQ(ControlText(a), u"one\rtwo\rthree\rfour \u20AC\u00E9");
    EXPECT_EQ(StreamOutString(a, SF_TEXT), std::string("one\r\ntwo\r\nthree\r\nfour \x80\xE9"));
    const std::string utf16 = StreamOutString(a, SF_TEXT | SF_UNICODE);
    // The text has 21 units, and three paragraph ends grow by one each on output: 24 units of two
    // bytes.
    ASSERT_EQ(utf16.size(), 2 * 24u);
    // UTF-16 is written low byte first, so U+20AC comes out as AC 20.
    EXPECT_EQ(utf16.substr(utf16.size() - 4), std::string("\xAC\x20\xE9\x00", 4));

    // Characters without a Windows-1252 byte turn into '?' in plain text but survive in RTF.
    ASSERT_TRUE(StreamInString(a, SF_TEXT | SF_UNICODE, std::string("\xA9\x00=\x00", 4)));
    EXPECT_EQ(StreamOutString(a, SF_TEXT), "\xA9=");
    // The length is given explicitly because the data contains a zero byte. Neither the Greek nor
    // the Cyrillic letter has a Windows-1252 byte, while '=' between them does.
    ASSERT_TRUE(StreamInString(a, SF_TEXT | SF_UNICODE, std::string("\xA9\x03=\x00\x30\x04", 6)));
    EXPECT_EQ(StreamOutString(a, SF_TEXT), "?=?");
    ASSERT_TRUE(StreamInString(b, SF_RTF, StreamOutString(a, SF_RTF)));
    EXPECT_EQ(ControlText(b), u"\u03A9=\u0430");

    // A selection streams in place of the selection and out alone.
    a.SetSel(1, 2);
    // The one selected character gives way to "x", a paragraph end and "y". That is three
    // positions in the control, so the new text lies from 1 to 4.
    ASSERT_TRUE(StreamInString(a, SFF_SELECTION | SF_TEXT, "x\r\ny"));
    EXPECT_EQ(ControlText(a), u"\u03A9x\ry\u0430");
    a.SetSel(1, 4);
    EXPECT_EQ(StreamOutString(a, SFF_SELECTION | SF_TEXT), "x\r\ny");
}

TEST_F(RichText, CharacterFormatsChangeOnlyWhatTheMaskNames) {
    // \fs counts half points: 24 is 12 points, read back below as 240 twips.
    ASSERT_TRUE(StreamInString(a, SF_RTF, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 abcdef}"));
    a.SetSel(1, 3);
    CHARFORMAT2 cf;
    // The mask names the properties to change and the effects give their values. Naming the colour
    // without CFE_AUTOCOLOR in the effects also switches the automatic colour off.
    cf.dwMask = CFM_BOLD | CFM_COLOR;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = RGB(0, 0, 255);
    ASSERT_TRUE(a.SetSelectionCharFormat(cf));
    a.SetSel(2, 3);
    CHARFORMAT2 got;
    a.GetSelectionCharFormat(got);
    EXPECT_TRUE(got.dwEffects & CFE_BOLD);
    EXPECT_FALSE(got.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(got.crTextColor, RGB(0, 0, 255));
    EXPECT_EQ(std::u16string(got.szFaceName), u"Arial");
    EXPECT_EQ(got.yHeight, 240);

    // Over mixed text the differing properties leave the mask; the shared ones stay.
    a.SetSel(0, 4);
    // The range holds "a" and "d" in the old format and "bc" in bold blue. The returned mask keeps
    // only the properties that are the same throughout.
    const DWORD mask = a.GetSelectionCharFormat(got);
    EXPECT_FALSE(mask & CFM_BOLD);
    EXPECT_FALSE(mask & CFM_COLOR);
    EXPECT_TRUE(mask & CFM_FACE);
    EXPECT_TRUE(mask & CFM_SIZE);

    // Automatic colour, raised and lowered text, offsets and a font's character set
    // survive the stream.
    a.SetSel(5, 6);
    // Starts from a fresh structure each time, so the mask and effects of the previous change are
    // not applied again.
    cf = CHARFORMAT2();
    cf.dwMask = CFM_CHARSET | CFM_FACE;
    cf.bCharSet = 204;
    // Copies the 13 letters without a terminating zero, which must already be there in the fresh
    // structure.
    std::copy_n(u"Cyrillic Sans", 13, cf.szFaceName);
    a.SetSelectionCharFormat(cf);
    a.SetSel(1, 2);
    cf = CHARFORMAT2();
    // This character is already bold and blue. Bold is not in the mask, so it must survive, as the
    // check on the second control confirms.
    cf.dwMask = CFM_COLOR | CFM_SUPERSCRIPT;
    cf.dwEffects = CFE_AUTOCOLOR | CFE_SUPERSCRIPT;
    a.SetSelectionCharFormat(cf);
    a.SetSel(4, 5);
    cf = CHARFORMAT2();
    cf.dwMask = CFM_OFFSET | CFM_BACKCOLOR;
    // Negative offsets lower the text: 60 twips are 3 points below the line.
    cf.yOffset = -60;
    cf.crBackColor = RGB(255, 255, 0);
    a.SetSelectionCharFormat(cf);
    ASSERT_TRUE(StreamInString(b, SF_RTF, StreamOutString(a, SF_RTF)));
    b.SetSel(1, 2);
    b.GetSelectionCharFormat(got);
    EXPECT_TRUE(got.dwEffects & CFE_AUTOCOLOR);
    EXPECT_TRUE(got.dwEffects & CFE_SUPERSCRIPT);
    EXPECT_TRUE(got.dwEffects & CFE_BOLD);
    b.SetSel(4, 5);
    b.GetSelectionCharFormat(got);
    EXPECT_EQ(got.yOffset, -60);
    EXPECT_EQ(got.crBackColor, RGB(255, 255, 0));
    EXPECT_FALSE(got.dwEffects & CFE_AUTOBACKCOLOR);
    b.SetSel(5, 6);
    b.GetSelectionCharFormat(got);
    EXPECT_EQ(got.bCharSet, 204);
    EXPECT_EQ(std::u16string(got.szFaceName), u"Cyrillic Sans");

    // The default format is what plain text takes.
    cf = CHARFORMAT2();
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_ITALIC;
    std::u16string face = u"Courier New";
    std::copy(face.begin(), face.end(), cf.szFaceName);
    cf.yHeight = 300;
    cf.dwEffects = CFE_ITALIC;
    // Must come before the text is streamed in, since plain text carries no format and picks up
    // the default as it arrives.
    ASSERT_TRUE(b.SetDefaultCharFormat(cf));
    ASSERT_TRUE(StreamInString(b, SF_TEXT, "plain"));
    b.SetSel(0, 5);
    b.GetSelectionCharFormat(got);
    EXPECT_EQ(std::u16string(got.szFaceName), face);
    EXPECT_EQ(got.yHeight, 300);
    EXPECT_TRUE(got.dwEffects & CFE_ITALIC);
}

TEST_F(RichText, ParagraphFormatsCarryIndentsAlignmentAndThirtyTwoTabs) {
    ASSERT_TRUE(StreamInString(a, SF_TEXT, "first\r\nsecond"));
    // A caret with nothing selected is enough, because a paragraph format applies to the whole
    // paragraph around it.
    a.SetSel(0, 0);
    PARAFORMAT2 pf;
    pf.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT | PFM_ALIGNMENT | PFM_TABSTOPS;
    pf.dxStartIndent = 720;
    // Relative to the first line: it starts at 720 twips and the following lines at 720 - 360 =
    // 360.
    pf.dxOffset = -360;
    pf.dxRightIndent = 144;
    pf.wAlignment = PFA_CENTER;
    pf.cTabCount = MAX_TAB_STOPS;
    for (int i = 0; i < MAX_TAB_STOPS; ++i)
        pf.rgxTabs[i] = 288 * (i + 1);
    ASSERT_TRUE(a.SetParaFormat(pf));

    ASSERT_TRUE(StreamInString(b, SF_RTF, StreamOutString(a, SF_RTF)));
    b.SetSel(2, 2);
    PARAFORMAT2 got;
    b.GetParaFormat(got);
    EXPECT_EQ(got.dxStartIndent, 720);
    EXPECT_EQ(got.dxOffset, -360);
    EXPECT_EQ(got.dxRightIndent, 144);
    EXPECT_EQ(got.wAlignment, PFA_CENTER);
    ASSERT_EQ(got.cTabCount, MAX_TAB_STOPS);
    // The last stop is 288 * 32 = 9216, so none was cut off or moved on the way through the
    // stream.
    EXPECT_EQ(got.rgxTabs[31], 9216);

    // Across paragraphs that differ the alignment leaves the mask.
    b.SetSel(0, -1);
    // The first paragraph is centred with 32 tabs and the second is neither, so both properties
    // drop out of the mask.
    const DWORD mask = b.GetParaFormat(got);
    EXPECT_FALSE(mask & PFM_ALIGNMENT);
    EXPECT_FALSE(mask & PFM_TABSTOPS);
    // "first" and its paragraph end take positions 0 to 5, so 8 lies inside "second", which never
    // received the new format.
    b.SetSel(8, 8);
    EXPECT_TRUE(b.GetParaFormat(got) & PFM_ALIGNMENT);
    EXPECT_EQ(got.wAlignment, PFA_LEFT);
}

} // namespace

} // namespace rich_text_test
