// The timing logger, active in timing mode: it owns the light-gate set-up, the gate
// processor and the raw times of every item. While it runs it reads the gate events the
// interface queued, passes each through the processor, shows the gates and lamps on the
// control panel and appends an item for every complete result. It keeps the document's
// timing channels in step with the set-up and answers their questions for any item's value,
// always computed from the stored times with the current set-up.
#pragma once

#include "engine/acquisition/CjeLogger.h"
#include "engine/acquisition/CjeTimerSetup.h"
#include "engine/acquisition/GateProcessor.h"

#include <cstdint>

class CjeChannel;

// What a timing run reaches outside the engine: the interface's gate events, the control
// panel's gate display and lamps, and the units and parameters dialogs. The quiet host
// reads the events from the document's face, shows nothing and cancels every dialog; the
// program and tests give their own through the document's services.
class CjeTimerHost {
public:
    virtual ~CjeTimerHost() = default;

    // --- the interface ---
    virtual bool StartEvents(CjeDoc& doc);
    // One queued raw event: the gate states and the picoseconds since the event before.
    // False when none was read; LastResult then says whether the link was lost.
    virtual bool ReadEvent(CjeDoc& doc, std::int32_t& bits, std::int64_t& delta);
    virtual std::int32_t LastResult();
    virtual bool StopEvents(CjeDoc& doc);

    // --- the control panel ---
    virtual void ShowGates(CjeDoc&, bool /*a*/, bool /*b*/) {}
    // The first lamp alone while waiting for a passage, the second alone during one.
    virtual void SwapLamps(CjeDoc&, bool /*waiting*/) {}
    virtual void SetLamps(CjeDoc&, bool /*first*/, bool /*second*/) {}

    // --- dialogs; each answers true on OK ---
    virtual bool RunUnits(CjeTimerBases&) { return false; }
    virtual bool RunParameters(CjeTimerParam&, const CjeTimerSetup&) { return false; }
};

class CjeTimer : public CjeLogger, public CjeTimerRoot, public CjeTimerType {
public:
    CjeTimer();
    ~CjeTimer() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }

    // --- the logger interface ---
    bool PrepareForDocument() override;
    bool IsChannelUsable(const CjeChannel* channel) const override;
    int GetStateText(CxxTString& text) override;
    int GetActivityText(CxxTString& text) override;
    void ClearItems() override;
    void Reserve(int count) override;
    void ItemAt(int item) override;
    void GetDatum(int item) override;
    void ItemDeleted(int item) override;
    void ItemDeletedAlt(int item) override;
    void ItemsRemoved(int count) override;
    void ItemCountSet(int count) override;
    // Start runs repeatedly, Step (and Snapshot) for one cycle, Test shows values only. A
    // Step during a single run arms recording for one more cycle.
    void Start() override;
    void Step() override;
    void Test() override;
    void Pause2() override {}
    void Stop() override;
    void Poll() override;

    // --- the start queries of the command handlers ---
    // In timing mode, with no logger running or replaying, the scope idle and the face
    // connected and not busy.
    bool CanStart() const override;
    bool CanTest() const override { return CanStart(); }
    // Also while a single run has finished its cycle and waits to be armed again.
    bool CanStep() const override;

    // --- the channels' questions ---
    double GetResultValue(int kind, int item) const;
    double GetResultTime(int kind, int item) const;
    // The value of the current result for a timing channel during a run.
    double GetCurrentValue(const CjeChannel* channel) const;
    int TimingQuantity() const override { return m_setup.m_quantity; }
    double TimingStoredResult(int, int resultKind, int item) const override {
        return GetResultValue(resultKind, item);
    }
    double TimingCurrentResult(const CjeChannel* channel) const override { return GetCurrentValue(channel); }
    int TimingSetupType() const override { return m_setup.m_type; }
    bool TimingEntry(int quantity, CjeTimingEntry& entry) const override;
    int TimingFigures() const override { return m_setup.m_bases.m_significantFigures; }
    double TimingStoredTime(int resultKind, int item) const override {
        return GetResultTime(resultKind, item);
    }

    // --- set-up commands ---
    void ChangeSetting(int quantity);
    void SetSetupType(int type);
    // Without bases the units dialog edits a copy; false on Cancel.
    bool EditUnits(const CjeTimerBases* bases = nullptr);
    void ApplyUnits(const CjeTimerBases& bases);
    // Without parameters the parameters dialog edits a copy; false on Cancel.
    bool EditParameters(const CjeTimerParam* param = nullptr);
    void StoreParameters(const CjeTimerParam& param);
    // The parameters confirmed before a run; true at once when none are needed.
    bool ApplyParameters();
    bool ConfigureChannels(bool unitsOnly);

    // --- a run ---
    bool BeginTiming(CjeLoggerState state);
    bool ProcessEvent(std::int32_t bits, std::int64_t delta);
    void PollEvents();
    void StopTiming();

    CjeTimerSetup m_setup;
    GateProcessor m_processor;
    CjeTimerEventData m_eventData;
    CjeTimerData m_data;
    CjeTimerDatum m_datum;
    CjeTimerValues m_values;
    bool m_recordArmed = false;

private:
    bool IsTimingMode() const;
};

// The timing logger of a document; null when the document has another kind of timer part.
CjeTimer* CjeGetTimer(CjeDoc* doc);
