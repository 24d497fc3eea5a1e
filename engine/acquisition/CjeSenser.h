// The sensing logger: the logger of sensing mode. It keeps the document's sensor channels
// bound to the interface's selected inputs, holds the start condition and the control
// switch of a recording, and while it runs turns the face's readings into items: a timed
// recording (after an optional start condition or delay, thinned when it has no item
// limit), snapshot readings every 100 ms and live test readings every 500 ms.
#pragma once

#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjeStart.h"
#include "engine/document/objects/CjeReadings.h"

#include <cstdint>
#include <span>

class CjeFace;
class CjeInputs;
struct InputReading;
struct LoggingRegimeRecord;

class CjeSenser : public CjeLogger {
public:
    CjeSenser();
    ~CjeSenser() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }

    // --- the logger interface ---
    bool PrepareForDocument() override;
    bool IsChannelUsable(const CjeChannel* channel) const override;
    void SetUpRemote() override;
    bool IsControlActive() override;
    int GetControlText(CxxTString& text) override;
    int GetStateText(CxxTString& text) override;
    int GetActivityText(CxxTString& text) override;
    void SetMonitorRate(bool flag) override;
    void Stop() override;
    void Poll() override;
    // The starts of the three running states: a timed recording, snapshot readings and
    // live test readings.
    void Start() override;
    void Step() override;
    void Test() override;

    // --- the start queries of the command handlers ---
    // In sensing mode, with no logger running or replaying, the scope idle and the face
    // connected and not busy.
    bool CanStart() const override;
    // A running snapshot takes its next store through the step as well.
    bool CanStep() const override;
    bool CanTest() const override { return CanStart(); }
    bool StartTimed();
    bool StartSnapshotReadings();
    bool StartLiveReadings();

    // --- channels and inputs ---
    int ItemLimit() const;
    void SyncChannelsToInputs(CjeInputs& inputs);
    bool CreateChannelsForInputs();
    void MakeSymbolsUnique();
    void FillLabelsFromInputs() override;
    bool InputsMatchChannels(int mode);
    bool PrepareInputs(int mode);
    bool NeedsFastSensing();
    // The fastest live interval as a period and its time unit.
    void GetFastestPeriod(std::int32_t& period, std::int32_t& unit) const;

    // --- runs ---
    bool SendStart(int mode);
    bool StartWithRetry(int mode);
    void FillRemoteRecord(LoggingRegimeRecord& record);
    void BeginRecording(int source);
    bool BeginRecordingChecked();
    // One item from the face's current readings.
    bool AppendSensingItem();
    // An item's readings as the block's next frame, one value per input, written into it at
    // once: the i-th reading's value for input i, an input past the readings its own; false,
    // appending nothing, when the number of inputs is not the block's width.
    static bool AppendFrame(std::span<const InputReading> readings, const CjeInputs& inputs,
                            CjeReadingsBlock& block);
    // The frames as the run's next items, at once: the progress moved once, the document's
    // items recorded and the run's marks set. False when the document could not take them.
    bool AppendSensingItems(const CjeReadingsBlock& frames);
    void ShowPreTriggerReading();
    bool PollTimed();
    // How many items the next timed read may take from the driver at once.
    int ReadsAhead() const;
    // The most readings a timed run's driver can have given by `now`: twice what its item
    // period makes since the run's start, and a few more. None of a period that is no time.
    std::int64_t ReadingsPossibleBy(DWORD now) const;
    bool PollSnapshot();
    // One store of a snapshot run: a reading taken now becomes the next item.
    bool StoreSnapshot();
    bool PollLive();
    void StopTimed();
    void StopSnapshotReadings();
    void StopLiveReadings();
    void EditStartCondition();
    void EditControl();

    CjeStart m_start;
    CjeControl m_control;
    std::int32_t m_prevFactor = 1;
    std::int32_t m_factor = 1;
    std::int32_t m_skipCount = 0;
    std::int32_t m_delayMs = 0;
    double m_prevTriggerValue = -999999;

private:
    bool IsSensingMode() const;
    // The connected interface's current readings in the frame the logger holds; the frame
    // that goes down with each sensing item.
    const CjeReadings& ReadFace();
    CjeReadings m_readings;
    // The items one poll of a timed run read, recorded together when the poll ends or
    // before anything that needs them in the document.
    CjeReadingsBlock m_pending;
    bool FlushPending();
    // The stop shared by the three states: the face's stop has run.
    void EndRun();
    // The state's begin event on every member of the evaluation list.
    void SendBeginEvent(int state);
    // The regime of a run: start condition, timespan, control and the analysis settings.
    void MakeRegime(LoggingRegimeRecord& regime);
    void ResetRunMarks();
    // A timed run's readings so far, the clock at its start and the item period the driver
    // was started with (0 for one that is no time).
    std::int64_t m_readingsTaken = 0;
    DWORD m_readingsSince = 0;
    double m_readingPeriodMs = 0;
};

struct CjeInputInfo;
// The face's input of that index as a sensor channel takes it; false without a face or such
// an input.
bool CjeFaceInputInfo(const CjeFace* face, int index, CjeInputInfo& info);
