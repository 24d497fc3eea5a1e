// The identification worker of a face: while the host's welcome and input-sensor pages are
// open (commands 137 to 139) it keeps testing the link and reading which sensors are
// plugged in, and reports into its own input-sensors record, which the host's record is
// merged from. The face decides what each step does.
#pragma once

#include "core/CxxThreadMFC.h"
#include "engine/records/CjdRecords.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class CjdFace;

// Set by the workers' stop operations, cleared by their starts; one for the library.
std::atomic<bool>& WorkerStoppedFlag();

// Copies into `host` only what the worker's record has set (status, light gates, sensors),
// marking each copied status byte changed when its value differs from the host's.
void MergeInputSensorsRecord(InputSensorsRecord& host, const InputSensorsRecord& worker);
// The sensors part of a record: status, count and entries, the status byte marked changed
// when any of them differs from what the record held.
void SetSensors(InputSensorsRecord& record, std::uint8_t status, std::int32_t count,
                const SensorInfoRecord* entries);

class CjdWelcome : public CxxThreadMFC {
public:
    // Pause between two steps; the stop request ends it at once.
    static constexpr DWORD kStepPauseMs = 20;

    explicit CjdWelcome(CjdFace* owner = nullptr);
    ~CjdWelcome() override;

    bool Start(InputSensorsRecord* host);
    bool End(InputSensorsRecord* host);
    bool Poll(InputSensorsRecord* host);
    int Run() override;

    // Steps made since the last start (for pacing checks).
    int StepCount() const { return m_steps.load(); }

    CjdFace* face = nullptr;
    std::atomic<bool> m_welcomeActive{false};
    // Written on the worker thread under the face lock; merged under it.
    InputSensorsRecord record;
    bool gateAAsked = false;
    bool gateBAsked = false;
    FaceSessionRecord timingRun;
    bool faceOpen = false;

protected:
    void OnStopRequested() override;

private:
    // Waits the pause between steps; false once a stop is requested.
    bool Pause();

    std::mutex m_pauseLock;
    std::condition_variable m_pauseWake;
    std::atomic<int> m_steps{0};
};
