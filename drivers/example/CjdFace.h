// One interface type as a driver library sees it: the object the face commands address once
// the driver has opened it. It holds its port, state, the logging regime the host handed
// over, the switched-output controller and two workers, and offers the operations of the
// command protocol with defaults for a face that connects through a link, samples its inputs
// into the library's sample ring and hands readings to the host on request.
//
// Threads: face operations run inside commands on the host's user-interface thread; the
// workers' steps run on their own threads. The face lock keeps the two from running at
// once; it is never held while a worker is being stopped.
#pragma once

#include "drivers/example/CjdController.h"
#include "drivers/example/CjdScope.h"
#include "drivers/example/CjdWelcome.h"
#include "engine/records/CjdPort.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdStart.h"
#include "engine/records/CjdTimespan.h"

#include <cstdint>
#include <deque>
#include <mutex>

class CjdxInput;
class CjdInputArray;

// One light-gate event as the run record carries it.
struct TimerEventRecord {
    std::int32_t bits = 0;
    std::int32_t padding = 0;
    std::int64_t delta = 0;
};
static_assert(sizeof(TimerEventRecord) == 16);

class CjdFace {
public:
    enum State {
        kClosed = 0,
        kConnected = 2,
        kLogging = 3,
        kWaitingStart = 4,
        kStarted = 5,
        kSnapshot = 6,
        kLive = 7,
        kTiming = 8,
        kStream = 9,
    };
    static constexpr std::size_t kTimerQueueSize = 100;

    CjdFace();
    virtual ~CjdFace();
    CjdFace(const CjdFace&) = delete;
    CjdFace& operator=(const CjdFace&) = delete;

