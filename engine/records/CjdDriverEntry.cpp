#include "engine/records/CjdDriverEntry.h"

#include "engine/records/CjdGlobal.h"
#include "engine/records/CjdHostCallback.h"
#include "platform/system/Utf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A run of timed reads: filled by whichever thread calls the driver, handed out by the
// host's. Shared with the library's thread, which may still be inside a read given up.
struct CjdTimedItems {
    // What a timed read can change in the record, short of the scope set-up (which no
    // recording touches, so kept once per change) and the buffer's address (the host's own).
    static constexpr std::size_t kHeadBytes = offsetof(FaceSessionRecord, scope);

    struct Item {
        std::int32_t result;
        // False for an answer given without the driver (a library given up): the record
        // stays as it was.
        bool reached;
        // The scope set-up after this read: an index into scopes.
        std::int32_t scope;
        unsigned char head[kHeadBytes];
    };

    // The run's record as the driver leaves it read after read, and the buffer it writes.
    FaceSessionRecord session;
    std::vector<InputReading> work;
    bool hasBuffer = false;
    std::int32_t capacity = 0;
    std::int32_t most = 0;
    bool (*more)(std::uintptr_t) = nullptr;
    std::uintptr_t context = 0;
    // Never shrunk, so that a run of the same size fills what the last one left.
    std::vector<Item> items;
    std::vector<InputReading> readings;
    // Grown under the library's queue lock: a host giving up copies it meanwhile.
    std::vector<ScopeSetupRecord> scopes;
    // The items read so far, published by the thread that reads them.
    std::atomic<std::int32_t> count{0};
    // The hand-out.
    std::int32_t filled = 0;
    std::int32_t next = 0;
    std::int32_t scopeGiven = 0;
};

static_assert(offsetof(FaceSessionRecord, readingBuffer) ==
                  offsetof(FaceSessionRecord, scope) + sizeof(ScopeSetupRecord),
              "the record's scope set-up and buffer address end it");

namespace {

constexpr std::uint32_t kWaitSliceMs = 5;
// How long a caller watches for the answer before it sleeps: most commands come back within
// microseconds, sooner than a sleeping thread can be woken.
constexpr auto kWatchForAnswer = std::chrono::microseconds(100);
// A run reads at most this many items, and this many readings in all.
constexpr std::int32_t kTimedRunItems = 256;
constexpr std::int32_t kTimedRunReadings = 4096;

// One command sent on the library's thread. It owns copies of the records the host passed,
// so that a driver answering after it was given up writes into these, never into records
// the host has moved on from. A thread keeps its jobs for its next commands (see JobFor);
// a job given up is left to the library's thread and never used again.
struct Job {
    enum Stage : int { kQueued, kTaken, kDone };

    std::int32_t code = 0;
    void* p = nullptr;
    std::intptr_t a = 0;
    std::intptr_t b = 0;
    DriverHandshakeRecord handshake{};
    FaceInfoRecord face{};
    PortRecord port{};
    FaceSessionRecord session{};
    std::vector<InputReading> readings;
    // A run of timed reads instead of one command.
    std::shared_ptr<CjdTimedItems> run;
    std::int32_t result = 0;
    // Taken by the library's thread: the limit counts from there, so a job that waits its
    // turn behind another caller's, or for a busy machine to run the library's thread at
    // all, is not held against the driver. Done once the result and the records are in:
    // the library's thread touches nothing of the job after that but `sleeping` and
    // `answered`, so that its caller may take it for its next command at once.
    std::atomic<int> stage{kQueued};
    // Set while the caller sleeps on `answered` (under the library's queue lock) rather
    // than watching `stage`: the library's thread then wakes it.
    std::atomic<bool> sleeping{false};
    std::condition_variable answered;

