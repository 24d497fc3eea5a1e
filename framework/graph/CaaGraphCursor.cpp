/*
 * Keeps the state of a graph pane's analysis cursor and draws its cross-hair. PositionFromHit
 * turns a mouse point into a candidate position, SetPosition clamps it, works out the value read
 * and reports whether it matters to the current mode, and Move replaces the drawn lines. The mode
 * in m_mode decides which scale is read, which fields count as a change and whether lines are
 * drawn, so it has to be set before those helpers are called. A change of series saves the state,
 * switches the cursor off and restores it against the new scale. The data's m_shown says the tool
 * wants a cross-hair, the cursor's own m_shown that one has been drawn.
 */
#include "framework/graph/CaaGraphCursor.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "framework/CaaGraphDC.h"
#include "framework/graph/CaaGraphAxis.h"
#include "framework/graph/CaaGraphOrder.h"
#include "framework/graph/CaaGraphPanes.h"
#include "framework/graph/CaaGraphPanesTool.h"
#include "framework/graph/CaaGraphParam.h"
#include "framework/graph/CaaGraphScale.h"
#include "platform/base/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool IsOneOf(int mode, std::initializer_list<int> modes) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// Modes that read the left scale's pointer height whatever series is selected.
bool IsPointerMode(int mode) {
    // The range test relies on the numbering of the tool modes: a mode inserted between kToolZoom
    // and kToolZone becomes a pointer mode too.
    return (mode >= kToolZoom && mode <= kToolZone) || mode == kToolVariable;
}

// A range may run downward, and std::clamp requires its lower bound first, so the ends are sorted.
// With m_min 10 and m_max 2, a value of 12 becomes 10.
double ClampInto(double v, const CaaGraphScaleMinMax& r) {
    return std::clamp(v, std::min(r.m_min, r.m_max), std::max(r.m_min, r.m_max));
}

// The tick a mode starts on when it has no item: the second one when there are enough, in
// the scale's own units.
double StartTick(const CaaGraphScale* s) {
    // Ticks are held in factor units, so the result is multiplied back. Ticks 0, 5, 10 with factor
    // 1000 give 5000; with just two ticks the first one is used.
    const CaaGraphScaleFigs& f = s->GetFigs();
    double tick = f.GetCount() > 2 ? f.GetTick(1) : f.GetTick(0);
    return tick * s->GetFactor();
}

} // namespace

// --- position ----------------------------------------------------------------------------------

CxxDynamic& CaaGraphPanesCurDataPosition::Creator() {
    return CxxDynamicCreator<CaaGraphPanesCurDataPosition>::Instance("CaaGraphPanesCurDataPosition");
}

CxxDynamic& CaaGraphCurDataPosition::Creator() {
    return CxxDynamicCreator<CaaGraphCurDataPosition>::Instance("CaaGraphCurDataPosition");
}

int CaaGraphPanesCurDataPosition::GetArchiveVersion(CxxArchive& ar) {
    return ar.SerializeClass(Creator());
}

void CaaGraphPanesCurDataPosition::Serialize(CxxArchive& ar) {
    SerializeAs(ar, Creator());
}

void CaaGraphCurDataPosition::Serialize(CxxArchive& ar) {
    SerializeAs(ar, Creator());
}

// Shared by the base and the derived position, which differ in the class header alone. The reading
// branch must take the fields in exactly the order and width the storing branch writes them, since
// nothing in the stream marks the individual fields. Integers go through 32-bit values.
void CaaGraphPanesCurDataPosition::SerializeAs(CxxArchive& ar, CxxDynamic& creator) {
    ar.SerializeClass(creator);
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_item) << static_cast<std::int32_t>(m_ref2) << m_x << m_pointer
           << m_read << m_pointer2 << static_cast<std::int32_t>(m_item2) << static_cast<std::int32_t>(m_ref3)
           << m_read2;
        ArchiveWriteObjectPtr(ar, m_scale);
        for (int r : m_refs)
            ar << static_cast<std::int32_t>(r);
        ar << m_fine << m_busy;
        return;
    }
    m_item = ar.ReadInt32();
    m_ref2 = ar.ReadInt32();
    ar >> m_x >> m_pointer >> m_read >> m_pointer2;
    m_item2 = ar.ReadInt32();
    m_ref3 = ar.ReadInt32();
    ar >> m_read2;
    // The position does not own the scale: it gets back a reference to an object of the same
    // document.
    ArchiveReadReference(ar, m_scale);
    for (int& r : m_refs)
        r = ar.ReadInt32();
    ar >> m_fine >> m_busy;
}

