#include "engine/records/CjdDriverEntry.h"

#include "engine/records/CjdGlobal.h"
#include "engine/records/CjdHostCallback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kWaitSliceMs = 5;

// One command sent on the library's thread. It owns copies of the records the host passed,
// so that a driver answering after it was given up writes into these, never into records
// the host has moved on from.
struct Job {
    std::int32_t code = 0;
    void* p = nullptr;
    std::intptr_t a = 0;
    std::intptr_t b = 0;
    DriverHandshakeRecord handshake{};
    FaceInfoRecord face{};
    PortRecord port{};
    FaceSessionRecord session{};
    std::vector<InputReading> readings;
    std::int32_t result = 0;
    bool done = false;
};

// Everything the host keeps about one library, found by its entry point's address (one
// library, one address). Kept to the end of the process: a driver's thread may still be
// inside the library while statics go.
struct Library {
    // Calls into one library never overlap: a driver is written for one caller at a time,
    // and the interface dialog's identification scan runs on a thread of its own while the
    // program's tick goes on calling the open interface (often of the same library). A call
    // waits until no other thread is inside the library; the same thread may call again
    // from inside (a driver's prompt lets the tick run).
    std::recursive_timed_mutex lock;
    std::atomic<bool> abandoned{false};
    std::mutex nameLock;
    std::u16string name;

    // The thread that runs the limited commands, started at the first one.
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<std::shared_ptr<Job>> queue;
    bool started = false;
    std::thread::id worker;
    // The threads waiting for one of this library's limited commands.
    std::vector<std::thread::id> waiting;
};

Library& LibraryOf(DriverEntryFunction entry) {
    static auto* tableLock = new std::mutex;
    static auto* table = new std::map<DriverEntryFunction, std::unique_ptr<Library>>;
    std::lock_guard<std::mutex> guard(*tableLock);
    std::unique_ptr<Library>& library = (*table)[entry];
    if (!library)
        library = std::make_unique<Library>();
    return *library;
}

std::atomic<unsigned> g_successes{0};
std::atomic<CjdDriverCallWaiter*> g_waiter{nullptr};
std::atomic<DriverCallClock> g_clock{nullptr};
std::atomic<DriverAbandonNotice> g_notice{nullptr};
std::atomic<bool> g_anyAbandoned{false};
thread_local int t_waitDepth = 0;

std::uint64_t Now() {
    if (DriverCallClock clock = g_clock.load(std::memory_order_acquire))
        return clock();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::int32_t RunEntry(DriverEntryFunction entry, std::int32_t code, void* p, std::intptr_t a,
                      std::intptr_t b) {
    try {
        return entry(code, p, a, b);
    } catch (...) {
        // Whatever a driver library throws ends here, as the failure it is: nothing of it
        // may unwind through the program, least of all at start-up or on a timer step.
        return DriverResult::kException;
    }
}

// Takes the library's lock, giving up when the library is abandoned meanwhile (the thread
// inside it may never leave).
bool LockLibrary(Library& library) {
    while (!library.lock.try_lock_for(std::chrono::milliseconds(20)))
        if (library.abandoned.load(std::memory_order_acquire))
            return false;
    return true;
}

void Serve(DriverEntryFunction entry, Library* library) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> hold(library->queueLock);
            library->queueChanged.wait(hold, [&] { return !library->queue.empty(); });
            job = library->queue.front();
            library->queue.pop_front();
        }
        std::int32_t result = AbandonedDriverResult(job->code);
        if (!library->abandoned.load(std::memory_order_acquire) && LockLibrary(*library)) {
            result = RunEntry(entry, job->code, job->p, job->a, job->b);
            library->lock.unlock();
        }
        {
            std::lock_guard<std::mutex> hold(library->queueLock);
            job->result = result;
            job->done = true;
        }
        library->queueChanged.notify_all();
    }
}

