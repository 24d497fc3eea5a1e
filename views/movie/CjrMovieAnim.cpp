/*
 * Animates the picture objects of a movie from numeric inputs and a millisecond clock. An object
 * has three parts: its visibility, the frame it shows and its station on a path. On a tick, events
 * turn the inputs into an active or inactive state, and a change record decides whether a counter
 * follows an input or advances by time. That counter is folded into a frame or station index, and
 * the movie is told when the index or the visibility has changed. Some events compare an input's
 * previous and current values, so they have to be updated on each tick, even when nothing moves.
 */
#include "views/movie/CjrMovieAnim.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxOwningArray.h"
#include "media/CaaPic.h"
#include "views/model/CvModelVOB.h"
#include "views/movie/CjrMovie.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Saturates instead of wrapping, so counters computed in 64 bits stop at the ends of the 32-bit
// range and do not change sign.
std::int32_t ClampTo32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kInt32Min, kInt32Max));
}

// Halves round upwards: 2.5 gives 3 and -2.5 gives -2. Not a number becomes 0, and the clamp comes
// before the cast because converting a double outside the range of the target type is undefined.
LONG RoundToLong(double v) {
    const double r = std::floor(v + 0.5);
    if (!(r == r))
        return 0;
    return static_cast<LONG>(std::clamp(r, double(kInt32Min), double(kInt32Max)));
}

// The second test is needed because not a number compares unequal to everything, itself included.
bool IsMissingInput(double x) {
    return x == kMovieMissing || std::isnan(x);
}

// Non-negative remainder.
std::int64_t Wrap(std::int64_t c, std::int64_t n) {
    // The remainder in C++ takes the sign of c, so -1 % 5 is -1 and is moved up to 4. The divisor
    // n must not be 0; callers rule that out before they come here.
    const std::int64_t r = c % n;
    return r < 0 ? r + n : r;
}

// Whether a time-driven part is due: the event just changed, or its interval has passed.
bool IntervalDue(bool eventChanged, std::uint32_t now, std::uint32_t lastStepMs, std::uint32_t interval) {
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    // An interval of 0 is due at every call.
    return eventChanged || std::uint32_t(now - lastStepMs) >= interval;
}

// A count or number a movie file gives that counts up from 0 (a frame, the stop choice, the
// repeats, the home station): one outside [0, most] is damage, refused before anything
// computes with it; a negative frame would carry the counters past the ends of their type.
void RequireCount(CxxArchive& ar, std::int64_t value, std::int64_t most = kInt32Max) {
    if (value < 0 || value > most)
        ar.Fail(CxxArchive::kErrorFormat);
}

// In mode 2 the interval follows an input; otherwise it is the fixed period. Mode 1 steps by
// position and does not ask for an interval.
std::uint32_t TimeInterval(const CjrMovieChange& change, const CjrMovieInputs& inputs) {
    return change.m_mode == 2 ? change.GetInterval(inputs) : static_cast<std::uint32_t>(change.m_periodMs);
}

} // namespace

// ---- inputs -------------------------------------------------------------------------------

CxxDynamic& CjrMovieInput::Creator() {
    return CxxDynamicCreator<CjrMovieInput>::Instance("CjrMovieInput");
}

void CjrMovieInput::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_previous, m_current);
}

CxxDynamic& CjrMovieInputDifference::Creator() {
    return CxxDynamicCreator<CjrMovieInputDifference>::Instance("CjrMovieInputDifference");
}

void CjrMovieInputDifference::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjrMovieInput::Serialize(ar);
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_first);
        ArchiveWriteObjectPtr(ar, m_second);
    } else {
        // The sources are the inputs beside it; what a stream names is only referred to.
        CjrMovieInput* first = nullptr;
        CjrMovieInput* second = nullptr;
        // Both references have to be read although the locals are dropped; otherwise the stream
        // would be out of step for whatever follows. The sources set by the CjrMovieInputs
        // constructor stay in place.
        ArchiveReadReference(ar, first);
        ArchiveReadReference(ar, second);
    }
}

// Maps the difference of two inputs in 0 to 100 back onto 0 to 100, with 50 meaning equal: 60 and
// 20 give (60 + 100 - 20) / 2 = 70, while 0 and 100 give 0. With one source its value passes
// through unchanged, and with none the result is 0.
double CjrMovieInputDifference::Value() const {
    if (m_first && m_second)
        return (m_first->m_current + 100.0 - m_second->m_current) * 0.5;
    if (m_first)
        return m_first->m_current;
    if (m_second)
        return m_second->m_current;
    return 0.0;
}

// The slots and the difference hold addresses inside this object, so they are valid only for the
// place in memory where it was constructed.
CjrMovieInputs::CjrMovieInputs() {
    for (int i = 0; i < 4; ++i)
        m_slots[i] = &m_inputs[i];
    m_difference.m_first = &m_inputs[0];
    m_difference.m_second = &m_inputs[1];
}

CxxDynamic& CjrMovieInputs::Creator() {
    return CxxDynamicCreator<CjrMovieInputs>::Instance("CjrMovieInputs");
}

// Writes or reads the class record alone; the values of the inputs are not part of it.
void CjrMovieInputs::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
}

CjrMovieInput* CjrMovieInputs::GetInput(int index) {
    return index >= 0 && index < 4 ? &m_inputs[index] : nullptr;
}

// Always yields an input, so callers need no null test: a negative index means the difference, 0
// to 3 a slot, and 4 or more the spare. GetInput differs in that it returns null outside 0 to 3.
CjrMovieInput& CjrMovieInputs::Select(int index) {
    if (index < 0)
        return m_difference;
    if (index < 4)
        return *m_slots[index];
    return m_spare;
}

void CjrMovieInputs::Start(int count) {
    for (int i = 0; i < std::min(count, 4); ++i)
        m_slots[i]->Start();
    m_difference.Start();
}

void CjrMovieInputs::Stop(int count) {
    for (int i = 0; i < std::min(count, 4); ++i)
        m_slots[i]->Stop();
    m_difference.Stop();
}

// A count above 4 is cut to the four slots, and a count of 0 or less steps the difference alone.
// The difference goes after the slots because its Value reads what its sources currently hold.
void CjrMovieInputs::Step(int count) {
    for (int i = 0; i < std::min(count, 4); ++i)
        m_slots[i]->Step();
    m_difference.Step();
}

namespace {

bool InputSteady(const CjrMovieInput& input) {
    // Not a number again is no change either.
    return input.m_previous == input.m_current ||
           (std::isnan(input.m_previous) && std::isnan(input.m_current));
}

} // namespace

