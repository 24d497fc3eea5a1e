// Reader of the subset of the resource-script language that resources/uPEXa.rc uses.
// Unknown statements are errors, so nothing in the script is silently dropped.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

struct RcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RcString {
    std::uint32_t id = 0;
    std::u16string text;
};

struct RcScript {
    std::vector<RcString> strings; // sorted by id, ids unique
};

class RcParser {
public:
    // Reads `#define NAME value` lines of a header into the symbol table.
    void ReadHeaderFile(const std::string& path);
    void ReadHeaderText(const std::string& text, const std::string& name);
    // Parses a script; `name` is used in messages, `dir` resolves #include.
    void ParseScript(const std::string& text, const std::string& name, const std::string& dir);
    void ParseScriptFile(const std::string& path);

    // Value of an id expression (numbers, symbols, + - | & ~ NOT, parentheses).
    std::int64_t EvaluateExpression(const std::string& text, const std::string& where);

    const RcScript& Script() const { return m_script; }
    const std::map<std::string, std::int64_t>& Symbols() const { return m_symbols; }

private:
    std::map<std::string, std::int64_t> m_symbols;
    std::set<std::string> m_defined; // every defined name, with or without a value
    RcScript m_script;
    friend class RcScriptReader;
};

// Decodes the body of a resource-script string literal (between the quotes, UTF-8).
std::u16string DecodeRcString(const std::string& body);
