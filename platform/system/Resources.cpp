/*
 * Looks up strings, menus, dialogs, toolbars, accelerators and files in tables that a module
 * handle points to. The current module is chosen from a per-thread override, then a process-wide
 * resource module, then the program's own. Look-ups use binary search, so each table must be
 * sorted in ascending order of its key. Results point into the tables; just LoadStringW copies.
 */
#include "platform/system/Resources.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<HINSTANCE> g_instance{nullptr};
std::atomic<HINSTANCE> g_resource{nullptr};
// Each thread starts with null, meaning no override, so one thread can switch modules without
// affecting the others.
thread_local HINSTANCE t_resource = nullptr;
} // namespace

HINSTANCE AfxGetInstanceHandle() {
    return g_instance.load();
}
void AfxSetInstanceHandle(HINSTANCE module) {
    g_instance.store(module);
}

HINSTANCE AfxGetResourceHandle() {
    if (t_resource)
        return t_resource;
    HINSTANCE h = g_resource.load();
    return h ? h : g_instance.load();
}
void AfxSetResourceHandle(HINSTANCE module) {
    g_resource.store(module);
}
HINSTANCE AfxExchangeResourceHandle(HINSTANCE module) {
    // Returns the previous module in the same atomic step, so the caller can put it back later.
    return g_resource.exchange(module);
}
HINSTANCE AfxExchangeThreadResourceHandle(HINSTANCE module) {
    HINSTANCE previous = t_resource;
    // Passing null removes the override, and the process-wide choice applies again.
    t_resource = module;
    return previous;
}

const char16_t* FindStringResource(HINSTANCE module, UINT id, UINT* length) {
    if (!module || !module->strings)
        return nullptr;
    const ResStringEntry* begin = module->strings;
    const ResStringEntry* end = begin + module->stringCount;
    const ResStringEntry* it =
        std::lower_bound(begin, end, id, [](const ResStringEntry& e, UINT key) { return e.id < key; });
    // lower_bound stops at the first id that is not smaller: with ids 10, 20 and 30, a search for
    // 25 lands on 30, so equality must be checked. On failure *length is left untouched.
    if (it == end || it->id != id)
        return nullptr;
    if (length)
        *length = it->length;
    return it->text;
}

int LoadStringW(HINSTANCE module, UINT id, char16_t* buffer, int bufferSize) {
    // A null module means the current resource module alone; there is no second try in the
    // program's own, unlike in SearchModules.
    if (!module)
        module = AfxGetResourceHandle();
    if (!buffer || bufferSize <= 0)
        return 0;
    UINT length = 0;
    const char16_t* text = FindStringResource(module, id, &length);
    if (!text) {
        buffer[0] = 0;
        return 0;
    }
    // One place is kept for the terminating zero: a buffer of 4 takes "Hel" from "Hello" and the
    // result is 3. A result of 0 can mean a missing or an empty string.
    UINT n = std::min<UINT>(length, static_cast<UINT>(bufferSize - 1));
    std::copy(text, text + n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

namespace {
template <class T>
const T* FindById(const T* begin, std::size_t count, UINT id) {
    if (!begin)
        return nullptr;
    const T* end = begin + count;
    const T* it = std::lower_bound(begin, end, id, [](const T& e, UINT key) { return e.id < key; });
    return it != end && it->id == id ? it : nullptr;
}

// The current resource module first, then the program's own: a language library may
// carry only some of the resources.
template <class F>
auto SearchModules(HINSTANCE module, F&& find) -> decltype(find(module)) {
    // A module that is named explicitly is searched alone, with no fallback.
    if (module)
        return find(module);
    if (auto found = find(AfxGetResourceHandle()))
        return found;
    HINSTANCE main = AfxGetInstanceHandle();
    // When both handles are the same, a second search would repeat the first, so it is skipped.
    return main && main != AfxGetResourceHandle() ? find(main) : nullptr;
}
} // namespace

const ResMenu* FindMenuResource(HINSTANCE module, UINT id) {
    return SearchModules(module,
                         [&](HINSTANCE m) { return m ? FindById(m->menus, m->menuCount, id) : nullptr; });
}

const ResDialog* FindDialogResource(HINSTANCE module, UINT id) {
    return SearchModules(module,
                         [&](HINSTANCE m) { return m ? FindById(m->dialogs, m->dialogCount, id) : nullptr; });
}

const ResToolBar* FindToolBarResource(HINSTANCE module, UINT id) {
    return SearchModules(
        module, [&](HINSTANCE m) { return m ? FindById(m->toolbars, m->toolbarCount, id) : nullptr; });
}

const ResAccelTable* FindAcceleratorResource(HINSTANCE module, UINT id) {
    return SearchModules(module, [&](HINSTANCE m) {
        return m ? FindById(m->accelerators, m->acceleratorCount, id) : nullptr;
    });
}

const ResFileEntry* FindFileResource(HINSTANCE module, UINT type, UINT id) {
    // The return type is spelled out because nullptr and the entry pointer would otherwise give
    // conflicting deduced types.
    return SearchModules(module, [&](HINSTANCE m) -> const ResFileEntry* {
        if (!m || !m->files)
            return nullptr;
        const ResFileEntry* end = m->files + m->fileCount;
        const ResFileEntry* it = std::lower_bound(m->files, end, std::make_pair(type, id),
                                                  [](const ResFileEntry& e, std::pair<UINT, UINT> key) {
                                                      // Pairs compare by type first and then by id, so (2,
                                                      // 900) comes before (3, 1); the file table must be
                                                      // sorted the same way.
                                                      return std::make_pair(e.type, e.id) < key;
                                                  });
        return it != end && it->type == type && it->id == id ? it : nullptr;
    });
}