// Looks at the slots in use and the difference; inputs beyond the count and the spare do not
// matter here.
bool CjrMovieInputs::IsSteady(int count) const {
    for (int i = 0; i < std::min(count, 4); ++i)
        if (!InputSteady(*m_slots[i]))
            return false;
    return InputSteady(m_difference);
}

// ---- states, ranges, events ---------------------------------------------------------------

CxxDynamic& CjrMovieState::Creator() {
    return CxxDynamicCreator<CjrMovieState>::Instance("CjrMovieState");
}

void CjrMovieState::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_inputIndex, m_test, m_value);
}

// Test 1 holds without looking at any input. Tests 2 to 6 compare the current value, and 7 to 11
// ask whether the last step reached or crossed the value, so they are true for the step itself and
// not while the input rests. With the value 50, going from 50 to 60 satisfies 7 but not 8, and
// going from 40 to 50 satisfies 8 but not 7. Test 0 and unknown numbers are false.
bool CjrMovieState::Test(const CjrMovieInputs& inputs) const {
    if (m_test == 1)
        return true;
    const CjrMovieInput& input = inputs.Select(m_inputIndex);
    const double cur = input.m_current;
    const double prev = input.m_previous;
    const double x = m_value;
    if (IsMissingInput(cur))
        return false;
    // Only the crossing tests read the previous value, so a missing one does not disturb the plain
    // comparisons.
    if (m_test >= 7 && m_test <= 11 && IsMissingInput(prev))
        return false;
    switch (m_test) {
    case 2:
        return cur > x;
    case 3:
        return cur >= x;
    case 4:
        return cur == x;
    case 5:
        return cur <= x;
    case 6:
        return cur < x;
    case 7:
        return prev <= x && x < cur;
    case 8:
        return prev < x && x <= cur;
    case 9:
        return cur == x && prev != x;
    case 10:
        return cur <= x && x < prev;
    case 11:
        return cur < x && x <= prev;
    default:
        return false;
    }
}

CxxDynamic& CjrMovieRange::Creator() {
    return CxxDynamicCreator<CjrMovieRange>::Instance("CjrMovieRange");
}

void CjrMovieRange::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_inputIndex, m_lower, m_upper, m_lowerInclusive, m_upperInclusive, m_enterFromBelow,
                m_enterFromAbove);
}

// Returns -1 below, 0 inside, 1 above and -2 for a missing input. A bound that is not inclusive
// counts as outside on its own side: with an exclusive lower bound of 20, an input of 20 gives -1.
// The separate -2 keeps a missing previous value from passing as an entry from below or above.
int CjrMovieRange::Compare(double x) const {
    if (IsMissingInput(x))
        return -2;
    if (x < m_lower || (x <= m_lower && !m_lowerInclusive))
        return -1;
    if (x > m_upper || (x >= m_upper && !m_upperInclusive))
        return 1;
    return 0;
}

// Staying active needs the input to be inside the range, but becoming active also depends on the
// side it came from. For 20 to 80 entered from below only, a step from 10 to 30 activates, while
// 90 to 70 and 30 to 40 do not. When both sides are allowed the previous value is not consulted,
// so an input that was inside from the beginning activates as well.
bool CjrMovieRange::Test(const CjrMovieInputs& inputs, bool active) const {
    const CjrMovieInput& input = inputs.Select(m_inputIndex);
    const int c = Compare(input.m_current);
    if (active)
        return c == 0;
    if (c != 0)
        return false;
    if (m_enterFromBelow && m_enterFromAbove)
        return true;
    const int p = Compare(input.m_previous);
    return (m_enterFromBelow && p == -1) || (m_enterFromAbove && p == 1);
}

CjrMovieEvent::CjrMovieEvent() {
    // Test 0 is false for any input, so a new event has no stop condition until one is set.
    m_stop.m_test = 0;
}

CxxDynamic& CjrMovieEvent::Creator() {
    return CxxDynamicCreator<CjrMovieEvent>::Instance("CjrMovieEvent");
}

void CjrMovieEvent::Serialize(CxxArchive& ar) {
    const int schema = ar.SerializeClass(Creator());
    m_start.Serialize(ar);
    m_stop.Serialize(ar);
    // The two states are in the stream for every schema; from 3 on, the range and mode follow
    // them. For older files these are derived from the states, and the initial activity is a byte
    // in schema 2 and 0 before that.
    if (schema >= 3) {
        m_range.Serialize(ar);
        ar.Exchange(m_mode, m_initiallyActive);
        return;
    }
    if (ar.IsStoring())
        return;
    m_initiallyActive = schema == 2 ? ar.ReadByte() : 0;
    m_active = m_initiallyActive;
    m_changed = 0;
    DeriveFromStates();
}

