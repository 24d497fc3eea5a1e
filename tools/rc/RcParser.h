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

// One entry of a MENU or MENUEX resource. Both forms are kept in the extended form:
// MENU options become the matching type and state bits.
struct RcMenuItem {
    std::uint32_t id = 0;
    std::uint32_t type = 0;  // MFT_* bits (separator, breaks, owner-draw, radio check, right-justify)
    std::uint32_t state = 0; // MFS_* bits (grayed, checked, default)
    std::uint32_t helpId = 0;
    std::u16string text;
    bool popup = false;
    std::vector<RcMenuItem> children;
};

struct RcMenu {
    std::uint32_t id = 0;
    bool extended = false;
    std::vector<RcMenuItem> items;
};

// One accelerator: the flags are the FVIRTKEY/FNOINVERT/FSHIFT/FCONTROL/FALT bits.
struct RcAccel {
    std::uint8_t flags = 0;
    std::uint16_t key = 0;
    std::uint16_t command = 0;
};

struct RcAccelTable {
    std::uint32_t id = 0;
    std::vector<RcAccel> entries;
};

// A resource whose content is a file beside the script (CURSOR, ICON, BITMAP).
struct RcFile {
    std::uint32_t type = 0; // the numeric resource type (RT_CURSOR 1, RT_BITMAP 2, RT_ICON 3)
    std::uint32_t id = 0;
    std::string path;
    std::vector<unsigned char> bytes;
};

// One control of a dialog template. The class is the name given in the script (the
// predefined BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR, COMBOBOX or any registered name); a
// text given as a number (an icon or bitmap id) is kept in textId with an empty text.
struct RcDialogItem {
    std::u16string className;
    std::u16string text;
    std::uint32_t textId = 0;
    bool hasTextId = false;
    std::uint32_t id = 0;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t helpId = 0;
};

// A DIALOG or DIALOGEX template: the size is the client area in dialog units.
struct RcDialog {
    std::uint32_t id = 0;
    bool extended = false;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t helpId = 0;
    std::u16string caption;
    std::uint32_t menuId = 0;
    std::u16string className;
    std::int32_t pointSize = 0; // 0: no FONT statement (the system font)
    std::uint32_t weight = 0;
    bool italic = false;
    std::uint32_t charset = 1;
    std::u16string face;
    std::vector<RcDialogItem> items;
};

// A TOOLBAR resource: the image size and the buttons in order, 0 standing for a separator.
struct RcToolBar {
    std::uint32_t id = 0;
    std::uint16_t width = 0, height = 0;
    std::vector<std::uint16_t> items;
};

struct RcScript {
    std::vector<RcString> strings;          // sorted by id, ids unique
    std::vector<RcMenu> menus;              // sorted by id
    std::vector<RcAccelTable> accelerators; // sorted by id
    std::vector<RcFile> files;              // sorted by type, then id
    std::vector<RcDialog> dialogs;          // sorted by id
    std::vector<RcToolBar> toolbars;        // sorted by id
};

class RcParser {
public:
    RcParser();
    // Reads `#define NAME value` lines of a header into the symbol table.
    void ReadHeaderFile(const std::string& path);
    void ReadHeaderText(const std::string& text, const std::string& name);
    // Parses a script; `name` is used in messages, `dir` resolves #include.
    void ParseScript(const std::string& text, const std::string& name, const std::string& dir);
    void ParseScriptFile(const std::string& path);

    // Value of an id expression (numbers, symbols, + - | & ~ NOT, parentheses).
    // The constants that a Windows script takes from the system headers (VK_*, MFT_*,
    // MFS_*, the window, dialog and control styles, IDOK and its kin) are known without an
    // include.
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
