/*
 * Keeps a parsed copy of one INI file and brings it up to date on each read or write of a value.
 * Refresh compares the file's identity with the one last seen and parses again when they differ;
 * reads then decode the stored line, while writes change the lines and Save rewrites the whole
 * file. Values stay in encoded form in memory and are decoded on reading, and untouched lines go
 * back out as they were read. Public calls take m_lock; Refresh, Save and SetValue rely on the
 * caller holding it, because the mutex is not recursive.
 */
#include "platform/system/Profile.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/CaseFold.h"
#include "platform/system/Utf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

bool SameName(std::u16string_view a, std::u16string_view b) {
    return EqualsNoCaseSimple(a, b);
}

void AppendUnit(std::u16string& out, char16_t c) {
    static const char16_t hex[] = u"0123456789abcdef";
    out += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(c >> shift) & 0xF];
}

// Escapes what the line structure cannot carry: the backslash, line breaks and other
// controls, unpaired surrogates (no UTF-8 form), and the characters in `special`.
std::u16string Escape(std::u16string_view text, std::u16string_view special) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A proper surrogate pair is copied whole and i moves past its second half; otherwise each
        // half would be taken for an unpaired one below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out += c;
            out += text[++i];
            continue;
        }
        switch (c) {
        case u'\\':
            out += u"\\\\";
            continue;
        case u'\n':
            out += u"\\n";
            continue;
        case u'\r':
            out += u"\\r";
            continue;
        case u'\t':
            out += u"\\t";
            continue;
        case 0:
            out += u"\\0";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) ||
            special.find(c) != std::u16string_view::npos)
            AppendUnit(out, c);
        else
            out += c;
    }
    return out;
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::u16string Unescape(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char16_t n = text[i + 1];
        switch (n) {
        case u'n':
            out += u'\n';
            ++i;
            continue;
        case u'r':
            out += u'\r';
            ++i;
            continue;
        case u't':
            out += u'\t';
            ++i;
            continue;
        case u'0':
            out += char16_t(0);
            ++i;
            continue;
        case u'u':
            if (i + 5 < text.size()) {
                int v = 0;
                bool ok = true;
                for (std::size_t k = 2; k < 6; ++k) {
                    int h = HexValue(text[i + k]);
                    ok = ok && h >= 0;
                    v = v * 16 + (h < 0 ? 0 : h);
                }
                if (ok) {
                    out += static_cast<char16_t>(v);
                    i += 5;
                    continue;
                }
            }
            break;
        default:
            // \\, \", \=, \] and any other escaped character stand for themselves.
            out += n;
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Missing comes from Data::Get when there is no such line; Decode itself falls back to Text.
enum class Kind { Missing, Text, Integer, Binary };

// Only the member that matches `kind` is filled; the others keep their defaults.
struct Value {
    Kind kind = Kind::Missing;
    std::u16string text;
    std::uint32_t integer = 0;
    std::vector<BYTE> bytes;
};

// Tries the quoted, dword and hex forms in turn. A value that starts like one of them but is
// malformed, such as "dword:xyz", ends up as the plain text it shows, without unescaping.
Value Decode(const std::string& encoded) {
    Value v;
    // The size check stops a single quote character from counting as both the opening and the
    // closing one.
    if (encoded.size() >= 2 && encoded.front() == '"' && encoded.back() == '"') {
        v.kind = Kind::Text;
        v.text = Unescape(Utf8ToUtf16(std::string_view(encoded).substr(1, encoded.size() - 2)));
        return v;
    }
    if (encoded.rfind("dword:", 0) == 0) {
        std::string digits = Trim(encoded.substr(6));
        // Eight hex digits are the most that fit 32 bits, so strtoul cannot overflow the field:
        // "0000000a" gives 10.
        if (!digits.empty() && digits.size() <= 8 &&
            digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
            v.kind = Kind::Integer;
            v.integer = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
            return v;
        }
    }
    if (encoded.rfind("hex:", 0) == 0) {
        std::vector<BYTE> bytes;
        bool ok = true;
        std::string rest = encoded.substr(4);
        std::size_t pos = 0;
        // Each item must be exactly two hex digits once trimmed. "hex:" alone skips the loop and
        // gives an empty block, while one bad item rejects the whole list.
        while (ok && pos < rest.size()) {
            std::size_t comma = rest.find(',', pos);
            std::string item =
                Trim(rest.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
            ok = item.size() == 2 && HexValue(static_cast<unsigned char>(item[0])) >= 0 &&
                 HexValue(static_cast<unsigned char>(item[1])) >= 0;
            if (ok)
                bytes.push_back(static_cast<BYTE>(HexValue(static_cast<unsigned char>(item[0])) * 16 +
                                                  HexValue(static_cast<unsigned char>(item[1]))));
            pos = comma == std::string::npos ? rest.size() : comma + 1;
        }
        if (ok) {
            v.kind = Kind::Binary;
            v.bytes = std::move(bytes);
            return v;
        }
    }
    v.kind = Kind::Text;
    v.text = Utf8ToUtf16(encoded);
    return v;
}

std::string EncodeText(std::u16string_view text) {
    return "\"" + Utf16ToUtf8(Escape(text, u"\"")) + "\"";
}

std::string EncodeInteger(std::uint32_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "dword:%08x", value);
    return buffer;
}

std::string EncodeBinary(const BYTE* data, std::size_t size) {
    // Bytes 1, 2 and 255 give "hex:01,02,ff"; a size of 0 gives "hex:", which Decode reads as an
    // empty block.
    static const char hex[] = "0123456789abcdef";
    std::string out = "hex:";
    for (std::size_t i = 0; i < size; ++i) {
        if (i)
            out += ',';
        out += hex[data[i] >> 4];
        out += hex[data[i] & 0xF];
    }
    return out;
}

std::string EncodeKey(std::u16string_view key) {
    std::u16string escaped = Escape(key, u"=");
    // Leading characters that would make the line a comment or a section, and spaces
    // that a reader would trim, are written as escapes.
    if (!escaped.empty() &&
        (escaped[0] == u';' || escaped[0] == u'#' || escaped[0] == u'[' || escaped[0] == u' ')) {
        std::u16string head;
        AppendUnit(head, escaped[0]);
        escaped = head + escaped.substr(1);
    }
    if (!escaped.empty() && escaped.back() == u' ') {
        escaped.pop_back();
        AppendUnit(escaped, u' ');
    }
    return Utf16ToUtf8(escaped);
}

// The position of the first '=' that is not escaped, or npos.
std::size_t FindKeyEnd(const std::string& line) {
    // A backslash also skips the character after it, so in a\=b=1 the result is 4. Scanning bytes
    // is sound because UTF-8 uses neither '\' nor '=' inside a longer sequence.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string::npos;
}

// One line of a section. Comments, blank lines and lines without '=' are held with isValue false,
// so that they can be written back in place.
struct Line {
    bool isValue = false;
    std::u16string key;
    std::string value; // encoded
    std::string raw;   // the line as read; empty once the value is changed
};

struct Section {
    std::u16string name;
    std::string header; // as read; empty for a new section
    std::vector<Line> lines;
};

// Tells whether the file is still the one last parsed. The comparison covers every field, so a
// file renamed over the old one shows by its inode, and an edit in place by size or time. Two
// failed look-ups with the same error are equal too.
struct FileIdentity {
    bool exists = false;
    int error = 0; // of the look-up, when the file does not exist
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeSec = 0;
    long long mtimeNsec = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity Identify(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        id.error = errno;
        return id;
    }
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    return id;
}

// Works from the deepest folder upwards: for "/a/b/c" where just "/a" exists, the recursion makes
// "/a/b" before "/a/b/c". An existing path that is no folder gives false.
bool MakeFolders(const std::string& folder) {
    if (folder.empty())
        return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may create the folder between the stat and
    // the mkdir. New folders are open to their owner alone.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

// The parsed file. The preamble holds the lines before the first section, which are written back
// but not searched for values. `loaded` set to false forces the next Refresh to read again;
// `readable` repeats the outcome of the last attempt.
struct CProfile::Data {
    std::vector<std::string> preamble;
    std::vector<Section> sections;
    FileIdentity identity;
    bool loaded = false;
    bool readable = true;

    // With duplicate names the first section wins. The pointer leads into the vector, so it must
    // not be used after sections are added or removed; the same goes for FindLine and its lines.
    Section* FindSection(std::u16string_view name) {
        for (auto& s : sections)
            if (SameName(s.name, name))
                return &s;
        return nullptr;
    }
    Line* FindLine(std::u16string_view section, std::u16string_view entry) {
        Section* s = FindSection(section);
        if (!s)
            return nullptr;
        for (auto& l : s->lines)
            if (l.isValue && SameName(l.key, entry))
                return &l;
        return nullptr;
    }
    Value Get(std::u16string_view section, std::u16string_view entry) {
        Line* l = FindLine(section, entry);
        return l ? Decode(l->value) : Value{};
    }
    void Parse(const std::string& text) {
        preamble.clear();
        sections.clear();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? text.size() : end + 1;
            // Trim leaves '\r' alone, so it has to go here; otherwise a quoted value would not end
            // in its quote. Text() ends lines with '\n'.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::string trimmed = Trim(line);
            if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
                Section s;
                s.name = Unescape(Utf8ToUtf16(trimmed.substr(1, trimmed.size() - 2)));
                s.header = line;
                sections.push_back(std::move(s));
                continue;
            }
            Line l;
            l.raw = line;
            std::size_t eq = FindKeyEnd(line);
            if (!sections.empty() && !trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#' &&
                eq != std::string::npos) {
                l.isValue = true;
                l.key = Unescape(Utf8ToUtf16(Trim(line.substr(0, eq))));
                l.value = Trim(line.substr(eq + 1));
            }
            if (sections.empty())
                preamble.push_back(line);
            else
                sections.back().lines.push_back(std::move(l));
        }
    }
    std::string Text() const {
        std::string out;
        for (const auto& p : preamble)
            out += p + "\n";
        for (const auto& s : sections) {
            out += s.header.empty() ? "[" + Utf16ToUtf8(Escape(s.name, u"]")) + "]" : s.header;
            out += "\n";
            for (const auto& l : s.lines) {
                // A blank line has an empty raw too, so isValue decides: blank lines go out empty,
                // while new or changed values are built from key and value.
                if (!l.raw.empty() || !l.isValue)
                    out += l.raw;
                else
                    out += EncodeKey(l.key) + "=" + l.value;
                out += "\n";
            }
        }
        return out;
    }
};

// A relative XDG_CONFIG_HOME is ignored. Without HOME as well, the path is relative to the working
// folder.
std::string CProfile::DefaultPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".config";
    return base + "/Tallowmere/uPEXa.ini";
}

