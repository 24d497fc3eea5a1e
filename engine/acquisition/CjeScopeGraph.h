// The Scope window's axes and graph parameters. The axes answer the graph library's
// questions from the scope's own working frame, inputs and timespan rather than from
// document channels, so the window draws a sweep with the same code that draws a graph.
// The duration stepping of the scope bar's spinner lives here too.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdRecords.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"

#include <cstdint>

class CjdTimespan;
class CjeInput;
class CjeScope;
class CxxArchive;
class CxxDynamic;

// Sets the full, second, third and shown ranges at once and recalculates the factor and the
// ticks: the scope's axes are never zoomed apart from their data range.
void SetAllRanges(CaaGraphScale& scale, double minimum, double maximum);

// The palette colour that stands for "no colour of its own".
inline constexpr std::int32_t kScopeNoColour = 0x2000000;

class CjeScopeScaleY : public CaaGraphScale {
public:
    static CxxDynamic& Creator();
    void Serialize(CxxArchive& ar) override;
    bool IsAvailable() const override;
    int GetDecimals() const override;
    COLORREF GetColour() const override;
    double GetValue(int i) const override;
    void GetName(CxxTString& text) const override;
    void GetUnits(CxxTString& text) const override;

    // The input's sensor range on every range; 0..100 without an input.
    void FitToInput();
    // The scope input this axis shows, or null.
    const CjeInput* GetInput() const;
    // Gives access for the scope's axis fitting without a full SetAllRanges.
    void SetRanges(double minimum, double maximum) { SetAllRanges(*this, minimum, maximum); }

    CjeScope* m_scope = nullptr;
    const ScopeFrameRecord* m_frame = nullptr;
    std::int32_t m_inputNumber = 0;
    std::int32_t m_storedWord = kScopeNoColour;
};

class CjeScopeScaleT : public CaaGraphScale {
public:
    CjeScopeScaleT();
    static CxxDynamic& Creator();
    void Serialize(CxxArchive& ar) override;
    bool IsAvailable() const override { return true; }
    int GetDecimals() const override { return m_figures; }
    // Times never start below zero, so a requested range keeps its width but starts at 0.
    bool EnsureMinimumWidth(CaaGraphScaleMinMax& range) const override;
    COLORREF GetColour() const override { return kScopeNoColour; }
    double GetValue(int i) const override;
    void GetName(CxxTString& text) const override { text = m_name; }
    void GetUnits(CxxTString& text) const override { text = m_units; }

    void FitToTimespan();

    const ScopeFrameRecord* m_frame = nullptr;
    const CjdTimespan* m_timespan = nullptr;
    CxxTString m_name;
    CxxTString m_units;
    std::int32_t m_figures = 3;
};

// The generator's wave at the sweep's times, drawn over the left axis's range.
class CjeScopeScaleS : public CaaGraphScale {
public:
    static CxxDynamic& Creator();
    void Serialize(CxxArchive& ar) override;
    bool IsAvailable() const override;
    int GetDecimals() const override { return m_figures; }
    COLORREF GetColour() const override { return kScopeNoColour; }
    double GetValue(int i) const override;
    void GetName(CxxTString& text) const override { text = m_name; }
    void GetUnits(CxxTString& text) const override { text = m_units; }

    void FitToLeftAxis();

    CjeScope* m_scope = nullptr;
    const ScopeFrameRecord* m_frame = nullptr;
    CxxTString m_name;
    CxxTString m_units;
    std::int32_t m_figures = 3;
};

class CjeScopeScaleN : public CaaGraphScale {
public:
    static CxxDynamic& Creator();
    void Serialize(CxxArchive& ar) override;
    bool IsAvailable() const override { return false; }
    int GetDecimals() const override { return 2; }
    COLORREF GetColour() const override { return kScopeNoColour; }
    double GetValue(int) const override { return kMissingValue; }
};

class CjeScopeGraphParam : public CaaGraphParam {
public:
    // Starts from the user's Graph window font and label style: the Scope window has no
    // font of its own in the profile.
    CjeScopeGraphParam();
    static CxxDynamic& Creator();
    void Serialize(CxxArchive& ar) override;
    // OptionsChanged: the user changed the label style.
    void CopyLabelStyle();

    bool m_xyMode = false;
};

class CjeScopeGraph {
public:
    CjeScopeGraph() = default;
    CjeScopeGraph(const CjeScopeGraph&) = delete;
    CjeScopeGraph& operator=(const CjeScopeGraph&) = delete;
    virtual ~CjeScopeGraph() = default;

    static CxxDynamic& Creator();
    virtual void Serialize(CxxArchive& ar);

    // Points every axis at the scope's working frame and timespan, then fits them.
    void Bind(CjeScope* scope, const ScopeFrameRecord* frame, const CjdTimespan* timespan);
    bool HasSecondInput() const;

    CjeScopeScaleY m_leftAxis;
    CjeScopeScaleY m_rightAxis;
    CjeScopeScaleT m_timeAxis;
    CjeScopeScaleN m_plainAxis;
    CjeScopeScaleS m_signalAxis;
    CaaGraphItemOrder m_order;
    CjeScopeGraphParam m_param;
};

// The scope bar's duration spinner, in microseconds, within the interface's limits. The up
// and down tables differ at the decade boundaries so that both walk the same sequence
// (..., 19000, 20000, 30000, ... and back).
std::int32_t RoundTimespanStep(std::int32_t duration, const FaceInfoRecord& face);
std::int32_t RoundTimespanStepDown(std::int32_t duration, const FaceInfoRecord& face);
