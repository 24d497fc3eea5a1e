/*
 * Evaluates a periodic test waveform and turns it into a table of at most kTableSize points for
 * drawing. The settings class computes one value at a time in seconds, and the generator class
 * owns a locked copy of the settings plus the table, whose times are in the time axis's units.
 * SetFunction marks the table stale. SetWave then stores the range and width and calls Rebuild,
 * which places points by waveform kind and fills their values through Evaluate. Both classes write
 * one current layout and also read older ones.
 */
#include "engine/acquisition/CjeScopeSG.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxSentinel.h"
#include "engine/acquisition/CjeScopeHost.h"
#include "engine/records/CjdTimespan.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const double kPi = std::acos(-1.0);
// Square and sawtooth edges are drawn as two points this far either side of the jump.
constexpr double kEdgeGap = 1e-6;

double Radians(double degrees) {
    return degrees * 2 * kPi / 360;
}
} // namespace

CxxDynamic& CjeScopeSGFunction::Creator() {
    return CxxDynamicCreator<CjeScopeSGFunction>::Instance("CjeScopeSGFunction");
}

// The read order must mirror the write order, because the archive holds plain values without
// names. Version 2 added the on flag, version 3 the sound settings.
void CjeScopeSGFunction::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteBool(on);
        ar.WriteInt32(kind);
        ar.Exchange(periodMs, frequency, phase, amplitude, offset);
        ar.WriteBool(sound);
        ar.WriteInt32(volume);
        ar.WriteDouble(waveMax);
        ar.WriteDouble(waveMin);
        return;
    }
    if (version >= 2)
        on = ar.ReadBool();
    kind = ar.ReadInt32();
    ar.Exchange(periodMs, frequency, phase, amplitude, offset);
    if (version >= 3) {
        sound = ar.ReadBool();
        volume = ar.ReadInt32();
        waveMax = ar.ReadDouble();
        waveMin = ar.ReadDouble();
        return;
    }
    if (version == 1) {
        // The oldest files switched the generator off by its kind.
        on = kind != kNone;
        // This must follow the line that derives on, since it erases the kind tested there. A
        // stored kind 0 becomes a switched-off sine, while a stored 2 becomes a switched-on
        // square.
        if (kind == kNone)
            kind = kSine;
    }
    // Older layouts lack these fields, and the object being read into may already hold other
    // settings, so they are set explicitly.
    sound = false;
    volume = 50;
    waveMax = 1.0;
    waveMin = -1.0;
}

bool CjeScopeSGFunction::Equals(const CjeScopeSGFunction& o) const {
    return on == o.on && kind == o.kind && periodMs == o.periodMs && frequency == o.frequency &&
           phase == o.phase && amplitude == o.amplitude && offset == o.offset && waveMax == o.waveMax &&
           waveMin == o.waveMin && volume == o.volume && sound == o.sound;
}

// The frequency wins when both settings are usable; Period prefers the period instead. On false,
// omega is left untouched. For example, 50 Hz gives about 314.16 rad/s, as does a period of 20 ms
// when the frequency is missing.
bool CjeScopeSGFunction::AngularFrequency(double& omega) const {
    if (!IsMissing(frequency) && frequency > 0) {
        omega = 2 * kPi * frequency;
        return true;
    }
    if (!IsMissing(periodMs) && periodMs > 0) {
        omega = 2 * kPi / (periodMs / 1000);
        return true;
    }
    return false;
}

bool CjeScopeSGFunction::Period(double& T) const {
    if (!IsMissing(periodMs) && periodMs > 0) {
        T = periodMs / 1000;
        return true;
    }
    if (!IsMissing(frequency) && frequency > 0) {
        T = 1 / frequency;
        return true;
    }
    return false;
}

// A phase of 90 degrees at 50 Hz is (pi/2) / 314.16, a shift of 0.005 s. The wave runs that much
// early, so its features lie at their unshifted time minus this value.
double CjeScopeSGFunction::PhaseTime() const {
    double omega = 0;
    if (IsMissing(phase) || !AngularFrequency(omega))
        return 0;
    return Radians(phase) / omega;
}

bool CjeScopeSGFunction::PeriodAndPhaseTime(double& T, double& s) const {
    if (IsMissing(phase))
        return false;
    if (!IsMissing(periodMs) && periodMs > 0) {
        T = periodMs / 1000;
        s = Radians(phase) * T / (2 * kPi);
        return true;
    }
    if (!IsMissing(frequency) && frequency > 0) {
        T = 1 / frequency;
        s = Radians(phase) / (2 * kPi * frequency);
        return true;
    }
    return false;
}

