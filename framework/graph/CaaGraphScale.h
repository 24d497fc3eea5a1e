// The scale an axis shows: nested value ranges, the tick values of the visible range
// and the power of 1000 by which labels are divided. Scope axes and scene graphs derive
// their scales from CaaGraphScale and answer its virtual queries from their own data.
#pragma once

#include "core/CxxSentinel.h"
#include "core/CxxTString.h"
#include "platform/base/WinDef.h"

class CxxArchive;
class CxxDynamic;
class CaaGraphOrder;

// Rounding that forgives the last few bits of a quotient that is meant to be whole.
double FloorTolerant(double x);
double CeilTolerant(double x);
int DecimalExponent(double x);
int DigitsBeyond(double x, int figureWidth, int decimals);
double Pow10(int n);
// Round a range end outward to a step that suits the width of the range.
void RoundUpNice(double& value, double width);
void RoundDownNice(double& value, double width);

// A pair of bounds in either order; max below min is a descending range.
class CaaGraphScaleMinMax {
public:
    CaaGraphScaleMinMax() = default;
    CaaGraphScaleMinMax(double min, double max) : m_min(min), m_max(max) {}
    virtual ~CaaGraphScaleMinMax() = default;
    CaaGraphScaleMinMax(const CaaGraphScaleMinMax&) = default;
    CaaGraphScaleMinMax& operator=(const CaaGraphScaleMinMax&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    bool operator==(const CaaGraphScaleMinMax& o) const { return m_min == o.m_min && m_max == o.m_max; }
    double Width() const { return m_max - m_min; }

    bool Contains(double x) const;
    void MakeAscending();
    void FixDirection(double x);
    void ClampInto(const CaaGraphScaleMinMax& other);
    void ClampFollow(const CaaGraphScaleMinMax& other);
    void Extend(const CaaGraphScaleMinMax& other);
    void ExtendFollow(const CaaGraphScaleMinMax& other);
    double MapFrom(double x, const CaaGraphScaleMinMax& source) const;
    bool ScaleAbout(double a, double b, double c);
    double GetTolerance() const;
    double GetFactor(int figureWidth, int decimals) const;
    bool EnsureMinimumWidth(int decimals);
    bool FitNonNegative(int decimals);
    bool FitAround(const CaaGraphScaleMinMax& other, int decimals);

    double m_min = 0.0;
    double m_max = 1.0;
};

// The tick values of one range and which of them carry labels.
class CaaGraphScaleFigs {
public:
    static constexpr int kMaxTicks = 31;

    CaaGraphScaleFigs() = default;
    virtual ~CaaGraphScaleFigs() = default;
    CaaGraphScaleFigs(const CaaGraphScaleFigs&) = default;
    CaaGraphScaleFigs& operator=(const CaaGraphScaleFigs&) = default;

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void CalcStep(const CaaGraphScaleMinMax& range, double factor);

    int GetCount() const { return m_count; }
    double GetTick(int i) const { return m_ticks[i]; }
    int GetLabelOffset() const { return m_labelOffset; }
    int GetTicksPerLabel() const { return m_ticksPerLabel; }
    // A labelled tick: its distance from the first labelled one is a whole number of steps.
    bool IsLabelled(int i) const;

    int m_count = 0;
    double m_ticks[kMaxTicks] = {};
    int m_labelOffset = 0;
    int m_ticksPerLabel = 1;
};

class CaaGraphScale {
public:
    CaaGraphScale();
    virtual ~CaaGraphScale() = default;
    CaaGraphScale(const CaaGraphScale&) = default;
    CaaGraphScale& operator=(const CaaGraphScale&) = default;

    static CxxDynamic& Creator();

    // The overridable behaviour of a scale, in the order derived scales know it by.
    virtual void Serialize(CxxArchive& ar);
    virtual bool IsAvailable() const { return true; }
    virtual int GetDecimals() const { return 1; }
    virtual int GetFigureWidth() const { return 9; }
    virtual void Recalc();
    virtual void CalcFactor();
    virtual void GetFactorCaption(CxxTString& text) const;
    virtual void FormatValue(CxxTString& text, double value) const;
    virtual void FitToFullRange();
    virtual bool Query(int) const { return true; }
    virtual bool EnsureMinimumWidth(CaaGraphScaleMinMax& range) const;
    virtual void Notify() {}
    virtual void ResetVisible();
    virtual bool HasItemOrder() const { return false; }
    virtual CaaGraphOrder* GetItemOrder() const { return nullptr; }
    virtual COLORREF GetColour() const { return 0; }
    virtual double GetValue(int) const { return 0.0; }
    // The values of items first ... first + count - 1, in that order: one call for a run of
    // items, which a scale over an array answers with a copy.
    virtual void GetValues(int first, int count, double* out) const;
    // The least and greatest value of the items of block `block` (items block * kBlockItems
    // on, kBlockItems of them), where the scale keeps them beside its values so that a
    // drawing need not read the block; false where it keeps none, or where the block holds a
    // missing, failed or undefined value.
    static constexpr int kBlockItems = 256;
    virtual bool GetBlockExtremes(int /*block*/, double& /*low*/, double& /*high*/) const { return false; }
    virtual int GetValueCount() const { return 0; }
    virtual void GetName(CxxTString& text) const { text.clear(); }
    virtual void GetUnits(CxxTString& text) const { text.clear(); }

    void SetFullRange(const CaaGraphScaleMinMax& p);
    void SetRange2(const CaaGraphScaleMinMax& p);
    void SetRange3(const CaaGraphScaleMinMax& p);
    void SetVisibleRange(const CaaGraphScaleMinMax& p);
    void SetFullRangeValues(double min, double max) { SetFullRange(CaaGraphScaleMinMax(min, max)); }
    void SetRange2Values(double min, double max) { SetRange2(CaaGraphScaleMinMax(min, max)); }
    void SetRange3Values(double min, double max) { SetRange3(CaaGraphScaleMinMax(min, max)); }
    void SetVisibleRangeValues(double min, double max) { SetVisibleRange(CaaGraphScaleMinMax(min, max)); }

    bool Pan(double a, double b);
    bool Zoom(double a, double b, double c);

    double GetFactor() const { return m_factor; }
    const CaaGraphScaleMinMax& GetFullRange() const { return m_full; }
    const CaaGraphScaleMinMax& GetRange2() const { return m_range2; }
    const CaaGraphScaleMinMax& GetRange3() const { return m_range3; }
    const CaaGraphScaleMinMax& GetVisibleRange() const { return m_visible; }
    const CaaGraphScaleMinMax& GetDisplayRange() const { return m_display; }
    const CaaGraphScaleFigs& GetFigs() const { return m_figs; }

protected:
    double m_factor = 1.0;
    CaaGraphScaleMinMax m_full;
    CaaGraphScaleMinMax m_range2;
    CaaGraphScaleMinMax m_range3;
    CaaGraphScaleMinMax m_visible;
    CaaGraphScaleMinMax m_display;
    CaaGraphScaleFigs m_figs;
    int m_reserved = 0;
};