namespace {

struct Edge {
    double* value;
    std::uint8_t* inclusive;
};

// The derivation of a range from the start and stop states of an older event; false when
// the states describe no range.
bool DeriveRange(const CjrMovieState& start, const CjrMovieState& stop, CjrMovieRange& range) {
    bool ok = true;
    const int s = start.m_test;
    const int t = stop.m_test;
    // The range is filled in even when the result is false, so the caller has to go by the result.
    // Both bounds are taken to be on the start state's input.
    range.m_inputIndex = start.m_inputIndex;
    auto set = [&](double* edge, double value, std::uint8_t* inclusive, bool incl, bool fails,
                   bool setValue) {
        if (setValue)
            *edge = value;
        *inclusive = incl ? 1 : 0;
        if (fails)
            ok = false;
    };
    // With the stop value above the start value the event begins at the lower bound and ends at
    // the upper one. In the other case, equal values included, the roles are swapped: the stop
    // state gives the lower bound and the start state the upper.
    if (stop.m_value > start.m_value) {
        range.m_lower = start.m_value;
        range.m_upper = stop.m_value;
        range.m_enterFromBelow = 1;
        // Start tests below 7 look at the current value alone, so they may be met from either
        // side. The crossing tests from 7 on keep the one direction that suits this branch, here
        // from below.
        range.m_enterFromAbove = s < 7 ? 1 : 0;
        double* lo = &range.m_lower;
        std::uint8_t* li = &range.m_lowerInclusive;
        // The start test decides whether the lower bound belongs to the range: "greater than"
        // leaves it out and "at least" takes it in. Test 1 has no value of its own, so the bound
        // becomes 0. Tests that hold at or below the value cannot open a range upwards and make
        // the derivation fail.
        switch (s) {
        case 0:
            set(lo, 0, li, true, true, true);
            break;
        case 1:
            set(lo, 0, li, true, false, true);
            break;
        case 2:
        case 7:
            set(lo, 0, li, false, false, false);
            break;
        case 3:
        case 8:
            set(lo, 0, li, true, false, false);
            break;
        case 4:
        case 5:
        case 9:
        case 10:
            set(lo, 0, li, true, true, false);
            break;
        case 6:
        case 11:
            set(lo, 0, li, false, true, false);
            break;
        default:
            if (t > 11)
                return ok && range.m_upper != range.m_lower;
            break;
        }
        double* hi = &range.m_upper;
        std::uint8_t* ui = &range.m_upperInclusive;
        // Inclusion is the reverse of the stop test, because the bound belongs to the range when
        // the event does not stop there. Start test 2 at 20 with stop test 3 at 80 gives 20 to 80
        // with both ends excluded; stop test 2 would include the 80. Stop test 0 never ends the
        // event, so the bound becomes 100.
        switch (t) {
        case 0:
            set(hi, 100, ui, true, false, true);
            break;
        case 1:
            set(hi, 100, ui, true, true, true);
            break;
        case 2:
        case 7:
            set(hi, 0, ui, true, false, false);
            break;
        case 3:
        case 8:
            set(hi, 0, ui, false, false, false);
            break;
        case 4:
        case 5:
        case 9:
        case 10:
            set(hi, 0, ui, false, true, false);
            break;
        case 6:
        case 11:
            set(hi, 0, ui, true, true, false);
            break;
        default:
            break;
        }
    } else {
        range.m_lower = stop.m_value;
        range.m_upper = start.m_value;
        range.m_enterFromAbove = 1;
        range.m_enterFromBelow = s < 7 ? 1 : 0;
        double* lo = &range.m_lower;
        std::uint8_t* li = &range.m_lowerInclusive;
        // The stop state now closes the range downwards: stop test 5 already ends at the value and
        // excludes it, while test 6 ends below it and includes it. Start test 5 at 80 with stop
        // test 6 at 20 thus gives 20 to 80, both ends included.
        switch (t) {
        case 0:
            set(lo, 0, li, true, false, true);
            break;
        case 1:
            set(lo, 0, li, true, true, true);
            break;
        case 2:
        case 7:
            set(lo, 0, li, true, true, false);
            break;
        case 3:
        case 4:
        case 8:
        case 9:
            set(lo, 0, li, false, true, false);
            break;
        case 5:
        case 10:
            set(lo, 0, li, false, false, false);
            break;
        case 6:
        case 11:
            set(lo, 0, li, true, false, false);
            break;
        default:
            if (s > 11)
                return ok && range.m_upper != range.m_lower;
            break;
        }
        double* hi = &range.m_upper;
        std::uint8_t* ui = &range.m_upperInclusive;
        switch (s) {
        case 0:
            set(hi, 100, ui, true, true, true);
            break;
        case 1:
            set(hi, 100, ui, true, false, true);
            break;
        case 2:
            set(hi, 0, ui, false, true, false);
            break;
        case 3:
        case 4:
            set(hi, 0, ui, true, true, false);
            break;
        case 5:
            set(hi, 0, ui, true, false, false);
            break;
        case 6:
            set(hi, 0, ui, false, false, false);
            break;
        case 7:
            set(hi, 0, ui, false, true, false);
            break;
        case 8:
        case 9:
            set(hi, 0, ui, true, true, false);
            break;
        case 10:
            set(hi, 0, ui, true, false, false);
            break;
        case 11:
            set(hi, 0, ui, false, false, false);
            break;
        default:
            break;
        }
    }
    // Bounds that coincide describe no range, even if each test was acceptable by itself.
    return ok && range.m_upper != range.m_lower;
}

} // namespace

void CjrMovieEvent::DeriveFromStates() {
    // A range reads a single input, so the stop state is moved to the input of the start state
    // before anything is derived.
    m_stop.m_inputIndex = m_start.m_inputIndex;
    m_mode = 3;
    // A start that is never true or a stop that is always true means never active, and DeriveRange
    // fails for both, so this mode stands. Otherwise a derived range replaces mode 3, which keeps
    // evaluating the two states.
    if (m_start.m_test == 0 || m_stop.m_test == 1)
        m_mode = 0;
    if (m_start.m_test == 1 && m_stop.m_test == 0)
        m_mode = 1;
    if (DeriveRange(m_start, m_stop, m_range)) {
        m_mode = 2;
        // The full range from 0 to 100, open to entry from both sides, becomes the always active
        // mode. Unlike a range test, that mode also stays active when the input is missing or lies
        // outside 0 to 100.
        if (m_range.m_lower == 0 && m_range.m_upper == 100 && m_range.m_lowerInclusive &&
            m_range.m_upperInclusive && m_range.m_enterFromBelow && m_range.m_enterFromAbove)
            m_mode = 1;
    }
}

// Works out the new state in a local so that it can be compared with the old one before m_active
// is overwritten; m_changed then holds for this update only. Modes 0 and 1 fix the state, 2 asks
// the range, 3 uses the start and stop states, and an unknown mode leaves it as it was.
bool CjrMovieEvent::Update(const CjrMovieInputs& inputs) {
    bool a = m_active != 0;
    switch (m_mode) {
    case 0:
        a = false;
        break;
    case 1:
        a = true;
        break;
    case 2:
        a = m_range.Test(inputs, a);
        break;
    case 3:
        if (a) {
            a = !m_stop.Test(inputs);
        } else {
            // A start that coincides with a true stop does not activate; otherwise the event would
            // flicker on for one step.
            a = m_start.Test(inputs);
            if (a)
                a = !m_stop.Test(inputs);
        }
        break;
    default:
        break;
    }
    m_changed = (a != (m_active != 0)) ? 1 : 0;
    m_active = a ? 1 : 0;
    return m_changed != 0;
}

int CjrMovieEvent::GetHighestInput() const {
    int index = 0;
    if (m_mode == 2)
        index = m_range.m_inputIndex;
    else if (m_mode == 3)
        index = std::max(m_start.m_inputIndex, m_stop.m_inputIndex);
    // A negative index means the difference, which is built from inputs 0 and 1, so input 1 is the
    // highest it needs. Modes that read no input report 0.
    return index < 0 ? 1 : index;
}

// ---- change records -----------------------------------------------------------------------