double CjeScopeSGFunction::Evaluate(double t) const {
    if (IsMissing(t) || IsMissing(phase) || IsMissing(amplitude) || IsMissing(offset))
        return kMissingValue;
    const double high = offset + amplitude;
    const double low = offset - amplitude;
    switch (kind) {
    case kSine: {
        double d = Radians(phase);
        // Frequency 0 means a constant, not an error: phase 30, amplitude 2 and offset 1 give 0.5
        // * 2 + 1 = 2 at any time.
        if (frequency != 0) {
            double omega = 0;
            if (periodMs == 0 || !AngularFrequency(omega))
                return kMissingValue;
            d += omega * t;
        }
        return std::sin(std::fmod(d, 2 * kPi)) * amplitude + offset;
    }
    case kSquare:
    case kTriangle:
    case kSawtooth:
        break;
    default:
        return kMissingValue;
    }
    double T = 0;
    double s = 0;
    if (frequency == 0 || periodMs == 0 || !PeriodAndPhaseTime(T, s))
        return kMissingValue;
    const double h = T / 2;
    if (kind == kSquare) {
        // fmod keeps the sign of its first argument, so times before zero give a negative
        // remainder and need the mirrored branch below. With T = 1 and no phase, t = 0.75 gives
        // 0.75 and t = -0.25 gives -0.25; both are low.
        const double d = std::fmod(s + t, T);
        if (d == 0 || std::fabs(d) == h)
            return offset;
        if (d > 0)
            return d < h ? high : low;
        return d > -h ? low : high;
    }
    if (kind == kTriangle) {
        const double slope = 4 * amplitude / T;
        // The quarter-period shift makes the wave start at the offset and rise: at t = 0 without
        // phase, e = T/4 and low + e * slope is low + amplitude.
        const double e = std::fmod(T / 4 + s + t, T);
        if (e == 0)
            return low;
        if (e == h || e == -h)
            return high;
        if (e > 0)
            return e < h ? low + e * slope : high - (e - h) * slope;
        return e > -h ? low - e * slope : high + (e + h) * slope;
    }
    // The remainder is taken over the same period the phase time came from: a period given
    // only as a frequency leaves periodMs meaningless.
    const double slope = 2 * amplitude / T;
    // The half-period shift puts the jump at T/2. With T = 1, amplitude 1 and offset 0, t = 0.25
    // gives d = 0.75 and the value 0.5; t = -0.75 gives d = -0.25 and the same value through the
    // other branch.
    const double d = std::fmod(T / 2 + s + t, T);
    return d > 0 ? low + d * slope : high + d * slope;
}

CjeScopeSG::CjeScopeSG() {
    ClearTable();
}

CxxDynamic& CjeScopeSG::Creator() {
    return CxxDynamicCreator<CjeScopeSG>::Instance("CjeScopeSG");
}

CjeScopeSGFunction CjeScopeSG::GetFunction() const {
    std::lock_guard<std::mutex> hold(lock);
    return function;
}

void CjeScopeSG::SetFunction(const CjeScopeSGFunction& settings) {
    std::lock_guard<std::mutex> hold(lock);
    function = settings;
    tableValid = false;
}

void CjeScopeSG::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        function.Serialize(ar);
        ar.WriteInt32(samples);
        return;
    }
    CjeScopeSGFunction read = GetFunction();
    if (version >= 3) {
        read.Serialize(ar);
        // The stored sample count is read only to keep the archive in step; samples is set to 1
        // below.
        ar.ReadInt32();
    } else {
        if (version == 2)
            read.on = ar.ReadBool();
        read.kind = ar.ReadInt32();
        ar.Exchange(read.periodMs, read.frequency, read.phase, read.amplitude, read.offset);
        if (version == 1) {
            read.on = read.kind != CjeScopeSGFunction::kNone;
            if (read.kind == CjeScopeSGFunction::kNone)
                read.kind = CjeScopeSGFunction::kSine;
        }
        read.sound = false;
        read.volume = 50;
    }
    samples = 1;
    // Going through SetFunction replaces the settings in one step under the lock and makes the
    // table stale.
    SetFunction(read);
}

