// The host's end of one driver library's entry point: the call itself and the rule every
// command wrapper follows (store the result as the driver layer's lastResult, succeed on 0).
// The driver binding (loading, unloading, the command methods of each caller) builds on it.
#pragma once

#include "engine/records/CjdRecords.h"

#include <cstdint>

class CjdDriverEntry {
public:
    CjdDriverEntry() = default;
    explicit CjdDriverEntry(DriverEntryFunction entry) : m_entry(entry) {}

    void Bind(DriverEntryFunction entry) { m_entry = entry; }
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

// Stores a result as the driver layer's lastResult, when there is a global object.
void StoreDriverResult(std::int32_t result);
// How many driver commands have succeeded so far: an error reported again after one did is
// news, one reported again before is the same failure going on.
unsigned CjdDriverSuccessCount();
