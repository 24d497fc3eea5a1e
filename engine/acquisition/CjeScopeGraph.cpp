/*
 * Feeds the graph library with the points, ranges, names and units of a scope sweep. Bind hands
 * the axes the scope, its working frame and its timespan. The value, time and generator axes then
 * look points up by index in that one shared frame, so the same index on each of them means the
 * same moment. The frame and timespan are borrowed pointers and have to outlive the axes' use of
 * them. The duration stepping at the end is separate arithmetic that uses only the interface's
 * limits.
 */
#include "engine/acquisition/CjeScopeGraph.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxNumberFormat.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeInput.h"
#include "engine/records/CjdTimespan.h"
#include "resources/resource.h"

#include <cmath>

namespace {

constexpr std::int32_t kOutsideTime = -2147483648;

// Halves round away from zero: 1.23456 becomes 1234.56, then 1235, then 1.235.
double RoundTo3Places(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

// A point's time in the frame's own unit; the lowest integer for a point the frame lacks.
double PointTime(const ScopeFrameRecord* frame, int i) {
    // The count comes with the frame, so the index is also held below the array size; a count
    // larger than kPoints can't cause a read past the end.
    if (!frame || i < 0 || i >= frame->count || i >= ScopeFrameRecord::kPoints)
        return kOutsideTime;
    return frame->times[i];
}

// Takes 64 bits so that a step added to a large 32-bit duration can't overflow before it is
// limited. The minimum is applied last and so wins if the two limits ever cross.
std::int32_t Clamp(std::int64_t d, const FaceInfoRecord& face) {
    if (d > face.scopeMaxDuration)
        d = face.scopeMaxDuration;
    if (d < face.scopeMinDuration)
        d = face.scopeMinDuration;
    return static_cast<std::int32_t>(d);
}

} // namespace

void SetAllRanges(CaaGraphScale& scale, double minimum, double maximum) {
    const CaaGraphScaleMinMax range(minimum, maximum);
    // The setters keep zoomed ranges apart; here all four are meant to be the same.
    scale.SetFullRange(range);
    scale.SetRange2(range);
    scale.SetRange3(range);
    scale.SetVisibleRange(range);
}

// --- value axes ---------------------------------------------------------------------------------

CxxDynamic& CjeScopeScaleY::Creator() {
    return CxxDynamicCreator<CjeScopeScaleY>::Instance("CjeScopeScaleY");
}

void CjeScopeScaleY::Serialize(CxxArchive& ar) {
    // The class, the base scale and then the own word form the stored layout; changing their order
    // would break documents already saved.
    ar.SerializeClass(Creator());
    CaaGraphScale::Serialize(ar);
    ar.Exchange(m_storedWord);
}

const CjeInput* CjeScopeScaleY::GetInput() const {
    return m_scope ? m_scope->GetAxisInput(m_inputNumber) : nullptr;
}

bool CjeScopeScaleY::IsAvailable() const {
    const CjeInput* input = GetInput();
    // A chosen input still doesn't count until it is selected.
    return input && input->IsSelected();
}

int CjeScopeScaleY::GetDecimals() const {
    const CjeInput* input = GetInput();
    return input ? input->m_sensor.GetDecimals() : 2;
}

COLORREF CjeScopeScaleY::GetColour() const {
    // The mask keeps the index inside the scope's two-element arrays.
    return GetInput() ? static_cast<COLORREF>(m_scope->m_inputColour[m_inputNumber & 1]) : kScopeNoColour;
}

double CjeScopeScaleY::GetValue(int i) const {
    // The last test covers a sweep taken with one input: the right axis has number 1, which isn't
    // below an input count of 1, so its points are missing rather than stale values.
    if (!m_frame || !GetInput() || i < 0 || i >= m_frame->count || i >= ScopeFrameRecord::kPoints ||
        m_inputNumber >= m_frame->inputCount)
        return kMissingValue;
    return m_inputNumber == 0 ? m_frame->values0[i] : m_frame->values1[i];
}

void CjeScopeScaleY::GetName(CxxTString& text) const {
    // Without an input the caller's text is left as it was, not cleared.
    if (GetInput())
        text = m_scope->m_inputName[m_inputNumber & 1];
}

void CjeScopeScaleY::GetUnits(CxxTString& text) const {
    if (const CjeInput* input = GetInput())
        text = input->GetSensorUnit();
}

void CjeScopeScaleY::FitToInput() {
    SensorBlock block{};
    // Defaults go in first, so the ranges are defined even when no input fills the block.
    InitScaleRecord(&block);
    if (const CjeInput* input = GetInput())
        input->GetSensorBlock(block);
    SetAllRanges(*this, block.rangeMin, block.rangeMax);
}

// --- time axis ----------------------------------------------------------------------------------

CjeScopeScaleT::CjeScopeScaleT() {
    m_name.LoadResourceText(IDS_TIME_CHANNEL_NAME);
    m_units = u"milliseconds";
}

CxxDynamic& CjeScopeScaleT::Creator() {
    return CxxDynamicCreator<CjeScopeScaleT>::Instance("CjeScopeScaleT");
}

void CjeScopeScaleT::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaGraphScale::Serialize(ar);
}