// The missing marks matter beyond display: SetSineTable recognises a free slot by them, so the
// table must be cleared before it is filled.
void CjeScopeSG::ClearTable() {
    tableCount = 0;
    std::fill(std::begin(tableX), std::end(tableX), kMissingValue);
    std::fill(std::begin(tableY), std::end(tableY), kMissingValue);
}

bool CjeScopeSG::SetWave(double startTime, double endTime, std::int32_t paneWidth) {
    if (tableValid && startTime == start && endTime == end && paneWidth == width)
        return false;
    start = startTime;
    end = endTime;
    width = paneWidth;
    // Set even if Rebuild ends with an empty table, so settings that cannot be drawn are not
    // retried on each call.
    tableValid = true;
    Rebuild();
    return true;
}

void CjeScopeSG::SetEvenTable(const CjeScopeSGFunction& f, std::int32_t count, std::int32_t axisUnit) {
    // At least two points keep the division by count - 1 valid. A range of 0 to 10 with count 5
    // gives 0, 2.5, 5, 7.5 and 10.
    count = std::clamp(count, 2, kTableSize);
    tableCount = count;
    for (std::int32_t i = 0; i < count; ++i)
        tableX[i] = start + i * (end - start) / (count - 1);
    tableX[0] = start;
    tableX[count - 1] = end;
    FillValues(f, axisUnit);
}

void CjeScopeSG::FillValues(const CjeScopeSGFunction& f, std::int32_t axisUnit) {
    for (std::int32_t i = 0; i < tableCount; ++i) {
        tableY[i] = f.Evaluate(ScaleByRatio(tableX[i], axisUnit, 1));
        if (IsMissing(tableY[i])) {
            // One missing value blanks all the values, so no partial curve remains; the times and
            // tableCount stay.
            std::fill(tableY, tableY + tableCount, kMissingValue);
            return;
        }
    }
}

void CjeScopeSG::SetSineTable(const CjeScopeSGFunction& f, std::int32_t axisUnit) {
    double T = 0;
    const bool periodic = f.Period(T) && T != 0;
    const double S = ScaleByRatio(start, axisUnit, 1);
    const double E = ScaleByRatio(end, axisUnit, 1);
    const double range = E - S;
    if (!periodic || start == end || range <= 0) {
        SetEvenTable(f, width / 2, axisUnit);
        return;
    }
    double count = width / 2;
    if (count < 2)
        count = 2;
    // Asks for about eight slots per period. With a range of 1 s and T = 0.25 s this is 8 * 1.25 /
    // 0.25 = 40, which replaces the 30 of a 60-pixel pane. The count stays a double until it is
    // capped, so a tiny period cannot overflow the integer.
    const double wanted = std::floor(8 * (range + T) / T);
    if (count < wanted)
        count = wanted;
    if (count > kTableSize)
        count = kTableSize;
    const std::int32_t n = static_cast<std::int32_t>(count);
    // Slots per second. Using n - 1 reserves the last slot for the end time itself.
    const double r = (n - 1) / range;
    const double q = T / 4;
    const double s = f.PhaseTime();
    tableCount = n;

    // The extremes and zero crossings go into the slot they fall in, so that the curve
    // passes through its peaks however coarse the slots are. A slot keeps the first time
    // that reaches it; the walk jumps over times that could only land in a slot already
    // taken, which keeps it short when there are far more periods than slots.
    auto walk = [&](double a, double b, double mFirst) {
        const bool rising = b > 0;
        double m = mFirst;
        // Start near the range instead of walking up to it from far away.
        const double toRange = rising ? std::ceil((S - a) / b) - 1 : std::ceil((E - a) / b) - 1;
        if (toRange > m)
            m = toRange;
        for (;;) {
            const double x = a + b * m;
            if (rising ? x > E : x < S)
                break;
            const double slot = std::trunc(r * (x - S));
            if (slot >= 0 && slot < n) {
                const std::int32_t i = static_cast<std::int32_t>(slot);
                if (IsMissing(tableX[i]))
                    tableX[i] = ScaleByRatio(x, 1, axisUnit);
                const double boundary = rising ? S + (i + 1) / r : S + i / r;
                // With slots 1 s wide and b = 0.125, the walk goes from m = 0 straight to 7, one
                // step short of the boundary, then to 8. Taking at least m + 1 guarantees
                // progress.
                const double next = std::floor((boundary - a) / b) - 1;
                m = next > m + 1 ? next : m + 1;
            } else {
                m += 1;
            }
        }
    };
    // Extremes are walked before zero crossings, so a peak wins a slot that both fall in. Upward
    // and downward walks together cover ranges on both sides of zero.
    walk(q - s, 2 * q, 0);       // extremes (2m + 1)q - s upward
    walk(-q - s, -2 * q, 0);     // extremes -(2m + 1)q - s downward
    walk(-s, 2 * q, 0);          // zero crossings 2mq - s upward
    walk(-2 * q - s, -2 * q, 0); // zero crossings -2mq - s downward, from m = 1
    for (std::int32_t i = 0; i < n; ++i) {
        // A free slot takes its own left edge, which keeps the times ascending among the slots
        // already filled.
        if (IsMissing(tableX[i]))
            tableX[i] = start + i * (end - start) / (n - 1);
    }
    tableX[0] = start;
    tableX[n - 1] = end;
    FillValues(f, axisUnit);
}