// --- cursor data -------------------------------------------------------------------------------

CaaGraphPanesCurData::CaaGraphPanesCurData() {
    m_savedPosition = m_position;
}

CxxDynamic& CaaGraphPanesCurData::Creator() {
    return CxxDynamicCreator<CaaGraphPanesCurData>::Instance("CaaGraphPanesCurData");
}

CxxDynamic& CaaGraphCurData::Creator() {
    return CxxDynamicCreator<CaaGraphCurData>::Instance("CaaGraphCurData");
}

int CaaGraphPanesCurData::GetArchiveVersion(CxxArchive& ar) {
    return ar.SerializeClass(Creator());
}

void CaaGraphPanesCurData::Serialize(CxxArchive& ar) {
    SerializeAs(ar, Creator(), CaaGraphPanesCurDataPosition::Creator());
}

void CaaGraphCurData::Serialize(CxxArchive& ar) {
    SerializeAs(ar, Creator(), CaaGraphCurDataPosition::Creator());
}

// The same field order applies to both branches, and positionCreator supplies the class header for
// both embedded positions. m_pane is not stored, so it has to be set again with SetPane after
// loading; until then the scale getters return null.
void CaaGraphPanesCurData::SerializeAs(CxxArchive& ar, CxxDynamic& creator, CxxDynamic& positionCreator) {
    ar.SerializeClass(creator);
    if (ar.IsStoring()) {
        ar << m_seriesSelected;
        ArchiveWriteObjectPtr(ar, m_selected);
        ar << static_cast<std::int32_t>(m_countSetting) << m_switchSetting << m_factorSetting
           << static_cast<std::int32_t>(m_mode) << m_extraSwitch << m_extraValue;
        m_position.SerializeAs(ar, positionCreator);
        ar << m_active << m_shown << static_cast<std::int32_t>(m_savedMode) << m_savedExtraSwitch
           << m_savedExtraValue << m_savedShown;
        m_savedPosition.SerializeAs(ar, positionCreator);
        ar << static_cast<std::int32_t>(m_stepCount);
        return;
    }
    ar >> m_seriesSelected;
    ArchiveReadReference(ar, m_selected);
    m_countSetting = ar.ReadInt32();
    ar >> m_switchSetting >> m_factorSetting;
    m_mode = ar.ReadInt32();
    ar >> m_extraSwitch >> m_extraValue;
    m_position.SerializeAs(ar, positionCreator);
    ar >> m_active >> m_shown;
    m_savedMode = ar.ReadInt32();
    ar >> m_savedExtraSwitch >> m_savedExtraValue >> m_savedShown;
    m_savedPosition.SerializeAs(ar, positionCreator);
    m_stepCount = ar.ReadInt32();
}

CaaGraphScale* CaaGraphPanesCurData::GetLeftScale() const {
    return m_pane && m_pane->GetLeftAxis() ? m_pane->GetLeftAxis()->GetScale() : nullptr;
}

CaaGraphScale* CaaGraphPanesCurData::GetRightScale() const {
    return m_pane && m_pane->GetRightAxis() ? m_pane->GetRightAxis()->GetScale() : nullptr;
}

CaaGraphScale* CaaGraphPanesCurData::GetBottomScale() const {
    return m_pane && m_pane->GetBottomAxis() ? m_pane->GetBottomAxis()->GetScale() : nullptr;
}