// Touches no file; the first call that needs a value loads it.
CProfile::CProfile(std::string nativePath)
    : m_path(std::move(nativePath)), m_data(std::make_unique<Data>()) {}

// Defined here because the unique_ptr needs the complete type of Data to delete it, and the header
// merely declares it.
CProfile::~CProfile() = default;

void CProfile::SetPath(std::string nativePath) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_path = std::move(nativePath);
    // A fresh Data has `loaded` false, so nothing from the previous file can answer for the new
    // one.
    m_data = std::make_unique<Data>();
}

std::string CProfile::GetPath() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_path;
}

// Brings the parsed copy in line with the file and returns false when the file cannot be read. The
// caller holds m_lock.
bool CProfile::Refresh() {
    FileIdentity now = Identify(m_path);
    if (m_data->loaded && now == m_data->identity)
        return m_data->readable;
    m_data->loaded = true;
    // The identity was taken before the contents are read. A change made during the read therefore
    // shows as a difference at the next call and causes another parse.
    m_data->identity = now;
    if (!now.exists) {
        m_data->preamble.clear();
        m_data->sections.clear();
        // A missing file is an empty profile, unless the folder itself cannot be looked at.
        m_data->readable = now.error == ENOENT || now.error == ENOTDIR;
        return m_data->readable;
    }
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        m_data->readable = false;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Copying an empty file sets the fail bit of `text`, not of `in`, so an empty file passes this
    // test and parses to an empty profile.
    if (in.bad()) {
        m_data->readable = false;
        return false;
    }
    m_data->readable = true;
    m_data->Parse(text.str());
    return true;
}