CxxDynamic& CjrMovieChange::Creator() {
    return CxxDynamicCreator<CjrMovieChange>::Instance("CjrMovieChange");
}

void CjrMovieChange::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_mode, m_endBehaviour, m_stepToTarget, m_inactiveBehaviour, m_inputIndex, m_periodMs,
                m_periodAtLowerMs, m_periodAtUpperMs);
    ar.Exchange(m_scale, m_lower, m_upper);
}

// Interpolates steps per second, not milliseconds. With bounds 0 and 100 and periods of 1000 and
// 100 ms the rates are 1 and 10; an input of 50 gives 5.5 per second, which is 182 ms, where
// averaging the periods would give 550. The input is not limited to the bounds: 110 gives 92 ms.
// Equal bounds return 0 before they could become a divisor, so a step is then due every time.
std::uint32_t CjrMovieChange::GetInterval(const CjrMovieInputs& inputs) const {
    if (m_lower == m_upper)
        return 0;
    auto rate = [](std::int32_t period) {
        const auto ms = static_cast<std::uint32_t>(period);
        // A period of 0 stands for the fastest possible rate, which avoids dividing by zero and
        // ends up as an interval of 0.
        return ms == 0 ? DBL_MAX : 1000.0 / ms;
    };
    const double rL = rate(m_periodAtLowerMs);
    const double rU = rate(m_periodAtUpperMs);
    const double cur = inputs.Select(m_inputIndex).m_current;
    if (IsMissingInput(cur))
        return kMovieNever;
    const double r = (cur - m_lower) * (rU - rL) / (m_upper - m_lower) + rL;
    if (r == 0)
        return kMovieNever;
    const double t = 1000.0 / r;
    // A time that is not a number never comes round.
    if (std::isnan(t))
        return kMovieNever;
    if (t < 1)
        return 0;
    if (t > 4294967295.0)
        return kMovieNever;
    return static_cast<std::uint32_t>(std::floor(t + 0.5));
}

// Counts whole steps of m_scale above m_lower, dropping the fraction: with lower 10 and scale 5,
// an input of 33 gives 4. If no target can be computed the counter comes back unchanged, so the
// object stays where it is. The clamp precedes the cast because an out-of-range conversion is
// undefined.
std::int32_t CjrMovieChange::PositionTarget(double input, std::int32_t counter) const {
    if (IsMissingInput(input) || m_scale == 0)
        return counter;
    const double q = (input - m_lower) / m_scale;
    if (!std::isfinite(q))
        return counter;
    return static_cast<std::int32_t>(std::trunc(std::clamp(q, double(kInt32Min), double(kInt32Max))));
}

// ---- path ---------------------------------------------------------------------------------

CxxDynamic& CjrMoviePath::Creator() {
    return CxxDynamicCreator<CjrMoviePath>::Instance("CjrMoviePath");
}

void CjrMoviePath::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    ar.Exchange(m_homeIndex, m_pathRect);
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(m_stations.size()));
        for (const RECT& r : m_stations)
            ar.WriteRect(r);
        return;
    }
    const std::int32_t n = ar.ReadInt32();
    if (n < 0)
        ar.Fail(CxxArchive::kErrorFormat);
    // The count comes from the stream, so it is checked before memory is sized by it; 16 is the
    // size of a RECT in bytes. The stations are read into a local vector, so the old ones stay
    // until the new ones and the home index have been accepted.
    ar.CheckCount(static_cast<std::uint64_t>(n), 16);
    std::vector<RECT> stations(static_cast<std::size_t>(n));
    for (RECT& r : stations)
        r = ar.ReadRect();
    // The path rectangle stands among the stations, at most after the last.
    RequireCount(ar, m_homeIndex, n);
    m_stations.swap(stations);
}

void CjrMoviePath::CopyFrom(const CjrMoviePath& other) {
    m_stations = other.m_stations;
    m_homeIndex = other.m_homeIndex;
    m_pathRect = other.m_pathRect;
}

// The path has one more position than stored stations, since the path rectangle is inserted at the
// home index. With three stored and home 1, index 0 is stored station 0, 1 is the path rectangle,
// and 2 and 3 are stored stations 1 and 2. An index off the path gives the path rectangle.
RECT CjrMoviePath::Station(int index) const {
    if (index == m_homeIndex)
        return m_pathRect;
    const std::int64_t stored = index < m_homeIndex ? index : std::int64_t(index) - 1;
    if (stored < 0 || stored >= static_cast<std::int64_t>(m_stations.size()))
        return m_pathRect;
    return m_stations[static_cast<std::size_t>(stored)];
}

// Moves and scales the whole path so that its rectangle lands on the target. From a left and right
// of 0 and 100 to 50 and 250 the factor is 2, so a station edge at 10 goes to 70. An old width or
// height of 0 has no ratio, so that axis is only shifted. The differences are taken in double
// because they could overflow a LONG.
void CjrMoviePath::ScaleToRect(const RECT& target) {
    const RECT old = m_pathRect;
    const double oldW = double(old.right) - old.left;
    const double oldH = double(old.bottom) - old.top;
    const double fx = oldW == 0 ? 1.0 : (double(target.right) - target.left) / oldW;
    const double fy = oldH == 0 ? 1.0 : (double(target.bottom) - target.top) / oldH;
    for (RECT& r : m_stations) {
        // A station equal to the path rectangle takes the target as it is, so rounding cannot pull
        // the two apart.
        if (r.left == old.left && r.top == old.top && r.right == old.right && r.bottom == old.bottom) {
            r = target;
            continue;
        }
        r = RECT{RoundToLong((double(r.left) - old.left) * fx + target.left),
                 RoundToLong((double(r.top) - old.top) * fy + target.top),
                 RoundToLong((double(r.right) - old.left) * fx + target.left),
                 RoundToLong((double(r.bottom) - old.top) * fy + target.top)};
    }
    m_pathRect = target;
}

// ---- movement -----------------------------------------------------------------------------

CxxDynamic& CjrMovieMovement::Creator() {
    return CxxDynamicCreator<CjrMovieMovement>::Instance("CjrMovieMovement");
}

void CjrMovieMovement::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_path.Serialize(ar);
    m_event.Serialize(ar);
    m_change.Serialize(ar);
    if (ar.IsLoading()) {
        m_lastStepMs = 0;
        SetPosition(m_path.m_homeIndex);
        m_forward = 1;
        m_spareByte = 0;
    }
}