// Pointer modes ignore the selection. The difference modes without a selected series fall back on
// the scale kept in the current position, the other modes on the left scale. The result is null
// when the chosen source has no scale.
CaaGraphScale* CaaGraphPanesCurData::GetModeScale(int mode) const {
    if (IsPointerMode(mode))
        return GetLeftScale();
    const bool selected = m_seriesSelected && m_selected;
    if (mode == kToolDifference || mode == kToolDifference2)
        return selected ? m_selected : m_position.m_scale;
    return selected ? m_selected : GetLeftScale();
}

// An item order carried by the bottom scale takes precedence over the pane's own.
CaaGraphOrder* CaaGraphPanesCurData::GetOrder() const {
    CaaGraphScale* bottom = GetBottomScale();
    if (bottom && bottom->HasItemOrder() && bottom->GetItemOrder())
        return bottom->GetItemOrder();
    return m_pane ? m_pane->GetOrder() : nullptr;
}

bool CaaGraphPanesCurData::ReadsSelectedSeries() const {
    return m_seriesSelected && m_selected && !IsPointerMode(m_mode);
}

// Without a scale there is no range to hold the value to, so it passes unchanged, as it does in
// the free mode.
double CaaGraphPanesCurData::ClampValue(double v, const CaaGraphScale* scale) const {
    if (!scale || IsFreeMode())
        return v;
    return ClampInto(v, scale->GetVisibleRange());
}

// With a series selected, the value read belongs to the item and does not follow the pointer's
// height; otherwise the height itself is the reading.
double CaaGraphPanesCurData::ReadValue(const CaaGraphPanesCurDataPosition& p, double pointer) const {
    return ReadsSelectedSeries() ? m_selected->GetValue(p.m_item) : pointer;
}

// An absent or empty order gives 0, so a caller has to cope with position 0 having no item. With 5
// positions, 7 becomes 4 and -1 becomes 0.
int CaaGraphPanesCurData::ClampPosition(int position, bool free) const {
    if (free)
        return position;
    CaaGraphOrder* order = GetOrder();
    int n = order ? order->GetPositionCount() : 0;
    return std::clamp(position, 0, std::max(n - 1, 0));
}

// An inactive cursor returns early and keeps its m_mode. The position and the saved state are left
// alone, which lets RestoreState call this first.
void CaaGraphPanesCurData::Deactivate() {
    if (!m_active)
        return;
    m_active = false;
    m_shown = false;
    m_mode = kToolOff;
}

void CaaGraphPanesCurData::Show() {
    if (m_active)
        m_shown = true;
}

// Replaces series that are gone, unavailable or the bottom scale itself. The selection is settled
// first because the position's scale falls back on it; without a left scale both can end up null.
void CaaGraphPanesCurData::ValidateSeries() {
    CaaGraphScale* bottom = GetBottomScale();
    if (!m_selected || !m_selected->IsAvailable() || m_selected == bottom) {
        m_seriesSelected = false;
        m_selected = GetLeftScale();
    }
    CaaGraphScale* s = m_position.m_scale;
    if (!s || !s->IsAvailable() || s == bottom)
        m_position.m_scale = m_selected;
}