bool CjeScopeScaleT::EnsureMinimumWidth(CaaGraphScaleMinMax& range) const {
    range.m_min = RoundTo3Places(range.m_min);
    range.m_max = RoundTo3Places(range.m_max);
    // Ordering comes before the sign test, which looks only at the lower end. The upper end moves
    // before the lower is zeroed, since it needs the old value: -5 to 15 becomes 0 to 20.
    range.MakeAscending();
    if (range.m_min < 0) {
        range.m_max -= range.m_min;
        range.m_min = 0;
    }
    return true;
}

double CjeScopeScaleT::GetValue(int i) const {
    const double t = PointTime(m_frame, i);
    // Without a timespan there is no axis unit to convert to, so the time stays in the frame's own
    // unit.
    if (!m_frame || !m_timespan)
        return t;
    return ScaleByRatio(t, m_frame->timeUnit, m_timespan->m_block.axisUnit);
}

void CjeScopeScaleT::FitToTimespan() {
    double maximum = 100;
    if (m_timespan) {
        maximum = m_timespan->m_block.axisMax;
        // The unit text follows the axis unit that GetValue converts to, so labels and points
        // agree; without a timespan the previous text stays.
        CjdTimespan::DescribeTimeUnit(m_units, m_timespan->m_block.axisUnit, true, false);
    }
    SetAllRanges(*this, 0, maximum);
}

// --- generator axis -----------------------------------------------------------------------------

CxxDynamic& CjeScopeScaleS::Creator() {
    return CxxDynamicCreator<CjeScopeScaleS>::Instance("CjeScopeScaleS");
}

void CjeScopeScaleS::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaGraphScale::Serialize(ar);
}

bool CjeScopeScaleS::IsAvailable() const {
    return m_scope && m_scope->IsGeneratorDrawn();
}

double CjeScopeScaleS::GetValue(int i) const {
    if (!m_scope || !m_frame)
        return kMissingValue;
    // The generator is evaluated in seconds, whatever unit the frame's times are in.
    const double seconds = ScaleByRatio(PointTime(m_frame, i), m_frame->timeUnit, 1);
    return m_scope->EvaluateGenerator(seconds);
}

void CjeScopeScaleS::FitToLeftAxis() {
    if (!m_scope) {
        SetAllRanges(*this, 0, 100);
        return;
    }
    const CaaGraphScale& left = m_scope->m_graph.m_leftAxis;
    // All four ranges are copied as they stand, so the generator's wave lines up with the left
    // axis, which must be fitted first. Assigning the fields directly bypasses the setters, hence
    // the explicit Recalc.
    m_full = left.GetFullRange();
    m_range2 = left.GetRange2();
    m_range3 = left.GetRange3();
    m_visible = left.GetVisibleRange();
    Recalc();
}

// --- plain axis ---------------------------------------------------------------------------------

CxxDynamic& CjeScopeScaleN::Creator() {
    return CxxDynamicCreator<CjeScopeScaleN>::Instance("CjeScopeScaleN");
}

void CjeScopeScaleN::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaGraphScale::Serialize(ar);
}

// --- parameters ---------------------------------------------------------------------------------

CjeScopeGraphParam::CjeScopeGraphParam() {
    m_showFigures = m_showCaption = m_showKey = m_showGrid = m_showAxisLine = true;
    SetPlotType(0);
    m_title.clear();
    m_bottomText.clear();
    m_ownOrder = true;
    m_reserved1 = true;
    m_ownOrder2 = false;
    m_joinPoints = true;
    m_reserved2 = false;
    m_drawStyle = 0;
    m_markerSize = 1;
    m_lineWidth = 0;
    m_fontSizeFactor = 1.0;
    // Without the global object the font keeps what the base class gave it.
    if (CjeGlobal* global = CjeGlobal::Get())
        m_font = global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kGraph);
    CopyLabelStyle();
}

