// The program's one text type: UTF-16 code units on a standard string, with the
// operations every layer needs (formatting, fields of comma-separated lines, trimming,
// case-insensitive comparison, numbers, string-table texts, the archive string form).
#pragma once

#include "platform/base/WinDef.h"
#include "platform/system/LargeMemory.h"

#include <compare>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class CxxArchive;
class CxxDynamic;
class CxxTString;

// One argument of the printf-style formatting. Arguments are typed, so a format text
// that asks for the wrong kind of value (a string-table text with %s where a number was
// passed) prints something harmless instead of reading stray memory.
class CxxFormatArg {
public:
    enum Kind { None, Signed, Unsigned, Real, Wide, Narrow };

    CxxFormatArg() = default;
    template <std::integral T>
    CxxFormatArg(T v) {
        if constexpr (std::is_same_v<T, bool>) {
            m_kind = Signed;
            m_int = v ? 1 : 0;
        } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> ||
                             std::is_same_v<T, wchar_t>) {
            m_kind = Unsigned;
            m_int = static_cast<std::int64_t>(v);
        } else if constexpr (std::is_signed_v<T>) {
            m_kind = Signed;
            m_int = static_cast<std::int64_t>(v);
        } else {
            m_kind = Unsigned;
            m_int = static_cast<std::int64_t>(static_cast<std::uint64_t>(v));
        }
    }
    template <class E>
    requires std::is_enum_v<E> CxxFormatArg(E v) : CxxFormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
    CxxFormatArg(double v) : m_kind(Real), m_real(v) {}
    CxxFormatArg(float v) : m_kind(Real), m_real(v) {}
    CxxFormatArg(const char16_t* s) : m_kind(Wide), m_wide(s) {
        m_len = s ? std::char_traits<char16_t>::length(s) : 0;
    }
    CxxFormatArg(const std::u16string& s) : m_kind(Wide), m_wide(s.data()), m_len(s.size()) {}
    CxxFormatArg(std::u16string_view s) : m_kind(Wide), m_wide(s.data()), m_len(s.size()) {}
    CxxFormatArg(const char* s) : m_kind(Narrow), m_narrow(s) {
        m_len = s ? std::char_traits<char>::length(s) : 0;
    }
    CxxFormatArg(const std::string& s) : m_kind(Narrow), m_narrow(s.data()), m_len(s.size()) {}

    Kind kind() const { return m_kind; }
    std::int64_t AsInt() const;
    double AsReal() const;
    // The value of a Real argument, for a caller that has checked the kind.
    double RealValue() const { return m_real; }
    bool IsNullText() const { return (m_kind == Wide && !m_wide) || (m_kind == Narrow && !m_narrow); }
    std::u16string_view WideText() const {
        return m_wide ? std::u16string_view(m_wide, m_len) : std::u16string_view();
    }
    std::string_view NarrowText() const {
        return m_narrow ? std::string_view(m_narrow, m_len) : std::string_view();
    }

private:
    Kind m_kind = None;
    std::int64_t m_int = 0;
    double m_real = 0;
    const char16_t* m_wide = nullptr;
    const char* m_narrow = nullptr;
    std::size_t m_len = 0;
};

// Appends the printf-style formatting of the arguments to `out`, without a length limit.
// The conversions are those of the string-table texts (%s %S %c %d %i %u %x %X %o %e %f %g
// %% with flags, width, precision, '*' and the h/l/ll/I64 sizes); numbers always use '.'.
void CxxFormatAppend(std::u16string& out, const char16_t* format, const CxxFormatArg* args,
                     std::size_t count);

// Case folding that does not depend on the process locale (Latin, Greek, Cyrillic).
char16_t CxxToLower(char16_t c);
char16_t CxxToUpper(char16_t c);
// White space as the wide-character classification has it.
bool CxxIsSpace(char16_t c);

// Bytes to the code units of the same values (Latin-1), and code units to bytes when all
// of them are ASCII (false, with `out` partly written, when one is not).
void CxxWidenBytes(const char* bytes, std::size_t length, char16_t* out);
bool CxxNarrowAscii(const char16_t* units, std::size_t length, char* out);