// Points the job at its own copies of what the command passes.
void TakeRecords(Job& job) {
    switch (job.code) {
    case DriverCommand::kHandshake:
        if (job.p) {
            job.handshake = *static_cast<DriverHandshakeRecord*>(job.p);
            job.p = &job.handshake;
        }
        break;
    case DriverCommand::kOpenFace:
        if (job.p) {
            job.face = *static_cast<FaceInfoRecord*>(job.p);
            job.p = &job.face;
        }
        if (job.a) {
            job.port = *reinterpret_cast<PortRecord*>(job.a);
            job.a = reinterpret_cast<std::intptr_t>(&job.port);
        }
        break;
    case DriverCommand::kPollLink:
    case DriverCommand::kTimedRead:
        if (job.p) {
            job.session = *static_cast<FaceSessionRecord*>(job.p);
            if (job.session.readingBuffer && job.session.readingCount > 0) {
                job.readings.assign(job.session.readingBuffer,
                                    job.session.readingBuffer + job.session.readingCount);
                job.session.readingBuffer = job.readings.data();
            }
            job.p = &job.session;
        }
        break;
    default:
        break;
    }
}

// Writes the copies back into the host's records once the driver answered in time.
void GiveRecords(Job& job, void* p, std::intptr_t a) {
    switch (job.code) {
    case DriverCommand::kHandshake:
        if (p)
            *static_cast<DriverHandshakeRecord*>(p) = job.handshake;
        break;
    case DriverCommand::kOpenFace:
        if (p)
            *static_cast<FaceInfoRecord*>(p) = job.face;
        if (a)
            *reinterpret_cast<PortRecord*>(a) = job.port;
        break;
    case DriverCommand::kPollLink:
    case DriverCommand::kTimedRead:
        if (p) {
            auto* session = static_cast<FaceSessionRecord*>(p);
            InputReading* buffer = session->readingBuffer;
            *session = job.session;
            session->readingBuffer = buffer;
            if (buffer && !job.readings.empty())
                std::copy(job.readings.begin(), job.readings.end(), buffer);
        }
        break;
    default:
        break;
    }
}

bool IsWaitingOn(Library& library) {
    std::lock_guard<std::mutex> hold(library.queueLock);
    return std::find(library.waiting.begin(), library.waiting.end(), std::this_thread::get_id()) !=
           library.waiting.end();
}

void Abandon(Library& library, std::int32_t code, std::uint32_t limit) {
    if (library.abandoned.exchange(true, std::memory_order_acq_rel))
        return;
    g_anyAbandoned.store(true, std::memory_order_release);
    std::u16string name;
    {
        std::lock_guard<std::mutex> hold(library.nameLock);
        name = library.name;
    }
    if (DriverAbandonNotice notice = g_notice.load(std::memory_order_acquire))
        notice(name, code, limit);
}

std::int32_t LimitedCall(DriverEntryFunction entry, Library& library, std::int32_t code, void* p,
                         std::intptr_t a, std::intptr_t b, std::uint32_t limit) {
    auto job = std::make_shared<Job>();
    job->code = code;
    job->p = p;
    job->a = a;
    job->b = b;
    TakeRecords(*job);
    {
        std::lock_guard<std::mutex> hold(library.queueLock);
        if (!library.started) {
            std::thread serving(Serve, entry, &library);
            library.worker = serving.get_id();
            serving.detach();
            library.started = true;
        }
        library.queue.push_back(job);
        library.waiting.push_back(std::this_thread::get_id());
    }
    library.queueChanged.notify_all();

    ++t_waitDepth;
    CjdDriverCallWaiter* waiter = g_waiter.load(std::memory_order_acquire);
    const std::uint64_t begun = Now();
    std::uint64_t excused = 0;
    bool over = false;
    bool answered = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(library.queueLock);
            if (job->done) {
                answered = true;
                break;
            }
            const std::uint64_t now = Now();
            const std::uint64_t elapsed = now - begun > excused ? now - begun - excused : 0;
            // Over the limit at two looks a slice apart: a driver that answers as the limit
            // passes is not given up.
            if (elapsed >= limit) {
                if (over)
                    break;
                over = true;
            }
            library.queueChanged.wait_for(hold, std::chrono::milliseconds(kWaitSliceMs),
                                          [&] { return job->done; });
            if (job->done) {
                answered = true;
                break;
            }
        }
        if (waiter) {
            const std::uint64_t now = Now();
            excused += waiter->WhileWaiting(static_cast<std::uint32_t>(now - begun));
        }
    }
    {
        std::lock_guard<std::mutex> hold(library.queueLock);
        auto me = std::find(library.waiting.begin(), library.waiting.end(), std::this_thread::get_id());
        if (me != library.waiting.end())
            library.waiting.erase(me);
    }
    --t_waitDepth;
    if (waiter)
        waiter->Ended();
    if (!answered) {
        Abandon(library, code, limit);
        return AbandonedDriverResult(code);
    }
    GiveRecords(*job, p, a);
    return job->result;
}

} // namespace

