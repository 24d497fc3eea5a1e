#include "RcParser.h"

#include "platform/system/Utf.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RcError("cannot open " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF &&
        static_cast<unsigned char>(s[1]) == 0xBB && static_cast<unsigned char>(s[2]) == 0xBF)
        s.erase(0, 3);
    return s;
}

// Plain text of a string literal, through the platform's decoder. That one turns bytes
// that are no UTF-8 into U+FFFD, so text that does not come back unchanged was not UTF-8:
// a script is refused rather than built with replacement characters in it.
void AppendUtf8(std::u16string& out, std::string_view text) {
    if (text.empty())
        return;
    std::u16string decoded = Utf8ToUtf16(text);
    if (Utf16ToUtf8(decoded) != text)
        throw RcError("string is not UTF-8");
    out += decoded;
}

enum class Tok { End, Ident, Number, String, Punct, Directive };

struct Token {
    Tok kind = Tok::End;
    std::string text; // identifier, punctuation, directive line, or raw string body
    std::int64_t number = 0;
    int line = 0;
};

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Lexer {
public:
    Lexer(const std::string& text, const std::string& name) : m_s(text), m_name(name) {}

    Token Next() {
        SkipSpace();
        Token t;
        t.line = m_line;
        if (m_i >= m_s.size())
            return t;
        char c = m_s[m_i];
        if (c == '#' && AtLineStart()) {
            std::size_t e = m_s.find('\n', m_i);
            if (e == std::string::npos)
                e = m_s.size();
            t.kind = Tok::Directive;
            t.text = m_s.substr(m_i + 1, e - m_i - 1);
            m_i = e;
            return t;
        }
        if ((c == 'L' || c == 'u') && m_i + 1 < m_s.size() && m_s[m_i + 1] == '"') {
            ++m_i;
            c = '"';
        }
        if (c == '"') {
            ++m_i;
            std::string body;
            for (;;) {
                if (m_i >= m_s.size())
                    throw Error("unterminated string");
                char d = m_s[m_i++];
                if (d == '\n')
                    throw Error("line break inside a string");
                if (d == '"') {
                    if (m_i < m_s.size() && m_s[m_i] == '"') {
                        body += "\"\"";
                        ++m_i;
                        continue;
                    }
                    break;
                }
                if (d == '\\' && m_i < m_s.size()) {
                    body += d;
                    body += m_s[m_i++];
                    continue;
                }
                body += d;
            }
            t.kind = Tok::String;
            t.text = body;
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t start = m_i;
            int base = 10;
            if (c == '0' && m_i + 1 < m_s.size() && (m_s[m_i + 1] == 'x' || m_s[m_i + 1] == 'X')) {
                base = 16;
                m_i += 2;
            }
            while (m_i < m_s.size() && std::isxdigit(static_cast<unsigned char>(m_s[m_i])))
                ++m_i;
            std::string digits = m_s.substr(start, m_i - start);
            while (m_i < m_s.size() &&
                   (m_s[m_i] == 'L' || m_s[m_i] == 'l' || m_s[m_i] == 'U' || m_s[m_i] == 'u'))
                ++m_i;
            t.kind = Tok::Number;
            try {
                t.number = static_cast<std::int64_t>(std::stoull(digits, nullptr, base == 16 ? 16 : 10));
            } catch (...) {
                throw Error("bad number " + digits);
            }
            return t;
        }
        if (IsIdentStart(c)) {
            std::size_t start = m_i;
            while (m_i < m_s.size() && IsIdentChar(m_s[m_i]))
                ++m_i;
            t.kind = Tok::Ident;
            t.text = m_s.substr(start, m_i - start);
            return t;
        }
        ++m_i;
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        return t;
    }

    RcError Error(const std::string& what) const {
        return RcError(m_name + ":" + std::to_string(m_line) + ": " + what);
    }

private:
    bool AtLineStart() const {
        for (std::size_t k = m_i; k > 0; --k) {
            char p = m_s[k - 1];
            if (p == '\n')
                return true;
            if (p != ' ' && p != '\t')
                return false;
        }
        return true;
    }

    void SkipSpace() {
        while (m_i < m_s.size()) {
            char c = m_s[m_i];
            if (c == '\n') {
                ++m_line;
                ++m_i;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_i;
            } else if (c == '/' && m_i + 1 < m_s.size() && m_s[m_i + 1] == '/') {
                while (m_i < m_s.size() && m_s[m_i] != '\n')
                    ++m_i;
            } else if (c == '/' && m_i + 1 < m_s.size() && m_s[m_i + 1] == '*') {
                std::size_t e = m_s.find("*/", m_i + 2);
                if (e == std::string::npos)
                    throw Error("unterminated comment");
                m_line += static_cast<int>(std::count(m_s.begin() + m_i, m_s.begin() + e, '\n'));
                m_i = e + 2;
            } else {
                break;
            }
        }
    }

    const std::string& m_s;
    std::string m_name;
    std::size_t m_i = 0;
    int m_line = 1;
};

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