// With end behaviour 0 the counter itself is held between 0 and the last position. For the others
// it runs on, and IndexForCounter folds it. A step of 0 applies just the limits to a given
// counter.
std::int32_t CjrMovieMovement::AdvanceCounter(std::int32_t c, int d) const {
    std::int64_t next = std::int64_t(c) + d;
    if (m_change.m_endBehaviour == 0)
        next = std::clamp<std::int64_t>(next, 0, std::int64_t(m_path.m_stations.size()));
    return ClampTo32(next);
}

int CjrMovieMovement::IndexForCounter(std::int32_t c) const {
    const std::int64_t m = static_cast<std::int64_t>(m_path.m_stations.size());
    // A counter below the start shows the first station whatever the ends do.
    if (m <= 0 || c < 0)
        return 0;
    // There are m + 1 positions, 0 to m. For m = 3, counters from 0 upwards give 0, 1, 2, 3, 3 for
    // behaviour 0; 0, 1, 2, 3, 2, 1, 0 for behaviour 1, where the ends are not repeated; and 0, 1,
    // 2, 3, 0 for the rest.
    switch (m_change.m_endBehaviour) {
    case 0:
        return static_cast<int>(std::min<std::int64_t>(c, m));
    case 1: {
        const std::int64_t r = Wrap(c, 2 * m);
        return static_cast<int>(r >= m + 1 ? 2 * m - r : r);
    }
    default:
        return static_cast<int>(Wrap(c, m + 1));
    }
}

// The counter is stored in any case, but the result is true only when the visible station changes.
// Several counters can share a station, and then m_currentRect is left alone.
bool CjrMovieMovement::SetPosition(std::int32_t c) {
    m_counter = c;
    const int m = static_cast<int>(m_path.m_stations.size());
    const int i = std::clamp(IndexForCounter(c), 0, std::max(m, 0));
    if (i == m_index)
        return false;
    m_index = i;
    m_currentRect = m_path.Station(i);
    return true;
}

void CjrMovieMovement::Start(const CjrMovieTime& time) {
    m_event.Reset();
    // The path is first fitted to where the object stands now, so that its home position is that
    // very rectangle. The caller must have set m_currentRect before this.
    m_path.ScaleToRect(m_currentRect);
    m_lastStepMs = time.now;
    SetPosition(m_path.m_homeIndex);
}

bool CjrMovieMovement::Stop() {
    m_event.Reset();
    return SetPosition(m_path.m_homeIndex);
}

bool CjrMovieMovement::Step(const CjrMovieTime& time, const CjrMovieInputs& inputs) {
    // Runs before any early return, because a crossing shows in a single step of the input and
    // would be missed if the update waited for the interval.
    const bool e = m_event.Update(inputs);
    const bool active = m_event.m_active != 0;
    int d = m_forward ? 1 : -1;
    std::int32_t t = m_counter;
    if (m_change.m_mode == 1) {
        const double x = inputs.Select(m_change.m_inputIndex).m_current;
        if (!time.running || !active)
            t = m_path.m_homeIndex;
        else
            t = m_change.PositionTarget(x, m_counter);
        if (!e && t == m_counter)
            return false;
        d = t > m_counter ? 1 : -1;
    } else if (!IntervalDue(e, time.now, m_lastStepMs, TimeInterval(m_change, inputs))) {
        return false;
    }
    // Counts from now and not from when the step was due, so after a long pause one step is taken
    // and the lost ones are not made up.
    m_lastStepMs = time.now;
    const std::int32_t home = m_path.m_homeIndex;
    if (!time.running)
        return SetPosition(home);
    // With m_stepToTarget at 0 the counter jumps to the target, otherwise it moves by one: from 2
    // towards 7 it goes to 7 or to 3. In the timed modes the target is the counter itself.
    if (active)
        return SetPosition(m_change.m_stepToTarget == 0 ? AdvanceCounter(t, 0)
                                                        : AdvanceCounter(m_counter, d));
    if (m_index == home || m_change.m_inactiveBehaviour == 1)
        return SetPosition(home);
    if (m_change.m_inactiveBehaviour == 2) {
        // An inactive object walks home one station per due step. When the ends hold or bounce,
        // the way is chosen by where home lies; when they wrap, it keeps its direction and comes
        // round to home.
        int direction = d;
        if (m_change.m_endBehaviour == 0 || m_change.m_endBehaviour == 1)
            direction = std::int64_t(home) - m_index > 0 ? 1 : -1;
        return SetPosition(AdvanceCounter(m_counter, direction));
    }
    return SetPosition(m_counter);
}

// ---- frame pictures -----------------------------------------------------------------------

CjrMovieMedia::~CjrMovieMedia() {
    // The icons hold pointers to the pictures as their sources, so they go before the pictures do.
    m_icons.DeleteAll();
    // Pictures nobody took are this media's; each once, though several slots may show it.
    std::sort(m_owned.begin(), m_owned.end());
    m_owned.erase(std::unique(m_owned.begin(), m_owned.end()), m_owned.end());
    for (CaaMedia* item : m_owned)
        delete item;
}

CxxDynamic& CjrMovieMedia::Creator() {
    return CxxDynamicCreator<CjrMovieMedia>::Instance("CjrMovieMedia");
}

void CjrMovieMedia::Serialize(CxxArchive& ar) {
    const int schema = ar.SerializeClass(Creator());
    ar.SerializeClass(CaaMediaArray::Creator());
    if (ar.IsStoring()) {
        // The reserved size is the size, so that a movie saves to the same bytes each time.
        CxxWriteArrayHeader(ar, m_media.size(), m_media.size(), m_media.size());
        for (CaaMedia* item : m_media)
            ArchiveWriteObjectPtr(ar, dynamic_cast<CaaPic*>(item));
    } else {
        m_icons.DeleteAll();
        m_media.clear();
        const CxxArrayHeader header = CxxReadArrayHeader(ar);
        m_media.resize(header.size, nullptr);
        for (std::size_t i = 0; i < header.objects; ++i) {
            CaaPic* picture = nullptr;
            bool isNew = false;
            ArchiveReadObjectPtr(ar, picture, &isNew);
            m_media[i] = picture;
            // A picture the stream has already delivered elsewhere is only shown here; ownership
            // is taken for those first read at this point, until SetContext hands them on.
            if (picture && isNew)
                m_owned.push_back(picture);
        }
        m_iconsStale = 1;
    }
    ar.Exchange(m_restFrame, m_pauseFrame, m_stopChoice, m_cacheFrames);
    if (schema >= 2)
        ar.Exchange(m_repeats);
    else if (ar.IsLoading())
        m_repeats = 1;
    if (schema >= 3)
        ar.Exchange(m_bounce);
    else if (ar.IsLoading())
        m_bounce = 0;
    // The frame functions compute with these four numbers, so they are checked as soon as the last
    // has been read or given its default.
    if (ar.IsLoading())
        for (std::int32_t count : {m_restFrame, m_pauseFrame, m_stopChoice, m_repeats})
            RequireCount(ar, count);
}