void CjeScopeSG::Rebuild() {
    ClearTable();
    const CjeScopeSGFunction f = GetFunction();
    const std::int32_t axisUnit = scope != nullptr ? scope->GetTimespan().m_block.axisUnit : 1;
    if (f.kind < CjeScopeSGFunction::kSine || f.kind > CjeScopeSGFunction::kSawtooth)
        return;
    if (IsMissing(f.phase) || IsMissing(f.amplitude) || IsMissing(f.offset))
        return;
    // A constant sine needs only its two end points. This test must precede the one below, which
    // leaves the table empty for frequency 0.
    if (f.kind == CjeScopeSGFunction::kSine && f.frequency == 0) {
        tableCount = 2;
        tableX[0] = start;
        tableX[1] = end;
        FillValues(f, axisUnit);
        return;
    }
    if (f.frequency == 0 || f.periodMs == 0)
        return;
    if (f.kind == CjeScopeSGFunction::kSine) {
        SetSineTable(f, axisUnit);
        return;
    }
    double Tp = 0;
    double sp = 0;
    if (!f.PeriodAndPhaseTime(Tp, sp))
        return;
    double T = 0;
    f.Period(T);
    const double s = f.PhaseTime();
    const double S = ScaleByRatio(start, axisUnit, 1);
    const double E = ScaleByRatio(end, axisUnit, 1);
    const double range = E - S;

    // Edges, corners or jumps at base + k * spacing strictly inside the range, each drawn as
    // the listed offsets around it.
    auto inner = [&](double base, double spacing, std::vector<double> around) {
        // Edges lying exactly on an end are left out, as the end points are added separately. From
        // 0 to 1 with base 0 and spacing 0.5, both bounds are 1, so only the edge at 0.5 is drawn.
        const double kFirst = std::floor((S - base) / spacing) + 1;
        const double kLast = std::ceil((E - base) / spacing) - 1;
        const double edges = kLast >= kFirst ? kLast - kFirst + 1 : 0;
        // Counted before anything is written, so a refusal leaves the table untouched for the even
        // fallback. With two points per edge, 499 edges make 1000 points and fit; 500 do not.
        const double points = 2 + edges * around.size();
        if (points > kTableSize)
            return false;
        std::int32_t at = 0;
        tableX[at++] = start;
        for (double k = kFirst; k <= kLast; ++k) {
            const double edge = base + k * spacing;
            for (double gap : around)
                tableX[at++] = ScaleByRatio(edge + gap, 1, axisUnit);
        }
        tableX[at++] = end;
        tableCount = at;
        FillValues(f, axisUnit);
        return true;
    };
    switch (f.kind) {
    case CjeScopeSGFunction::kSquare:
        // The wave is straight between edges, so a point on either side of each jump is enough.
        // Evaluate gives the offset exactly on an edge, which the gap avoids.
        if (!inner(-s, T / 2, {-kEdgeGap, kEdgeGap}))
            SetEvenTable(f, width / 2, axisUnit);
        break;
    case CjeScopeSGFunction::kTriangle:
        // Corners are continuous, so one point each suffices; the first peak is a quarter period
        // after the shifted start.
        if (!inner(T / 4 - s, T / 2, {0.0}))
            SetEvenTable(f, width / 2, axisUnit);
        break;
    default:
        // The sawtooth jumps once per period, so its spacing is T rather than T/2. Its fallback
        // uses the whole table instead of half the pane width.
        if (std::floor(2 * (range + T) / T + 2) > kTableSize || !inner(T / 2 - s, T, {-kEdgeGap, kEdgeGap}))
            SetEvenTable(f, kTableSize, axisUnit);
        break;
    }
}