// Starts a tool at the given item, or for -1 at the item nearest the start tick. kToolEnd merely
// switches the current tool off, and a pane lacking a scale or an order ends in kToolOff.
void CaaGraphPanesCurData::SetMode(int mode, int item) {
    Deactivate();
    ValidateSeries();
    if (mode == kToolEnd)
        return;
    // Set before the position is worked out, because ClampValue and ReadsSelectedSeries below
    // consult m_mode.
    m_mode = mode;
    CaaGraphScale* s = GetModeScale(mode);
    CaaGraphScale* bottom = GetBottomScale();
    CaaGraphOrder* order = GetOrder();
    if (!s || !bottom || !order) {
        m_mode = kToolOff;
        m_active = m_shown = false;
        return;
    }
    double x0 = StartTick(bottom);
    double y0 = StartTick(s);
    bool haveItem = true;
    if (item == -1) {
        int n = order->GetPositionCount();
        int p = order->NearestPosition(x0, *bottom);
        // The last position means nothing lay at or beyond the start tick: start at the data's
        // beginning instead.
        if (p < 0 || p >= n - 1)
            p = 0;
        // If there is no item at that position either, item stays -1 and the start ticks computed
        // above serve as coordinates.
        item = order->ItemAtPosition(p);
        haveItem = item != -1;
    }
    if (haveItem) {
        x0 = bottom->GetValue(item);
        y0 = s->GetValue(item);
    }
    // An item whose value is missing or out of view would put the pointer nowhere useful, so the
    // start tick is used. The tick may itself lie outside the visible range, hence the clamp that
    // follows.
    if (IsMissing(y0) || !s->GetVisibleRange().Contains(y0))
        y0 = StartTick(s);
    y0 = ClampValue(y0, s);
    // A selected series gives its raw value here, even where the pointer had to be moved into the
    // visible range.
    const double read = ReadsSelectedSeries() ? s->GetValue(item) : y0;

    // Both ends begin on the same item, so a mode that measures between two items starts with an
    // empty span.
    CaaGraphPanesCurDataPosition p;
    p.m_item = item;
    p.m_x = x0;
    p.m_pointer = y0;
    p.m_item2 = item;
    p.m_pointer2 = y0;
    p.m_read = p.m_read2 = read;
    p.m_scale = s;
    // Must be stored before SetPosition runs: in the difference modes GetModeScale may take its
    // scale from m_position.
    m_position = p;
    m_extraSwitch = false;
    m_extraValue = 100.0;
    if (mode != kToolOff) {
        m_active = m_shown = true;
        SetPosition(true, nullptr);
    }
}

// Compares just the fields the current mode uses, so a mouse move without effect costs no redraw.
// In kToolXReading, for example, a purely vertical move is no change. Modes not listed, such as
// kToolOff, report no difference.
bool CaaGraphPanesCurData::Differs(const CaaGraphPanesCurDataPosition& a,
                                   const CaaGraphPanesCurDataPosition& b) const {
    const int m = m_mode;
    const bool itemOrRead = a.m_item != b.m_item || a.m_read != b.m_read;
    if (IsOneOf(m, {kToolCursor, kToolGradient, kToolEnd, kToolVariable, kToolReadings}))
        return itemOrRead;
    if (m == kToolZoom || m == kToolZone)
        return a.m_refs[0] != b.m_refs[0] || a.m_item != b.m_item || a.m_pointer != b.m_pointer;
    if (m == kToolXReading)
        return a.m_x != b.m_x;
    if (m == kToolXYReading || m == kToolFree)
        return a.m_x != b.m_x || a.m_pointer != b.m_pointer;
    if (IsOneOf(m, {kToolInterval, kToolRatio, kToolArea, kToolArea2, kToolChange, kToolChange2, kToolRate,
                    kToolAverage, kToolReadings2, kToolSteps, kToolSteps2}))
        return itemOrRead || a.m_item2 != b.m_item2;
    // Without a selected series m_read is already the pointer's height and covers it; with one,
    // the height has to be compared separately.
    if (IsOneOf(m, {kToolRatio2, kToolRate2, kToolAverage2}))
        return itemOrRead || a.m_item2 != b.m_item2 || (ReadsSelectedSeries() && a.m_pointer != b.m_pointer);
    if (m == kToolDifference || m == kToolDifference2)
        return itemOrRead || a.m_scale != b.m_scale || a.m_read2 != b.m_read2;
    return false;
}

