// The timing channels of the light-gate timing logger: one result of the chosen quantity
// (time, speed, velocity, acceleration, kinetic energy or momentum) at gate A, gate B or
// from A to B, and the event times themselves.
#pragma once

#include "engine/document/channels/CjeChannelReal.h"

#include <cstdint>

// One quantity's entry of the timing catalogue.
struct CjeTimingEntry {
    CxxTString units;
    int precision = 3;
    double low = 0;
    double high = 1;
};

// What the timing channels ask of the timing logger and its catalogue. Until the timing
// logger is built a stand-in answers: quantity time, no results, set-up type 0, no entry,
// nine figures.
struct CjeTimingAccess {
    int (*currentQuantity)(CjeDoc* doc) = nullptr;
    // The stored result of a quantity and result kind at an item.
    double (*storedResult)(CjeDoc* doc, int quantity, int resultKind, int item) = nullptr;
    // The current result for a channel during a timing run.
    double (*currentResult)(CjeDoc* doc, const CjeChannel* channel) = nullptr;
    int (*setupType)(CjeDoc* doc) = nullptr;
    // The units and decimals the document's timing set-up shows a quantity in.
    bool (*entry)(CjeDoc* doc, int quantity, CjeTimingEntry& entry) = nullptr;
    // The significant figures timing values are rounded to.
    int (*figures)(CjeDoc* doc) = nullptr;
    // The stored event time of a result kind at an item: the time channel's value. A time
    // is no quantity of its own, so it cannot be asked for through storedResult.
    double (*storedTime)(CjeDoc* doc, int resultKind, int item) = nullptr;
};
CjeTimingAccess CjeSetTimingAccess(const CjeTimingAccess& access);

class CjeChannelTimerBase : public CjeChannelReal {
public:
    CjeChannelTimerBase();
    ~CjeChannelTimerBase() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool CanRemove() override { return false; }
    int GetBitmapId() override;
    bool AcceptsKind(int kind) const override { return kind == 12; }

    void RecomputeAll(int count) override;
    void RecalculateItem(int item) override;
    void BeginTiming(int item) override;
    void TimingItem(int item) override;
    void ClearItemValue(int item) override;
    CjeValueWording GetWording() override;
    bool FormatValueAs(CxxTString& text, double value, bool scaled, const CjeValueWording& wording) override;
    bool FormatValueOrEmpty(CxxTString& text, double value, bool scaled) override;
    bool FormatValueFull(CxxTString& text, double value) override;
    bool GetAxisLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units,
                       CxxTString& factorText) override;
    bool GetMonitorAxisLabels(CxxTString& label, CxxTString& labelWithoutUnits, CxxTString& units,
                              CxxTString& factorText) override;

    virtual void SetFromTimer(int resultKind);
    virtual void UpdateFromTimer(int resultKind);

    // "A", "B" or "AB".
    static CxxTString GateSuffix(int resultKind);
    static CxxTString QuantityName(int quantity);

    std::int32_t m_resultKind = 1;

protected:
    // The quantity whose results this channel holds.
    virtual int Quantity();
    virtual CxxTString AxisText();
    virtual double StoredResult(int item);
    void TakeEntry(int quantity);
};

class CjeChannelTimerTime : public CjeChannelTimerBase {
public:
    CjeChannelTimerTime();
    ~CjeChannelTimerTime() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    int GetBitmapId() override;
    bool AcceptsKind(int kind) const override { return kind == 13; }
    void SetFromTimer(int resultKind) override;
    void UpdateFromTimer(int resultKind) override;

protected:
    int Quantity() override { return 0; }
    CxxTString AxisText() override;
    double StoredResult(int item) override;
};
