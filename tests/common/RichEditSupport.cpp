/*
 * Lets tests drive a rich edit control and look at its contents as plain values. A host window
 * collects the control's notices, two callbacks stream strings in and out, and the text is cut
 * into runs of equal format or into paragraphs that a test can search or print. Formats are read
 * by moving the selection, so Runs and Paragraphs lose the caller's selection and leave the caret
 * at the start.
 */
#include "tests/common/RichEditSupport.h"

#include "platform/system/Utf.h"

#include <cstring>

namespace {

// The cookie of one StreamIn call. It borrows the bytes, and position never passes their size,
// which keeps the unsigned subtraction in ReadCallback from wrapping.
struct Reader {
    const std::string* bytes;
    std::size_t position;
};

// Called again until it delivers zero bytes. Ten bytes read with a buffer of four go out as 4, 4,
// 2 and then 0, which ends the stream.
DWORD ReadCallback(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
    auto* r = reinterpret_cast<Reader*>(cookie);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), r->bytes->size() - r->position);
    std::memcpy(buffer, r->bytes->data() + r->position, n);
    r->position += n;
    *pcb = static_cast<LONG>(n);
    // Zero means success; another value would stop the stream and be reported as its error.
    return 0;
}

DWORD WriteCallback(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* pcb) {
    // Appended with an explicit length, so zero bytes in the stream are kept.
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer),
                                                   static_cast<std::size_t>(cb));
    *pcb = cb;
    return 0;
}

// Describes one character. An embedded object, shown in the text as U+FFFC, gets no format: its
// run keeps the initial values.
TextRun RunAt(CRichEditCtrl& ctrl, long position, char16_t c) {
    TextRun run;
    run.text = std::u16string(1, c);
    if (c == u'\xFFFC')
        return run;
    ctrl.SetSel(position, position + 1);
    CHARFORMAT2 cf;
    ctrl.GetSelectionCharFormat(cf);
    run.face = cf.szFaceName;
    // In twips, twentieths of a point: 12 points give 240.
    run.twips = cf.yHeight;
    run.bold = cf.dwEffects & CFE_BOLD;
    run.italic = cf.dwEffects & CFE_ITALIC;
    run.underline = cf.dwEffects & CFE_UNDERLINE;
    run.strike = cf.dwEffects & CFE_STRIKEOUT;
    run.link = cf.dwEffects & CFE_LINK;
    run.vertical = (cf.dwEffects & CFE_SUPERSCRIPT) ? 1 : (cf.dwEffects & CFE_SUBSCRIPT) ? 2 : 0;
    // With an automatic colour the colour field has no meaning, so a marker takes its place. It
    // cannot clash with a real colour, whose top byte is zero.
    run.color = (cf.dwEffects & CFE_AUTOCOLOR) ? 0xFFFFFFFF : cf.crTextColor;
    run.back = (cf.dwEffects & CFE_AUTOBACKCOLOR) ? 0xFFFFFFFF : cf.crBackColor;
    return run;
}

} // namespace

ControlHost::ControlHost() {
    CreateEx(0, nullptr, u"host", WS_OVERLAPPED, 0, 0, 640, 480, nullptr, 0);
}