// Stores a candidate, or refreshes the current position when given null, and returns whether it
// was stored. The pointer is clamped before the value is read because the reading may be the
// pointer itself: in a visible range of 0 to 50 with no series selected, a pointer of 60 leaves
// m_pointer, m_read and m_pointer2 all at 50.
bool CaaGraphPanesCurData::SetPosition(bool force, const CaaGraphPanesCurDataPosition* candidate) {
    CaaGraphPanesCurDataPosition copy = candidate ? *candidate : m_position;
    copy.m_pointer = ClampValue(copy.m_pointer, GetModeScale(m_mode));
    copy.m_read = ReadValue(copy, copy.m_pointer);
    copy.m_pointer2 = copy.m_read;
    // Without force, an equal position is dropped whole, so fields the mode does not compare keep
    // their old values as well.
    if (!force && !Differs(copy, m_position))
        return false;
    m_position = copy;
    return true;
}

// There is a single saved state; a second save overwrites the first.
void CaaGraphPanesCurData::SaveState() {
    m_savedMode = m_mode;
    m_savedPosition = m_position;
    m_savedExtraSwitch = m_extraSwitch;
    m_savedExtraValue = m_extraValue;
    m_savedShown = m_shown;
}

void CaaGraphPanesCurData::SaveAndDeactivate() {
    // Saving has to come first, since Deactivate resets the mode and the shown flag.
    SaveState();
    Deactivate();
}

// Brings the saved tool back against the pane as it is now: scales are looked up afresh, and items
// and coordinates are fitted to the current order and visible ranges.
void CaaGraphPanesCurData::RestoreState() {
    Deactivate();
    const int mode = m_savedMode;
    // A saved state is good for one restore; a second call without a new save finds kToolOff and
    // leaves the cursor off.
    m_savedMode = kToolOff;
    if (mode == kToolEnd)
        return;
    m_mode = mode;
    ValidateSeries();
    CaaGraphScale* s = GetModeScale(mode);
    CaaGraphScale* bottom = GetBottomScale();
    CaaGraphOrder* order = GetOrder();
    if (mode == kToolOff || !s || !bottom || !order) {
        m_mode = kToolOff;
        m_active = m_shown = false;
        return;
    }
    m_position = m_savedPosition;
    m_extraSwitch = m_savedExtraSwitch;
    m_extraValue = m_savedExtraValue;
    // Each item is taken to its position, held to the order and turned back into an item. In an
    // order of 5 positions, one that yields position 7 becomes the item at position 4. With the
    // switch set, the saved items are kept as they are.
    if (!m_savedExtraSwitch) {
        for (int* item : {&m_position.m_item2, &m_position.m_item})
            *item = order->ItemAtPosition(ClampPosition(order->PositionOfItem(*item), IsFreeMode()));
    }
    // Follows the item correction, because a selected series is read at m_item.
    m_position.m_read = ReadValue(m_position, m_position.m_pointer);
    if (!IsFreeMode())
        m_position.m_x = ClampInto(m_position.m_x, bottom->GetVisibleRange());
    m_position.m_pointer = ClampValue(m_position.m_pointer, s);
    m_position.m_pointer2 = ClampValue(m_position.m_pointer2, s);
    m_active = true;
    if (m_savedShown)
        m_shown = true;
    // Reads again from the clamped pointer and sets m_pointer2 to that reading; force is needed
    // because the position is compared with itself.
    SetPosition(true, nullptr);
}

// Changes the series while keeping the tool running. A null scale or the bottom scale leaves
// m_selected as it was, and selecting has no effect when no usable series remains.
void CaaGraphPanesCurData::SelectSeries(bool selected, CaaGraphScale* scale) {
    bool measured = false;
    int distance = 0;
    if (m_mode == kToolSteps || m_mode == kToolSteps2) {
        if (CaaGraphOrder* order = GetOrder()) {
            // Measured before SaveAndDeactivate, which resets the mode tested above. Ends at
            // positions 9 and 5 give a step count of 4.
            distance = std::abs(order->PositionOfItem(m_position.m_item2) -
                                order->PositionOfItem(m_position.m_item));
            measured = true;
        }
    }
    SaveAndDeactivate();
    if (measured)
        m_stepCount = distance;
    CaaGraphScale* bottom = GetBottomScale();
    m_seriesSelected = selected;
    if (scale && scale != bottom)
        m_selected = scale;
    if (!m_selected || m_selected == bottom)
        m_seriesSelected = false;
    RestoreState();
}

