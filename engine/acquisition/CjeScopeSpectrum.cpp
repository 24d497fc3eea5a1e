#include "engine/acquisition/CjeScopeSpectrum.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxRuntime.h"
#include "core/CxxSID.h"
#include "core/CxxSentinel.h"
#include "engine/acquisition/CjeScopeHost.h"
#include "engine/acquisition/CjeScopeSG.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdTimespan.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double kFrequencyFitLimit = 2000;
// Below this length the spectrum is no use; halving stops there.
constexpr std::int32_t kShortestLength = 16;

// Requested ranges are kept to three figures, ascending and never below zero: amplitudes
// and frequencies have no negative side to show.
bool NormaliseNonNegative(CaaGraphScaleMinMax& range, int decimals) {
    range.m_min = RoundNearestFigures(range.m_min, 3);
    range.m_max = RoundNearestFigures(range.m_max, 3);
    range.MakeAscending();
    if (range.m_min < 0)
        range.m_min = 0;
    if (range.m_max <= range.m_min)
        range.EnsureMinimumWidth(decimals);
    return true;
}

// Where the processor has them, the amplitudes take the 512-bit or the 256-bit vector
// instructions: on the 128-bit ones every processor has, the square roots of a long
// transform cost a good part of the transform itself (twice the time of the 256-bit ones).
// Every version runs the same operations in the same order (the file is built without
// contracting into fused multiply-adds), so they give the same bits.
#if defined(__x86_64__) && defined(__GNUC__)
#define UPEX_AMPLITUDE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define UPEX_AMPLITUDE_CLONES
#endif

// |X[k]| times `factor` for each of `count` bins (re and im interleaved). One pass the
// compiler turns into vector instructions; a sweep publishes tens of thousands of bins.
UPEX_AMPLITUDE_CLONES
void ScaledMagnitudes(const double* spectrum, std::int32_t count, double factor, double* out) {
    for (std::int32_t k = 0; k < count; ++k) {
        const double re = spectrum[2 * k];
        const double im = spectrum[2 * k + 1];
        out[k] = std::sqrt(re * re + im * im) * factor;
    }
}

// The amplitude of each of `count` bins (re and im interleaved) of a transform of length N
// of `used` samples: the first and the last bin (N/2) once over N, the others times 2/used.
void Magnitudes(const double* spectrum, std::int32_t count, std::int32_t N, std::int32_t used, double* out) {
    if (used <= 0) {
        // Nothing was sampled: there is no amplitude to show.
        std::fill(out, out + count, kMissingValue);
        return;
    }
    // One factor for all bins: a multiplication where a division per bin would halve the
    // pace of the pass.
    ScaledMagnitudes(spectrum, count, 2.0 / used, out);
    for (std::int32_t k : {0, N / 2}) {
        if (k < count) {
            const double re = spectrum[2 * k];
            const double im = spectrum[2 * k + 1];
            out[k] = std::sqrt(re * re + im * im) / N;
        }
    }
}

// The largest of values[1..count) above 0; 0 when there is none. Amplitudes are never
// negative and the missing marks are, so it is the largest present amplitude, and a value
// that is no number is never taken. Eight running maxima apart (one vector register
// or more) keep the comparisons from waiting on each other; the largest is the same
// whichever order they are taken in.
UPEX_AMPLITUDE_CLONES
double LargestAmplitude(const double* values, std::int32_t count) {
    constexpr int kLanes = 8;
    double largest[kLanes] = {};
    std::int32_t k = 1;
    for (; k + kLanes <= count; k += kLanes)
        for (int j = 0; j < kLanes; ++j)
            largest[j] = values[k + j] > largest[j] ? values[k + j] : largest[j];
    for (; k < count; ++k)
        largest[0] = values[k] > largest[0] ? values[k] : largest[0];
    double result = 0;
    for (double m : largest)
        result = m > result ? m : result;
    return result;
}

double ValueAt(const double* values, std::int32_t count, int i) {
    if (values == nullptr || i < 0 || i >= count)
        return kMissingValue;
    return values[i];
}
} // namespace

// --- axes -------------------------------------------------------------------------------

