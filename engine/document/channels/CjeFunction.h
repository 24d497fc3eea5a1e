// A function of one channel against another, y = f(x), with four coefficients and their
// texts: a trial curve, a least-squares or sinusoidal fit, or the recipe of a smoothing.
// Lines and the fit dialogs hold it by value; the channels it names are not owned.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/channels/CjeMinMax.h"

#include <cstdint>
#include <vector>

class CjeChannel;
class CjeOrder;
class CjeSOB;

// The sinusoidal estimate's record: the angular factor in, the coefficients of
// a cos(wx) + b sin(wx) + c and the residual sum of squares out.
struct CjeSineParameters {
    double omega = 1;
    double a = 0;
    double b = 0;
    double c = 0;
    double residual = 0;
};

// What a smoothing last read and gave: the stretch's positions, its x and values and the
// result after so many passes. The Smooth window keeps one, so that each press of Plot adds
// one pass to the last result instead of making every pass again.
struct CjeSmoothingMemo {
    int first = -1;
    int last = -1;
    int passes = 0;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> result;
};

class CjeFunction {
public:
    CjeFunction() = default;
    virtual ~CjeFunction() = default;
    CjeFunction(const CjeFunction&) = default;
    CjeFunction& operator=(const CjeFunction&) = default;

    // Fields older versions lack take their defaults; flag C then follows the kind.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    bool UsesChannel(const CjeSOB* channel) const;
    // Clears every reference to the channel.
    void ForgetChannel(const CjeSOB* channel);
    // --- evaluation ---
    using Evaluator = double (*)(const CjeFunction& function, double x);
    // The value operation of the current kind; every value is -999999 where the kind has
    // none (and for a kind outside 0 to 9).
    Evaluator GetFunction() const;
    double Evaluate(double x) const { return GetFunction()(*this, x); }
    // The target's value at every item of the x channel: the function of x, missing where x
    // is missing or (unless the whole range is asked) outside the x range.
    void FillChannel(CjeChannel* target) const;
    // The least-squares a, b and c of a cos(wx) + b sin(wx) + c over the x channel's items
    // inside both ranges; false, and nothing changed, without such a point.
    bool EstimateSine(CjeSineParameters& parameters) const;
    void SineResidual(CjeSineParameters& parameters) const;
    // The steps by which the user moves a coefficient: a hundredth of the y (or x) channel's
    // shown range, to a power of ten; 1 without the channel.
    double YStep() const;
    double XStep() const;
    static double CoarseStep(double v);
    static double FineStep(double v);
    // The power of ten of |v| rounded down, with a value just below a whole power counted
    // as that power.
    static int DecimalExponent(double v);

    // --- coefficients and their texts ---
    // Four significant figures with the shown decimal separator.
    static CxxTString FormatReal4(double v);
    // The number a coefficient text holds; 0 for an empty text.
    static double ParseCoefficient(const CxxTString& text);
    void WriteTexts();
    // The dialog's up-down buttons: the coefficient as its text shows it, moved by one step.
    void StepA(bool up);
    void StepB(bool up);
    void StepC(bool up);
    void StepX0(bool up);

    // --- curves and smoothing ---
    // The function at each x under the rules of FillChannel; places of out beyond the x
    // values are missing.
    void EvaluateValues(const std::vector<double>& xs, std::vector<double>& out) const;
    // The x and y ranges the fits and curves use: the analysis span's values when the
    // channel's scale has one, else what the axis shows; both ascending.
    void PrepareRanges();
    // One value per position of the x channel's order: the y values inside the x range,
    // averaged over a moving window once per smoothing pass; missing elsewhere. False when
    // fewer than two positions lie in the x range.
    // With a memo, the result of fewer passes over the same stretch of the same values is
    // taken as the start, and the memo keeps what this smoothing read and gave.
    bool Smooth(std::vector<double>& out, CjeSmoothingMemo* memo = nullptr);
    // Writes the smoothed stretch into the channel item by item; any failure leaves the rest.
    void SmoothIntoChannel(CjeChannel* target);
    // The mean of the present values of `in` within the half-width of each point's x, for
    // `count` points in x order.
    static void MovingAverage(const double* xs, const double* in, double* out, int count, double halfWidth);
    // Passes beyond this would only keep the drawing busy; damaged files can hold any count.
    static constexpr std::int32_t kMaxSmoothingPasses = 1000;

    // --- fits (with the analysis library, which reaches the Fourier transform) ---
    // Least squares for kinds 0, 4 and 8, the sinusoidal fit for 9, defaults for the rest.
    void Fit();
    void FitSine();
    // Narrows the bracket low < peak < high towards the smallest residual; false when a
    // frequency has no point. The peak holds the result.
    bool RefineFrequency(CjeSineParameters& low, CjeSineParameters& peak, CjeSineParameters& high) const;

    // Flag C of a function stored before it was: set for the power and exponential kinds.
    static std::int32_t DefaultFlagC(std::int32_t functionKind) {
        return functionKind == 4 || functionKind == 8 ? 1 : 0;
    }

    std::int32_t lineKind = 0;
    std::int32_t functionKind = 0;
    CjeChannel* xChannel = nullptr;
    CjeChannel* yChannel = nullptr;
    CjeChannel* thirdChannel = nullptr;
    double a = 1;
    double b = 1;
    double c = 0;
    double x0 = 0;
    CxxTString aText = u"1";
    CxxTString bText = u"1";
    CxxTString cText = u"0";
    CxxTString x0Text = u"0";
    CjeMinMaxReal xRange{0, 1};
    CjeMinMaxReal yRange{0, 1};
    // Curves are computed for every x, not only inside the x range.
    bool wholeRange = false;
    std::int32_t smoothingPasses = 0;
    std::int32_t optionA = 0;
    std::int32_t optionB = 0;
    std::int32_t flagC = 0;

private:
    // Smooth, with the order positions of the stretch it wrote.
    bool SmoothStretch(std::vector<double>& out, int& first, int& last, CjeSmoothingMemo* memo = nullptr);
};