BOOL ControlHost::OnCommand(WPARAM wParam, LPARAM lParam) {
    // For a control's notice lParam is the control's window and the high word of wParam the code;
    // menu commands have a zero lParam and go to the base class.
    if (lParam && HIWORD(static_cast<DWORD>(wParam)) == EN_CHANGE) {
        Notice n;
        n.code = EN_CHANGE;
        n.id = LOWORD(static_cast<DWORD>(wParam));
        notices.push_back(n);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL ControlHost::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    Notice n;
    n.code = header->code;
    n.id = header->idFrom;
    // The header is the first member of the larger structures, and its code tells which one lParam
    // points to. The cast is therefore made only after the code is known.
    if (header->code == EN_SELCHANGE) {
        const auto* change = reinterpret_cast<const SELCHANGE*>(lParam);
        n.chrg = change->chrg;
        n.seltyp = change->seltyp;
    } else if (header->code == EN_LINK) {
        const auto* link = reinterpret_cast<const ENLINK*>(lParam);
        n.chrg = link->chrg;
        n.msg = link->msg;
    } else {
        // Other notices are passed on and leave no entry in notices.
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    notices.push_back(n);
    return TRUE;
}

// Leaves the text out, so that Runs can join neighbours whose text differs.
bool TextRun::SameFormat(const TextRun& o) const {
    return face == o.face && twips == o.twips && bold == o.bold && italic == o.italic &&
           underline == o.underline && strike == o.strike && link == o.link && vertical == o.vertical &&
           color == o.color && back == o.back;
}

bool StreamInString(CRichEditCtrl& ctrl, int format, const std::string& bytes) {
    // A local will do as the cookie, because StreamIn calls back only until it returns.
    Reader reader{&bytes, 0};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&reader);
    es.pfnCallback = ReadCallback;
    ctrl.StreamIn(format, es);
    return es.dwError == 0;
}

std::string StreamOutString(CRichEditCtrl& ctrl, int format) {
    std::string out;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
    es.pfnCallback = WriteCallback;
    ctrl.StreamOut(format, es);
    return out;
}

std::u16string ControlText(CRichEditCtrl& ctrl) {
    std::u16string text;
    // The range from 0 to -1 stands for the whole text.
    ctrl.GetTextRange(0, -1, text);
    return text;
}

std::string SmallPng() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92,
        0xEF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The length is given because the table contains zero bytes, at which a plain C string would
    // end.
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so bytes from 0x80 up do not become negative indexes. 0x4F gives digits 4 and 15,
    // "4f".
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<TextRun> Runs(CRichEditCtrl& ctrl) {
    const std::u16string text = ControlText(ctrl);
    std::vector<TextRun> runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A paragraph mark belongs to the run before it.
        if (text[i] == u'\r' && !runs.empty() && runs.back().text.back() != u'\xFFFC') {
            // The mark's own format is not read. Text after it joins the same run if its format
            // matches, so an evenly formatted "a\rb" is one run.
            runs.back().text += u'\r';
            continue;
        }
        TextRun run = RunAt(ctrl, static_cast<long>(i), text[i]);
        // An object stands alone: nothing is joined to it, and it joins nothing.
        if (!runs.empty() && text[i] != u'\xFFFC' && runs.back().text.back() != u'\xFFFC' &&
            runs.back().SameFormat(run))
            runs.back().text += run.text;
        else
            runs.push_back(run);
    }
    ctrl.SetSel(0, 0);
    return runs;
}

std::vector<ParagraphInfo> Paragraphs(CRichEditCtrl& ctrl) {
    std::u16string text;
    ctrl.GetTextRange(0, -1, text);
    std::vector<ParagraphInfo> paragraphs;
    std::size_t start = 0;
    // Runs at least once, so an empty text gives one empty paragraph, and a text ending in a mark
    // gives an empty last one. "a\rb" gives "a" and "b", without the mark.
    for (;;) {
        std::size_t end = text.find(u'\r', start);
        ParagraphInfo p;
        p.text = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // An empty selection at the paragraph's start is enough to read its format.
        ctrl.SetSel(static_cast<long>(start), static_cast<long>(start));
        PARAFORMAT2 pf;
        ctrl.GetParaFormat(pf);
        p.alignment = pf.wAlignment;
        p.startIndent = pf.dxStartIndent;
        p.offset = pf.dxOffset;
        p.rightIndent = pf.dxRightIndent;
        for (int i = 0; i < pf.cTabCount; ++i)
            p.tabs.push_back(pf.rgxTabs[i]);
        paragraphs.push_back(p);
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    ctrl.SetSel(0, 0);
    return paragraphs;
}

// An exact match, with or without a paragraph mark, wins over a run that merely contains the text:
// among "abc" and "b", looking for "b" finds the second. The result points into the given vector
// and lasts only as long as its elements.
const TextRun* FindRun(const std::vector<TextRun>& runs, const std::u16string& text) {
    for (const TextRun& r : runs) {
        if (r.text == text || r.text == text + u"\r")
            return &r;
    }
    for (const TextRun& r : runs) {
        if (r.text.find(text) != std::u16string::npos)
            return &r;
    }
    return nullptr;
}

// One line per run, such as "[Face 240 b i] Hi", for messages a person reads.
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& r : runs) {
        out += "[" + Utf16ToUtf8(r.face) + " " + std::to_string(r.twips);
        out += r.bold ? " b" : "";
        out += r.italic ? " i" : "";
        out += r.underline ? " u" : "";
        out += r.strike ? " s" : "";
        out += r.link ? " link" : "";
        out += r.vertical == 1 ? " sup" : r.vertical == 2 ? " sub" : "";
        // Automatic colours are left out, while black is printed as c0.
        if (r.color != 0xFFFFFFFF)
            out += " c" + std::to_string(r.color);
        if (r.back != 0xFFFFFFFF)
            out += " bg" + std::to_string(r.back);
        out += "] " + Utf16ToUtf8(r.text) + "\n";
    }
    return out;
}