std::u16string DecodeRcString(const std::string& body) {
    std::u16string out;
    std::size_t run = 0; // where the plain bytes not yet decoded begin
    auto flush = [&](std::size_t end) { AppendUtf8(out, std::string_view(body).substr(run, end - run)); };
    std::size_t i = 0;
    while (i < body.size()) {
        unsigned char c = static_cast<unsigned char>(body[i]);
        if (c == '"' && i + 1 < body.size() && body[i + 1] == '"') {
            flush(i);
            out += u'"';
            i += 2;
            run = i;
            continue;
        }
        if (c == '\\' && i + 1 < body.size()) {
            flush(i);
            char e = body[i + 1];
            i += 2;
            switch (e) {
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'a':
                out += u'\a';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'v':
                out += u'\v';
                break;
            case 'x':
            case 'X': {
                char32_t v = 0;
                int n = 0;
                while (n < 4 && i < body.size() && std::isxdigit(static_cast<unsigned char>(body[i]))) {
                    v = v * 16 + static_cast<char32_t>(std::stoi(std::string(1, body[i]), nullptr, 16));
                    ++i;
                    ++n;
                }
                out += static_cast<char16_t>(v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    char32_t v = static_cast<char32_t>(e - '0');
                    int n = 1;
                    while (n < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7') {
                        v = v * 8 + static_cast<char32_t>(body[i] - '0');
                        ++i;
                        ++n;
                    }
                    out += static_cast<char16_t>(v);
                } else {
                    out += static_cast<char16_t>(static_cast<unsigned char>(e));
                }
                break;
            }
            run = i;
            continue;
        }
        ++i;
    }
    flush(body.size());
    return out;
}

class RcScriptReader {
public:
    RcScriptReader(RcParser& parser, const std::string& text, const std::string& name, const std::string& dir)
        : m_p(parser), m_lex(text, name), m_dir(dir) {
        Advance();
    }

    std::int64_t WholeExpression() {
        std::int64_t v = Expr();
        if (m_t.kind != Tok::End)
            throw m_lex.Error("unexpected text after a value");
        return v;
    }

    void Run() {
        while (m_t.kind != Tok::End) {
            if (m_t.kind == Tok::Directive) {
                Directive(m_t.text);
                Advance();
                continue;
            }
            if (m_skipDepth > 0) {
                Advance();
                continue;
            }
            if (IsWord("STRINGTABLE")) {
                StringTable();
                continue;
            }
            if (IsWord("LANGUAGE")) {
                Advance();
                Expr();
                Expect(",");
                Expr();
                continue;
            }
            if (m_t.kind == Tok::Number || m_t.kind == Tok::Ident || IsPunct("(")) {
                Resource();
                continue;
            }
            throw m_lex.Error("unsupported statement '" + m_t.text + "'");
        }
        if (!m_conditions.empty())
            throw m_lex.Error("missing #endif");
    }

private:
    void Advance() { m_t = m_lex.Next(); }

    bool IsWord(const char* w) const { return m_t.kind == Tok::Ident && m_t.text == w; }
    bool IsPunct(const char* p) const { return m_t.kind == Tok::Punct && m_t.text == p; }

    void Expect(const char* p) {
        if (!IsPunct(p))
            throw m_lex.Error(std::string("expected '") + p + "'");
        Advance();
    }

    bool AtBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool AtEnd() const { return IsWord("END") || IsPunct("}"); }

    void StringTable() {
        Advance();
        // Optional memory flags and a LANGUAGE line before BEGIN.
        while (!AtBegin()) {
            if (m_t.kind == Tok::End)
                throw m_lex.Error("STRINGTABLE without BEGIN");
            Advance();
        }
        Advance();
        while (!AtEnd()) {
            if (m_t.kind == Tok::End)
                throw m_lex.Error("STRINGTABLE without END");
            if (m_t.kind == Tok::Directive) {
                Directive(m_t.text);
                Advance();
                continue;
            }
            if (m_skipDepth > 0) {
                Advance();
                continue;
            }
            int line = m_t.line;
            std::int64_t id = Expr();
            if (IsPunct(","))
                Advance();
            if (m_t.kind != Tok::String)
                throw m_lex.Error("expected a string for id " + std::to_string(id));
            std::u16string text;
            while (m_t.kind == Tok::String) {
                text += DecodeRcString(m_t.text);
                Advance();
            }
            if (id < 0 || id > 0xFFFF)
                throw RcError("line " + std::to_string(line) + ": string id out of range");
            auto& v = m_p.m_script.strings;
            auto it = std::lower_bound(v.begin(), v.end(), static_cast<std::uint32_t>(id),
                                       [](const RcString& s, std::uint32_t k) { return s.id < k; });
            if (it != v.end() && it->id == id)
                throw RcError("line " + std::to_string(line) + ": string id " + std::to_string(id) +
                              " twice");
            v.insert(it, RcString{static_cast<std::uint32_t>(id), std::move(text)});
        }
        Advance();
    }

    // A statement that starts with a resource id: `id TYPE ...`.
    void Resource() {
        int line = m_t.line;
        if (m_t.kind == Tok::Ident && !m_p.m_symbols.count(m_t.text))
            throw m_lex.Error("resource id '" + m_t.text + "' is not a defined number");
        std::int64_t id = Expr();
        if (id <= 0 || id > 0xFFFF)
            throw RcError(m_lex.Error("resource id out of range").what());
        if (m_t.kind != Tok::Ident)
            throw m_lex.Error("expected a resource type after id " + std::to_string(id));
        std::string type = m_t.text;
        Advance();
        if (type == "MENU" || type == "MENUEX") {
            RcMenu menu;
            menu.id = static_cast<std::uint32_t>(id);
            menu.extended = type == "MENUEX";
            SkipOptionalStatements();
            menu.items = MenuItems(menu.extended);
            InsertSorted(m_p.m_script.menus, std::move(menu), line);
        } else if (type == "ACCELERATORS") {
            RcAccelTable table;
            table.id = static_cast<std::uint32_t>(id);
            SkipOptionalStatements();
            table.entries = Accelerators();
            InsertSorted(m_p.m_script.accelerators, std::move(table), line);
        } else if (type == "CURSOR" || type == "ICON" || type == "BITMAP") {
            RcFile file;
            file.type = type == "CURSOR" ? 1 : type == "BITMAP" ? 2 : 3;
            file.id = static_cast<std::uint32_t>(id);
            SkipMemoryFlags();
            if (m_t.kind != Tok::String)
                throw m_lex.Error("expected a file name for " + type + " " + std::to_string(id));
            std::u16string name = DecodeRcString(m_t.text);
            Advance();
            for (char16_t c : name) {
                if (c >= 0x80)
                    throw RcError(m_lex.Error("file names must be ASCII").what());
                file.path += c == u'\\' ? '/' : static_cast<char>(c);
            }
            std::string full =
                m_dir.empty() || file.path.front() == '/' ? file.path : m_dir + "/" + file.path;
            std::string bytes = ReadFile(full);
            file.bytes.assign(bytes.begin(), bytes.end());
            auto& v = m_p.m_script.files;
            auto key = [](const RcFile& f) { return (std::uint64_t(f.type) << 32) | f.id; };
            auto it = std::lower_bound(v.begin(), v.end(), file,
                                       [&](const RcFile& a, const RcFile& b) { return key(a) < key(b); });
            if (it != v.end() && key(*it) == key(file))
                throw RcError("line " + std::to_string(line) + ": " + type + " " + std::to_string(id) +
                              " twice");
            v.insert(it, std::move(file));
        } else if (type == "DIALOG" || type == "DIALOGEX") {
            RcDialog dialog = Dialog(type == "DIALOGEX");
            dialog.id = static_cast<std::uint32_t>(id);
            InsertSorted(m_p.m_script.dialogs, std::move(dialog), line);
        } else if (type == "TOOLBAR") {
            RcToolBar bar = ToolBar(id);
            bar.id = static_cast<std::uint32_t>(id);
            InsertSorted(m_p.m_script.toolbars, std::move(bar), line);
        } else {
            throw m_lex.Error("unsupported resource type '" + type + "'");
        }
    }

    std::int32_t Coord() {
        std::int64_t v = Expr();
        if (v < -32768 || v > 32767)
            throw m_lex.Error("dialog coordinate out of range");
        return static_cast<std::int32_t>(v);
    }

    // A style list: `A | B | NOT C`. NOT clears bits of the style so far (the control's
    // defaults included) instead of adding the complement, as the resource compiler of the
    // platform does it.
    std::uint32_t Style(std::uint32_t style) {
        for (;;) {
            if (IsWord("NOT")) {
                Advance();
                style &= ~static_cast<std::uint32_t>(Term());
            } else {
                style |= static_cast<std::uint32_t>(StyleTerm());
            }
            if (!IsPunct("|"))
                return style;
            Advance();
        }
    }

    // One operand of a style list: a value with + - & but without | (which Style takes).
    std::int64_t StyleTerm() { return Expr(false); }

    bool AtItemEnd() const { return !IsPunct(","); }

    RcDialog Dialog(bool extended) {
        RcDialog d;
        d.extended = extended;
        SkipMemoryFlags();
        d.x = Coord();
        Expect(",");
        d.y = Coord();
        Expect(",");
        d.cx = Coord();
        Expect(",");
        d.cy = Coord();
        if (extended && IsPunct(",")) {
            Advance();
            d.helpId = static_cast<std::uint32_t>(Expr());
        }
        // Without a STYLE line a template is a bordered popup with a system menu.
        constexpr std::uint32_t kPopup = 0x80000000u, kBorder = 0x00800000u, kSysMenu = 0x00080000u;
        constexpr std::uint32_t kCaption = 0x00C00000u, kSetFont = 0x40u;
        d.style = kPopup | kBorder | kSysMenu;
        bool captioned = false;
        for (;;) {
            if (IsWord("STYLE")) {
                Advance();
                d.style = Style(0);
            } else if (IsWord("EXSTYLE")) {
                Advance();
                d.exStyle = Style(0);
            } else if (IsWord("CAPTION")) {
                Advance();
                d.caption = StringToken("a caption");
                captioned = true;
            } else if (IsWord("MENU")) {
                Advance();
                d.menuId = Id16(Expr(), "menu");
            } else if (IsWord("CLASS")) {
                Advance();
                if (m_t.kind == Tok::String)
                    d.className = StringToken("a class");
                else
                    d.className = Widen(std::to_string(Expr()));
            } else if (IsWord("FONT")) {
                Advance();
                d.pointSize = static_cast<std::int32_t>(Expr());
                Expect(",");
                d.face = StringToken("a font face");
                if (IsPunct(",")) {
                    Advance();
                    d.weight = static_cast<std::uint32_t>(Expr());
                    if (IsPunct(",")) {
                        Advance();
                        d.italic = Expr() != 0;
                        if (IsPunct(",")) {
                            Advance();
                            d.charset = static_cast<std::uint32_t>(Expr());
                        }
                    }
                }
            } else if (IsWord("CHARACTERISTICS") || IsWord("VERSION")) {
                Advance();
                Expr();
            } else if (IsWord("LANGUAGE")) {
                Advance();
                Expr();
                Expect(",");
                Expr();
            } else {
                break;
            }
        }
        if (captioned)
            d.style |= kCaption;
        if (d.pointSize > 0)
            d.style |= kSetFont;
        ExpectBegin("a dialog");
        for (;;) {
            if (m_t.kind == Tok::End)
                throw m_lex.Error("dialog without END");
            if (HandleDirectiveOrSkip())
                continue;
            if (AtEnd()) {
                Advance();
                return d;
            }
            d.items.push_back(DialogItem(extended));
        }
    }

    static std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    // The text of a control: a string, or a number (the id of an icon or bitmap).
    void ItemText(RcDialogItem& item) {
        if (m_t.kind == Tok::String) {
            item.text = StringToken("a control");
        } else {
            item.textId = static_cast<std::uint32_t>(Expr()) & 0xFFFF;
            item.hasTextId = true;
        }
    }

    void ItemRect(RcDialogItem& item, bool sizeOptional = false) {
        item.x = Coord();
        Expect(",");
        item.y = Coord();
        if (sizeOptional && !IsPunct(","))
            return;
        Expect(",");
        item.cx = Coord();
        Expect(",");
        item.cy = Coord();
    }

    // The optional `, style [, exstyle [, helpid]]` tail of the short control forms.
    void ItemTail(RcDialogItem& item, bool extended) {
        if (!IsPunct(","))
            return;
        Advance();
        item.style = Style(item.style);
        if (!IsPunct(","))
            return;
        Advance();
        item.exStyle = Style(0);
        if (extended && IsPunct(",")) {
            Advance();
            item.helpId = static_cast<std::uint32_t>(Expr());
        }
    }

    RcDialogItem DialogItem(bool extended) {
        constexpr std::uint32_t kChild = 0x40000000u, kVisible = 0x10000000u;
        constexpr std::uint32_t kTab = 0x00010000u, kGroup = 0x00020000u, kBorder = 0x00800000u;
        struct Short {
            const char* word;
            const char16_t* cls;
            std::uint32_t style;
            bool text;
        };
        static const Short forms[] = {
            {"LTEXT", u"STATIC", 0x0 | kGroup, true},
            {"RTEXT", u"STATIC", 0x2 | kGroup, true},
            {"CTEXT", u"STATIC", 0x1 | kGroup, true},
            {"PUSHBUTTON", u"BUTTON", 0x0 | kTab, true},
            {"DEFPUSHBUTTON", u"BUTTON", 0x1 | kTab, true},
            {"PUSHBOX", u"BUTTON", 0xA | kTab, true},
            {"CHECKBOX", u"BUTTON", 0x2 | kTab, true},
            {"AUTOCHECKBOX", u"BUTTON", 0x3 | kTab, true},
            {"RADIOBUTTON", u"BUTTON", 0x4, true},
            {"AUTORADIOBUTTON", u"BUTTON", 0x9, true},
            {"STATE3", u"BUTTON", 0x5 | kTab, true},
            {"AUTO3STATE", u"BUTTON", 0x6 | kTab, true},
            {"GROUPBOX", u"BUTTON", 0x7, true},
            {"EDITTEXT", u"EDIT", 0x0 | kBorder | kTab, false},
            {"COMBOBOX", u"COMBOBOX", 0x1 | kTab, false},
            {"LISTBOX", u"LISTBOX", 0x1 | kBorder, false},
            {"SCROLLBAR", u"SCROLLBAR", 0x0, false},
        };
        if (m_t.kind != Tok::Ident)
            throw m_lex.Error("expected a control statement in a dialog");
        std::string word = m_t.text;
        Advance();
        RcDialogItem item;
        item.style = kChild | kVisible;
        if (word == "CONTROL") {
            ItemText(item);
            Expect(",");
            item.id = static_cast<std::uint32_t>(Expr()) & 0xFFFF;
            Expect(",");
            if (m_t.kind == Tok::String) {
                item.className = StringToken("a control class");
            } else if (m_t.kind == Tok::Ident) {
                item.className = Widen(m_t.text);
                Advance();
            } else {
                throw m_lex.Error("expected a control class");
            }
            Expect(",");
            item.style = Style(item.style);
            Expect(",");
            ItemRect(item);
            if (IsPunct(",")) {
                Advance();
                item.exStyle = Style(0);
                if (extended && IsPunct(",")) {
                    Advance();
                    item.helpId = static_cast<std::uint32_t>(Expr());
                }
            }
            return item;
        }
        if (word == "ICON") {
            item.className = u"STATIC";
            item.style |= 0x3; // SS_ICON
            ItemText(item);
            Expect(",");
            item.id = static_cast<std::uint32_t>(Expr()) & 0xFFFF;
            Expect(",");
            ItemRect(item, true);
            ItemTail(item, extended);
            return item;
        }
        for (const Short& f : forms) {
            if (word != f.word)
                continue;
            item.className = f.cls;
            item.style |= f.style;
            if (f.text) {
                ItemText(item);
                Expect(",");
            }
            item.id = static_cast<std::uint32_t>(Expr()) & 0xFFFF;
            Expect(",");
            ItemRect(item);
            ItemTail(item, extended);
            return item;
        }
        throw m_lex.Error("unknown control statement '" + word + "'");
    }

    template <class T>
    void InsertSorted(std::vector<T>& v, T item, int line) {
        auto it =
            std::lower_bound(v.begin(), v.end(), item, [](const T& a, const T& b) { return a.id < b.id; });
        if (it != v.end() && it->id == item.id)
            throw RcError("line " + std::to_string(line) + ": resource " + std::to_string(item.id) +
                          " twice");
        v.insert(it, std::move(item));
    }

    void SkipMemoryFlags() {
        static const char* const flags[] = {"DISCARDABLE", "PRELOAD",       "LOADONCALL", "MOVEABLE",
                                            "FIXED",       "PURE",          "IMPURE",     "SHARED",
                                            "NONSHARED",   "NONDISCARDABLE"};
        while (m_t.kind == Tok::Ident && std::find_if(std::begin(flags), std::end(flags), [&](const char* f) {
                                             return m_t.text == f;
                                         }) != std::end(flags))
            Advance();
    }

    // Memory flags and the CHARACTERISTICS, VERSION and LANGUAGE lines before BEGIN.
    void SkipOptionalStatements() {
        SkipMemoryFlags();
        while (IsWord("CHARACTERISTICS") || IsWord("VERSION") || IsWord("LANGUAGE")) {
            bool language = IsWord("LANGUAGE");
            Advance();
            Expr();
            if (language) {
                Expect(",");
                Expr();
            }
        }
    }

    // Directives between the items of a block; true when the current token belongs to a
    // skipped #if branch (the caller then steps over it).
    bool HandleDirectiveOrSkip() {
        if (m_t.kind == Tok::Directive) {
            Directive(m_t.text);
            Advance();
            return true;
        }
        if (m_skipDepth > 0) {
            Advance();
            return true;
        }
        return false;
    }

    void ExpectBegin(const char* what) {
        if (!AtBegin())
            throw m_lex.Error(std::string("expected BEGIN in ") + what);
        Advance();
    }

    std::u16string StringToken(const char* what) {
        if (m_t.kind != Tok::String)
            throw m_lex.Error(std::string("expected the text of ") + what);
        std::u16string text = DecodeRcString(m_t.text);
        Advance();
        return text;
    }

    std::vector<RcMenuItem> MenuItems(bool extended) {
        ExpectBegin("a menu");
        std::vector<RcMenuItem> items;
        for (;;) {
            if (m_t.kind == Tok::End)
                throw m_lex.Error("menu without END");
            if (HandleDirectiveOrSkip())
                continue;
            if (AtEnd()) {
                Advance();
                return items;
            }
            bool popup = IsWord("POPUP");
            if (!popup && !IsWord("MENUITEM"))
                throw m_lex.Error("expected MENUITEM or POPUP in a menu, found '" + m_t.text + "'");
            Advance();
            RcMenuItem item;
            item.popup = popup;
            if (!popup && !extended && IsWord("SEPARATOR")) {
                Advance();
                item.type = 0x800; // MFT_SEPARATOR
                items.push_back(std::move(item));
                continue;
            }
            item.text = StringToken("a menu item");
            if (extended)
                ExtendedItemFields(item, popup);
            else
                ItemOptions(item, popup);
            if (popup)
                item.children = MenuItems(extended);
            items.push_back(std::move(item));
        }
    }

    // MENU: `MENUITEM "text", id [, options]` and `POPUP "text" [, options]`; the options
    // may be separated by commas or spaces.
    void ItemOptions(RcMenuItem& item, bool popup) {
        if (!popup) {
            Expect(",");
            item.id = Id16(Expr(), "menu item");
        }
        for (;;) {
            if (IsPunct(",")) {
                Advance();
                continue;
            }
            if (m_t.kind != Tok::Ident || IsWord("MENUITEM") || IsWord("POPUP") || IsWord("BEGIN") ||
                IsWord("END"))
                return;
            const std::string& o = m_t.text;
            if (o == "GRAYED")
                item.state |= 0x3; // MFS_GRAYED
            else if (o == "INACTIVE")
                item.state |= 0x2; // MFS_DISABLED without the grey look
            else if (o == "CHECKED")
                item.state |= 0x8;
            else if (o == "MENUBARBREAK")
                item.type |= 0x20;
            else if (o == "MENUBREAK")
                item.type |= 0x40;
            else if (o == "HELP")
                item.type |= 0x4000; // MFT_RIGHTJUSTIFY
            else
                throw m_lex.Error("unknown menu option '" + o + "'");
            Advance();
        }
    }

    // MENUEX: `MENUITEM "text" [, [id] [, [type] [, [state]]]]` and
    // `POPUP "text" [, [id] [, [type] [, [state] [, [helpID]]]]]`; any field may be left empty.
    void ExtendedItemFields(RcMenuItem& item, bool popup) {
        std::uint32_t* fields[] = {&item.id, &item.type, &item.state, &item.helpId};
        int count = popup ? 4 : 3;
        for (int k = 0; k < count && IsPunct(","); ++k) {
            Advance();
            if (IsPunct(",") || AtBegin() || AtEnd() || IsWord("MENUITEM") || IsWord("POPUP"))
                continue;
            std::int64_t v = Expr();
            *fields[k] = k == 0 ? Id16(v, "menu item") : static_cast<std::uint32_t>(v);
        }
    }

    std::uint32_t Id16(std::int64_t v, const char* what) {
        if (v < 0 || v > 0xFFFF)
            throw m_lex.Error(std::string(what) + " id out of range");
        return static_cast<std::uint32_t>(v);
    }

    // `id TOOLBAR width, height BEGIN BUTTON id ... SEPARATOR ... END`. A button id of 0
    // would read back as a separator, so it is refused.
    RcToolBar ToolBar(std::int64_t id) {
        RcToolBar bar;
        SkipMemoryFlags();
        auto size = [&](const char* what) {
            std::int64_t v = Expr();
            if (v <= 0 || v > 0x7FFF)
                throw m_lex.Error("tool bar " + std::to_string(id) + ": " + what + " out of range");
            return static_cast<std::uint16_t>(v);
        };
        bar.width = size("image width");
        Expect(",");
        bar.height = size("image height");
        ExpectBegin("a tool bar");
        for (;;) {
            if (m_t.kind == Tok::End)
                throw m_lex.Error("tool bar " + std::to_string(id) + " without END");
            if (HandleDirectiveOrSkip())
                continue;
            if (AtEnd()) {
                Advance();
                return bar;
            }
            if (IsWord("SEPARATOR")) {
                Advance();
                bar.items.push_back(0);
                continue;
            }
            if (!IsWord("BUTTON"))
                throw m_lex.Error("expected BUTTON or SEPARATOR in a tool bar, found '" + m_t.text + "'");
            Advance();
            std::uint32_t button = Id16(Expr(), "tool bar button");
            if (button == 0)
                throw m_lex.Error("tool bar button id 0 is kept for separators");
            bar.items.push_back(static_cast<std::uint16_t>(button));
        }
    }

    std::vector<RcAccel> Accelerators() {
        ExpectBegin("an accelerator table");
        std::vector<RcAccel> entries;
        for (;;) {
            if (m_t.kind == Tok::End)
                throw m_lex.Error("accelerator table without END");
            if (HandleDirectiveOrSkip())
                continue;
            if (AtEnd()) {
                Advance();
                return entries;
            }
            entries.push_back(Accelerator());
        }
    }

    // `event, id [, type] [, options]`: the event is a character in quotes ("a", "^C" for
    // a control character) or a key number (often a VK_ constant).
    RcAccel Accelerator() {
        RcAccel a;
        std::int64_t key;
        bool quoted = m_t.kind == Tok::String;
        bool control = false;
        if (quoted) {
            std::u16string text = DecodeRcString(m_t.text);
            Advance();
            if (text.size() == 2 && text[0] == u'^' && std::isalpha(static_cast<unsigned char>(text[1]))) {
                key = std::toupper(static_cast<unsigned char>(text[1])) - 'A' + 1;
                control = true;
            } else if (text.size() == 1) {
                key = text[0];
            } else {
                throw m_lex.Error("an accelerator key is one character or ^ and a letter");
            }
        } else {
            key = Expr();
        }
        Expect(",");
        a.command = static_cast<std::uint16_t>(Id16(Expr(), "accelerator command"));
        bool virtKey = false, ascii = false;
        while (IsPunct(",")) {
            Advance();
            if (m_t.kind != Tok::Ident)
                throw m_lex.Error("expected an accelerator option");
            const std::string& o = m_t.text;
            if (o == "VIRTKEY")
                virtKey = true;
            else if (o == "ASCII")
                ascii = true;
            else if (o == "NOINVERT")
                a.flags |= 0x02;
            else if (o == "SHIFT")
                a.flags |= 0x04;
            else if (o == "CONTROL")
                a.flags |= 0x08;
            else if (o == "ALT")
                a.flags |= 0x10;
            else
                throw m_lex.Error("unknown accelerator option '" + o + "'");
            Advance();
        }
        if (virtKey && ascii)
            throw m_lex.Error("an accelerator is either VIRTKEY or ASCII");
        if (virtKey) {
            if (control)
                throw m_lex.Error("a ^ key cannot be VIRTKEY");
            // Virtual keys of letters are the upper-case letters.
            if (quoted && key >= 'a' && key <= 'z')
                key -= 'a' - 'A';
            a.flags |= 0x01;
        } else if (a.flags & 0x0C) {
            throw m_lex.Error("SHIFT and CONTROL need VIRTKEY");
        }
        if (key < 0 || key > 0xFFFF)
            throw m_lex.Error("accelerator key out of range");
        a.key = static_cast<std::uint16_t>(key);
        return a;
    }

    // expr := term (('+'|'-'|'|'|'&') term)*; without '|' where a caller gives it its own meaning.
    std::int64_t Expr(bool withOr = true) {
        std::int64_t v = Term();
        for (;;) {
            if (IsPunct("+")) {
                Advance();
                v += Term();
            } else if (IsPunct("-")) {
                Advance();
                v -= Term();
            } else if (withOr && IsPunct("|")) {
                Advance();
                v |= Term();
            } else if (IsPunct("&")) {
                Advance();
                v &= Term();
            } else {
                return v;
            }
        }
    }

    std::int64_t Term() {
        if (IsPunct("(")) {
            Advance();
            std::int64_t v = Expr();
            Expect(")");
            return v;
        }
        if (IsPunct("-")) {
            Advance();
            return -Term();
        }
        if (IsPunct("~") || IsWord("NOT")) {
            Advance();
            return ~Term();
        }
        if (m_t.kind == Tok::Number) {
            std::int64_t v = m_t.number;
            Advance();
            return v;
        }
        if (m_t.kind == Tok::Ident) {
            auto it = m_p.m_symbols.find(m_t.text);
            if (it == m_p.m_symbols.end())
                throw m_lex.Error("unknown symbol " + m_t.text);
            Advance();
            return it->second;
        }
        throw m_lex.Error("expected a number");
    }

    void Directive(const std::string& line) {
        std::string d = Trim(line);
        std::string word = d.substr(0, d.find_first_of(" \t"));
        std::string rest = Trim(d.substr(word.size()));
        if (word == "endif") {
            if (m_conditions.empty())
                throw m_lex.Error("#endif without #if");
            if (m_conditions.back())
                --m_skipDepth;
            m_conditions.pop_back();
            return;
        }
        if (word == "else") {
            if (m_conditions.empty())
                throw m_lex.Error("#else without #if");
            bool wasSkipping = m_conditions.back();
            m_skipDepth += wasSkipping ? -1 : 1;
            m_conditions.back() = !wasSkipping;
            return;
        }
        if (word == "ifdef" || word == "ifndef" || word == "if") {
            bool truth;
            if (word == "if") {
                std::string r = Trim(rest);
                if (r.empty())
                    throw m_lex.Error("#if without a condition");
                if (std::isdigit(static_cast<unsigned char>(r[0])))
                    truth = std::stoll(r, nullptr, 0) != 0;
                else {
                    auto it = m_p.m_symbols.find(r);
                    truth = it != m_p.m_symbols.end() && it->second != 0;
                }
            } else {
                bool defined = m_p.m_defined.count(rest) != 0;
                truth = word == "ifdef" ? defined : !defined;
            }
            bool skip = !truth;
            m_conditions.push_back(skip);
            if (skip)
                ++m_skipDepth;
            return;
        }
        if (m_skipDepth > 0)
            return;
        if (word == "include") {
            std::string file = rest;
            if (file.size() >= 2 && (file.front() == '"' || file.front() == '<'))
                file = file.substr(1, file.size() - 2);
            // System headers of the Windows tool chain have no meaning here.
            if (file.find(".h") == std::string::npos || file == "afxres.h" || file == "winres.h" ||
                file == "windows.h")
                return;
            m_p.ReadHeaderFile(m_dir.empty() ? file : m_dir + "/" + file);
            return;
        }
        if (word == "define") {
            m_p.ReadHeaderText("#define " + rest + "\n", "<script>");
            return;
        }
        if (word == "undef") {
            m_p.m_symbols.erase(rest);
            m_p.m_defined.erase(rest);
            return;
        }
        if (word == "pragma")
            return;
        throw m_lex.Error("unsupported directive #" + word);
    }

    RcParser& m_p;
    Lexer m_lex;
    std::string m_dir;
    Token m_t;
    std::vector<bool> m_conditions; // true where that level skips
    int m_skipDepth = 0;
};

RcParser::RcParser() {
    static const std::pair<const char*, std::int64_t> builtins[] = {
        // Menu item types and states.
        {"MFT_STRING", 0x0},
        {"MFT_BITMAP", 0x4},
        {"MFT_MENUBARBREAK", 0x20},
        {"MFT_MENUBREAK", 0x40},
        {"MFT_OWNERDRAW", 0x100},
        {"MFT_RADIOCHECK", 0x200},
        {"MFT_SEPARATOR", 0x800},
        {"MFT_RIGHTORDER", 0x2000},
        {"MFT_RIGHTJUSTIFY", 0x4000},
        {"MFS_ENABLED", 0x0},
        {"MFS_UNCHECKED", 0x0},
        {"MFS_UNHILITE", 0x0},
        {"MFS_GRAYED", 0x3},
        {"MFS_DISABLED", 0x3},
        {"MFS_CHECKED", 0x8},
        {"MFS_HILITE", 0x80},
        {"MFS_DEFAULT", 0x1000},
        // Window, dialog and control styles for dialog templates.
        {"WS_OVERLAPPED", 0x0},
        {"WS_POPUP", 0x80000000},
        {"WS_CHILD", 0x40000000},
        {"WS_MINIMIZE", 0x20000000},
        {"WS_VISIBLE", 0x10000000},
        {"WS_DISABLED", 0x08000000},
        {"WS_CLIPSIBLINGS", 0x04000000},
        {"WS_CLIPCHILDREN", 0x02000000},
        {"WS_MAXIMIZE", 0x01000000},
        {"WS_CAPTION", 0x00C00000},
        {"WS_BORDER", 0x00800000},
        {"WS_DLGFRAME", 0x00400000},
        {"WS_VSCROLL", 0x00200000},
        {"WS_HSCROLL", 0x00100000},
        {"WS_SYSMENU", 0x00080000},
        {"WS_THICKFRAME", 0x00040000},
        {"WS_GROUP", 0x00020000},
        {"WS_TABSTOP", 0x00010000},
        {"WS_MINIMIZEBOX", 0x00020000},
        {"WS_MAXIMIZEBOX", 0x00010000},
        {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
        {"WS_POPUPWINDOW", 0x80880000},
        {"WS_EX_DLGMODALFRAME", 0x1},
        {"WS_EX_NOPARENTNOTIFY", 0x4},
        {"WS_EX_TOPMOST", 0x8},
        {"WS_EX_ACCEPTFILES", 0x10},
        {"WS_EX_TRANSPARENT", 0x20},
        {"WS_EX_TOOLWINDOW", 0x80},
        {"WS_EX_WINDOWEDGE", 0x100},
        {"WS_EX_CLIENTEDGE", 0x200},
        {"WS_EX_CONTEXTHELP", 0x400},
        {"WS_EX_RIGHT", 0x1000},
        {"WS_EX_CONTROLPARENT", 0x10000},
        {"WS_EX_STATICEDGE", 0x20000},
        {"WS_EX_APPWINDOW", 0x40000},
        {"DS_ABSALIGN", 0x1},
        {"DS_SYSMODAL", 0x2},
        {"DS_3DLOOK", 0x4},
        {"DS_FIXEDSYS", 0x8},
        {"DS_NOFAILCREATE", 0x10},
        {"DS_LOCALEDIT", 0x20},
        {"DS_SETFONT", 0x40},
        {"DS_MODALFRAME", 0x80},
        {"DS_NOIDLEMSG", 0x100},
        {"DS_SETFOREGROUND", 0x200},
        {"DS_CONTROL", 0x400},
        {"DS_CENTER", 0x800},
        {"DS_CENTERMOUSE", 0x1000},
        {"DS_CONTEXTHELP", 0x2000},
        {"DS_SHELLFONT", 0x48},
        {"BS_PUSHBUTTON", 0x0},
        {"BS_DEFPUSHBUTTON", 0x1},
        {"BS_CHECKBOX", 0x2},
        {"BS_AUTOCHECKBOX", 0x3},
        {"BS_RADIOBUTTON", 0x4},
        {"BS_3STATE", 0x5},
        {"BS_AUTO3STATE", 0x6},
        {"BS_GROUPBOX", 0x7},
        {"BS_USERBUTTON", 0x8},
        {"BS_AUTORADIOBUTTON", 0x9},
        {"BS_PUSHBOX", 0xA},
        {"BS_OWNERDRAW", 0xB},
        {"BS_LEFTTEXT", 0x20},
        {"BS_RIGHTBUTTON", 0x20},
        {"BS_TEXT", 0x0},
        {"BS_ICON", 0x40},
        {"BS_BITMAP", 0x80},
        {"BS_LEFT", 0x100},
        {"BS_RIGHT", 0x200},
        {"BS_CENTER", 0x300},
        {"BS_TOP", 0x400},
        {"BS_BOTTOM", 0x800},
        {"BS_VCENTER", 0xC00},
        {"BS_PUSHLIKE", 0x1000},
        {"BS_MULTILINE", 0x2000},
        {"BS_NOTIFY", 0x4000},
        {"BS_FLAT", 0x8000},
        {"ES_LEFT", 0x0},
        {"ES_CENTER", 0x1},
        {"ES_RIGHT", 0x2},
        {"ES_MULTILINE", 0x4},
        {"ES_UPPERCASE", 0x8},
        {"ES_LOWERCASE", 0x10},
        {"ES_PASSWORD", 0x20},
        {"ES_AUTOVSCROLL", 0x40},
        {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100},
        {"ES_OEMCONVERT", 0x400},
        {"ES_READONLY", 0x800},
        {"ES_WANTRETURN", 0x1000},
        {"ES_NUMBER", 0x2000},
        {"SS_LEFT", 0x0},
        {"SS_CENTER", 0x1},
        {"SS_RIGHT", 0x2},
        {"SS_ICON", 0x3},
        {"SS_BLACKRECT", 0x4},
        {"SS_GRAYRECT", 0x5},
        {"SS_WHITERECT", 0x6},
        {"SS_BLACKFRAME", 0x7},
        {"SS_GRAYFRAME", 0x8},
        {"SS_WHITEFRAME", 0x9},
        {"SS_USERITEM", 0xA},
        {"SS_SIMPLE", 0xB},
        {"SS_LEFTNOWORDWRAP", 0xC},
        {"SS_OWNERDRAW", 0xD},
        {"SS_BITMAP", 0xE},
        {"SS_ENHMETAFILE", 0xF},
        {"SS_ETCHEDHORZ", 0x10},
        {"SS_ETCHEDVERT", 0x11},
        {"SS_ETCHEDFRAME", 0x12},
        {"SS_REALSIZECONTROL", 0x40},
        {"SS_NOPREFIX", 0x80},
        {"SS_NOTIFY", 0x100},
        {"SS_CENTERIMAGE", 0x200},
        {"SS_RIGHTJUST", 0x400},
        {"SS_REALSIZEIMAGE", 0x800},
        {"SS_SUNKEN", 0x1000},
        {"SS_EDITCONTROL", 0x2000},
        {"SS_ENDELLIPSIS", 0x4000},
        {"SS_PATHELLIPSIS", 0x8000},
        {"SS_WORDELLIPSIS", 0xC000},
        {"CBS_SIMPLE", 0x1},
        {"CBS_DROPDOWN", 0x2},
        {"CBS_DROPDOWNLIST", 0x3},
        {"CBS_OWNERDRAWFIXED", 0x10},
        {"CBS_OWNERDRAWVARIABLE", 0x20},
        {"CBS_AUTOHSCROLL", 0x40},
        {"CBS_OEMCONVERT", 0x80},
        {"CBS_SORT", 0x100},
        {"CBS_HASSTRINGS", 0x200},
        {"CBS_NOINTEGRALHEIGHT", 0x400},
        {"CBS_DISABLENOSCROLL", 0x800},
        {"CBS_UPPERCASE", 0x2000},
        {"CBS_LOWERCASE", 0x4000},
        {"LBS_NOTIFY", 0x1},
        {"LBS_SORT", 0x2},
        {"LBS_NOREDRAW", 0x4},
        {"LBS_MULTIPLESEL", 0x8},
        {"LBS_OWNERDRAWFIXED", 0x10},
        {"LBS_OWNERDRAWVARIABLE", 0x20},
        {"LBS_HASSTRINGS", 0x40},
        {"LBS_USETABSTOPS", 0x80},
        {"LBS_NOINTEGRALHEIGHT", 0x100},
        {"LBS_MULTICOLUMN", 0x200},
        {"LBS_WANTKEYBOARDINPUT", 0x400},
        {"LBS_EXTENDEDSEL", 0x800},
        {"LBS_DISABLENOSCROLL", 0x1000},
        {"LBS_NODATA", 0x2000},
        {"LBS_NOSEL", 0x4000},
        {"LBS_STANDARD", 0xA00003},
        {"SBS_HORZ", 0x0},
        {"SBS_VERT", 0x1},
        {"SBS_TOPALIGN", 0x2},
        {"SBS_LEFTALIGN", 0x2},
        {"SBS_BOTTOMALIGN", 0x4},
        {"SBS_RIGHTALIGN", 0x4},
        {"SBS_SIZEBOX", 0x8},
        {"SBS_SIZEGRIP", 0x10},
        {"TBS_HORZ", 0x0},
        {"TBS_AUTOTICKS", 0x1},
        {"TBS_VERT", 0x2},
        {"TBS_TOP", 0x4},
        {"TBS_LEFT", 0x4},
        {"TBS_BOTTOM", 0x0},
        {"TBS_RIGHT", 0x0},
        {"TBS_BOTH", 0x8},
        {"TBS_NOTICKS", 0x10},
        {"TBS_ENABLESELRANGE", 0x20},
        {"TBS_FIXEDLENGTH", 0x40},
        {"TBS_NOTHUMB", 0x80},
        {"TBS_TOOLTIPS", 0x100},
        {"UDS_WRAP", 0x1},
        {"UDS_SETBUDDYINT", 0x2},
        {"UDS_ALIGNRIGHT", 0x4},
        {"UDS_ALIGNLEFT", 0x8},
        {"UDS_AUTOBUDDY", 0x10},
        {"UDS_ARROWKEYS", 0x20},
        {"UDS_HORZ", 0x40},
        {"UDS_NOTHOUSANDS", 0x80},
        {"UDS_HOTTRACK", 0x100},
        {"PBS_SMOOTH", 0x1},
        {"PBS_VERTICAL", 0x4},
        {"TCS_TABS", 0x0},
        {"TCS_SINGLELINE", 0x0},
        {"TCS_RIGHTJUSTIFY", 0x0},
        {"TCS_BOTTOM", 0x2},
        {"TCS_FLATBUTTONS", 0x8},
        {"TCS_HOTTRACK", 0x40},
        {"TCS_VERTICAL", 0x80},
        {"TCS_BUTTONS", 0x100},
        {"TCS_MULTILINE", 0x200},
        {"TCS_FIXEDWIDTH", 0x400},
        {"TCS_OWNERDRAWFIXED", 0x2000},
        {"TCS_TOOLTIPS", 0x4000},
        {"TCS_FOCUSNEVER", 0x8000},
        {"LVS_ICON", 0x0},
        {"LVS_REPORT", 0x1},
        {"LVS_SMALLICON", 0x2},
        {"LVS_LIST", 0x3},
        {"LVS_SINGLESEL", 0x4},
        {"LVS_SHOWSELALWAYS", 0x8},
        {"LVS_SORTASCENDING", 0x10},
        {"LVS_SORTDESCENDING", 0x20},
        {"LVS_SHAREIMAGELISTS", 0x40},
        {"LVS_NOLABELWRAP", 0x80},
        {"LVS_AUTOARRANGE", 0x100},
        {"LVS_EDITLABELS", 0x200},
        {"LVS_OWNERDRAWFIXED", 0x400},
        {"LVS_ALIGNLEFT", 0x800},
        {"LVS_ALIGNTOP", 0x0},
        {"LVS_OWNERDATA", 0x1000},
        {"LVS_NOSCROLL", 0x2000},
        {"LVS_NOCOLUMNHEADER", 0x4000},
        {"LVS_NOSORTHEADER", 0x8000},
        {"IDOK", 1},
        {"IDCANCEL", 2},
        {"IDABORT", 3},
        {"IDRETRY", 4},
        {"IDIGNORE", 5},
        {"IDYES", 6},
        {"IDNO", 7},
        {"IDCLOSE", 8},
        {"IDHELP", 9},
        {"IDC_STATIC", -1},
        // Virtual keys.
        {"VK_LBUTTON", 0x01},
        {"VK_RBUTTON", 0x02},
        {"VK_CANCEL", 0x03},
        {"VK_MBUTTON", 0x04},
        {"VK_BACK", 0x08},
        {"VK_TAB", 0x09},
        {"VK_CLEAR", 0x0C},
        {"VK_RETURN", 0x0D},
        {"VK_SHIFT", 0x10},
        {"VK_CONTROL", 0x11},
        {"VK_MENU", 0x12},
        {"VK_PAUSE", 0x13},
        {"VK_CAPITAL", 0x14},
        {"VK_ESCAPE", 0x1B},
        {"VK_SPACE", 0x20},
        {"VK_PRIOR", 0x21},
        {"VK_NEXT", 0x22},
        {"VK_END", 0x23},
        {"VK_HOME", 0x24},
        {"VK_LEFT", 0x25},
        {"VK_UP", 0x26},
        {"VK_RIGHT", 0x27},
        {"VK_DOWN", 0x28},
        {"VK_SELECT", 0x29},
        {"VK_PRINT", 0x2A},
        {"VK_EXECUTE", 0x2B},
        {"VK_SNAPSHOT", 0x2C},
        {"VK_INSERT", 0x2D},
        {"VK_DELETE", 0x2E},
        {"VK_HELP", 0x2F},
        {"VK_APPS", 0x5D},
        {"VK_MULTIPLY", 0x6A},
        {"VK_ADD", 0x6B},
        {"VK_SEPARATOR", 0x6C},
        {"VK_SUBTRACT", 0x6D},
        {"VK_DECIMAL", 0x6E},
        {"VK_DIVIDE", 0x6F},
        {"VK_NUMLOCK", 0x90},
        {"VK_SCROLL", 0x91},
        {"VK_OEM_1", 0xBA},
        {"VK_OEM_PLUS", 0xBB},
        {"VK_OEM_COMMA", 0xBC},
        {"VK_OEM_MINUS", 0xBD},
        {"VK_OEM_PERIOD", 0xBE},
        {"VK_OEM_2", 0xBF},
        {"VK_OEM_3", 0xC0},
        {"VK_OEM_4", 0xDB},
        {"VK_OEM_5", 0xDC},
        {"VK_OEM_6", 0xDD},
        {"VK_OEM_7", 0xDE},
    };
    for (const auto& [name, value] : builtins) {
        m_symbols[name] = value;
        m_defined.insert(name);
    }
    for (int k = 0; k <= 9; ++k) {
        m_symbols["VK_NUMPAD" + std::to_string(k)] = 0x60 + k;
        m_defined.insert("VK_NUMPAD" + std::to_string(k));
    }
    for (int k = 1; k <= 24; ++k) {
        m_symbols["VK_F" + std::to_string(k)] = 0x6F + k;
        m_defined.insert("VK_F" + std::to_string(k));
    }
}

void RcParser::ReadHeaderFile(const std::string& path) {
    ReadHeaderText(ReadFile(path), path);
}

void RcParser::ReadHeaderText(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = Trim(line);
        if (t.rfind("#define", 0) != 0)
            continue;
        std::string rest = Trim(t.substr(7));
        std::size_t e = 0;
        while (e < rest.size() && IsIdentChar(rest[e]))
            ++e;
        std::string sym = rest.substr(0, e);
        std::string value = Trim(rest.substr(e));
        if (auto c = value.find("//"); c != std::string::npos)
            value = Trim(value.substr(0, c));
        if (sym.empty())
            continue;
        m_defined.insert(sym);
        if (value.empty())
            continue; // a flag such as an include guard: defined, but no id
        // Flags and texts (#define NAME "x") are no ids; only numeric values count.
        if (value.front() != '(' && value.front() != '-' && value.front() != '~' &&
            !std::isdigit(static_cast<unsigned char>(value.front())) && !IsIdentStart(value.front()))
            continue;
        m_symbols[sym] = EvaluateExpression(value, name + ":" + std::to_string(lineNo));
    }
}

std::int64_t RcParser::EvaluateExpression(const std::string& text, const std::string& where) {
    RcScriptReader reader(*this, text, where, "");
    return reader.WholeExpression();
}

void RcParser::ParseScript(const std::string& text, const std::string& name, const std::string& dir) {
    RcScriptReader reader(*this, text, name, dir);
    reader.Run();
}

void RcParser::ParseScriptFile(const std::string& path) {
    std::string dir;
    if (auto p = path.find_last_of('/'); p != std::string::npos)
        dir = path.substr(0, p);
    ParseScript(ReadFile(path), path, dir);
}