// Shares the other's pictures and does not duplicate them; m_owned is not copied, so the pictures
// are not deleted twice. The old slots are cleared first, while m_mediaManager is still the
// manager they have to be released to. The other object must not be this one, since it would be
// emptied before it is read.
void CjrMovieMedia::CopyFrom(const CjrMovieMedia& other) {
    ClearAll();
    m_media.clear();
    m_media.insert(m_media.end(), other.m_media.begin(), other.m_media.end());
    m_restFrame = other.m_restFrame;
    m_pauseFrame = other.m_pauseFrame;
    m_stopChoice = other.m_stopChoice;
    m_repeats = other.m_repeats;
    m_bounce = other.m_bounce;
    m_mediaManager = other.m_mediaManager;
    m_iconsStale = 1;
}

CaaPic* CjrMovieMedia::SlotPicture(int slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_media.size())
        return nullptr;
    return dynamic_cast<CaaPic*>(m_media[static_cast<std::size_t>(slot)]);
}

// Slots 0 and 1 hold optional pictures for rest and pause, and animation pictures begin at slot 2.
// If the special slot is empty, the stored frame number is used.
int CjrMovieMedia::GetRestFrame() const {
    return SlotPicture(0) ? 0 : m_restFrame;
}

int CjrMovieMedia::GetPauseFrame() const {
    return SlotPicture(1) ? 1 : m_pauseFrame;
}

// The result is the number of the last frame, since animation frames count from 2. Four animation
// pictures repeated twice give 4 * 2 + 1 = 9, so frames 2 to 9. With bounce a round has 2 * 4 - 2
// = 6 frames, as the two ends are not doubled, and the result is 13. With no animation pictures it
// can be negative, which callers allow for.
std::int32_t CjrMovieMedia::GetPositionCount() const {
    const std::int64_t k = static_cast<std::int64_t>(m_media.size()) - 2;
    const std::int64_t positions = m_bounce ? (2 * k - 2) * std::int64_t(m_repeats) + 1 : k * m_repeats + 1;
    return ClampTo32(positions);
}

int CjrMovieMedia::GetStopFrame() const {
    switch (m_stopChoice) {
    case 0:
        return GetRestFrame();
    case 1:
        return GetPauseFrame();
    default:
        return m_stopChoice;
    }
}

int CjrMovieMedia::SlotForFrame(int frame) const {
    if (frame < 2)
        return frame;
    const std::int64_t n = static_cast<std::int64_t>(m_media.size());
    // With at most one animation picture there is nothing to cycle through, and the divisors below
    // could be 0. Slot 2 may not exist then, which SlotPicture answers with null.
    if (n < 4)
        return 2;
    const std::int64_t f = frame - 2;
    if (m_bounce) {
        // For six slots the round is 6 frames long: frames 2 to 7 show slots 2, 3, 4, 5, 4, 3, and
        // frame 8 is at slot 2 again.
        const std::int64_t e = Wrap(f, 2 * n - 6);
        return static_cast<int>((e > n - 3 ? 2 * n - 6 - e : e) + 2);
    }
    return static_cast<int>(Wrap(f, n - 2) + 2);
}

// Replaces the picture of a slot, growing the array with empty slots as needed. If memory runs out
// while growing, the old size is restored and nothing is set. The former picture is detached from
// its icon before it is released to the manager.
void CjrMovieMedia::SetSlot(int index, CaaMedia* media) {
    if (index < 0)
        return;
    const std::size_t slot = static_cast<std::size_t>(index);
    const std::size_t oldSize = m_media.size();
    try {
        if (m_media.size() < slot + 1)
            m_media.resize(slot + 1, nullptr);
    } catch (const std::bad_alloc&) {
        m_media.resize(oldSize);
        return;
    }
    CaaMedia*& entry = m_media[slot];
    if (entry && entry != media) {
        if (slot < m_icons.size() && m_icons[slot])
            m_icons[slot]->SetSource(nullptr);
        if (m_mediaManager)
            m_mediaManager->Release(entry);
        entry = nullptr;
    }
    entry = media;
    BuildIcon(index);
    // Empty slots at the end are cut off because the frame count comes from the size of the array.
    // This may shorten it by several slots at once, and it ends the use of the entry reference
    // above.
    while (!m_media.empty() && !m_media.back())
        m_media.pop_back();
}

void CjrMovieMedia::ClearAll() {
    // Goes from the last slot down because SetSlot cuts empty slots off the end, which leaves the
    // slots still to be cleared at their indices.
    for (std::size_t i = m_media.size(); i-- > 0;)
        SetSlot(static_cast<int>(i), nullptr);
    m_icons.DeleteAll();
}

// Gives the slot an icon that draws from its present picture, with its cache emptied. When frames
// are not cached, all icons are dropped. If memory runs out the slot is left without an icon, and
// Draw falls back to the picture.
void CjrMovieMedia::BuildIcon(int slot) {
    if (!m_cacheFrames) {
        m_icons.DeleteAll();
        return;
    }
    if (slot < 0)
        return;
    const std::size_t index = static_cast<std::size_t>(slot);
    const std::size_t oldSize = m_icons.size();
    try {
        if (m_icons.size() < index + 1)
            m_icons.resize(index + 1);
        if (!m_icons[index])
            m_icons[index] = std::make_unique<CaaPicIcon>();
    } catch (const std::bad_alloc&) {
        m_icons.resize(oldSize);
        return;
    }
    CaaPicIcon& icon = *m_icons[index];
    icon.SetSource(index < m_media.size() ? dynamic_cast<CaaPic*>(m_media[index]) : nullptr);
    icon.ResetCache();
}

void CjrMovieMedia::SetContext(CaaMediaManager* manager) {
    m_mediaManager = manager;
    if (!manager)
        return;
    for (CaaMedia* item : m_media)
        if (item)
            item->AddTo(*manager);
    // From here on the pictures belong to the manager; keeping them listed would make the
    // destructor delete them a second time. Without a manager the function has returned earlier
    // and they stay owned here.
    m_owned.clear();
}