    virtual bool LoadRegime(FaceSessionRecord* run);
    virtual bool ResetInputs();
    virtual bool Describe(FaceInfoRecord* info) = 0;
    virtual int GetInputCount();
    virtual int GetInputCount2();
    virtual int GetInputCount3();
    virtual bool GetSensorInfo(void* buffer, std::int32_t* count);
    virtual bool GetSensorInfoAt(void* buffer, std::int32_t* count, int index);
    virtual bool GetSensorSet0(void* buffer, std::int32_t* count, int index);
    virtual bool GetSensorSet1(void* buffer, std::int32_t* count, int index);
    virtual bool GetSensorSet2(void* buffer, std::int32_t* count, int index);
    virtual bool IdentifySensor(void* sensor);
    virtual bool IdentifySensorWith(void* sensor, int value);
    virtual bool GetInputRecords(SensorInfoRecord* buffer, std::int32_t* count);
    virtual bool SetInputSensors(const SensorInfoRecord* records, int count);
    virtual bool UpdateInputSensors(const SensorInfoRecord* records, int count);
    virtual bool IdentifyInputs(SensorInfoRecord* buffer, std::int32_t* count, int flag);
    virtual bool IdentifyInputsFor0(SensorInfoRecord* buffer, std::int32_t* count, int flag);
    virtual bool IdentifyInputsFor1(SensorInfoRecord* buffer, std::int32_t* count, int flag);
    virtual bool IdentifyInputsFor2(SensorInfoRecord* buffer, std::int32_t* count, int flag);
    virtual bool Poll(FaceSessionRecord* run);
    virtual bool Start(FaceSessionRecord* run);
    virtual bool EndLogging(FaceSessionRecord* run);
    virtual bool ReadLogged(FaceSessionRecord* run);
    virtual bool Trigger(FaceSessionRecord* run);
    virtual bool StartLive(FaceSessionRecord* run);
    virtual bool EndLive(FaceSessionRecord* run);
    virtual bool ReadLive(FaceSessionRecord* run);
    virtual bool StartSnapshot(FaceSessionRecord* run);
    virtual bool EndSnapshot(FaceSessionRecord* run);
    virtual bool ReadSnapshot(FaceSessionRecord* run);
    virtual bool CheckLink();
    virtual bool CheckInterval(const std::int32_t* interval, int mode);
    virtual bool GetIntervalList(TimespanBlock* buffer, std::int32_t* count);
    virtual bool SelectPort(const PortRecord* port);
    virtual bool ApplyOptions();
    virtual bool ShowOptions(void* regime);
    virtual bool ChooseSensor(void* record);
    virtual bool Connect();
    virtual bool Disconnect();
    virtual bool CloseHook();
    virtual bool StartTiming(FaceSessionRecord* run);
    virtual bool StartTimingWith(FaceSessionRecord* run, std::intptr_t value);
    virtual bool SetTiming(FaceSessionRecord* run);
    virtual bool StopTiming();
    virtual bool ReadTimerEvents(FaceSessionRecord* run);
    virtual bool SetupRemote(void* regime);
    virtual bool TimerCommand(const std::int32_t* request);
    virtual bool Reserved49(void* value);
    virtual bool StartWelcome(InputSensorsRecord* record);
    virtual bool EndWelcome(InputSensorsRecord* record);
    virtual bool PollWelcome(InputSensorsRecord* record);
    virtual bool WelcomeBegin(CjdWelcome* worker);
    virtual bool WelcomeEnd(CjdWelcome* worker);
    virtual bool WelcomeStep(CjdWelcome* worker);
    virtual bool WelcomeTimingBegin(CjdWelcome* worker);
    virtual bool WelcomeTimingEnd(CjdWelcome* worker);
    virtual bool WelcomeTimingStep(CjdWelcome* worker);
    virtual bool WelcomeRead1(CjdWelcome* worker);
    virtual bool WelcomeStop(CjdWelcome* worker);
    virtual bool WelcomeRead3(CjdWelcome* worker);
    virtual bool ReadInputIdentities(CjdWelcome* worker);
    virtual bool ReadInputIdentities2(CjdWelcome* worker);
    virtual bool SetScopeReady(void* run, int ready);
    virtual bool PrepareStream(void* run);
    virtual bool PrepareStreamFor(void* run);
    virtual bool StartStream(void* run);
    virtual bool RestartStream(void* run);
    virtual bool StopStream(void* run);
    virtual bool PollStream(FaceSessionRecord* run);
    virtual bool ApplyStream(void* run);
    virtual bool Reserved72(void* run);
    virtual bool BeginStream(void* run);
    virtual bool EndStream(void* run);
    virtual bool StreamBegin(CjdScope* worker);
    virtual bool StreamEnd(CjdScope* worker);
    virtual bool StreamStep(CjdScope* worker);
    virtual void ReleaseLink();
    virtual bool OpenLink();
    virtual bool OpenLinkWaiting();
    virtual int AskRetry(int attempt);
    virtual bool StartLogging(FaceSessionRecord* run);
    virtual bool BeginRun(int period, int unit, bool control);
    virtual bool Finish(FaceSessionRecord* run);
    virtual bool SetControlOutput(int level);
    virtual bool PauseSampling();
    virtual bool EndSampling();
    virtual bool SetOutput(int level);
    virtual bool BeginSampling(int period, int unit, bool control);
    virtual bool TimingBegin(FaceSessionRecord* run);
    virtual bool TimingApply(FaceSessionRecord* run);
    virtual void TimingEnd();
    virtual bool TimingPoll(FaceSessionRecord* run);
    virtual bool ReadTimerEvent(FaceSessionRecord* run);
    virtual bool TimerOperation0(const std::int32_t* request);
    virtual bool TimerOperation3(const std::int32_t* request);
    virtual bool TimerOperation1(const std::int32_t* request);
    virtual bool TimerOperation4(const std::int32_t* request);
    virtual CjdInputArray* GetInputs() = 0;
    virtual CjdInputArray* GetInputs2() = 0;
    virtual CjdxInput* InputAt(int index);
    virtual bool ReadInputsNow(InputReading* buffer);
    virtual bool Reserved103(int a, int b, int c);

    // The face lock: face operations from commands and worker steps take it in turn.
    std::recursive_mutex& Lock() { return m_lock; }
    // Stops both workers (without the lock), as closing the face must before anything else.
    void StopWorkers();
    // Whether the identification worker is active (command 115 is then answered at once).
    bool IsWelcomeActive() const { return welcome.m_welcomeActive.load(); }
    // Queued light-gate events; filled by faces with timing hardware.
    void QueueTimerEvent(const TimerEventRecord& event);

    CjdPort port;
    std::atomic<int> state{kClosed};
    int batteryStatus = 0;
    float batteryLevel = -1.0f;
    int controlOutput = 0;
    CjdController controller;
    CjdTimespan timespan;
    CjdStart start;
    CjdWelcome welcome;
    CjdScope scope;
    // 0 running, 1 and 2 failed; set by the light-gate side.
    int timingStatus = 0;

protected:
    // Starts sampling for live values or snapshots and enters the given state.
    bool StartReadingNow(FaceSessionRecord* run, int runState);
    // After a controller operation that changed the level: clear the mark and send it.
    void ApplyController(bool changed);
    // Reads the inputs' identities into the worker's record (the lock is held).
    bool ReadIdentitiesIntoRecord(CjdWelcome* worker);

    std::recursive_mutex m_lock;
    std::deque<TimerEventRecord> m_timerEvents;
};