CxxDynamic& CjeScopeGraphParam::Creator() {
    return CxxDynamicCreator<CjeScopeGraphParam>::Instance("CjeScopeGraphParam");
}

void CjeScopeGraphParam::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CaaGraphParam::Serialize(ar);
}

void CjeScopeGraphParam::CopyLabelStyle() {
    if (CjeGlobal* global = CjeGlobal::Get())
        m_captionStyle = global->GetProfile()->m_user.m_label;
}

// --- the graph ----------------------------------------------------------------------------------

CxxDynamic& CjeScopeGraph::Creator() {
    return CxxDynamicCreator<CjeScopeGraph>::Instance("CjeScopeGraph");
}

// The generator axis, the plain axis and the item order are not stored, nor are the pointers to
// scope, frame and timespan, which Bind supplies.
void CjeScopeGraph::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    m_param.Serialize(ar);
    m_leftAxis.Serialize(ar);
    m_rightAxis.Serialize(ar);
    m_timeAxis.Serialize(ar);
}

// Pointers and input numbers are set before the fitting because FitToInput finds its sensor
// through them. The generator axis is connected but not fitted here; it needs FitToLeftAxis once
// the left axis has its range.
void CjeScopeGraph::Bind(CjeScope* scope, const ScopeFrameRecord* frame, const CjdTimespan* timespan) {
    m_leftAxis.m_scope = m_rightAxis.m_scope = m_signalAxis.m_scope = scope;
    m_leftAxis.m_frame = m_rightAxis.m_frame = m_signalAxis.m_frame = m_timeAxis.m_frame = frame;
    m_timeAxis.m_timespan = timespan;
    m_leftAxis.m_inputNumber = 0;
    m_rightAxis.m_inputNumber = 1;
    m_leftAxis.FitToInput();
    m_rightAxis.FitToInput();
    m_timeAxis.FitToTimespan();
}

// True only in XY mode with both inputs selected; two selected inputs plotted against time give
// false.
bool CjeScopeGraph::HasSecondInput() const {
    return m_param.m_xyMode && m_leftAxis.IsAvailable() && m_rightAxis.IsAvailable();
}

// --- duration steps -----------------------------------------------------------------------------

std::int32_t RoundTimespanStep(std::int32_t duration, const FaceInfoRecord& face) {
    std::int64_t d = Clamp(duration, face);
    if (face.scopeDurationStep > 0) {
        // A fixed step is added as it is, without rounding to a multiple of it.
        d += face.scopeDurationStep;
    } else {
        // The comparisons are strict, so a boundary value already takes the larger step: 20000
        // uses 10000.
        const std::int64_t e = d < 20         ? 1
                               : d < 200      ? 10
                               : d < 2000     ? 100
                               : d < 20000    ? 1000
                               : d < 200000   ? 10000
                               : d < 2000000  ? 100000
                               : d < 20000000 ? 1000000
                                              : 10000000;
        // Goes to the next multiple of e above d: 19000 gives 20000, 20000 gives 30000, and 25500
        // gives 35500 - 5500 = 30000.
        d = d + e - ((d + e) % e);
    }
    // The step may have passed the maximum, so stepping up at the limit stays there.
    return Clamp(d, face);
}

std::int32_t RoundTimespanStepDown(std::int32_t duration, const FaceInfoRecord& face) {
    std::int64_t d = Clamp(duration, face);
    if (face.scopeDurationStep > 0) {
        d -= face.scopeDurationStep;
    } else {
        // Here a boundary value belongs to the smaller step: 20000 uses 1000 and goes to 19000.
        const std::int64_t e = d <= 20         ? 1
                               : d <= 200      ? 10
                               : d <= 2000     ? 100
                               : d <= 20000    ? 1000
                               : d <= 200000   ? 10000
                               : d <= 2000000  ? 100000
                               : d <= 20000000 ? 1000000
                                               : 10000000;
        // A multiple of e drops a whole step, 30000 to 20000; any other value only drops to the
        // multiple below it, 25500 to 20000.
        d = (d - e) % e == 0 ? d - e : d - d % e;
    }
    return Clamp(d, face);
}
