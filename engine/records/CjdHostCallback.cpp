#include "engine/records/CjdHostCallback.h"

#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdGlobal.h"

#include <atomic>

namespace {
std::atomic<CjdHostTables*> g_tables{nullptr};
std::atomic<CjdHostFrames*> g_frames{nullptr};

// A text the driver points at: up to its terminator, never past kHostTextLimit units, so a
// text left without one cannot walk the host through the driver's memory.
CxxTString TextAt(const char16_t* p) {
    if (!p)
        return {};
    std::size_t n = 0;
    while (n < kHostTextLimit && p[n] != 0)
        ++n;
    return CxxTString(p, n);
}

// At most capacity - 1 units and a terminator; nothing when there is no room at all.
void WriteText(char16_t* out, std::int32_t capacity, const CxxTString& text) {
    if (!out || capacity < 1)
        return;
    std::size_t n = text.size() < static_cast<std::size_t>(capacity - 1) ? text.size() : capacity - 1;
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
        --n;
    text.copy(out, n);
    out[n] = 0;
}

// Services 0-6 through the installed tables; false without them or without a record.
bool RunTableService(std::int32_t service, HostServiceRecord* r) {
    CjdHostTables* tables = g_tables.load(std::memory_order_acquire);
    if (!tables || !r)
        return false;
    const CxxTString textA = TextAt(r->textA);
    const CxxTString textB = TextAt(r->textB);
    CxxTString out;
    bool ok = false;
    switch (service) {
    case HostService::kSensorClassName:
        ok = tables->GetSensorClassName(r->number, out);
        WriteText(r->outText, r->capacity, out);
        break;
    case HostService::kSensorClassIndex: {
        std::int32_t code = 0;
        ok = tables->SensorClassIndex(textB, code);
        r->number = code;
        break;
    }
    case HostService::kIsSensorClass:
        ok = tables->IsSensorClass(textB);
        break;
    case HostService::kSensorClassText:
        ok = tables->SensorClassText(textB, out);
        WriteText(r->outText2, r->capacity, out);
        break;
    case HostService::kUnitLookup: {
        std::int32_t code = 0;
        ok = tables->UnitTableLookup(code, textA, textB);
        r->number = code;
        break;
    }
    case HostService::kTranslateUnit:
        ok = tables->TranslateUnit(textA, textB, out);
        WriteText(r->outText2, r->capacity, out);
        break;
    case HostService::kIsKnownUnit:
        ok = tables->IsKnownUnitInClass(textA, textB);
        break;
    default:
        break;
    }
    return ok;
}
} // namespace

void SetHostTables(CjdHostTables* tables) {
    g_tables.store(tables, std::memory_order_release);
}

CjdHostTables* GetHostTables() {
    return g_tables.load(std::memory_order_acquire);
}

void SetHostFrames(CjdHostFrames* frames) {
    g_frames.store(frames, std::memory_order_release);
}

CjdHostFrames* GetHostFrames() {
    return g_frames.load(std::memory_order_acquire);
}

std::int32_t HostServiceDispatch(std::int32_t service, void* record, std::intptr_t, std::intptr_t) {
    CjdGlobal* global = CjdGlobal::Get();
    // Sweeps arrive on the driver's streaming thread, and a command with a time limit runs on
    // the library's own thread, while the user-interface thread may be reporting a command's
    // result: what they ask must not overwrite it, and their answer is their service's alone.
    const bool ownsResult = service != HostService::kScopeFrame && !CjdOnDriverLibraryThread();
    if (global && ownsResult)
        global->SetLastResult(0);
    if (!global || service < 0 || service >= HostService::kCount)
        return DriverResult::kNotBound;

    bool ok = false;
    switch (service) {
    case HostService::kScopeFrame: {
        CjdHostFrames* frames = g_frames.load(std::memory_order_acquire);
        ok = frames && record && frames->ForwardFrame(record);
        break;
    }
    case HostService::kQuietStep:
        ok = global->GetQuietDepth() > 0;
        break;
    case HostService::kAlwaysTrue:
        ok = true;
        break;
    default:
        ok = RunTableService(service, static_cast<HostServiceRecord*>(record));
        break;
    }
    const std::int32_t result = ownsResult ? global->GetLastResult() : DriverResult::kSuccess;
    return ok ? result : (result | DriverResult::kFailure);
}

std::int32_t HostCallback(std::int32_t service, void* record, std::intptr_t a, std::intptr_t b) {
    try {
        return HostServiceDispatch(service, record, a, b);
    } catch (...) {
        // Nothing may unwind into the driver's frames.
        return DriverResult::kException;
    }
}