    // Ready for a command: nothing of the last one may reach the driver or the host again.
    void Reset(std::int32_t c, void* pointer, std::intptr_t first, std::intptr_t second) {
        code = c;
        p = pointer;
        a = first;
        b = second;
        readings.clear();
        run.reset();
        result = 0;
        stage.store(kQueued, std::memory_order_relaxed);
        sleeping.store(false, std::memory_order_relaxed);
    }
    bool Taken() const { return stage.load(std::memory_order_acquire) != kQueued; }
    bool Done() const { return stage.load(std::memory_order_acquire) == kDone; }
    // How far the job has come: a run's items read.
    std::int32_t Progress() const { return run ? run->count.load(std::memory_order_acquire) : 0; }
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

    // The thread that runs the limited commands, started at the first one. It sleeps on
    // `posted`, which every queued job moves on.
    std::mutex queueLock;
    std::deque<std::shared_ptr<Job>> queue;
    std::atomic<unsigned> posted{0};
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
thread_local bool t_libraryThread = false;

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

// Reads a run of timed items, one driver call each, until the driver answers anything but
// success, the run is full or its bound says no more. Each call gets the record the last one left
// and the buffer holding the last one's readings, as reads made one by one do.
void ReadTimedRun(DriverEntryFunction entry, Library& library, CjdTimedItems& run) {
    // The library is held for the whole run, as a poll's reads follow one another: another
    // thread's command waits for the run, never for each read of it.
    const bool held = !library.abandoned.load(std::memory_order_acquire) && LockLibrary(library);
    FaceSessionRecord& session = run.session;
    const std::size_t capacity = static_cast<std::size_t>(run.capacity);
    for (std::int32_t i = 0; i < run.most; ++i) {
        CjdTimedItems::Item& item = run.items[static_cast<std::size_t>(i)];
        item.scope = static_cast<std::int32_t>(run.scopes.size()) - 1;
        // A run given up while one of its reads hung ends as that read comes back: its
        // caller has gone on, and the driver is asked nothing more.
        const bool givenUp = library.abandoned.load(std::memory_order_acquire);
        if (i > 0 && !givenUp && run.more && !run.more(run.context))
            break;
        if (!held || givenUp) {
            item.result = AbandonedDriverResult(DriverCommand::kTimedRead);
            item.reached = false;
            run.count.store(i + 1, std::memory_order_release);
            break;
        }
        session.readingBuffer = nullptr;
        if (run.hasBuffer) {
            // As the host does before every command: no more readings than its buffer holds,
            // whatever count the driver left.
            if (session.readingCount > run.capacity)
                session.readingCount = run.capacity;
            session.readingBuffer = run.work.data();
        }
        const std::int32_t result = RunEntry(entry, DriverCommand::kTimedRead, &session, 0, 0);
        item.result = result;
        item.reached = true;
        std::memcpy(item.head, &session, CjdTimedItems::kHeadBytes);
        if (std::memcmp(&session.scope, &run.scopes.back(), sizeof(ScopeSetupRecord)) != 0) {
            std::lock_guard<std::mutex> hold(library.queueLock);
            run.scopes.push_back(session.scope);
            ++item.scope;
        }
        if (capacity > 0)
            std::copy(run.work.begin(), run.work.begin() + static_cast<std::ptrdiff_t>(capacity),
                      run.readings.begin() +
                          static_cast<std::ptrdiff_t>(capacity * static_cast<std::size_t>(i)));
        run.count.store(i + 1, std::memory_order_release);
        if (result != DriverResult::kSuccess)
            break;
    }
    if (held)
        library.lock.unlock();
}

void Serve(DriverEntryFunction entry, Library* library) {
    t_libraryThread = true;
    for (;;) {
        std::shared_ptr<Job> job;
        // Read before the queue is looked at: a job queued after the look has moved it on,
        // and the wait below returns at once.
        const unsigned seen = library->posted.load(std::memory_order_acquire);
        {
            std::lock_guard<std::mutex> hold(library->queueLock);
            if (!library->queue.empty()) {
                job = std::move(library->queue.front());
                library->queue.pop_front();
                job->stage.store(Job::kTaken, std::memory_order_release);
            }
        }
        if (!job) {
            library->posted.wait(seen, std::memory_order_acquire);
            continue;
        }
        std::int32_t result = AbandonedDriverResult(job->code);
        if (job->run) {
            ReadTimedRun(entry, *library, *job->run);
            result = DriverResult::kSuccess;
        } else if (!library->abandoned.load(std::memory_order_acquire) && LockLibrary(*library)) {
            result = RunEntry(entry, job->code, job->p, job->a, job->b);
            library->lock.unlock();
        }
        job->result = result;
        // Sequentially consistent with the caller's `sleeping`: either it sees the job done
        // before it sleeps, or this thread sees it sleeping and wakes it. The lock is taken
        // so that the wake cannot fall between the caller's look and its sleep.
        job->stage.store(Job::kDone, std::memory_order_seq_cst);
        if (job->sleeping.load(std::memory_order_seq_cst)) {
            { std::lock_guard<std::mutex> hold(library->queueLock); }
            job->answered.notify_one();
        }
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

// Whether this thread is the one that serves the library's limited commands: a command it
// sends (from inside the driver) runs at once, never queued behind itself.
bool IsLibraryThread(Library& library) {
    std::lock_guard<std::mutex> hold(library.queueLock);
    return library.started && library.worker == std::this_thread::get_id();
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
    else
        WriteDriverAbandonedLine(name, code, limit);
}

// Watches the job for a short while, yielding the processor to the library's thread where
// the two share one: true when it is done by then.
bool WatchForAnswer(const Job& job) {
    const auto until = std::chrono::steady_clock::now() + kWatchForAnswer;
    for (;;) {
        for (int look = 0; look < 16; ++look) {
            if (job.Done())
                return true;
            std::this_thread::yield();
        }
        if (std::chrono::steady_clock::now() >= until)
            return job.Done();
    }
}

// Sends the job to the library's thread and waits for it, at most `limit` for each driver
// call it makes: a run that goes on delivering items is waited for, one call that does not
// come back is not. False when the library was given up.
bool WaitForJob(DriverEntryFunction entry, Library& library, const std::shared_ptr<Job>& job,
                std::uint32_t limit) {
    const std::int32_t code = job->code;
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
    library.posted.fetch_add(1, std::memory_order_release);
    library.posted.notify_one();

    ++t_waitDepth;
    CjdDriverCallWaiter* waiter = g_waiter.load(std::memory_order_acquire);
    // The wait's start for the waiter, and the current driver call's for the limit.
    const std::uint64_t started = Now();
    std::uint64_t begun = started;
    std::uint64_t excused = 0;
    std::int32_t progress = 0;
    bool over = false;
    bool answered = WatchForAnswer(*job);
    while (!answered) {
        {
            std::unique_lock<std::mutex> hold(library.queueLock);
            job->sleeping.store(true, std::memory_order_seq_cst);
            if (job->stage.load(std::memory_order_seq_cst) == Job::kDone) {
                answered = true;
                break;
            }
            const bool taken = job->Taken();
            // Another caller's job that hung had the library given up: this one, queued
            // behind it, will not be taken.
            if (!taken && library.abandoned.load(std::memory_order_acquire))
                break;
            const std::uint64_t now = Now();
            // The limit is each driver call's: one that came back starts the next one's, and
            // the first starts when the library's thread takes the job.
            if (!taken || job->Progress() != progress) {
                progress = job->Progress();
                begun = now;
                excused = 0;
                over = false;
            }
            const std::uint64_t elapsed = now - begun > excused ? now - begun - excused : 0;
            // Over the limit at two looks a slice apart: a driver that answers as the limit
            // passes is not given up.
            if (elapsed >= limit) {
                if (over)
                    break;
                over = true;
            }
            job->answered.wait_for(hold, std::chrono::milliseconds(kWaitSliceMs),
                                   [&] { return job->Done(); });
            if (job->Done()) {
                answered = true;
                break;
            }
        }
        if (waiter) {
            const std::uint64_t now = Now();
            excused += waiter->WhileWaiting(static_cast<std::uint32_t>(now - started));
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
    if (!answered)
        Abandon(library, code, limit);
    return answered;
}

// The jobs this thread sends, one for each depth of waiting (what the thread runs while it
// waits may send a command of its own to another library): a job and its copies of records
// are made once, not at every command.
thread_local std::vector<std::shared_ptr<Job>> t_jobs;

std::shared_ptr<Job> JobFor(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    const std::size_t depth = static_cast<std::size_t>(t_waitDepth);
    if (t_jobs.size() <= depth)
        t_jobs.resize(depth + 1);
    if (!t_jobs[depth])
        t_jobs[depth] = std::make_shared<Job>();
    std::shared_ptr<Job> job = t_jobs[depth];
    job->Reset(code, p, a, b);
    return job;
}

// The job was given up: the library's thread may still be inside the driver with it, and
// write into its records or answer it at any time. The next command gets a new one.
void GiveUpJob(const std::shared_ptr<Job>& job) {
    for (std::shared_ptr<Job>& kept : t_jobs)
        if (kept == job)
            kept.reset();
}

std::int32_t LimitedCall(DriverEntryFunction entry, Library& library, std::int32_t code, void* p,
                         std::intptr_t a, std::intptr_t b, std::uint32_t limit) {
    const std::shared_ptr<Job> job = JobFor(code, p, a, b);
    TakeRecords(*job);
    if (!WaitForJob(entry, library, job, limit)) {
        GiveUpJob(job);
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

CjdDriverCallWaiter* GetDriverCallWaiter() {
    return g_waiter.load(std::memory_order_acquire);
}

bool CjdDriverCallWaiting() {
    return t_waitDepth > 0;
}

bool CjdOnDriverLibraryThread() {
    return t_libraryThread;
}

DriverCallClock SetDriverCallClock(DriverCallClock clock) {
    return g_clock.exchange(clock, std::memory_order_acq_rel);
}

DriverAbandonNotice SetDriverAbandonNotice(DriverAbandonNotice notice) {
    return g_notice.exchange(notice, std::memory_order_acq_rel);
}

void WriteDriverAbandonedLine(const std::u16string& library, std::int32_t code, std::uint32_t limitMs) {
    std::fprintf(stderr, "uPEXa: the driver %s did not answer command %d within %u ms and was given up\n",
                 Utf16ToUtf8(library).c_str(), static_cast<int>(code), static_cast<unsigned>(limitMs));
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
    if (limit > 0 && !IsLibraryThread(library))
        return LimitedCall(m_entry, library, code, p, a, b, limit);
    if (!LockLibrary(library))
        return AbandonedDriverResult(code);
    const std::int32_t result = RunEntry(m_entry, code, p, a, b);
    library.lock.unlock();
    return result;
}

namespace {
// A command's answer as the driver layer keeps it: its lastResult, and one more success.
std::int32_t Recorded(std::int32_t result) {
    StoreDriverResult(result);
    if (result == DriverResult::kSuccess)
        g_successes.fetch_add(1, std::memory_order_relaxed);
    return result;
}
} // namespace

bool CjdDriverEntry::Command(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) const {
    return Recorded(Call(code, p, a, b)) == DriverResult::kSuccess;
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

CjdTimedReadAhead::CjdTimedReadAhead() = default;
CjdTimedReadAhead::~CjdTimedReadAhead() = default;

bool CjdTimedReadAhead::HasItems() const {
    return m_items && m_items->next < m_items->filled;
}

void CjdTimedReadAhead::Clear() {
    if (m_items)
        m_items->next = m_items->filled = 0;
}

std::int32_t CjdTimedReadAhead::HandOut(FaceSessionRecord& session, std::int32_t capacity) {
    CjdTimedItems& run = *m_items;
    const std::size_t index = static_cast<std::size_t>(run.next++);
    const CjdTimedItems::Item& item = run.items[index];
    m_handed = {};
    if (item.reached) {
        InputReading* buffer = session.readingBuffer;
        std::memcpy(&session, item.head, CjdTimedItems::kHeadBytes);
        if (item.scope != run.scopeGiven) {
            session.scope = run.scopes[static_cast<std::size_t>(item.scope)];
            run.scopeGiven = item.scope;
        }
        session.readingBuffer = buffer;
        // Handed out where the run keeps them: a recording takes them from here into its
        // block, and only the last item of a run needs to reach the buffer.
        const std::size_t count = static_cast<std::size_t>(std::min(capacity, run.capacity));
        if (buffer && count > 0)
            m_handed = {run.readings.data() + index * static_cast<std::size_t>(run.capacity), count};
    }
    return Recorded(item.result);
}

std::int32_t CjdTimedReadAhead::Read(const CjdDriverEntry& entry, FaceSessionRecord& session,
                                     std::int32_t capacity, const CjdReadAheadBound& bound) {
    if (HasItems())
        return HandOut(session, capacity);
    m_handed = {};
    Clear();
    const DriverEntryFunction function = entry.GetEntry();
    // What a run cannot improve on goes as a single command: nothing bound, a library given
    // up, a read sent while this thread waits for the library (it gets the busy driver's
    // answer at once) or from inside a run, and a read of one item.
    const auto single = [&] { return Recorded(entry.Call(DriverCommand::kTimedRead, &session)); };
    std::int32_t most = bound.items;
    if (!function || m_reading || most <= 1)
        return single();
    Library& library = LibraryOf(function);
    if (library.abandoned.load(std::memory_order_acquire) || IsWaitingOn(library))
        return single();
    capacity = session.readingBuffer ? std::max<std::int32_t>(capacity, 0) : 0;
    most = std::min({most, kTimedRunItems,
                     std::max<std::int32_t>(1, kTimedRunReadings / std::max<std::int32_t>(capacity, 1))});

    // A run still shared with the library's thread (one given up inside it) is left to it.
    if (!m_items || m_items.use_count() != 1)
        m_items = std::make_shared<CjdTimedItems>();
    CjdTimedItems& run = *m_items;
    run.session = session;
    run.hasBuffer = session.readingBuffer != nullptr;
    run.capacity = capacity;
    run.most = most;
    run.more = bound.more;
    run.context = bound.context;
    run.work.assign(static_cast<std::size_t>(std::max<std::int32_t>(capacity, 1)), InputReading{});
    if (capacity > 0)
        std::copy(session.readingBuffer, session.readingBuffer + capacity, run.work.begin());
    if (run.items.size() < static_cast<std::size_t>(most))
        run.items.resize(static_cast<std::size_t>(most));
    const std::size_t readings = static_cast<std::size_t>(most) * static_cast<std::size_t>(capacity);
    if (run.readings.size() < readings)
        run.readings.resize(readings);
    run.scopes.assign(1, session.scope);
    run.scopeGiven = 0;
    run.count.store(0, std::memory_order_relaxed);

    m_reading = true;
    const std::uint32_t limit = DriverCallLimitMs(DriverCommand::kTimedRead);
    if (IsLibraryThread(library)) {
        ReadTimedRun(function, library, run);
    } else {
        const std::shared_ptr<Job> job = JobFor(DriverCommand::kTimedRead, nullptr, 0, 0);
        job->run = m_items;
        const bool answered = WaitForJob(function, library, job, limit);
        if (answered)
            job->run.reset();
        else
            GiveUpJob(job);
        if (!answered) {
            // The items read before the call that hung are handed out first, then the lost
            // link. The library's thread may still finish that call: the run is copied
            // and left to it.
            auto kept = std::make_shared<CjdTimedItems>();
            std::lock_guard<std::mutex> hold(library.queueLock);
            const std::int32_t read = run.count.load(std::memory_order_acquire);
            kept->capacity = run.capacity;
            kept->items.assign(run.items.begin(), run.items.begin() + read);
            kept->readings.assign(run.readings.begin(),
                                  run.readings.begin() + static_cast<std::ptrdiff_t>(read) * run.capacity);
            kept->scopes = run.scopes;
            CjdTimedItems::Item given{};
            given.result = AbandonedDriverResult(DriverCommand::kTimedRead);
            given.reached = false;
            kept->items.push_back(given);
            kept->filled = read + 1;
            m_items = std::move(kept);
            m_reading = false;
            return HandOut(session, capacity);
        }
    }
    m_reading = false;
    m_items->filled = m_items->count.load(std::memory_order_acquire);
    return HandOut(session, capacity);
}
