/*
 * Keeps accelerator tables behind HACCEL handles and turns matching key messages into WM_COMMAND.
 * A handle is a pointer to a heap table that is also listed in a set guarded by g_lock; functions
 * given a handle look it up there before reading through it, so one that is not listed is refused.
 * Tables made from resources are shared and stay until the process ends, while created ones last
 * until DestroyAcceleratorTable.
 */
#include "platform/windows/Accelerators.h"

#include "platform/windows/CWnd.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

struct HACCEL__ {
    std::vector<ACCEL> entries;
    bool fromResource = false;
};

namespace {
std::mutex g_lock;
// The set is never deleted, so it stays usable while static objects are being destroyed. Call this
// with g_lock held.
std::set<HACCEL>& Tables() {
    static auto* tables = new std::set<HACCEL>;
    return *tables;
}
// Takes g_lock itself, so calling it with the lock held would deadlock; DestroyAcceleratorTable
// searches the set directly for that reason.
bool LiveTable(HACCEL h) {
    std::lock_guard<std::mutex> guard(g_lock);
    return h && Tables().count(h);
}
} // namespace

HACCEL LoadAccelerators(HINSTANCE hInstance, const char16_t* lpTableName) {
    // Only tables identified by number can be loaded; a textual name gives null.
    if (!IS_INTRESOURCE(lpTableName))
        return nullptr;
    const ResAccelTable* res = FindAcceleratorResource(hInstance, RESOURCE_ID(lpTableName));
    if (!res)
        return nullptr;
    // A resource table is loaded once and shared, as the platform does.
    static std::map<const ResAccelTable*, HACCEL>* loaded = new std::map<const ResAccelTable*, HACCEL>;
    // Held across both the lookup and the insertion, so two threads loading the same resource get
    // the same handle.
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = loaded->find(res);
    if (it != loaded->end())
        return it->second;
    auto* table = new HACCEL__;
    table->fromResource = true;
    for (std::size_t k = 0; k < res->count; ++k)
        table->entries.push_back(ACCEL{res->entries[k].flags, res->entries[k].key, res->entries[k].command});
    Tables().insert(table);
    (*loaded)[res] = table;
    return table;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0)
        return nullptr;
    auto* table = new HACCEL__;
    table->entries.assign(entries, entries + count);
    std::lock_guard<std::mutex> guard(g_lock);
    Tables().insert(table);
    return table;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!hAccel || !Tables().count(hAccel))
        return FALSE;
    // Reports success but leaves the table listed, so the handle goes on working.
    if (hAccel->fromResource)
        return TRUE; // shared with every other user of the resource
    Tables().erase(hAccel);
    delete hAccel;
    return TRUE;
}

int CopyAcceleratorTable(HACCEL hAccel, ACCEL* entries, int count) {
    if (!LiveTable(hAccel))
        return 0;
    int n = static_cast<int>(hAccel->entries.size());
    if (!entries)
        return n;
    n = std::min(n, count);
    for (int k = 0; k < n; ++k)
        entries[k] = hAccel->entries[static_cast<std::size_t>(k)];
    return n;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccel, MSG* lpMsg) {
    if (!lpMsg || !LiveTable(hAccel) || !IsWindow(hWnd))
        return 0;
    const UINT m = lpMsg->message;
    const bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    const bool character = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : hAccel->entries) {
        bool virtKey = a.fVirt & FVIRTKEY;
        // wParam is a virtual-key code in key-down messages but a character code in character
        // messages, so equal numbers prove nothing until the kind of message is checked below.
        if (a.key != lpMsg->wParam)
            continue;
        if (virtKey) {
            // All three modifiers must agree: an entry for Ctrl+C does not fire on Ctrl+Shift+C,
            // and a later entry may still match.
            if (!keyDown || ((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            // Shift and Ctrl are not compared, as they have already shaped the character that
            // arrived.
            if (!character || ((a.fVirt & FALT) != 0) != alt)
                continue;
        }
        // Sent rather than posted, so the handler has finished before 1 is returned. Returning at
        // once also means the table is not read again after a handler that may have destroyed it.
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, ACCELERATOR_NOTIFY), 0);
        return 1;
    }
    return 0;
}
