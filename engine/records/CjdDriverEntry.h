// The host's end of one driver library's entry point: the call itself and the rule every
// command wrapper follows (store the result as the driver layer's lastResult, succeed on 0).
// The driver binding (loading, unloading, the command methods of each caller) builds on it.
#pragma once

#include "engine/records/CjdRecords.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The commands that wait on the interface or the driver's own start-up and end (handshake,
// open, link poll, timed read, shut-down) run with a time limit: the call goes to a thread
// that serves that library, and the calling thread waits for it at most the limit. A driver
// that has not answered by then is abandoned: it is never called again (every later command
// fails at once with the interface error of a lost or failed link), its library is never
// unloaded (a thread may still be inside it), and the user is told once. 0 for a command
// that runs on the calling thread without a limit.
std::uint32_t DriverCallLimitMs(std::int32_t code);

// What the calling thread does while a limited call runs. The program's window layer shows
// a wait cursor and keeps its windows painted (without taking the user's input); a program
// without windows just waits (CjdPlainDriverWait). The engine globals install the one their
// parts give (CjeGlobalParts::DriverCallWaiter) from their start to their exit; with none
// installed (a driver probed with no globals) the thread just waits.
class CjdDriverCallWaiter {
public:
    virtual ~CjdDriverCallWaiter() = default;
    // Called every few milliseconds with how long the call has run so far. Returns the
    // milliseconds it spent in a loop of the user's (a box the driver showed): they do not
    // count against the driver.
    virtual std::uint32_t WhileWaiting(std::uint32_t elapsedMs) = 0;
    // The call ended, answered or abandoned.
    virtual void Ended() = 0;
};
// The waiter of a program without windows: nothing to keep painted, so the thread waits.
class CjdPlainDriverWait final : public CjdDriverCallWaiter {
public:
    std::uint32_t WhileWaiting(std::uint32_t) override { return 0; }
    void Ended() override {}
};
// Installs the waiter (not owned) and returns the previous one.
CjdDriverCallWaiter* SetDriverCallWaiter(CjdDriverCallWaiter* waiter);
// The waiter installed now; null when none is.
CjdDriverCallWaiter* GetDriverCallWaiter();
// True while this thread waits for a limited call: what it runs meanwhile (timers, paints)
// must not start driver work of its own.
bool CjdDriverCallWaiting();
// True on a thread that serves a library's limited calls: what the driver asks of the
// program from there runs beside the user-interface thread.
bool CjdOnDriverLibraryThread();
// The clock the limits are measured with, in milliseconds; null restores the steady clock.
// Apart from the program's millisecond clock, so that tests that step that one per reading
// do not see the waits.
using DriverCallClock = std::uint64_t (*)();
DriverCallClock SetDriverCallClock(DriverCallClock clock);
// Told once per library when it is abandoned: the library's name, the command, the limit.
// The engine globals install their box for their life; with none installed (a driver probed
// with no globals) the process's error output says it, so that a given-up driver is never
// passed over in silence.
using DriverAbandonNotice = void (*)(const std::u16string& library, std::int32_t code, std::uint32_t limitMs);
DriverAbandonNotice SetDriverAbandonNotice(DriverAbandonNotice notice);
// What is told when no notice is installed: one line on the error output.
void WriteDriverAbandonedLine(const std::u16string& library, std::int32_t code, std::uint32_t limitMs);
// The result every command of an abandoned library gets: a lost link (interface error 6)
// for the poll and the reads, a failed link (5) for the others; the message hook (100)
// takes no message (0).
std::int32_t AbandonedDriverResult(std::int32_t code);
// Ends the process with `code` at once when a driver library was given up in this run, and
// returns otherwise. A given-up library stays loaded with its thread possibly still inside
// it; an ordinary exit would destroy the library's static objects under that thread. Called
// last, once the program has saved and closed what it owns.
void CjdEndProcessIfDriverGivenUp(int code);

class CjdDriverEntry {
public:
    CjdDriverEntry() = default;
    explicit CjdDriverEntry(DriverEntryFunction entry) : m_entry(entry) {}

    void Bind(DriverEntryFunction entry) { m_entry = entry; }
    // The name the user knows the library by (its file's name), for the message when it is
    // abandoned.
    void SetLibraryName(const std::u16string& name) const;
    // True once a limited call of this library was given up (see DriverCallLimitMs).
    bool IsAbandoned() const;
    void Unbind() { m_entry = nullptr; }
    bool IsBound() const { return m_entry != nullptr; }
    DriverEntryFunction GetEntry() const { return m_entry; }

