// Formatted text in a rectangle: line breaking, tabs, prefix characters, ellipses and
// alignment, drawn through the context's own text output so that a recording context
// sees plain text records.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The underline indexes count from the start of this line's own text, so code that cuts text must
// rebase them, as SplitParagraphs and Sub do.
struct Line {
    std::u16string text;
    std::vector<int> underline; // indexes of prefixed characters
};

struct Layout {
    HDC dc;
    UINT format;
    int tabWidth;

    bool ExpandTabs() const { return (format & DT_EXPANDTABS) != 0; }

    int Plain(std::u16string_view s) const {
        if (s.empty())
            return 0;
        SIZE size{};
        dc->GetTextExtentPoint32W(s.data(), static_cast<int>(s.size()), &size);
        return size.cx;
    }

    // Width of a line with tabs expanded to the next tab stop.
    int Width(std::u16string_view s) const {
        if (!ExpandTabs() || s.find(u'\t') == std::u16string_view::npos)
            return Plain(s);
        int x = 0;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = s.find(u'\t', start);
            x += Plain(
                s.substr(start, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - start));
            if (tab == std::u16string_view::npos)
                break;
            // A tab moves on by at least one stop: with tabWidth 40, x = 35 goes to 40 and x = 40
            // to 80. DrawLine repeats this sum when it places the pieces, and the two must agree
            // or underlines and alignment drift from the text.
            x = tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x;
            start = tab + 1;
        }
        return x;
    }
};

// Removes prefix marks: "&&" is an ampersand, "&x" underlines x.
Line StripPrefixes(const std::u16string& s, UINT format) {
    Line line;
    if (format & DT_NOPREFIX) {
        line.text = s;
        return line;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The mark is recorded as the index the next character will have in the output: "Save &&
        // &Exit" becomes "Save & Exit" with index 7 underlined. A lone ampersand at the very end
        // is dropped.
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&')
                line.underline.push_back(static_cast<int>(line.text.size()));
            line.text.push_back(s[i]);
        } else if (s[i] != u'&') {
            line.text.push_back(s[i]);
        }
    }
    if (format & DT_HIDEPREFIX)
        line.underline.clear();
    return line;
}

// Starts with one empty line, so empty text still gives a line, and a break at the end of the text
// gives a further empty one unless singleLine is set.
std::vector<Line> SplitParagraphs(const Line& all, bool singleLine) {
    std::vector<Line> out(1);
    for (std::size_t i = 0; i < all.text.size(); ++i) {
        char16_t c = all.text[i];
        bool prefixed =
            std::find(all.underline.begin(), all.underline.end(), static_cast<int>(i)) != all.underline.end();
        if (c == u'\r' || c == u'\n') {
            if (singleLine)
                continue;
            if (c == u'\r' && i + 1 < all.text.size() && all.text[i + 1] == u'\n')
                ++i;
            out.emplace_back();
            continue;
        }
        if (prefixed)
            out.back().underline.push_back(static_cast<int>(out.back().text.size()));
        out.back().text.push_back(c);
    }
    return out;
}

Line Sub(const Line& line, std::size_t from, std::size_t to) {
    Line out;
    out.text = line.text.substr(from, to - from);
    for (int u : line.underline)
        if (u >= static_cast<int>(from) && u < static_cast<int>(to))
            out.underline.push_back(u - static_cast<int>(from));
    return out;
}

// Greedy breaking at spaces; a word wider than the line is broken between characters.
void BreakParagraph(const Layout& layout, const Line& para, int width, std::vector<Line>& out) {
    const std::u16string& s = para.text;
    if (s.empty()) {
        out.push_back(para);
        return;
    }
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t lastBreak = std::u16string::npos; // end of text before a space run
        std::size_t end = start;
        while (end < s.size()) {
            std::size_t next = end;
            while (next < s.size() && s[next] != u' ')
                ++next; // the word
            // Measures from the start of the line again for each word, since the width of a tab
            // depends on where it falls. With "one two three" and room for "one two", lastBreak
            // stops at 7 and the next line starts at 8.
            if (layout.Width(std::u16string_view(s).substr(start, next - start)) > width)
                break;
            lastBreak = next;
            end = next;
            while (end < s.size() && s[end] == u' ')
                ++end; // the spaces after it
            if (end >= s.size())
                break;
        }
        std::size_t cut;
        std::size_t resume;
        // A paragraph that starts with a space has an empty first word, which leaves lastBreak
        // equal to start if the next word does not fit. Cutting there would add empty lines
        // without moving on, so that case takes the other branch.
        if (lastBreak != std::u16string::npos && lastBreak > start) {
            cut = lastBreak;
            resume = cut;
        } else {
            // Not even one word fits: as many characters as fit, at least one.
            cut = start + 1;
            while (cut < s.size() && s[cut] != u' ' &&
                   layout.Width(std::u16string_view(s).substr(start, cut + 1 - start)) <= width)
                ++cut;
            resume = cut;
        }
        out.push_back(Sub(para, start, cut));
        start = resume;
        while (start < s.size() && s[start] == u' ')
            ++start;
    }
}