// Writes the whole profile out, making its folder first if needed. The caller holds m_lock and has
// called Refresh, so that the text includes what others wrote before.
bool CProfile::Save() {
    std::size_t slash = m_path.rfind('/');
    std::string text = m_data->Text();
    if ((slash != std::string::npos && slash > 0 && !MakeFolders(m_path.substr(0, slash))) ||
        !WriteFileAtomically(m_path, text.data(), text.size())) {
        // The file is as it was; forget the change so that the next call reloads it.
        m_data->loaded = false;
        return false;
    }
    // Taking the identity of the file just written spares the next call from parsing our own
    // change.
    m_data->identity = Identify(m_path);
    return true;
}

bool CProfile::SetValue(std::u16string_view section, std::u16string_view entry, std::string encoded) {
    if (!Refresh())
        return false;
    if (Line* l = m_data->FindLine(section, entry)) {
        // An identical encoding needs no write, so storing the same value repeatedly leaves the
        // file alone.
        if (l->value == encoded)
            return true;
        l->value = std::move(encoded);
        // With raw empty, Text() builds the line anew from the stored key, so the key keeps its
        // first spelling.
        l->raw.clear();
        return Save();
    }
    Section* s = m_data->FindSection(section);
    if (!s) {
        m_data->sections.push_back(Section{std::u16string(section), {}, {}});
        // Fetched after push_back, which may move the sections in memory.
        s = &m_data->sections.back();
    }
    // New values go after the last value of the section, before trailing blank lines.
    std::size_t at = s->lines.size();
    // For lines A=1, blank, blank, `at` goes from 3 to 1 and the new value lands right below A. A
    // trailing comment stops the walk, so the value then follows the comment.
    while (at > 0 && !s->lines[at - 1].isValue && Trim(s->lines[at - 1].raw).empty())
        --at;
    Line l;
    l.isValue = true;
    l.key = std::u16string(entry);
    l.value = std::move(encoded);
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(l));
    return Save();
}