// The whole text as a decimal number ('.' as the point, whatever the locale); leading
// white space is skipped, anything after the number refuses it.
bool CxxParseDouble(std::u16string_view text, double& out);

class CxxTString : public std::u16string {
public:
    // Formatted results are limited to this many units, as the fixed buffer of the
    // original formatting allowed.
    static constexpr std::size_t kFormatLimit = 1023;

    CxxTString() = default;
    CxxTString(const char16_t* text) : std::u16string(text ? text : u"") {}
    CxxTString(const char16_t* text, std::size_t length) : std::u16string(text, length) {}
    CxxTString(const std::u16string& text) : std::u16string(text) {}
    CxxTString(std::u16string&& text) : std::u16string(std::move(text)) {}
    CxxTString(std::u16string_view text) : std::u16string(text) {}
    CxxTString(std::size_t count, char16_t c) : std::u16string(count, c) {}
    // Each byte becomes the character with the same code (Latin-1).
    explicit CxxTString(const char* narrow) { AssignNarrow(narrow); }

    bool IsEmpty() const { return empty(); }
    int GetLength() const { return static_cast<int>(size()); }

    CxxTString& AssignNarrow(const char* narrow);
    CxxTString& AssignNarrow(std::string_view narrow);
    CxxTString& AssignString(const std::u16string& text) {
        assign(text);
        return *this;
    }

    int CompareNoCase(std::u16string_view text) const;
    bool EqualsNoCase(std::u16string_view text) const { return CompareNoCase(text) == 0; }
    bool Contains(std::u16string_view text) const { return find(text) != npos; }
    void MakeLower();
    void MakeUpper();

    void TrimRight();
    void TrimLeft();
    void Trim() {
        TrimRight();
        TrimLeft();
    }

    template <class... A>
    CxxTString& Format(const char16_t* format, const A&... args) {
        const CxxFormatArg list[] = {CxxFormatArg(args)..., CxxFormatArg()};
        FormatList(false, format, list, sizeof...(A));
        return *this;
    }
    template <class... A>
    CxxTString& AppendFormat(const char16_t* format, const A&... args) {
        const CxxFormatArg list[] = {CxxFormatArg(args)..., CxxFormatArg()};
        FormatList(true, format, list, sizeof...(A));
        return *this;
    }
    void FormatList(bool append, const char16_t* format, const CxxFormatArg* args, std::size_t count);

    // Replaces every occurrence of `find`; inserted text is never searched again.
    // Returns the number of replacements.
    int Replace(std::u16string_view find, std::u16string_view replacement);

    // Comma-separated fields with double quotes protecting separators.
    bool FindSeparator(char16_t separator, std::size_t& position) const;
    bool GetField(CxxTString& out, char16_t separator, int field) const;
    bool GetTrimmedField(CxxTString& out, char16_t separator, int field) const;
    bool Unquote(int depth = 1);

    // The whole text as a decimal number ('.' as the point, whatever the locale).
    bool ParseDouble(double& out) const { return CxxParseDouble(*this, out); }
    // Leading base-10 digits as an unsigned 32-bit number; 0 when there are none.
    std::uint32_t ToULong() const;

    // The number as FormatNumberFixed writes it in a field of 19 characters.
    CxxTString& FormatNumber(double value, int decimals);

    // The string-table text of `id` from the current resource module; true when not empty.
    bool LoadResourceText(UINT id);

    // The archive string form: a length prefix with the UTF-16 marker and the code units.
    void Write(CxxArchive& ar) const { WriteText(ar, *this); }
    void Read(CxxArchive& ar);
    static void WriteText(CxxArchive& ar, std::u16string_view text);
};

// Formats into a new string (limited like CxxTString::Format).
template <class... A>
CxxTString CxxFormat(const char16_t* format, const A&... args) {
    CxxTString s;
    s.Format(format, args...);
    return s;
}

