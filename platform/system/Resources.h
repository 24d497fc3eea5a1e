// Resource modules: the tables that the resource compiler makes from resources/uPEXa.rc.
// A module stands where a Windows program has its executable's or a resource library's
// resources; the current resource module is the one look-ups use first.
#pragma once

#include "platform/base/WinDef.h"

struct ResStringEntry {
    UINT id;
    const char16_t* text;
    UINT length; // in UTF-16 code units
};

// Menus are stored the way a menu template lists them: depth first, a popup followed by
// its items, the last item of each level marked with ResMenuItem::kEnd.
struct ResMenuItem {
    static constexpr WORD kPopup = 0x10;
    static constexpr WORD kEnd = 0x80;
    WORD flags; // kPopup, kEnd
    UINT type;  // MFT_* bits
    UINT state; // MFS_* bits
    UINT id;    // command id (popups of extended menus may carry one too)
    DWORD helpId;
    const char16_t* text;
};

struct ResMenu {
    UINT id;
    bool extended;
    const ResMenuItem* items;
    std::size_t count;
};

// One accelerator: FVIRTKEY/FNOINVERT/FSHIFT/FCONTROL/FALT flags, the key (a virtual key
// or a character) and the command it sends.
struct ResAccelEntry {
    BYTE flags;
    WORD key;
    WORD command;
};

struct ResAccelTable {
    UINT id;
    const ResAccelEntry* entries;
    std::size_t count;
};

// A resource kept as the bytes of its file (cursors, icons, bitmaps), by numeric type.
struct ResFileEntry {
    UINT type;
    UINT id;
    const unsigned char* data;
    std::size_t size;
};

// One control of a dialog template; positions and sizes in dialog units. A text given as
// a number (an icon or bitmap id) has hasTextId set and an empty text.
struct ResDialogItem {
    const char16_t* className; // "BUTTON", "EDIT", ... or a registered class name
    const char16_t* text;
    WORD textId;
    bool hasTextId;
    UINT id;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
    DWORD helpId;
};

// A DIALOG or DIALOGEX template. The size is that of the client area in dialog units;
// pointSize 0 means the template names no font.
struct ResDialog {
    UINT id;
    bool extended;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
    DWORD helpId;
    const char16_t* caption;
    UINT menuId;
    const char16_t* className;
    int pointSize;
    UINT weight;
    bool italic;
    UINT charset;
    const char16_t* face;
    const ResDialogItem* items;
    std::size_t count;
};

// A tool bar: the size of one image and its buttons' command ids in order, 0 for a separator.
struct ResToolBar {
    UINT id;
    WORD width, height;
    const WORD* items;
    std::size_t count;
};

// Every table is sorted by id (files by type, then id); absent tables are null.
struct ResourceModule {
    const char* name = nullptr;
    const ResStringEntry* strings = nullptr;
    std::size_t stringCount = 0;
    const ResMenu* menus = nullptr;
    std::size_t menuCount = 0;
    const ResAccelTable* accelerators = nullptr;
    std::size_t acceleratorCount = 0;
    const ResFileEntry* files = nullptr;
    std::size_t fileCount = 0;
    const ResDialog* dialogs = nullptr;
    std::size_t dialogCount = 0;
    const ResToolBar* toolbars = nullptr;
    std::size_t toolbarCount = 0;
};

using HINSTANCE = const ResourceModule*;
using HMODULE = HINSTANCE;

// The main module is the program's own table; the current resource module is where
// string and other resource look-ups go first (a language library may replace it).
HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE module);
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// Sets the current resource module and answers the one set before (null when none was set,
// unlike AfxGetResourceHandle, which then answers the main module).
HINSTANCE AfxExchangeResourceHandle(HINSTANCE module);
// The same for the calling thread alone: while set, that thread's look-ups go there first,
// and every other thread's go where they went.
HINSTANCE AfxExchangeThreadResourceHandle(HINSTANCE module);

// A library that keeps resources of its own (an interface driver) shares the program's
// platform state but not its resources: each call into it switches its module in for the
// length of the call and back when the call returns or throws, so its string table and
// templates are found first during the call and never after it. The switch holds for the
// calling thread only: a driver's command may run on a thread of its own while the program
// goes on painting, and one that never returns must not leave the program reading the
// driver's texts.
class ResourceModuleScope {
public:
    explicit ResourceModuleScope(HINSTANCE module) : m_previous(AfxExchangeThreadResourceHandle(module)) {}
    ResourceModuleScope(const ResourceModuleScope&) = delete;
    ResourceModuleScope& operator=(const ResourceModuleScope&) = delete;
    ~ResourceModuleScope() { AfxExchangeThreadResourceHandle(m_previous); }

private:
    HINSTANCE m_previous;
};

// The text of a string-table id in a module, or null when the module has none.
const char16_t* FindStringResource(HINSTANCE module, UINT id, UINT* length);

// The menu, accelerator table or file resource of an id in a module, or null. A null module
// means the current resource module; when that has none, the program's own module is searched.
const ResMenu* FindMenuResource(HINSTANCE module, UINT id);
const ResAccelTable* FindAcceleratorResource(HINSTANCE module, UINT id);
const ResFileEntry* FindFileResource(HINSTANCE module, UINT type, UINT id);
const ResDialog* FindDialogResource(HINSTANCE module, UINT id);
const ResToolBar* FindToolBarResource(HINSTANCE module, UINT id);

// Copies at most bufferSize - 1 units of the text and a terminator; returns the number of
// units copied (0 when there is no text). A null module means the current resource module.
int LoadStringW(HINSTANCE module, UINT id, char16_t* buffer, int bufferSize);