CjeScopeSpectrumY::CjeScopeSpectrumY() = default;

CxxDynamic& CjeScopeSpectrumY::Creator() {
    return CxxDynamicCreator<CjeScopeSpectrumY>::Instance("CjeScopeSpectrumY");
}

void CjeScopeSpectrumY::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaGraphScale::Serialize(ar);
    ar.Exchange(storedWord);
}

int CjeScopeSpectrumY::GetDecimals() const {
    const double w = std::fabs(m_visible.Width());
    if (w == 0)
        return 4;
    return std::clamp(3 - static_cast<int>(std::lround(std::log10(w))), 0, 4);
}

bool CjeScopeSpectrumY::EnsureMinimumWidth(CaaGraphScaleMinMax& range) const {
    return NormaliseNonNegative(range, GetDecimals());
}

COLORREF CjeScopeSpectrumY::GetColour() const {
    if (spectrum == nullptr || spectrum->IsShown() || spectrum->scope == nullptr)
        return kNoColour;
    return static_cast<COLORREF>(spectrum->scope->GetInputColour(inputNumber));
}

double CjeScopeSpectrumY::GetValue(int i) const {
    return ValueAt(values, count, i);
}

void CjeScopeSpectrumY::GetName(CxxTString& text) const {
    if (spectrum != nullptr && spectrum->IsShown()) {
        text.LoadResourceText(IDS_SPECTRUM_AMPLITUDE);
        return;
    }
    text.LoadResourceText(IDS_SPECTRUM_AMPLITUDE_FOR);
    text += u" ";
    if (spectrum != nullptr && spectrum->scope != nullptr)
        text += spectrum->scope->GetInputName(inputNumber);
}

CjeScopeSpectrumX::CjeScopeSpectrumX() {
    name.LoadResourceText(IDS_SPECTRUM_FREQUENCY);
    units.LoadResourceText(IDS_SPECTRUM_HZ);
    SetAllRanges(*this, 0, kFrequencyFitLimit);
}

CxxDynamic& CjeScopeSpectrumX::Creator() {
    return CxxDynamicCreator<CjeScopeSpectrumX>::Instance("CjeScopeSpectrumX");
}

void CjeScopeSpectrumX::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaGraphScale::Serialize(ar);
}

int CjeScopeSpectrumX::GetDecimals() const {
    if (values == nullptr || count < 2 || IsMissing(values[0]) || IsMissing(values[1]))
        return 0;
    return DecimalPlacesForValue(values[1] - values[0], true) + 1;
}

bool CjeScopeSpectrumX::EnsureMinimumWidth(CaaGraphScaleMinMax& range) const {
    return NormaliseNonNegative(range, GetDecimals());
}

double CjeScopeSpectrumX::GetValue(int i) const {
    return ValueAt(values, count, i);
}

CxxDynamic& CjeScopeSpectrumR::Creator() {
    return CxxDynamicCreator<CjeScopeSpectrumR>::Instance("CjeScopeSpectrumR");
}

void CjeScopeSpectrumR::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaGraphScale::Serialize(ar);
}

// --- spectrum ---------------------------------------------------------------------------

CjeScopeSpectrum::CjeScopeSpectrum() {
    magnitudeAxis.spectrum = this;
}

CjeScopeSpectrum::~CjeScopeSpectrum() {
    transform.Stop();
    FreeWork();
    FreeShown();
}

CxxDynamic& CjeScopeSpectrum::Creator() {
    return CxxDynamicCreator<CjeScopeSpectrum>::Instance("CjeScopeSpectrum");
}

void CjeScopeSpectrum::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    magnitudeAxis.Serialize(ar);
    if (ar.IsStoring()) {
        frequencyAxis.Serialize(ar);
        ar.WriteBool(enabled);
        ar.WriteInt32(resolution);
        ar.WriteBool(ofGenerator);
        return;
    }
    if (version < 2) {
        CjeScopeSpectrumY dropped;
        dropped.Serialize(ar);
    }
    frequencyAxis.Serialize(ar);
    enabled = ar.ReadBool();
    // A damaged length would ask for 2^31 points or none at all.
    SetResolution(ar.ReadInt32());
    ofGenerator = version >= 2 ? ar.ReadBool() : false;
}