UINT CProfile::GetInt(std::u16string_view section, std::u16string_view entry, int defaultValue) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The result is not checked: if the file cannot be read, the look-up works on what is in
    // memory. The writing calls do check it.
    Refresh();
    Value v = m_data->Get(section, entry);
    if (v.kind == Kind::Integer)
        return v.integer;
    if (v.kind == Kind::Text) {
        std::string digits = Trim(Utf16ToUtf8(v.text));
        if (!digits.empty()) {
            errno = 0;
            char* end = nullptr;
            long long n = std::strtoll(digits.c_str(), &end, 10);
            // The whole text must be a number. The range covers signed and unsigned 32-bit values,
            // so "-1" and "4294967295" both return 0xFFFFFFFF, while "12abc" gives the default.
            if (end && *end == 0 && errno == 0 && n >= INT32_MIN && n <= UINT32_MAX)
                return static_cast<UINT>(n);
        }
    }
    return static_cast<UINT>(defaultValue);
}

bool CProfile::WriteInt(std::u16string_view section, std::u16string_view entry, int value) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Negative numbers are stored as their 32-bit pattern: -1 becomes dword:ffffffff, and GetInt
    // returns the same bits.
    return SetValue(section, entry, EncodeInteger(static_cast<std::uint32_t>(value)));
}