// --- cross-hair --------------------------------------------------------------------------------

namespace {

// Printers and metafiles have no screen to combine with: the cross-hair is drawn there as
// an ordinary line.
bool CanCombine(CDC* dc) {
    if (dc->IsPrinting())
        return false;
    int technology = dc->GetDeviceCaps(TECHNOLOGY);
    return technology != DT_RASPRINTER && technology != DT_METAFILE;
}

// Draws `draw` with the cross-hair's pen, clipped to the pane, the drawing context begun;
// the main pen is selected again afterwards.
template <class F>
void DrawWithCursorPen(CaaGraphPane& pane, CDC* dc, F draw) {
    // The pane's drawing context must already be begun. The clip is restored before the pen or
    // drawing mode, undoing the steps in reverse order.
    CaaGraphDC* gdc = pane.GetGraphDC();
    const bool combine = CanCombine(dc);
    // Declared outside the branch because it has to live until draw has finished; the main pen is
    // selected again before it is destroyed, as a pen must not be deleted while a device context
    // holds it.
    CPen solid;
    if (combine) {
        gdc->BeginXor();
    } else {
        // The colour the cross-hair shows over the background on screen.
        COLORREF shown = (gdc->m_cursorColour ^ gdc->m_backgroundColour) & 0x00FFFFFF;
        // A cursor colour of 0x00FFFF over a white background gives 0xFF0000. Equal colours
        // combine to 0, which is replaced by the foreground colour. The bit 0x02000000 marks a
        // palette-relative colour, as PALETTERGB does.
        solid.CreatePen(PS_SOLID, 1, shown ? (shown | 0x02000000) : gdc->m_foregroundColour);
        dc->SelectObject(&solid);
    }
    int saved = gdc->SaveClip(pane.GetPaneRect());
    draw();
    gdc->RestoreClip(saved);
    if (combine)
        gdc->EndXor();
    else
        dc->SelectObject(&gdc->m_mainPen);
}

} // namespace

// Draws for four modes and returns without a line for the others. Removing a cross-hair on screen
// means calling this again with the same position, mode, ranges and layout; if one of them changes
// in between, the old lines stay behind.
void CaaGraphPanesCursor::DrawCross(const CaaGraphPanesCurDataPosition& position) {
    if (!m_pane || !m_data)
        return;
    CaaGraphAxis* bottomAxis = m_pane->GetBottomAxis();
    CaaGraphAxis* leftAxis = m_pane->GetLeftAxis();
    CaaGraphScale* bottom = m_data->GetBottomScale();
    CaaGraphScale* s = m_data->GetModeScale(m_data->m_mode);
    if (!bottomAxis || !leftAxis || !bottom || !s)
        return;
    double x, y;
    const int mode = m_data->m_mode;
    if (mode == kToolCursor || mode == kToolEnd || mode == kToolReadings) {
        // These modes snap the vertical line to the item's own value, whereas kToolXYReading
        // follows the mouse freely.
        x = bottom->GetValue(position.m_item);
        y = position.m_read;
    } else if (mode == kToolXYReading) {
        x = position.m_x;
        y = position.m_pointer;
    } else {
        return;
    }
    CDC* dc = m_pane->GetGraphDC()->GetDC();
    const int px = bottomAxis->ValueToPixel(x, bottom->GetVisibleRange());
    // The height uses the left axis's pixels but the range of the scale being read, so a series of
    // the right scale is placed by its own range.
    const int py = leftAxis->ValueToPixel(y, s->GetVisibleRange());
    // Drawn from the far end toward the axis so that the pixel on the crossing axis, the last
    // of the line, is left out; a line lying on an axis line is not drawn at all.
    const bool onLeft = px == leftAxis->GetLinePosition();
    const bool onRight = m_pane->RightAxisShown() && px == m_pane->GetRightAxis()->GetLinePosition();
    if (px != kGraphNoPixel && !onLeft && !onRight) {
        dc->MoveTo(px, leftAxis->GetPixelEnd());
        dc->LineTo(px, leftAxis->GetPixelStart());
    }
    // Tested separately from the vertical line, so a missing reading still leaves that one drawn.
    if (py != kGraphNoPixel && py != bottomAxis->GetLinePosition()) {
        dc->MoveTo(bottomAxis->GetPixelEnd(), py);
        dc->LineTo(bottomAxis->GetPixelStart(), py);
    }
}

