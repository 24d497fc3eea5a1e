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

class CjeChannelTimerBase : public CjeChannelReal {
public:
    CjeChannelTimerBase();
    ~CjeChannelTimerBase() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    bool CanRemove() override { return false; }
    int GetBitmapId() override;
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::TimingResult; }

    void RecomputeAll(int count) override;
    void RecalculateItem(int item) override;
    void BeginTiming(int item) override;
    void TimingItem(int item) override;
    void ClearItemValue(int item) override;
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
    // The document's timing set-up type and significant figures (0 and nine without one).
    int SetupType() const;
    int WordingFigures() const override { return Figures(); }
    int Figures() const;
};

class CjeChannelTimerTime : public CjeChannelTimerBase {
public:
    CjeChannelTimerTime();
    ~CjeChannelTimerTime() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    int GetBitmapId() override;
    bool AcceptsKind(CjeSOBKind kind) const override { return kind == CjeSOBKind::TimingTime; }
    void SetFromTimer(int resultKind) override;
    void UpdateFromTimer(int resultKind) override;

protected:
    int Quantity() override { return 0; }
    CxxTString AxisText() override;
    double StoredResult(int item) override;
};