// A text seen where it is kept (an entry of a CxxTStringList): valid until its list changes.
// Converts to CxxTString wherever a string of its own is needed.
class CxxTStringView : public std::u16string_view {
public:
    using std::u16string_view::basic_string_view;
    CxxTStringView(std::u16string_view text) : std::u16string_view(text) {}

    bool IsEmpty() const { return empty(); }
    int GetLength() const { return static_cast<int>(size()); }
    bool ParseDouble(double& out) const { return CxxParseDouble(*this, out); }
    CxxTString Str() const { return CxxTString(static_cast<std::u16string_view>(*this)); }
};

// Storage of code units that grows without clearing what it adds, and in place where the
// allocator can (a large block is remapped rather than copied): a list of a million texts
// read from a file writes each unit once.
class CxxUnitBlock {
public:
    CxxUnitBlock() = default;
    CxxUnitBlock(const CxxUnitBlock&) = delete;
    CxxUnitBlock& operator=(const CxxUnitBlock&) = delete;
    CxxUnitBlock(CxxUnitBlock&& other) noexcept { swap(other); }
    CxxUnitBlock& operator=(CxxUnitBlock&& other) noexcept {
        CxxUnitBlock taken(std::move(other)); // other is left empty
        swap(taken);
        return *this;
    }
    ~CxxUnitBlock();

