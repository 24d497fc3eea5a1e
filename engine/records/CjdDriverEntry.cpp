#include "engine/records/CjdDriverEntry.h"

#include "engine/records/CjdGlobal.h"
#include "engine/records/CjdHostCallback.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One lock per library, found by its entry point's address (one library, one address). The
// table only grows: a library loaded again lands where it was or adds one small lock.
std::recursive_mutex& LibraryLock(DriverEntryFunction entry) {
    // Kept to the end of the process: a driver's thread may still call while statics go.
    static auto* tableLock = new std::mutex;
    static auto* locks = new std::map<DriverEntryFunction, std::unique_ptr<std::recursive_mutex>>;
    std::lock_guard<std::mutex> guard(*tableLock);
    std::unique_ptr<std::recursive_mutex>& lock = (*locks)[entry];
    if (!lock)
        lock = std::make_unique<std::recursive_mutex>();
    return *lock;
}

std::atomic<unsigned> g_successes{0};

} // namespace

void StoreDriverResult(std::int32_t result) {
    if (CjdGlobal* global = CjdGlobal::Get())
        global->SetLastResult(result);
}

unsigned CjdDriverSuccessCount() {
    return g_successes.load(std::memory_order_relaxed);
}

std::int32_t CjdDriverEntry::Call(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) const {
    if (!m_entry)
        return DriverResult::kNotBound;
    std::lock_guard<std::recursive_mutex> inside(LibraryLock(m_entry));
    try {
        return m_entry(code, p, a, b);
    } catch (...) {
        // Whatever a driver library throws ends here, as the failure it is: nothing of it
        // may unwind through the program, least of all at start-up or on a timer step.
        return DriverResult::kException;
    }
}

bool CjdDriverEntry::Command(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) const {
    const std::int32_t result = Call(code, p, a, b);
    StoreDriverResult(result);
    if (result == DriverResult::kSuccess)
        g_successes.fetch_add(1, std::memory_order_relaxed);
    return result == DriverResult::kSuccess;
}

bool CjdDriverEntry::Open(FaceInfoRecord& face, PortRecord& port) const {
    const std::int32_t result =
        Call(DriverCommand::kOpenFace, &face, reinterpret_cast<std::intptr_t>(&port), 0);
    StoreDriverResult(result);
    if (!DriverResult::IsFailure(result))
        g_successes.fetch_add(1, std::memory_order_relaxed);
    return !DriverResult::IsFailure(result);
}

void CjdDriverEntry::Idle() const {
    Call(DriverCommand::kIdle);
}

bool CjdDriverEntry::PollLink(FaceSessionRecord& session) const {
    return Call(DriverCommand::kPollLink, &session) == DriverResult::kSuccess;
}

bool CjdDriverEntry::SetHostCallback() const {
    return Command(DriverCommand::kSetHostCallback, reinterpret_cast<void*>(&HostCallback));
}