// Returns false, with nothing drawn, when the pane is not ready or the context cannot be begun.
// Once Begin has succeeded, each way out passes through End.
template <class F>
bool CaaGraphPanesCursor::WithXor(CDC* dc, F draw) {
    if (!m_pane || !m_pane->GetGraphDC() || !m_pane->GetParams())
        return false;
    CaaGraphDC* gdc = m_pane->GetGraphDC();
    CaaGraphParam* params = m_pane->GetParams();
    gdc->CreateObjects(dc, params->m_font, params->m_fontSizeFactor);
    if (!gdc->Begin(dc))
        return false;
    // Checked because the axes' pixel positions come from the layout.
    if (!m_pane->IsLaidOut()) {
        gdc->End();
        return false;
    }
    DrawWithCursorPen(*m_pane, dc, draw);
    gdc->End();
    return true;
}

// Meant for a cursor not yet drawn, as m_shown is not tested: on screen, a second call at the same
// position would take the lines away.
bool CaaGraphPanesCursor::Show(CDC* dc) {
    if (!m_data)
        return false;
    if (!WithXor(dc, [&] { DrawCross(m_data->m_position); }))
        return false;
    m_shown = true;
    return true;
}

// The data's position must still be the one that was drawn. A hidden cursor counts as success, and
// a failed draw keeps m_shown set so that Hide can be tried again.
bool CaaGraphPanesCursor::Hide(CDC* dc) {
    if (!m_shown)
        return true;
    if (!WithXor(dc, [&] { DrawCross(m_data->m_position); }))
        return false;
    m_shown = false;
    return true;
}

// Erases from and draws to within one begun context. The caller passes both positions because the
// data's position is not consulted here; from is skipped if nothing was drawn before. Modes
// outside the list return true without touching the device.
bool CaaGraphPanesCursor::Move(CDC* dc, const CaaGraphPanesCurDataPosition& from,
                               const CaaGraphPanesCurDataPosition& to) {
    if (!m_data)
        return false;
    const int m = m_data->m_mode;
    if (!((m >= kToolCursor && m <= kToolZone) ||
          IsOneOf(m, {kToolEnd, kToolVariable, kToolChange, kToolChange2, kToolRate, kToolRate2, kToolAverage,
                      kToolAverage2, kToolReadings, kToolReadings2})))
        return true;
    if (!WithXor(dc, [&] {
            if (m_shown)
                DrawCross(from);
            DrawCross(to);
        }))
        return false;
    m_shown = true;
    return true;
}

// Skips WithXor because the pane has already begun its context. It tests the data's flag rather
// than the cursor's, and leaves the cursor's m_shown unchanged.
void CaaGraphPanesCursor::Redraw() {
    if (!m_pane || !m_data || !m_data->m_shown)
        return;
    DrawWithCursorPen(*m_pane, m_pane->GetGraphDC()->GetDC(), [&] { DrawCross(m_data->m_position); });
}

void CaaGraphPanesCursor::RedrawIfShown() {
    if (m_shown)
        Redraw();
}

