// The logger of the modelling modes. A model run makes items as a recording does, but every
// value comes from evaluating the document's model through the evaluation list. The run is
// paced by the millisecond clock: the speed scales model time against real time and the
// time channel's item period says how much model time one item covers. A run can also be
// shown live without storing anything, refreshed every 100 ms.
#pragma once

#include "engine/acquisition/CjeLogger.h"

#include <cstdint>
#include <memory>

class CjeChannel;
class CjeModelSteps;
class CjeSOB;

class CjeModeller : public CjeLogger {
public:
    static constexpr std::int32_t kDefaultMaxItems = 600;
    // The live display refreshes at most this often.
    static constexpr std::uint32_t kLiveRefreshMs = 100;

    CjeModeller();
    ~CjeModeller() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    void OnUpdate(const CjeHintNote& note) override;

    // --- the logger interface ---
    bool PrepareForDocument() override;
    bool IsChannelUsable(const CjeChannel* channel) const override;
    int GetStateText(CxxTString& text) override;
    int GetActivityText(CxxTString& text) override;
    void SetMonitorRate(bool flag) override;
    // Start runs the model; Test and Step have nothing to do in a model.
    void Start() override;
    void Test() override {}
    void Step() override {}
    void Pause2() override {}
    void Stop() override;
    void Poll() override;
    void ResetState() override;
    void BeginRun() override;
    CjeChannel* GetSteppingChannel() const override;

    // The start query of the command handlers: in a modelling mode, with no logger running
    // or replaying and the scope idle. A model needs no interface.
    bool CanStart() const override;

    // --- own operations ---
    virtual void SetModelObject(CjeSOB* object);
    virtual void SetNoModelObject(bool flag) { m_noModelObject = flag; }
    virtual void SetSpeed(double speed) { m_speed = speed; }
    virtual CjeSOB* GetModelObject() const { return m_modelObject; }
    virtual bool GetNoModelObject() const { return m_noModelObject; }
    virtual double GetSpeed() const { return m_speed; }

    // The run stores items as they fall due (else it shows the model live, storing nothing).
    bool IsPaced() const { return m_runKind != 0 && m_runKind != 2; }
    void PollModel();
    void RunPaced();
    bool AppendItem();
    // The due items of a paced run at once, for a model the compiled steps can take
    // (CjeModelSteps); false, having done nothing, for any other, which goes item by item.
    bool AppendItems(int count);
    void StopModel();
    // Every item the run stored is what a recalculation would compute there: it stored its
    // items, and each object it stepped is the time, the item number, or a variable that
    // steps as it is recalculated.
    bool RunStepsAsRecalculated() const;
    // The time channel's item period in milliseconds, fractions kept; 100 without one.
    double ItemPeriodMs() const;
    int MaxRunItems() const;
    void SetModelSpan(int items);
    void ReleaseModelObject();
    void FixAfterLoad() override;

    CjeSOB* m_modelObject = nullptr;
    std::int32_t m_maxItems = kDefaultMaxItems;
    bool m_spanSet = false;
    bool m_spanFlag = false;
    bool m_classFlag = false;
    // 0 and 2 show the model live without storing; any other value stores paced items.
    std::int32_t m_runKind = 0;
    bool m_noModelObject = false;
    double m_speed = 1.0;
    std::int32_t m_stepA = 1;
    std::int32_t m_stepB = 1;
    std::int32_t m_stepC = 0;
    bool m_liveShown = false;
    std::int32_t m_readVersion = 0;
    // Off, every run goes item by item through the evaluation list (the measure the
    // compiled steps are held to).
    bool m_compiledSteps = true;
    // The blocks of items the compiled steps made in this run.
    std::int32_t m_compiledBlocks = 0;

private:
    bool IsModellingMode() const;
    // Why a run could never make an item (a paced run) nor show a value that moves (a live
    // one): the message that says so, or 0 for a run that can.
    UINT WhyNothingToRun() const;
    // Model time since the start of the run, in clock milliseconds.
    std::uint32_t RunTime() const;
    // The item count of the model object's span; the default without one.
    int ModelObjectItems() const;
    void TakeSpanFromModelObject();

    std::unique_ptr<CjeModelSteps> m_steps;
};
