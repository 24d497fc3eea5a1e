/*
 * Looks up strings by id in tables the modules point to, with two process-wide handles choosing
 * the default module. The handles are atomic, each on its own; text is returned by pointer into
 * the table, not copied, except by LoadStringW.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<HINSTANCE> g_instance{nullptr};
std::atomic<HINSTANCE> g_resource{nullptr};
} // namespace

HINSTANCE AfxGetInstanceHandle() {
    return g_instance.load();
}
void AfxSetInstanceHandle(HINSTANCE module) {
    g_instance.store(module);
}

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE h = g_resource.load();
    return h ? h : g_instance.load();
}
void AfxSetResourceHandle(HINSTANCE module) {
    g_resource.store(module);
}

const char16_t* FindStringResource(HINSTANCE module, UINT id, UINT* length) {
    if (!module || !module->strings)
        return nullptr;
    const ResStringEntry* begin = module->strings;
    const ResStringEntry* end = begin + module->stringCount;
    // Binary search, so a table not sorted by id would miss entries that exist.
    const ResStringEntry* it =
        std::lower_bound(begin, end, id, [](const ResStringEntry& e, UINT key) { return e.id < key; });
    if (it == end || it->id != id)
        return nullptr;
    if (length)
        *length = it->length;
    return it->text;
}

int LoadStringW(HINSTANCE module, UINT id, char16_t* buffer, int bufferSize) {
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
    // One unit is kept for the terminator: a 10-unit text and a bufferSize of 8 give 7 units and
    // return 7.
    UINT n = std::min<UINT>(length, static_cast<UINT>(bufferSize - 1));
    std::copy(text, text + n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}
