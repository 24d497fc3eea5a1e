/*
 * Finds string-table texts by id and lets a companion shared library take the place of the
 * program's own table. One process-wide record holds the main module, the current module and the
 * loaded library; loading or freeing a library changes which module is current. Lookups try the
 * caller's module, then the current one, then the main one, and copy the text into per-thread
 * rotating buffers, so callers have nothing to free. Unloading returns to the main module only if
 * InitStringModules has recorded it; otherwise the framework's handles are used.
 */
#include "core/CxxResourceStrings.h"

#include "platform/system/CFile.h"
#include "platform/system/CodePage.h"
#include "platform/system/Paths.h"
#include "platform/system/SharedLibrary.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {
constexpr std::size_t kRingSize = 4;
constexpr std::size_t kRingChars = 256;
constexpr char16_t kMissing[] = u"Missing string resource";

struct Modules {
    bool initialised = false;
    std::atomic<HINSTANCE> main{nullptr};
    std::atomic<HINSTANCE> current{nullptr};
    std::unique_ptr<SharedLibrary> library;
    HINSTANCE libraryModule = nullptr;
};

Modules& ResourceModules() {
    static Modules modules;
    return modules;
}

// At most 254 characters of the text in `out` (room for 256); false when the module has none.
bool CopyFrom(HINSTANCE module, UINT id, char16_t* out) {
    if (!module)
        return false;
    UINT length = 0;
    const char16_t* text = FindStringResource(module, id, &length);
    if (!text)
        return false;
    // Cutting at 254 puts the terminator at index 254 at the latest, inside the 256 units of a
    // ring slot.
    std::size_t n = std::min<std::size_t>(length, kRingChars - 2);
    std::copy(text, text + n, out);
    out[n] = 0;
    return true;
}
// Before start-up records the modules, the framework's handles stand in for them.
HINSTANCE MainModule() {
    HINSTANCE h = ResourceModules().main.load();
    return h ? h : AfxGetInstanceHandle();
}

HINSTANCE CurrentModule() {
    HINSTANCE h = ResourceModules().current.load();
    return h ? h : AfxGetResourceHandle();
}
} // namespace

void InitStringModules(HINSTANCE instance) {
    Modules& m = ResourceModules();
    if (m.initialised)
        return;
    m.initialised = true;
    m.main.store(instance);
    m.current.store(instance);
}

HINSTANCE GetMainStringModule() {
    return MainModule();
}

HINSTANCE GetCurrentStringModule() {
    return CurrentModule();
}

std::u16string ResourceLibraryPathFor(std::u16string_view programFile) {
    std::size_t slash = programFile.find_last_of(u"/\\");
    std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    std::size_t dot = programFile.rfind(u'.');
    // The dot must come after the first character of the file name: in /opt/v1.2/prog it belongs
    // to a folder, and in .prog it starts the name, so both keep their full text before the
    // suffix.
    std::size_t end = dot != std::u16string_view::npos && dot > nameStart ? dot : programFile.size();
    return std::u16string(programFile.substr(0, end)) + u"R.so";
}

bool LoadResourceLibrary(const char16_t* fileName) {
    FreeResourceLibrary();
    Modules& m = ResourceModules();
    std::u16string path = fileName ? std::u16string(fileName) : ResourceLibraryPathFor(GetProgramFilePath());
    auto library = std::make_unique<SharedLibrary>();
    // On an early return the local library object is destroyed and the shared record stays as
    // FreeResourceLibrary left it.
    if (path.empty() || !library->Open(ToNativePath(path)))
        return false;
    auto entry = reinterpret_cast<ResourceLibraryEntry>(library->Symbol(kResourceLibraryEntry));
    HINSTANCE module = entry ? entry() : nullptr;
    if (!module)
        return false;
    m.library = std::move(library);
    m.libraryModule = module;
    m.current.store(module);
    return true;
}

void FreeResourceLibrary() {
    Modules& m = ResourceModules();
    if (!m.library)
        return;
    // The current module is switched before the library goes, since lookups read tables that
    // belong to it. Without a recorded main module, null makes CurrentModule ask the framework
    // again.
    if (m.current.load() == m.libraryModule)
        m.current.store(m.initialised ? m.main.load() : nullptr);
    // The framework must not keep using a module whose tables are about to go.
    if (AfxGetResourceHandle() == m.libraryModule)
        AfxSetResourceHandle(nullptr);
    m.libraryModule = nullptr;
    m.library.reset();
}

const char16_t* LoadStringRing(HINSTANCE module, UINT id) {
    // One ring per thread: texts asked for on a worker never overwrite the user interface's.
    thread_local char16_t ring[kRingSize][kRingChars];
    thread_local std::size_t next = 0;
    char16_t* out = ring[next];
    next = (next + 1) % kRingSize;
    if (id == 0 ||
        !(CopyFrom(module, id, out) || CopyFrom(CurrentModule(), id, out) || CopyFrom(MainModule(), id, out)))
        std::copy(std::begin(kMissing), std::end(kMissing), out);
    return out;
}

const char* LoadStringRingA(HINSTANCE module, UINT id) {
    thread_local char ring[kRingSize][kRingChars];
    thread_local std::size_t next = 0;
    char* out = ring[next];
    next = (next + 1) % kRingSize;
    std::string narrow;
    // The wide text passes through LoadStringRing, so a narrow call also uses up one of this
    // thread's four wide buffers.
    EncodeCodePage(CP_ACP, LoadStringRing(module, id), narrow);
    narrow.resize(std::min(narrow.size(), kRingChars - 2));
    std::copy(narrow.begin(), narrow.end(), out);
    out[narrow.size()] = 0;
    return out;
}
