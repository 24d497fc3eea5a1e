/*
 * Runs a background loop in which the face does its identification work while the host keeps
 * polling for results. Start resets the worker's record and launches the thread, Run calls the
 * face's begin, step and end hooks, and Poll and End merge what the steps recorded into the host's
 * record. Merging takes the face lock, which the loop gives up between steps so that a poll can
 * get in. Status bytes hold a value in the low seven bits and a changed mark in the top bit.
 */
#include "drivers/example/CjdWelcome.h"

#include "drivers/example/CjdFace.h"
#include "drivers/example/CjdInputArray.h"
#include "drivers/example/CjdxGlobal.h"

#include <cstring>

// Starts out true because no worker is running before the first Start.
std::atomic<bool>& WorkerStoppedFlag() {
    static std::atomic<bool> stopped{true};
    return stopped;
}

namespace {

constexpr std::uint8_t kChanged = 0x80;
constexpr std::uint8_t kValue = 0x7f;
constexpr std::uint8_t kNoGate = 127;

// Copies a status byte, marked changed when its value differs from the host's.
void CopyStatus(std::uint8_t& host, std::uint8_t worker) {
    const std::uint8_t value = worker & kValue;
    const bool differs = (host & kValue) != value;
    // The mark is sticky: host 0x01 with worker 0x02 gives 0x82, and merging 0x02 again keeps 0x82
    // until something else clears the bit in the host's record.
    host = static_cast<std::uint8_t>(value | (differs ? kChanged : (host & kChanged)));
}

} // namespace

void MergeInputSensorsRecord(InputSensorsRecord& host, const InputSensorsRecord& worker) {
    if ((worker.interfaceStatus & kValue) != 0)
        CopyStatus(host.interfaceStatus, worker.interfaceStatus);
    // A status2 of 127 means nothing to report and decides for status3 too, so the pair is copied
    // together or left alone.
    if ((worker.status2 & kValue) != kNoGate) {
        CopyStatus(host.status2, worker.status2);
        CopyStatus(host.status3, worker.status3);
    }
    if ((worker.sensorsChanged & kValue) != 0) {
        bool differs = (host.sensorsChanged & kValue) != (worker.sensorsChanged & kValue) ||
                       host.count != worker.count ||
                       std::memcmp(host.entries, worker.entries, sizeof(host.entries)) != 0;
        host.sensorsChanged = static_cast<std::uint8_t>(
            (worker.sensorsChanged & kValue) | (differs ? kChanged : (host.sensorsChanged & kChanged)));
        host.count = worker.count;
        std::memcpy(host.entries, worker.entries, sizeof(host.entries));
    }
}

void SetSensors(InputSensorsRecord& record, std::uint8_t status, std::int32_t count,
                const SensorInfoRecord* entries) {
    bool differs = (record.sensorsChanged & kValue) != (status & kValue) || record.count != count;
    // All kEntries records are compared whatever count says, so the caller's array must be that
    // long. With status 1, a single differing entry gives 0x81.
    for (int i = 0; i < InputSensorsRecord::kEntries; ++i) {
        if (std::memcmp(record.entries[i], &entries[i], sizeof(SensorInfoRecord)) != 0) {
            differs = true;
            std::memcpy(record.entries[i], &entries[i], sizeof(SensorInfoRecord));
        }
    }
    record.count = count;
    record.sensorsChanged = static_cast<std::uint8_t>(
        (status & kValue) | (differs ? kChanged : (record.sensorsChanged & kChanged)));
}

CjdWelcome::CjdWelcome(CjdFace* owner) : face(owner) {
    InitInputSensorsRecord(&record);
    InitFaceSessionRecord(&timingRun);
}

// The thread has to end here, while the record, the pause lock and the overrides it uses still
// exist; the base destructor would be too late.
CjdWelcome::~CjdWelcome() {
    CxxThreadMFC::Stop();
}

void CjdWelcome::OnStopRequested() {
    // Holding the lock keeps the notification from falling between Pause's test of the flag and
    // its wait, which would cost a full pause.
    std::lock_guard<std::mutex> lock(m_pauseLock);
    m_pauseWake.notify_all();
}

bool CjdWelcome::Pause() {
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseWake.wait_for(lock, std::chrono::milliseconds(kStepPauseMs),
                         [this] { return m_stopRequested.load(); });
    return !m_stopRequested.load();
}

bool CjdWelcome::Start(InputSensorsRecord* host) {
    if (!host || !face)
        return false;
    m_welcomeActive = true;
    {
        std::lock_guard<std::recursive_mutex> lock(face->Lock());
        // The mode is the one field taken over from the host; the reset below would otherwise lose
        // it.
        const std::uint8_t kind = host->mode;
        InitInputSensorsRecord(&record);
        record.mode = kind;
    }
    WorkerStoppedFlag() = false;
    m_steps = 0;
    CxxThreadMFC::Start();
    std::lock_guard<std::recursive_mutex> lock(face->Lock());
    MergeInputSensorsRecord(*host, record);
    return true;
}

bool CjdWelcome::End(InputSensorsRecord* host) {
    // The face lock is not held here: the worker's last steps need it to finish.
    CxxThreadMFC::Stop();
    if (face) {
        std::lock_guard<std::recursive_mutex> lock(face->Lock());
        if (host)
            MergeInputSensorsRecord(*host, record);
        face->state = CjdFace::kClosed;
    }
    WorkerStoppedFlag() = true;
    m_welcomeActive = false;
    return true;
}

bool CjdWelcome::Poll(InputSensorsRecord* host) {
    if (!host || !face)
        return false;
    std::lock_guard<std::recursive_mutex> lock(face->Lock());
    if (host->applying) {
        if (CjdInputArray* inputs = face->GetInputs()) {
            // Bounds the count for the local array: anything above kEntries becomes kEntries, and
            // -1 copies nothing and is passed on as 0.
            const int count =
                host->count < InputSensorsRecord::kEntries ? host->count : InputSensorsRecord::kEntries;
            SensorInfoRecord records[InputSensorsRecord::kEntries];
            for (int i = 0; i < count; ++i)
                records[i] = GetSensorEntry(*host, i);
            inputs->ApplySensorRecords(records, count < 0 ? 0 : count);
        }
    } else {
        MergeInputSensorsRecord(*host, record);
    }
    return true;
}

int CjdWelcome::Run() {
    CjdxWaitCursor::MarkWorkerThread(true);
    {
        std::lock_guard<std::recursive_mutex> lock(face->Lock());
        face->WelcomeBegin(this);
    }
    while (!m_stopRequested.load()) {
        {
            std::lock_guard<std::recursive_mutex> lock(face->Lock());
            face->WelcomeStep(this);
        }
        ++m_steps;
        if (!Pause())
            break;
    }
    {
        // Reached even when the stop came before the first step, so each WelcomeBegin that returns
        // normally is paired with a WelcomeEnd.
        std::lock_guard<std::recursive_mutex> lock(face->Lock());
        face->WelcomeEnd(this);
    }
    CjdxWaitCursor::MarkWorkerThread(false);
    return 0;
}