// Drops all references to an item without releasing or deleting it. That includes m_owned, so that
// the destructor does not delete it later.
void CjrMovieMedia::Remove(CaaMedia* media) {
    for (auto& icon : m_icons)
        if (icon && icon->GetSource() == media)
            icon->SetSource(nullptr);
    m_media.RemoveAll(media);
    m_owned.erase(std::remove(m_owned.begin(), m_owned.end(), media), m_owned.end());
}

// ---- frames -------------------------------------------------------------------------------

CjrMovieFrames::CjrMovieFrames() = default;

CxxDynamic& CjrMovieFrames::Creator() {
    return CxxDynamicCreator<CjrMovieFrames>::Instance("CjrMovieFrames");
}

void CjrMovieFrames::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_media.Serialize(ar);
    m_event.Serialize(ar);
    m_change.Serialize(ar);
    if (ar.IsLoading()) {
        m_lastStepMs = 0;
        SetFrame(StartCounter(), m_media.GetRestFrame());
        m_forward = 1;
        m_spareByte = 0;
    }
}

void CjrMovieFrames::CollectColours(CaaLogicalPalette& palette) {
    m_media.m_media.AddColours(palette);
}

// Counter c shows frame c + 2, so the last useful counter is the position count less 2. The inner
// max keeps the limits in order when there are too few pictures.
std::int32_t CjrMovieFrames::AdvanceCounter(std::int32_t c, int d) const {
    std::int64_t next = std::int64_t(c) + d;
    if (m_change.m_endBehaviour == 0)
        next = std::clamp<std::int64_t>(next, 0, std::max<std::int64_t>(m_media.GetPositionCount() - 2, 0));
    return ClampTo32(next);
}

int CjrMovieFrames::FrameForCounter(std::int32_t c) const {
    const std::int64_t p = m_media.GetPositionCount();
    // A counter below the start shows the first animation frame whatever the ends do.
    if (p <= 2 || c < 0)
        return 2;
    // With the last frame p = 5, behaviour 1 has a round of 6 counters that show frames 2, 3, 4,
    // 5, 4, 3. The default runs through 2 to 5 and starts again at counter 4. Behaviour 0 stays on
    // 5.
    switch (m_change.m_endBehaviour) {
    case 0:
        return static_cast<int>(c > p - 2 ? p : std::int64_t(c) + 2);
    case 1: {
        const std::int64_t r = Wrap(c, 2 * p - 4);
        return static_cast<int>(r > p - 2 ? 2 * p - r - 2 : r + 2);
    }
    default:
        return static_cast<int>(Wrap(c, p - 1) + 2);
    }
}

bool CjrMovieFrames::SetFrame(std::int32_t c, int f) {
    m_counter = c;
    f = std::clamp(f, 0, std::max(m_media.GetPositionCount(), 0));
    if (f == m_frame)
        return false;
    m_frame = f;
    return true;
}

void CjrMovieFrames::Start(const CjrMovieTime& time) {
    m_event.Reset();
    m_lastStepMs = time.now;
    m_forward = 1;
    m_spareByte = 0;
    m_media.m_iconsStale = 1;
    m_media.m_playing = 1;
    SetFrame(StartCounter(), m_media.GetRestFrame());
}

void CjrMovieFrames::Stop() {
    m_event.Reset();
    m_media.m_playing = 0;
    SetFrame(StartCounter(), m_media.GetStopFrame());
}

void CjrMovieFrames::Refresh(const CjrMovieTime& time) {
    int frame = m_media.GetStopFrame();
    // While the event is active the frame number m_restFrame is used even if slot 0 holds a rest
    // picture; GetRestFrame would prefer slot 0.
    if (time.running)
        frame = m_event.m_active ? m_media.m_restFrame : m_media.GetRestFrame();
    SetFrame(StartCounter(), frame);
}

bool CjrMovieFrames::Step(const CjrMovieTime& time, const CjrMovieInputs& inputs) {
    const bool e = m_event.Update(inputs);
    const bool active = m_event.m_active != 0;
    int d = m_forward ? 1 : -1;
    const int r = m_media.GetRestFrame();
    const std::int32_t s = StartCounter();
    std::int32_t t = m_counter;
    if (m_change.m_mode == 1) {
        const double x = inputs.Select(m_change.m_inputIndex).m_current;
        int g = r;
        if (!time.running) {
            t = s;
            g = m_media.GetStopFrame();
        } else if (active) {
            // Frames 0 and 1 are the rest and pause pictures and have no counter, so the animation
            // enters at the start counter before it follows the input.
            t = m_frame < 2 ? s : m_change.PositionTarget(x, m_counter);
            g = FrameForCounter(t);
        } else {
            t = s;
        }
        // The frame is compared as well as the counter, because the rest picture can be showing
        // while the counter already has its start value.
        if (!e && t == m_counter && g == m_frame)
            return false;
        d = m_counter < t ? 1 : -1;
    } else if (!IntervalDue(e, time.now, m_lastStepMs, TimeInterval(m_change, inputs))) {
        return false;
    }
    m_lastStepMs = time.now;
    if (!time.running)
        return SetFrame(s, m_media.GetStopFrame());
    if (active) {
        std::int32_t next;
        if (m_change.m_stepToTarget == 0)
            next = AdvanceCounter(t, 0);
        else if (m_frame < 2)
            return SetFrame(s, FrameForCounter(s));
        else
            next = AdvanceCounter(m_counter, d);
        return SetFrame(next, FrameForCounter(next));
    }
    if (m_frame == r || m_change.m_inactiveBehaviour == 1)
        return SetFrame(s, r);
    if (m_change.m_inactiveBehaviour != 2)
        return SetFrame(m_counter, m_frame);
    // The walk back ends at m_restFrame and then changes to the rest picture, if there is one.
    // With a rest picture in slot 0, m_restFrame 2, ends that hold and frame 5 showing, the steps
    // give 4, 3, 2 and then 0.
    if (m_frame == m_media.m_restFrame)
        return SetFrame(s, r);
    int direction = d;
    if (m_change.m_endBehaviour == 0 || m_change.m_endBehaviour == 1)
        direction = std::int64_t(m_media.m_restFrame) - m_frame >= 1 ? 1 : -1;
    const std::int32_t next = AdvanceCounter(m_counter, direction);
    return SetFrame(next, FrameForCounter(next));
}

// ---- the animated object ------------------------------------------------------------------