void CjeScopeSpectrum::SetResolution(std::int32_t power) {
    resolution = std::clamp(power, kMinResolution, kMaxResolution);
}

bool CjeScopeSpectrum::IsShown() const {
    return ofGenerator && scope != nullptr && scope->GetGenerator().Function().on;
}

void CjeScopeSpectrum::FreeWork() {
    FreeBlock(workMagnitudes);
    FreeBlock(workFrequencies);
    workStamp = {};
}

void CjeScopeSpectrum::FreeShown() {
    FreeBlock(shownMagnitudes);
    FreeBlock(shownFrequencies);
    shownStamp = {};
    magnitudeAxis.values = nullptr;
    magnitudeAxis.count = 0;
    frequencyAxis.values = nullptr;
    frequencyAxis.count = 0;
    order.m_count = 0;
}

void CjeScopeSpectrum::DropTransform() {
    FreeWork();
    transform.Reset();
    length = 0;
    bins = 0;
}

bool CjeScopeSpectrum::EnsureBuffers() {
    std::int32_t N = resolution < 2 ? 2 : std::int32_t{1} << std::min(resolution, kMaxResolution);
    if (N == length && workMagnitudes != nullptr)
        return true;
    // The transform of the same length is kept from the last sweep; only the work buffers
    // that went to the axes with its result are made again, or taken back from them.
    if (N == length && transform.GetLength() == N) {
        const std::size_t bytes = static_cast<std::size_t>(bins) * sizeof(double);
        if (AllocateBlock(workMagnitudes, bytes) && AllocateBlock(workFrequencies, bytes))
            return true;
    }
    DropTransform();
    // Memory may be short for the longest transforms; a coarser spectrum beats none.
    for (; N >= kShortestLength; N /= 2) {
        const std::size_t bytes = static_cast<std::size_t>(N / 2 + 1) * sizeof(double);
        if (AllocateBlock(workMagnitudes, bytes) && AllocateBlock(workFrequencies, bytes) &&
            transform.SetSize(N)) {
            length = N;
            bins = N / 2 + 1;
            return true;
        }
        DropTransform();
    }
    return false;
}

void CjeScopeSpectrum::TakeRequests() {
    fitFrequency = requestFitFrequency;
    expandFrequency = requestExpandFrequency;
    fitMagnitude = requestFitMagnitude;
    expandMagnitude = requestExpandMagnitude;
    requestFitFrequency = requestExpandFrequency = requestFitMagnitude = requestExpandMagnitude = false;
}

void CjeScopeSpectrum::FillFrequencies() {
    if (workStamp.buffer == workFrequencies && workStamp.interval == sampleInterval &&
        workStamp.length == length)
        return;
    for (std::int32_t k = 0; k < bins; ++k)
        workFrequencies[k] = sampleInterval != 0 ? k / (sampleInterval * length) : kMissingValue;
    workStamp = {workFrequencies, sampleInterval, length};
}

bool CjeScopeSpectrum::Recalculate() {
    TakeRequests();
    if (scope == nullptr || !EnsureBuffers())
        return false;
    const ScopeFrameRecord& frame = scope->GetWorkingFrame();
    const std::int32_t n = std::clamp(frame.count, 0, ScopeFrameRecord::kPoints);
    sampleCount = n;
    decimation = n > length ? n / length : 1;
    sampleInterval = ScaleByRatio(static_cast<double>(frame.timeStep) * decimation, frame.timeUnit, 1);
    FillFrequencies();
    if (frame.inputCount >= 1 && n > 0) {
        if (decimation > 1)
            transform.SetInputDecimated(frame.values0, n, decimation);
        else
            transform.SetInput(frame.values0, n);
    } else {
        transform.SetInput(nullptr, 0);
    }
    return transform.Start();
}