std::uint32_t DriverCallLimitMs(std::int32_t code) {
    switch (code) {
    case DriverCommand::kHandshake:
    case DriverCommand::kOpenFace:
        return 5000;
    case DriverCommand::kPollLink:
    case DriverCommand::kTimedRead:
        return 1000;
    case DriverCommand::kShutDown:
        return 2000;
    default:
        return 0;
    }
}

CjdDriverCallWaiter* SetDriverCallWaiter(CjdDriverCallWaiter* waiter) {
    return g_waiter.exchange(waiter, std::memory_order_acq_rel);
}

bool CjdDriverCallWaiting() {
    return t_waitDepth > 0;
}

DriverCallClock SetDriverCallClock(DriverCallClock clock) {
    return g_clock.exchange(clock, std::memory_order_acq_rel);
}

DriverAbandonNotice SetDriverAbandonNotice(DriverAbandonNotice notice) {
    return g_notice.exchange(notice, std::memory_order_acq_rel);
}

std::int32_t AbandonedDriverResult(std::int32_t code) {
    // The message hook's answer is whether the library took the message: one that cannot
    // be asked takes none, or every message of the program's queue would vanish with it
    // (the close the system asks for among them).
    if (code == DriverCommand::kPreTranslate)
        return 0;
    constexpr std::int32_t kLinkFailed = 5;
    constexpr std::int32_t kLinkLost = 6;
    const bool link = code == DriverCommand::kPollLink || code == DriverCommand::kTimedRead;
    return DriverResult::kFailure | (link ? kLinkLost : kLinkFailed);
}

void CjdEndProcessIfDriverGivenUp(int code) {
    if (!g_anyAbandoned.load(std::memory_order_acquire))
        return;
    std::fflush(nullptr);
    std::_Exit(code);
}

void StoreDriverResult(std::int32_t result) {
    if (CjdGlobal* global = CjdGlobal::Get())
        global->SetLastResult(result);
}

unsigned CjdDriverSuccessCount() {
    return g_successes.load(std::memory_order_relaxed);
}

void CjdDriverEntry::SetLibraryName(const std::u16string& name) const {
    if (!m_entry)
        return;
    Library& library = LibraryOf(m_entry);
    std::lock_guard<std::mutex> hold(library.nameLock);
    library.name = name;
}

bool CjdDriverEntry::IsAbandoned() const {
    return m_entry && LibraryOf(m_entry).abandoned.load(std::memory_order_acquire);
}

std::int32_t CjdDriverEntry::Call(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) const {
    if (!m_entry)
        return DriverResult::kNotBound;
    Library& library = LibraryOf(m_entry);
    if (library.abandoned.load(std::memory_order_acquire))
        return AbandonedDriverResult(code);
    // A command sent from what this thread runs while it waits for the library (a timer, a
    // paint) gets the answer the driver gives a nested command, at once: the library is busy.
    if (IsWaitingOn(library))
        return code == DriverCommand::kPollLink || code == DriverCommand::kAutoIdentifyPoll ||
                       code == DriverCommand::kPreTranslate
                   ? DriverResult::kSuccess
                   : DriverResult::kNotBound;
    const std::uint32_t limit = DriverCallLimitMs(code);
    bool onWorker = false;
    {
        std::lock_guard<std::mutex> hold(library.queueLock);
        onWorker = library.started && library.worker == std::this_thread::get_id();
    }
    if (limit > 0 && !onWorker)
        return LimitedCall(m_entry, library, code, p, a, b, limit);
    if (!LockLibrary(library))
        return AbandonedDriverResult(code);
    const std::int32_t result = RunEntry(m_entry, code, p, a, b);
    library.lock.unlock();
    return result;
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