CxxDynamic& CjrMovieAnim::Creator() {
    return CxxDynamicCreator<CjrMovieAnim>::Instance("CjrMovieAnim");
}

void CjrMovieAnim::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjrMovieVOB::Serialize(ar);
    m_movement.Serialize(ar);
    m_frames.Serialize(ar);
    m_visibility.Serialize(ar);
    // A movie at rest shows each object as it starts: its visibility is not stored.
    if (ar.IsLoading())
        m_visibility.m_active = m_visibility.m_initiallyActive;
}

void CjrMovieAnim::Draw(CDC* dc) {
    if (!dc)
        return;
    CjrMovieMedia& media = m_frames.m_media;
    // Icons are rebuilt at drawing time and not when something changes, so several changes between
    // two drawings cost one rebuild.
    if (media.m_iconsStale) {
        if (media.m_cacheFrames)
            for (std::size_t i = 0; i < media.m_media.size(); ++i)
                media.BuildIcon(static_cast<int>(i));
        else
            media.m_icons.DeleteAll();
        media.m_iconsStale = 0;
    }
    const int slot = media.SlotForFrame(m_frames.m_frame);
    CaaPic* picture = media.SlotPicture(slot);
    if (!picture)
        return;
    // The conversion is sound here because SlotPicture has already returned null for a negative
    // slot.
    const std::size_t index = static_cast<std::size_t>(slot);
    if (media.m_cacheFrames && index < media.m_icons.size() && media.m_icons[index])
        media.m_icons[index]->DrawInRect(dc, m_rect, true, false, false);
    else
        picture->DrawInRect(dc, m_rect, false, false);
}

// Returns the highest input index and not a count, so 1 means that inputs 0 and 1 are read. A
// negative index is the difference, which needs both of these. The change record's input is
// counted whatever its mode.
int CjrMovieAnim::GetInputsNeeded() const {
    auto partNeeds = [](const CjrMovieEvent& event, const CjrMovieChange& change) {
        const int input = change.m_inputIndex < 0 ? 1 : change.m_inputIndex;
        return std::max(event.GetHighestInput(), input);
    };
    return std::max({m_visibility.GetHighestInput(), partNeeds(m_frames.m_event, m_frames.m_change),
                     partNeeds(m_movement.m_event, m_movement.m_change)});
}

void CjrMovieAnim::SetMediaContext(CaaMediaManager* manager) {
    m_frames.m_media.SetContext(manager);
}

void CjrMovieAnim::CollectColours(CaaLogicalPalette& palette) {
    CjrMovieVOB::CollectColours(palette);
    m_frames.CollectColours(palette);
}

void CjrMovieAnim::ResetCache() {
    for (auto& icon : m_frames.m_media.m_icons)
        if (icon)
            icon->ResetCache();
    m_frames.m_media.m_iconsStale = 1;
}

bool CjrMovieAnim::UsesMedia(const CaaMedia* media) const {
    return media && m_frames.m_media.m_media.IndexOf(media) >= 0;
}

void CjrMovieAnim::RemoveMedia(CaaMedia* media) {
    if (media)
        m_frames.m_media.Remove(media);
}

// Takes the largest width and the largest height separately: pictures of 100 by 20 and 30 by 80
// give 100 by 80, a size that no single picture need have.
SIZE CjrMovieAnim::GetNaturalSize(int dpi) const {
    SIZE size{0, 0};
    for (CaaMedia* item : m_frames.m_media.m_media)
        if (auto* picture = dynamic_cast<CaaPic*>(item)) {
            size.cx = std::max<LONG>(size.cx, picture->GetScaledWidth(dpi));
            size.cy = std::max<LONG>(size.cy, picture->GetScaledHeight(dpi));
        }
    return size;
}

// Returns the first picture whose width and height are both positive. If there is none, the
// largest width and height found are combined, so the result may be 0 in one or both.
SIZE CjrMovieAnim::GetFirstSize(int dpi) const {
    SIZE largest{0, 0};
    for (CaaMedia* item : m_frames.m_media.m_media)
        if (auto* picture = dynamic_cast<CaaPic*>(item)) {
            const SIZE s{picture->GetScaledWidth(dpi), picture->GetScaledHeight(dpi)};
            if (s.cx > 0 && s.cy > 0)
                return s;
            largest.cx = std::max(largest.cx, s.cx);
            largest.cy = std::max(largest.cy, s.cy);
        }
    return largest;
}

void CjrMovieAnim::SetPictureOption(int) {
    for (auto& icon : m_frames.m_media.m_icons)
        if (icon)
            icon->ResetCache();
}

// The object gets a normalized rectangle kept within the world, while m_currentRect stays as the
// path gave it.
void CjrMovieAnim::TakeStation() {
    m_rect = ClampRectToWorld(NormalizeMovieRect(m_movement.m_currentRect));
}

void CjrMovieAnim::Refresh(CjrMovie* movie) {
    m_frames.Refresh(movie->Time());
    m_movement.Refresh();
    movie->ObjectChanged(this);
}

void CjrMovieAnim::Start(CjrMovie* movie) {
    // Has to precede the movement's Start, which fits the path to m_currentRect; this way the path
    // follows an object that was moved while the movie stood still.
    m_movement.m_currentRect = m_rect;
    m_visibility.Reset();
    const CjrMovieTime time = movie->Time();
    m_frames.Start(time);
    m_movement.Start(time);
    movie->ObjectChanged(this);
}

void CjrMovieAnim::Tick(CjrMovie* movie) {
    const CjrMovieInputs& inputs = movie->GetInputs();
    const CjrMovieTime time = movie->Time();
    // All three parts are stepped before any result is looked at, since each has to see this
    // tick's inputs whether or not another part changed.
    const bool v = m_visibility.Update(inputs);
    const bool f = m_frames.Step(time, inputs);
    if (m_movement.Step(time, inputs)) {
        // The movie is told before and after the move, because m_rect changes in between and both
        // the old and the new place are affected.
        movie->ObjectChanged(this);
        TakeStation();
        movie->ObjectChanged(this);
    } else if (v || f) {
        movie->ObjectChanged(this);
    }
}

void CjrMovieAnim::Stop(CjrMovie* movie) {
    m_visibility.Reset();
    m_frames.Stop();
    // As in Tick, the old place is reported before m_rect changes. The call at the end covers the
    // new place, or the frame and visibility if the object was already at home.
    if (m_movement.Stop()) {
        movie->ObjectChanged(this);
        TakeStation();
    }
    movie->ObjectChanged(this);
}