bool CjeScopeSpectrum::RecalculateLong() {
    TakeRequests();
    if (scope == nullptr || !EnsureBuffers())
        return false;
    const TimespanBlock& span = scope->GetTimespan().m_block;
    const std::int32_t n = std::max(span.items, 0);
    const double period = ScaleByRatio(span.itemPeriod, span.itemUnit, 1);
    decimation = 1;
    if (n < length) {
        sampleInterval = period;
        sampleCount = n;
    } else {
        sampleInterval = (n / length) * period;
        sampleCount = length;
    }
    FillFrequencies();
    const CjeScopeSGFunction wave = scope->GetGenerator().GetFunction();
    std::vector<double> samples;
    bool usable = true;
    try {
        samples.resize(sampleCount);
    } catch (const std::bad_alloc&) {
        usable = false;
    }
    for (std::int32_t i = 0; usable && i < sampleCount; ++i) {
        samples[i] = wave.Evaluate(i * sampleInterval);
        // A wave without values has no spectrum; its missing marks would show as a huge mean.
        usable = !IsMissing(samples[i]);
    }
    transform.SetInput(usable ? samples.data() : nullptr, usable ? sampleCount : 0);
    return transform.Start();
}

bool CjeScopeSpectrum::Update() {
    if (!transform.IsRunning())
        return false;
    if (!transform.IsFinished())
        return true;
    if (resetPending) {
        resetPending = false;
        transform.Stop();
        DropTransform();
        return false;
    }
    Magnitudes(transform.GetSpectrum(), bins, length, transform.GetUsed(), workMagnitudes);
    transform.Stop();

    // The result goes to the axes; the buffers they showed become the next sweep's work
    // buffers when they are of the same length, and the transform keeps its own, so that a
    // running spectrum allocates nothing from one sweep to the next.
    double* oldMagnitudes = shownMagnitudes;
    double* oldFrequencies = shownFrequencies;
    const FrequencyStamp oldStamp = shownStamp;
    const FrequencyStamp newStamp = workStamp;
    const bool reusable =
        magnitudeAxis.count == bins && oldMagnitudes != nullptr && oldFrequencies != nullptr;
    shownMagnitudes = nullptr;
    shownFrequencies = nullptr;
    if (!reusable) {
        FreeBlock(oldMagnitudes);
        FreeBlock(oldFrequencies);
    }
    FreeShown();
    shownMagnitudes = workMagnitudes;
    shownFrequencies = workFrequencies;
    workMagnitudes = reusable ? oldMagnitudes : nullptr;
    workFrequencies = reusable ? oldFrequencies : nullptr;
    shownStamp = newStamp;
    workStamp = reusable ? oldStamp : FrequencyStamp{};
    magnitudeAxis.values = shownMagnitudes;
    magnitudeAxis.count = bins;
    magnitudeAxis.inputNumber = 0;
    frequencyAxis.values = shownFrequencies;
    frequencyAxis.count = bins;
    order.m_count = bins;
    const std::int32_t published = bins;

    double magnitudeMax = LargestAmplitude(shownMagnitudes, published);
    if (magnitudeMax == 0)
        magnitudeMax = 100;
    double frequencyMax = published > 0 ? shownFrequencies[published - 1] : kMissingValue;
    if (IsMissing(frequencyMax) || frequencyMax == 0)
        frequencyMax = kFrequencyFitLimit;
    bool changed = Rescale(frequencyAxis, frequencyMax, std::min(frequencyMax, kFrequencyFitLimit),
                           fitFrequency, expandFrequency);
    changed = Rescale(magnitudeAxis, magnitudeMax, magnitudeMax, fitMagnitude, expandMagnitude) || changed;
    fitFrequency = expandFrequency = fitMagnitude = expandMagnitude = false;
    if (scope != nullptr)
        scope->RedrawSpectrum(changed);
    return false;
}