std::u16string CProfile::GetString(std::u16string_view section, std::u16string_view entry,
                                   std::u16string_view defaultValue) {
    std::lock_guard<std::mutex> guard(m_lock);
    Refresh();
    Value v = m_data->Get(section, entry);
    // Integers and binary blocks are not turned into text; they give the default.
    return v.kind == Kind::Text ? v.text : std::u16string(defaultValue);
}

// Takes no lock itself, since each function it calls locks m_lock and a second lock by the same
// thread would hang.
bool CProfile::WriteString(const char16_t* section, const char16_t* entry, const char16_t* value) {
    if (!section)
        return false;
    if (!entry)
        return DeleteSection(section);
    if (!value)
        return DeleteEntry(section, entry);
    // The explicit views select the other overload; passing the pointers on would call this
    // function again without end.
    return WriteString(std::u16string_view(section), std::u16string_view(entry), std::u16string_view(value));
}

bool CProfile::WriteString(std::u16string_view section, std::u16string_view entry,
                           std::u16string_view value) {
    std::lock_guard<std::mutex> guard(m_lock);
    return SetValue(section, entry, EncodeText(value));
}

bool CProfile::GetBinary(std::u16string_view section, std::u16string_view entry, std::vector<BYTE>& data) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Cleared first, so a false result leaves the caller with an empty block rather than old
    // bytes.
    data.clear();
    Refresh();
    Value v = m_data->Get(section, entry);
    if (v.kind != Kind::Binary)
        return false;
    data = std::move(v.bytes);
    return true;
}

bool CProfile::WriteBinary(std::u16string_view section, std::u16string_view entry, const void* data,
                           UINT bytes) {
    // A null pointer is accepted with a length of 0 and stores an empty block.
    if (!data && bytes)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return SetValue(section, entry, EncodeBinary(static_cast<const BYTE*>(data), bytes));
}

bool CProfile::HasEntry(std::u16string_view section, std::u16string_view entry) {
    std::lock_guard<std::mutex> guard(m_lock);
    Refresh();
    return m_data->FindLine(section, entry) != nullptr;
}

bool CProfile::DeleteEntry(std::u16string_view section, std::u16string_view entry) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Refresh())
        return false;
    Section* s = m_data->FindSection(section);
    if (!s)
        return true;
    bool removed = false;
    // Removes every line of that name in the section, since a remaining duplicate would otherwise
    // take the deleted value's place. After an erase, i already points at the next line.
    for (std::size_t i = 0; i < s->lines.size();) {
        if (s->lines[i].isValue && SameName(s->lines[i].key, entry)) {
            s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    return removed ? Save() : true;
}

bool CProfile::DeleteSection(std::u16string_view section) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!Refresh())
        return false;
    auto& list = m_data->sections;
    std::size_t before = list.size();
    std::erase_if(list, [&](const Section& s) { return SameName(s.name, section); });
    // Removing a section that is not there succeeds without a write. Otherwise all sections of
    // that name go, along with the comments inside them.
    return list.size() == before ? true : Save();
}

std::vector<std::u16string> CProfile::GetEntryNames(std::u16string_view section) {
    std::lock_guard<std::mutex> guard(m_lock);
    Refresh();
    std::vector<std::u16string> names;
    if (Section* s = m_data->FindSection(section))
        for (const auto& l : s->lines)
            if (l.isValue)
                names.push_back(l.key);
    return names;
}

CProfile& AfxGetProfile() {
    // Created on the first call, so the environment variables for the default path are read at
    // that moment. The language makes this initialisation safe across threads.
    static CProfile profile;
    return profile;
}