    // The entry point's result unchanged; 0x8001 without calling when nothing is bound, and
    // 0x8003 (kException) when the entry point throws.
    // Calls into one library never overlap: a driver is written for one caller at a time,
    // and the interface dialog's identification scan runs on a thread of its own while the
    // program's tick goes on calling the open interface (often of the same library). A call
    // waits until no other thread is inside the library; the same thread may call again
    // from inside (a driver's prompt lets the tick run).
    std::int32_t Call(std::int32_t code, void* p = nullptr, std::intptr_t a = 0, std::intptr_t b = 0) const;
    // A command wrapper: stores the result as lastResult and succeeds on 0 only.
    bool Command(std::int32_t code, void* p = nullptr, std::intptr_t a = 0, std::intptr_t b = 0) const;
    // Opening an interface (106) stores the result too, but counts any result without the
    // failure bit as success.
    bool Open(FaceInfoRecord& face, PortRecord& port) const;
    // The idle command (101): its result is neither stored nor returned.
    void Idle() const;
    // The link poll (115) of every tick: true on 0, lastResult left as it was so that an
    // error being reported is not replaced by the poll's answer.
    bool PollLink(FaceSessionRecord& session) const;
    // Hands over HostCallback (102).
    bool SetHostCallback() const;

private:
    DriverEntryFunction m_entry = nullptr;
};

// A timed recording's reads (118), made in runs: with nothing read ahead, one crossing to
// the library's thread calls the driver once per item, up to a bound, until it answers
// anything but success (nothing waiting, a failure), and keeps each item's session record
// and readings; the items are then handed out one per read, each as if it had been read on
// its own (the record and the result stored as lastResult; the readings in place, see
// HandedReadings). The driver sees the
// same commands with the same record as when each item crosses on its own; the time limit
// applies to each of its calls, and the items it delivered before a call was given up are
// handed out before the given-up answer.
struct CjdTimedItems;
// How far a run of timed reads may go: at most `items` reads, and each after the first only
// while `more(context)` says so, asked on the library's thread between the reads, as the
// caller's own loop would ask before each (its time is up, say). Null: no such question.
// The context is a value, never the address of the caller's own: a read given up at its
// limit lets the caller go on while the library's thread may still finish the run.
struct CjdReadAheadBound {
    std::int32_t items = 1;
    bool (*more)(std::uintptr_t context) = nullptr;
    std::uintptr_t context = 0;
};
class CjdTimedReadAhead {
public:
    CjdTimedReadAhead();
    ~CjdTimedReadAhead();
    CjdTimedReadAhead(const CjdTimedReadAhead&) = delete;
    CjdTimedReadAhead& operator=(const CjdTimedReadAhead&) = delete;

    // True while items read ahead wait to be handed out.
    bool HasItems() const;
    // Forgets what was read ahead: a run stopped or started, a driver let go.
    void Clear();
    // One timed read into `session` and its buffer of `capacity` readings: the next item
    // read ahead, or with none, a run of driver reads within `bound`, whose first item is
    // handed out now. Returns the item's result, stored as lastResult.
    std::int32_t Read(const CjdDriverEntry& entry, FaceSessionRecord& session, std::int32_t capacity,
                      const CjdReadAheadBound& bound);
    // The readings of the item the last Read handed out from a run, where the run keeps them:
    // they are not copied into the session's buffer, whose owner copies them there before
    // its next driver command needs them (the driver expects the last item's readings in
    // it). Empty when that item was read on its own (its readings are in the buffer) or
    // never reached the driver (the buffer keeps what it had). Valid until a Read that finds
    // nothing read ahead.
    std::span<const InputReading> HandedReadings() const { return m_handed; }

private:
    std::int32_t HandOut(FaceSessionRecord& session, std::int32_t capacity);

    std::shared_ptr<CjdTimedItems> m_items;
    std::span<const InputReading> m_handed;
    // Set while a run is being read: a read sent from inside it (a driver's prompt lets the
    // tick run) goes to the driver on its own.
    bool m_reading = false;
};

// Stores a result as the driver layer's lastResult, when there is a global object.
void StoreDriverResult(std::int32_t result);
// How many driver commands have succeeded so far: an error reported again after one did is
// news, one reported again before is the same failure going on.
unsigned CjdDriverSuccessCount();