bool CjeScopeSpectrum::Rescale(CaaGraphScale& axis, double dataMax, double fitMax, bool fit, bool expand) {
    bool changed = false;
    if (fit) {
        const CaaGraphScaleMinMax wanted(0, fitMax);
        if (!(axis.GetVisibleRange() == wanted)) {
            SetAllRanges(axis, 0, fitMax);
            changed = true;
        }
    }
    if (expand) {
        CaaGraphScaleMinMax range = axis.GetVisibleRange();
        const double shownMax = range.m_max;
        bool widen = false;
        if (dataMax > shownMax || (dataMax > 0 && shownMax > 3 * dataMax)) {
            range.m_max = 1.25 * dataMax;
            widen = true;
        }
        if (range.m_min > 0) {
            range.m_min = 0;
            widen = true;
        }
        if (widen) {
            axis.EnsureMinimumWidth(range);
            SetAllRanges(axis, range.m_min, range.m_max);
            changed = true;
        }
    }
    return changed;
}

bool CjeScopeSpectrum::Kick() {
    pendingInput = false;
    pendingGenerator = false;
    const bool generator = IsShown();
    bool& pending = generator ? pendingGenerator : pendingInput;
    if (Update()) {
        pending = true;
        return false;
    }
    // A start that fails is tried again at the next timer step.
    const bool started = generator ? RecalculateLong() : Recalculate();
    pending = !started;
    return started;
}

void CjeScopeSpectrum::OnNewData() {
    if (!enabled)
        return;
    if (IsShown()) {
        if (!Update() && pendingGenerator) {
            pendingGenerator = false;
            pendingGenerator = !RecalculateLong();
        }
        return;
    }
    requestExpandMagnitude = true;
    if (Update()) {
        pendingInput = true;
        return;
    }
    pendingInput = false;
    pendingInput = !Recalculate();
}

void CjeScopeSpectrum::OnIdle() {
    if (!enabled || Update())
        return;
    if (IsShown()) {
        if (pendingGenerator) {
            pendingGenerator = false;
            pendingGenerator = !RecalculateLong();
        }
    } else if (pendingInput) {
        pendingInput = false;
        pendingInput = !Recalculate();
    }
}

void CjeScopeSpectrum::Refresh() {
    if (!enabled)
        return;
    requestExpandMagnitude = true;
    const bool generator = IsShown();
    if (!Update()) {
        pendingGenerator = false;
        if (generator)
            pendingGenerator = !RecalculateLong();
    } else if (generator) {
        pendingGenerator = true;
    }
}

void CjeScopeSpectrum::RequestReset() {
    if (!enabled)
        return;
    requestExpandMagnitude = true;
    if (transform.IsRunning())
        resetPending = true;
    Kick();
}

void CjeScopeSpectrum::AfterSettings() {
    if (!enabled)
        return;
    requestFitMagnitude = true;
    Kick();
}

void CjeScopeSpectrum::AfterRestart() {
    if (!enabled)
        return;
    requestExpandMagnitude = true;
    Kick();
}

void CjeScopeSpectrum::SetEnabled(bool on) {
    if (on) {
        enabled = true;
        requestFitMagnitude = true;
        requestFitFrequency = true;
        Kick();
        return;
    }
    if (enabled)
        StopAndFree();
    enabled = false;
}

void CjeScopeSpectrum::Clear() {
    if (enabled)
        StopAndFree();
}

void CjeScopeSpectrum::StopAndFree() {
    // Joining the worker is the wait; its result is thrown away with everything else.
    transform.Stop();
    resetPending = false;
    DropTransform();
    FreeShown();
}

void CjeScopeSpectrum::ClearShown() {
    FreeShown();
}

void CjeScopeSpectrum::FillSID(CxxSID& table) const {
    table.Clear();
    const std::int32_t rows = frequencyAxis.GetValueCount();
    table.SetSize(2, rows);
    const CaaGraphScale* axes[2] = {&frequencyAxis, &magnitudeAxis};
    for (int c = 0; c < 2; ++c) {
        CxxSIDCol& column = table.m_columns[c];
        axes[c]->GetName(column.m_name);
        axes[c]->GetUnits(column.m_units);
        column.m_textColumn = false;
        column.m_timeColumn = false;
        const int figures = axes[c]->GetDecimals();
        for (std::int32_t r = 0; r < rows; ++r) {
            const double v = axes[c]->GetValue(r);
            if (!IsMissing(v))
                column.m_values[r].Format(u"%.*f", figures, v);
            else
                column.m_values[r] = u"";
        }
    }
}