void Ellipsize(const Layout& layout, Line& line, int width) {
    const UINT f = layout.format;
    if (!(f & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) || layout.Width(line.text) <= width)
        return;
    const std::u16string dots = u"...";
    std::u16string s = line.text;
    if (f & DT_PATH_ELLIPSIS) {
        std::size_t sep = s.find_last_of(u"\\/");
        if (sep != std::u16string::npos && sep > 0) {
            // Keep the file name; take characters away from the folders before it.
            std::u16string last = s.substr(sep);
            // Tries the longest front part first, so the first fit keeps the most: for
            // "C:\docs\a.txt" the first candidate is "C:\doc...\a.txt".
            for (std::size_t k = sep; k-- > 0;) {
                std::u16string candidate = s.substr(0, k) + dots + last;
                if (layout.Width(candidate) <= width) {
                    line.text = candidate;
                    line.underline.clear();
                    return;
                }
            }
            // Even the dots and the name are too wide by now. That text stays, over-wide, unless
            // an end or word ellipsis flag lets the loop below shorten it.
            s = dots + last;
            if (layout.Width(s) <= width || !(f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))) {
                line.text = s;
                line.underline.clear();
                return;
            }
        }
    }
    for (std::size_t k = s.size(); k-- > 0;) {
        std::u16string candidate = s.substr(0, k) + dots;
        // At k = 0 the bare dots are taken even if they do not fit, so a non-empty line still ends
        // with a result.
        if (layout.Width(candidate) <= width || k == 0) {
            line.text = candidate;
            std::erase_if(line.underline, [k](int u) { return u >= static_cast<int>(k); });
            return;
        }
    }
}

void DrawLine(const Layout& layout, const Line& line, int x, int y, const RECT& clip, bool clipped,
              const TEXTMETRICW& tm) {
    HDC dc = layout.dc;
    const UINT options = clipped ? ETO_CLIPPED : 0;
    const std::u16string& s = line.text;
    if (layout.ExpandTabs() && s.find(u'\t') != std::u16string::npos) {
        int pos = 0;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = s.find(u'\t', start);
            std::size_t n = (tab == std::u16string::npos ? s.size() : tab) - start;
            if (n)
                dc->ExtTextOutW(x + pos, y, options, &clip, s.data() + start, static_cast<UINT>(n), nullptr);
            pos += layout.Plain(std::u16string_view(s).substr(start, n));
            if (tab == std::u16string::npos)
                break;
            pos = layout.tabWidth > 0 ? (pos / layout.tabWidth + 1) * layout.tabWidth : pos;
            start = tab + 1;
        }
    } else if (!s.empty()) {
        dc->ExtTextOutW(x, y, options, &clip, s.data(), static_cast<UINT>(s.size()), nullptr);
    }
    if (line.underline.empty() || (layout.format & DT_HIDEPREFIX))
        return;
    // Made after the early return and deleted past the loop, which has no other way out.
    HBRUSH brush = CreateSolidBrush(dc->GetTextColor());
    for (int u : line.underline) {
        if (u < 0 || u >= static_cast<int>(s.size()))
            continue;
        // The two prefix widths bracket the character: with "ab" 14 wide and "abc" 20, the mark
        // under c runs from x + 14 to x + 20.
        int from = layout.Width(std::u16string_view(s).substr(0, static_cast<std::size_t>(u)));
        int to = layout.Width(std::u16string_view(s).substr(0, static_cast<std::size_t>(u) + 1));
        RECT r{x + from, y + tm.tmAscent + 1, x + to, y + tm.tmAscent + 2};
        if (clipped) {
            // FillRect takes no clip rectangle, so the mark is trimmed by hand; being one pixel
            // high, it is skipped rather than trimmed vertically.
            r.left = std::max(r.left, clip.left);
            r.right = std::min(r.right, clip.right);
            if (r.top < clip.top || r.bottom > clip.bottom)
                continue;
        }
        if (r.right > r.left)
            dc->FillRect(&r, brush);
    }
    DeleteObject(brush);
}

} // namespace

int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
    // Null text is accepted with count 0, which makes an empty string that still counts as one
    // line of height.
    if (!dc || !rect || (!text && count != 0))
        return 0;
    std::u16string all;
    if (count < 0)
        all = text ? std::u16string(text) : std::u16string();
    else
        all.assign(text, static_cast<std::size_t>(count));

    int tabChars = 8;
    if (format & DT_TABSTOP) {
        // The tab size takes bits 8-15, where the flags that cannot go with it would be.
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        if (tabChars == 0)
            tabChars = 8;
        // The size bits must go before the format is used further: a tab size of 4 puts 0x400 in
        // the format, which is DT_CALCRECT, and nothing would be drawn.
        format &= ~0xFF00u;
    }
    TEXTMETRICW tm;
    dc->GetTextMetricsW(&tm);
    Layout layout{dc, format, tabChars * tm.tmAveCharWidth};
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const int width = rect->right - rect->left;

    std::vector<Line> lines;
    for (const Line& para : SplitParagraphs(StripPrefixes(all, format), singleLine)) {
        if ((format & DT_WORDBREAK) && !singleLine)
            BreakParagraph(layout, para, width, lines);
        else
            lines.push_back(para);
    }
    // Lines are shortened before the DT_CALCRECT branch, so the measured rectangle fits the text
    // that would be drawn.
    for (Line& line : lines)
        Ellipsize(layout, line, width);

    const int total = lineHeight * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, layout.Width(line.text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    if (singleLine) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    const bool clipped = !(format & DT_NOCLIP);
    // The x and y worked out below are top-left corners, so the caller's alignment is set aside
    // and put back after the loop, which the break also reaches.
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineY = y + static_cast<int>(i) * lineHeight;
        // An edit control never shows a line it cannot show whole.
        if ((format & DT_EDITCONTROL) && i > 0 && lineY + lineHeight > rect->bottom)
            break;
        const int w = layout.Width(lines[i].text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        DrawLine(layout, lines[i], x, lineY, *rect, clipped, tm);
    }
    dc->SetTextAlign(oldAlign);
    // Here the result is the distance from the rectangle's top to the text's bottom: offset 7 plus
    // height 16 gives 23.
    if (singleLine && (format & (DT_VCENTER | DT_BOTTOM)))
        return y - rect->top + total;
    // This height also counts lines that the DT_EDITCONTROL test left undrawn.
    return total;
}