// Fills in the coordinates, the nearest item and the control-key flag, leaving m_read and the
// clamping of the height to SetPosition. If a scale or the order is absent, position is left
// unchanged.
void CaaGraphPanesCursor::PositionFromHit(CaaGraphPanesCurDataPosition& position,
                                          const CaaGraphPanesHit& hit) const {
    if (!m_pane || !m_data)
        return;
    CaaGraphScale* s = m_data->GetModeScale(m_data->m_mode);
    CaaGraphScale* bottom = m_data->GetBottomScale();
    CaaGraphOrder* order = m_data->GetOrder();
    if (!s || !order || !bottom)
        return;
    const CaaGraphAxis* bottomAxis = m_pane->GetBottomAxis();
    const CaaGraphAxis* leftAxis = m_pane->GetLeftAxis();
    const CaaGraphScaleMinMax& xr = bottom->GetVisibleRange();
    const double x = CaaGraphAxis::MapToValue(hit.m_point.x, xr.m_min, xr.m_max, bottomAxis->GetPixelStart(),
                                              bottomAxis->GetSignedLength());
    position.m_x = x;
    position.m_item = order->ItemAtPosition(
        m_data->ClampPosition(order->NearestPosition(x, *bottom), m_data->IsFreeMode()));
    const CaaGraphScaleMinMax& yr = s->GetVisibleRange();
    position.m_pointer = position.m_pointer2 = CaaGraphAxis::MapToValue(
        hit.m_point.y, yr.m_min, yr.m_max, leftAxis->GetPixelStart(), leftAxis->GetSignedLength());
    position.m_fine = (hit.m_keys & MK_CONTROL) != 0;
}

// Selects whichever of the left and right series passes closer to the point at the nearest item.
// If the pane lacks one of the two scales, the current mode's scale is selected.
void CaaGraphPanesCursor::SelectSeriesAt(POINT point) {
    if (!m_pane || !m_data)
        return;
    CaaGraphScale* bottom = m_data->GetBottomScale();
    CaaGraphScale* s = m_data->GetModeScale(m_data->m_mode);
    CaaGraphOrder* order = m_data->GetOrder();
    if (!bottom || !s || !order)
        return;
    CaaGraphScale* left = m_data->GetLeftScale();
    CaaGraphScale* right = m_data->GetRightScale();
    CaaGraphScale* chosen = s;
    if (left && right) {
        const CaaGraphAxis* bottomAxis = m_pane->GetBottomAxis();
        const CaaGraphAxis* leftAxis = m_pane->GetLeftAxis();
        const CaaGraphScaleMinMax& xr = bottom->GetVisibleRange();
        const double x = CaaGraphAxis::MapToValue(point.x, xr.m_min, xr.m_max, bottomAxis->GetPixelStart(),
                                                  bottomAxis->GetSignedLength());
        // Clamped even in the free mode, since both series are read at this position.
        const int p = m_data->ClampPosition(order->NearestPosition(x, *bottom), false);
        // Each series' value as a fraction of its own range; a zero-width range puts every
        // value at its start, a missing value nowhere.
        auto fraction = [&](CaaGraphScale* scale) {
            double v = order->ValueAt(p, *scale);
            if (IsMissing(v))
                return HUGE_VAL;
            const CaaGraphScaleMinMax& r = scale->GetVisibleRange();
            return r.Width() != 0.0 ? (v - r.m_min) / r.Width() : 0.0;
        };
        // The point's height as a fraction of the axis, comparable with the series' fractions
        // whatever their units. With the axis starting at pixel 300 and a signed length of -200, y
        // = 150 gives 0.75.
        const double at =
            static_cast<double>(point.y - leftAxis->GetPixelStart()) / leftAxis->GetSignedLength();
        // For a point at 0.75, a right value of 80 in 0 to 100 is 0.05 away and a left value of 5
        // in 0 to 10 is 0.25 away, so the right series wins. A missing value is infinitely far; a
        // tie, including two missing values, goes to the left.
        chosen = std::fabs(fraction(right) - at) < std::fabs(fraction(left) - at) ? right : left;
    }
    m_data->SelectSeries(true, chosen);
}