    char16_t* data() { return m_data; }
    const char16_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }

    // Room for `units` in all.
    void reserve(std::size_t units) {
        if (units > m_capacity)
            Reallocate(units);
    }
    // `count` more units at the end, left for the caller to fill; returns where they start.
    char16_t* Extend(std::size_t count) {
        if (count > m_capacity - m_size)
            Grow(count);
        char16_t* at = m_data + m_size;
        m_size += count;
        return at;
    }
    // The units may be the block's own.
    void append(const char16_t* units, std::size_t count);
    void append(std::u16string_view text) { append(text.data(), text.size()); }
    void push_back(char16_t unit) { *Extend(1) = unit; }
    // Drops the units from `size` on; the room stays.
    void truncate(std::size_t size) {
        if (size < m_size)
            m_size = size;
    }
    void clear() { m_size = 0; }
    void swap(CxxUnitBlock& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    void Grow(std::size_t count);
    void Reallocate(std::size_t capacity);

    char16_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// A list of texts kept in one block of code units with a start and length per entry: a
// table or document of a million texts costs a few allocations instead of a million, and
// its texts are read and written straight between that block and the files. Entries are
// read as views; an entry written through operator[] is copied into the block (a text no
// longer than the one it replaces takes its place, a longer one goes to the end, and the
// block is packed again when more than half of it is unused).
class CxxTStringList {
public:
    using value_type = CxxTString;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using const_reference = CxxTStringView;

    // One entry, writable: assigning a text replaces the entry's text (an entry of the same
    // list may be the source). The view it is refers to the text at the time it was made
    // or last assigned through it.
    class reference : public CxxTStringView {
    public:
        reference(CxxTStringList& list, size_type index)
            : CxxTStringView(list.View(index)), m_list(&list), m_index(index) {}
        reference(const reference&) = default;
        reference& operator=(const reference& other) { return Assign(other); }
        reference& operator=(std::u16string_view text) { return Assign(text); }
        reference& operator=(const char16_t* text) { return Assign(text ? std::u16string_view(text) : u""); }
        template <class... A>
        reference& Format(const char16_t* format, const A&... args) {
            const CxxFormatArg list[] = {CxxFormatArg(args)..., CxxFormatArg()};
            m_list->SetFormatted(m_index, format, list, sizeof...(A));
            return Refresh();
        }

    private:
        reference& Assign(std::u16string_view text) {
            m_list->Set(m_index, text);
            return Refresh();
        }
        reference& Refresh() {
            static_cast<std::u16string_view&>(*this) = m_list->View(m_index);
            return *this;
        }
        CxxTStringList* m_list;
        size_type m_index;
    };

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CxxTString;
        using difference_type = std::ptrdiff_t;
        using List = std::conditional_t<Const, const CxxTStringList, CxxTStringList>;
        using reference = std::conditional_t<Const, CxxTStringView, CxxTStringList::reference>;
        using pointer = void;

        Iterator() = default;
        Iterator(List* list, size_type index) : m_list(list), m_index(index) {}
        operator Iterator<true>() const requires(!Const) { return Iterator<true>(m_list, m_index); }

        reference operator*() const { return (*m_list)[m_index]; }
        reference operator[](difference_type n) const { return (*m_list)[Offset(n)]; }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        Iterator operator++(int) { return Iterator(m_list, m_index++); }
        Iterator& operator--() {
            --m_index;
            return *this;
        }
        Iterator operator--(int) { return Iterator(m_list, m_index--); }
        Iterator& operator+=(difference_type n) {
            m_index = Offset(n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_index <=> b.m_index; }

        size_type Index() const { return m_index; }

    private:
        size_type Offset(difference_type n) const {
            return static_cast<size_type>(static_cast<difference_type>(m_index) + n);
        }
        List* m_list = nullptr;
        size_type m_index = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    CxxTStringList() = default;
    CxxTStringList(std::initializer_list<std::u16string_view> texts);
    explicit CxxTStringList(size_type count) : m_entries(count) {}
    CxxTStringList(size_type count, std::u16string_view fill) { resize(count, fill); }
    CxxTStringList(const CxxTStringList& other);
    CxxTStringList(CxxTStringList&& other) noexcept
        : m_entries(std::move(other.m_entries)), m_units(std::move(other.m_units)),
          m_unused(std::exchange(other.m_unused, 0)) {}
    CxxTStringList& operator=(const CxxTStringList& other);
    CxxTStringList& operator=(CxxTStringList&& other) noexcept {
        CxxTStringList taken(std::move(other));
        swap(taken);
        return *this;
    }
    virtual ~CxxTStringList() = default;

    size_type size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    size_type capacity() const { return m_entries.capacity(); }
    void reserve(size_type entries) {
        if (entries > m_entries.capacity())
            m_entries.reserve(entries);
    }
    // Room for this many more code units, for a caller that knows how much text comes.
    void ReserveUnits(size_type units) { m_units.reserve(m_units.size() + units); }
    // Room for exactly `entries` entries (never fewer than there are), the texts left
    // where they are: for a caller that must give the list a certain room, as the stored
    // forms write it, without copying every text.
    void SetEntryRoom(size_type entries);
    void clear();
    void resize(size_type count) { resize(count, std::u16string_view()); }
    void resize(size_type count, std::u16string_view fill);
    void swap(CxxTStringList& other) noexcept;

    CxxTStringView operator[](size_type index) const { return View(index); }
    reference operator[](size_type index) { return reference(*this, index); }
    CxxTStringView front() const { return View(0); }
    CxxTStringView back() const { return View(size() - 1); }
    reference front() { return (*this)[0]; }
    reference back() { return (*this)[size() - 1]; }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }

    void assign(std::initializer_list<std::u16string_view> texts) {
        CxxTStringList list(texts);
        swap(list);
    }
    template <std::input_iterator It>
    void assign(It first, It last) {
        CxxTStringList list;
        for (; first != last; ++first)
            list.push_back(*first);
        swap(list);
    }
    void assign(size_type count, std::u16string_view fill) {
        CxxTStringList list(count, fill);
        swap(list);
    }
    void push_back(std::u16string_view text);
    void emplace_back(std::u16string_view text) { push_back(text); }
    void pop_back() { erase(end() - 1); }
    iterator insert(const_iterator position, std::u16string_view text);
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last);

    // Replaces the text of entry `index` (which must exist).
    void Set(size_type index, std::u16string_view text);
    // The formatting of CxxTString::Format, straight into entry `index`.
    void SetFormatted(size_type index, const char16_t* format, const CxxFormatArg* args, std::size_t count);
    // Appends an entry of `length` code units left for the caller to fill (valid until the
    // list changes).
    char16_t* AppendUnits(size_type length) {
        // Inline: a table read from a file appends every cell through here.
        Entry e;
        e.start = length ? NextStart(length) : 0;
        e.length = static_cast<std::uint32_t>(length);
        m_entries.push_back(e);
        return length ? m_units.Extend(length) : m_units.data() + m_units.size();
    }

    // Asks the processor for entry `index` (where its text starts and how long it is),
    // without waiting for it, for a reader that walks a few lists side by side; nothing
    // for an index past the end.
    void PrefetchEntry(size_type index) const {
        if (index < m_entries.size())
            __builtin_prefetch(m_entries.data() + index);
    }

    // Appends one text read in the archive string form.
    void ReadBack(CxxArchive& ar);

    friend bool operator==(const CxxTStringList& a, const CxxTStringList& b);
    friend bool operator==(const CxxTStringList& a, const std::vector<CxxTString>& b);

private:
    // Eight bytes an entry: a list's block holds at most 2^32 - 1 units.
    struct Entry {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    CxxTStringView View(size_type index) const {
        const Entry& e = m_entries[index];
        return CxxTStringView(m_units.data() + e.start, e.length);
    }
    // Copies the text to the end of the block and returns where it starts there.
    std::uint32_t Store(std::u16string_view text);
    // Where `count` more units would start at the end of the block; throws when the block
    // would outgrow what an entry can address.
    std::uint32_t NextStart(std::size_t count) const {
        const std::size_t start = m_units.size();
        if (count > UINT32_MAX - start)
            ThrowTooMuchText();
        return static_cast<std::uint32_t>(start);
    }
    [[noreturn]] static void ThrowTooMuchText();
    void Release(std::size_t length);
    void Pack();

    std::vector<Entry, LargeBlockAllocator<Entry>> m_entries;
    CxxUnitBlock m_units;
    std::size_t m_unused = 0; // code units no entry refers to
};

// A serialisable list of strings; trailing empty entries are not stored but come back.
class CxxTStringVector : public CxxTStringList {
public:
    using CxxTStringList::CxxTStringList;
    CxxTStringVector() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// An in-memory text stream open for reading and writing, with independent read and
// write positions (the write position starts at the end).
//
// A wide stream keeps its text as bytes for as long as all of it is ASCII and has only
// been appended to: a table of a million numbers written as text then takes half the
// memory, and goes to an ASCII-compatible file without being converted. Anything else
// (text beyond ASCII, a write before the end, asking for the text as a string) widens it
// once, for good.
template <class CharT>
class CxxTextStream {
public:
    using string_type = std::basic_string<CharT>;
    using int_type = int;
    static constexpr int_type eof_value = -1;

    CxxTextStream() = default;
    explicit CxxTextStream(string_type text)
        : m_text(std::move(text)), m_narrow(false), m_put(m_text.size()) {}
    virtual ~CxxTextStream() = default;

    CxxTextStream& write(const CharT* p, std::size_t n) {
        if (m_narrow) {
            if (m_put == m_bytes.size() && AppendAscii(p, n)) {
                m_put += n;
                return *this;
            }
            Widen();
        }
        if (m_put >= m_text.size()) {
            m_text.append(p, n);
        } else {
            std::size_t overlap = std::min(n, m_text.size() - m_put);
            m_text.replace(m_put, overlap, p, overlap);
            m_text.append(p + overlap, n - overlap);
        }
        m_put += n;
        return *this;
    }
    CxxTextStream& put(CharT c) { return write(&c, 1); }
    CxxTextStream& operator<<(const CharT* s) { return write(s, std::char_traits<CharT>::length(s)); }
    CxxTextStream& operator<<(const string_type& s) { return write(s.data(), s.size()); }
    CxxTextStream& operator<<(std::basic_string_view<CharT> s) { return write(s.data(), s.size()); }
    CxxTextStream& operator<<(CharT c) { return put(c); }

    // The next character, or eof_value (setting the end and failure states).
    int_type get() {
        if (m_failed || m_get >= size()) {
            m_eof = m_failed = true;
            return eof_value;
        }
        return At(m_get++);
    }
    bool get(CharT& c) {
        int_type v = get();
        if (v == eof_value)
            return false;
        c = static_cast<CharT>(v);
        return true;
    }
    int_type peek() const {
        if (m_failed || m_get >= size())
            return eof_value;
        return At(m_get);
    }
    void unget() {
        if (m_get > 0)
            --m_get;
    }

    std::size_t tellg() const { return m_get; }
    void seekg(std::size_t pos) { m_get = std::min(pos, size()); }
    std::size_t tellp() const { return m_put; }
    void seekp(std::size_t pos) { m_put = std::min(pos, size()); }

    bool eof() const { return m_eof; }
    bool fail() const { return m_failed; }
    bool good() const { return !m_eof && !m_failed; }
    explicit operator bool() const { return !m_failed; }
    void clear() { m_eof = m_failed = false; }

    // Room for `n` more characters, so that a long text written piece by piece is not
    // copied again each time it outgrows its storage.
    void reserve_more(std::size_t n) {
        if (m_narrow) {
            m_bytes.reserve(std::max(m_bytes.size(), m_put) + n);
            AdviseLargeBlock(m_bytes.data(), m_bytes.capacity());
        } else {
            m_text.reserve(std::max(m_text.size(), m_put) + n);
            AdviseLargeBlock(m_text.data(), m_text.capacity() * sizeof(CharT));
        }
    }

    // Number of characters held.
    std::size_t size() const { return m_narrow ? m_bytes.size() : m_text.size(); }
    const string_type& str() const {
        Widen();
        return m_text;
    }
    void str(string_type text) {
        m_bytes.clear();
        m_bytes.shrink_to_fit();
        m_narrow = false;
        m_text = std::move(text);
        m_get = 0;
        m_put = m_text.size();
        clear();
    }
    // The whole text as its bytes, while it is held as bytes (every character ASCII).
    bool NarrowText(std::string_view& bytes) const {
        if (!m_narrow)
            return false;
        bytes = m_bytes;
        return true;
    }

private:
    static constexpr bool kNarrows = sizeof(CharT) > 1;

    int_type At(std::size_t i) const {
        if (m_narrow)
            return static_cast<unsigned char>(m_bytes[i]);
        return static_cast<int_type>(static_cast<std::make_unsigned_t<CharT>>(m_text[i]));
    }
    // False, with nothing appended, when the text is not all ASCII.
    bool AppendAscii(const CharT* p, std::size_t n) {
        std::make_unsigned_t<CharT> high = 0;
        for (std::size_t k = 0; k < n; ++k)
            high |= static_cast<std::make_unsigned_t<CharT>>(p[k]);
        if (high >= 0x80)
            return false;
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + n);
        char* out = m_bytes.data() + at;
        for (std::size_t k = 0; k < n; ++k)
            out[k] = static_cast<char>(p[k]);
        return true;
    }
    void Widen() const {
        if (!m_narrow)
            return;
        m_text.assign(m_bytes.begin(), m_bytes.end());
        m_bytes.clear();
        m_bytes.shrink_to_fit();
        m_narrow = false;
    }

    mutable string_type m_text;
    mutable std::string m_bytes;
    mutable bool m_narrow = kNarrows;
    std::size_t m_get = 0;
    std::size_t m_put = 0;
    bool m_eof = false;
    bool m_failed = false;
};

using CxxTStringStream = CxxTextStream<char16_t>;
using CxxStringStream = CxxTextStream<char>;

// Reads one line ended by CR, LF or CR LF. A last line without a line break is still a
// line (one trailing U+0000, the terminator of our text files, is dropped from it).
// False only when nothing is left to read.
bool ReadWideLine(CxxTStringStream& stream, CxxTString& line);

// Number of characters in the whole stream; the read position is left at the start.
template <class CharT>
std::size_t CountStreamChars(CxxTextStream<CharT>& stream) {
    stream.clear();
    stream.seekg(0);
    return stream.size();
}
