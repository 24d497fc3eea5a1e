/*
 * Lays out and paints a chart whose items run from left to right and whose values stand as
 * vertical bars, and turns points on it back into items, values and cursor positions. BindAxes
 * points the axes at their scales; LayoutWith then splits the rectangle into columns, plot and
 * band and gives each axis a start pixel and a signed length. Bars, grid, captions and hit tests
 * convert through those axes, so they depend on a finished layout, which m_laidOut records.
 * Painting shares one context, m_dc, which is prepared and begun before drawing and ended on each
 * way out.
 */
#include "views/chart/CdwChartV.h"

#include "core/CxxRuntime.h"
#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfileFonts.h"
#include "platform/base/WinUser.h"

#include <algorithm>
#include <cmath>

namespace {

// Both comparisons are strict, so rectangles that only share an edge, or an empty one, do not
// meet: a right edge of 10 and a left edge of 10 give false.
bool ChartRectsMeet(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Left and top edges belong to the rectangle, right and bottom do not, so of two rectangles side
// by side only one holds a point on their common edge.
bool ChartRectHolds(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Sorts the corners, because value pixels run upwards and a bar may lie on either side of its base
// line.
RECT NormalisedChartRect(int x1, int y1, int x2, int y2) {
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

CxxFontSpec ChartFontV() {
    if (CjeGlobal* global = CjeGlobal::Get())
        return global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kChart);
    return CxxFontSpec{};
}

// Draw-text format of a caption's text: centred, word-broken, no prefix.
constexpr UINT kCaptionTextFormat = 0x0811;

} // namespace

// --- the axis --------------------------------------------------------------------------------

void CdwChartAxis::Bind(CjeChartScale* scale, CjeChartParam* params, int side) {
    // Only the pointers are kept, so the scale and the parameters have to outlive the binding.
    // Either may be null: without a scale the range is 0 to 1 with no ticks, without parameters
    // scales and labels are both drawn.
    m_scale = scale;
    m_params = params;
    m_side = side;
}

double CdwChartAxis::ShownMin() const {
    return m_scale ? m_scale->GetShownRange().min : 0.0;
}

double CdwChartAxis::ShownMax() const {
    return m_scale ? m_scale->GetShownRange().max : 1.0;
}

int CdwChartAxis::ValueToPixel(double value) const {
    return ChartValueToPixel(value, ShownMin(), ShownMax(), m_start, m_length);
}

double CdwChartAxis::PixelToValue(int pixel) const {
    return ChartPixelToValue(pixel, ShownMin(), ShownMax(), m_start, m_length);
}

// The clamp keeps the loops over tick values and tick pixels within kMaxTicks, whatever count the
// scale reports.
int CdwChartAxis::TickCount() const {
    return m_scale ? std::clamp<int>(m_scale->GetTicks().count, 0, kMaxTicks) : 0;
}

bool CdwChartAxis::IsLabelled(int i) const {
    return m_scale && m_scale->GetTicks().IsLabelled(i);
}

CxxTString CdwChartAxis::FactorText() const {
    CxxTString text;
    if (m_scale)
        m_scale->GetFactorText(text);
    return text;
}

// Measuring and drawing the title both ask here, so the space reserved for it and the text drawn
// use the same style on the same device.
int CdwChartAxis::LabelStyle(CdwDC& dc) const {
    const int style = CjeGlobal::UserLabelStyle();
    // Parentheses stacked character by character would read badly.
    return style == 1 && !dc.CanRotateText() ? 0 : style;
}

// Measures with the font selected at the time, so the caller selects the chart font first. Without
// a scale the digit height stands in as a width; with a scale but no labelled tick the answer is
// 0.
int CdwChartAxis::WidestLabel(CdwDC& dc) const {
    if (!m_scale)
        return dc.GetDigitHeight();
    const CjeScaleFigs& ticks = m_scale->GetTicks();
    int widest = 0;
    for (int i = 0; i < TickCount(); ++i)
        if (ticks.IsLabelled(i)) {
            CxxTString text;
            CjeScale::FormatNumber(text, ticks.values[static_cast<std::size_t>(i)]);
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
        }
    return widest;
}

// The title runs vertically, so its share of the column's width is a text height. The factor text
// uses the same outer strip, hence the larger of the two rather than their sum.
int CdwChartAxis::TitleThickness(CdwDC& dc) const {
    TEXTMETRICW metrics{};
    if (!m_scale) {
        dc.GetDC()->GetTextMetrics(&metrics);
        return metrics.tmHeight;
    }
    const CxxTString factor = FactorText();
    const int factorThickness = factor.empty() ? 0 : static_cast<int>(dc.GetRotatedTextExtent(factor).cy);
    CxxTString name, units;
    m_scale->GetChannelText(name);
    m_scale->GetChannelUnits(units);
    const int title = dc.MeasureAxisLabelVertical(name, units, LabelStyle(dc)).cy;
    return std::max(factorThickness, title);
}

// Labels, a labelled tick of double length, the title strip and one spare pixel: a widest label of
// 30, a tick of 4 and a title of 14 give 30 + 8 + 14 + 1 = 53.
int CdwChartAxis::ColumnWidth(CdwDC& dc, int tick) const {
    return WidestLabel(dc) + 2 * tick + TitleThickness(dc) + 1;
}

// The font must already be selected, since the near zone depends on label widths. Tick pixels are
// computed once here, so a changed scale shows its new ticks only after another layout.
void CdwChartAxis::Layout(CdwDC& dc, const RECT& rect, int start, int end, int line, int tick) {
    m_rect = rect;
    m_start = start;
    m_end = end;
    m_line = line;
    m_tick = std::max(tick, 1);
    // The length keeps its sign: a value axis from 300 at the bottom to 20 at the top has length
    // -280 and absolute length 280. Equal ends give 1, which keeps divisions by the length
    // defined.
    m_length = end != start ? end - start : 1;
    m_absLength = std::abs(m_length);
    // Gives the entries past the tick count, or all of them without a scale, a defined pixel.
    m_tickPixels.fill(start);
    if (m_scale) {
        // Tick values are in label units, that is, already divided by the factor, so the range is
        // divided too: with a shown range of 0 to 5000 and a factor of 1000, a tick value of 2 is
        // placed within 0 to 5. A factor of 0 counts as 1.
        const double factor = m_scale->GetFactor() != 0 ? m_scale->GetFactor() : 1.0;
        const double lo = ShownMin() / factor, hi = ShownMax() / factor;
        const CjeScaleFigs& ticks = m_scale->GetTicks();
        for (int i = 0; i < TickCount(); ++i)
            m_tickPixels[static_cast<std::size_t>(i)] =
                ChartValueToPixel(ticks.values[static_cast<std::size_t>(i)], lo, hi, start, m_length);
    }
    // The zone HitTest reports as near the line: for value axes it covers the labelled ticks and
    // the labels, for the item axis, which has no labels, two tick lengths.
    m_nearZone = m_side == kItem ? 2 * m_tick : WidestLabel(dc) + 2 * m_tick;
}

// Moves the line and the hit rectangle only. Start, end and tick pixels stay, which is right for
// the item axis alone, because its pixels run horizontally.
void CdwChartAxis::Shift(int dy) {
    m_line += dy;
    m_rect.top += dy;
    m_rect.bottom += dy;
}

// Uses whatever pen is selected. The item axis is a bare line; the value axes add ticks pointing
// away from the plot, twice as long where a label stands.
void CdwChartAxis::DrawLine(CDC* dc) const {
    if (m_side == kItem) {
        dc->MoveTo(m_start, m_line);
        dc->LineTo(m_end, m_line);
        return;
    }
    dc->MoveTo(m_line, m_start);
    dc->LineTo(m_line, m_end);
    const int direction = m_side == kRight ? 1 : -1;
    for (int i = 0; i < TickCount(); ++i) {
        const int length = IsLabelled(i) ? 2 * m_tick : m_tick;
        dc->MoveTo(m_line, TickPixel(i));
        dc->LineTo(m_line + direction * length, TickPixel(i));
    }
}

void CdwChartAxis::DrawLabels(CdwDC& dc) const {
    if (m_side == kItem)
        return;
    CDC* cdc = dc.GetDC();
    const bool right = m_side == kRight;
    const CxxTString factor = FactorText();
    const UINT oldAlign = cdc->GetTextAlign();
    if (!m_params || m_params->scales) {
        if (m_scale) {
            // The text hangs from its top edge, so raising it by half a digit height centres it on
            // its tick.
            const int half = dc.GetDigitHeight() / 2;
            cdc->SetTextAlign((right ? TA_LEFT : TA_RIGHT) | TA_TOP);
            const int x = right ? m_line + 2 * m_tick + 1 : m_line - 2 * m_tick;
            const CjeScaleFigs& ticks = m_scale->GetTicks();
            for (int i = 0; i < TickCount(); ++i)
                if (ticks.IsLabelled(i)) {
                    CxxTString text;
                    CjeScale::FormatNumber(text, ticks.values[static_cast<std::size_t>(i)]);
                    dc.DrawTString(x, TickPixel(i) - half, text);
                }
        }
        if (!factor.empty()) {
            cdc->SetTextAlign(TA_RIGHT | TA_TOP);
            if (right)
                dc.DrawTString(m_rect.right, m_end, factor);
            else
                dc.DrawRotatedText(m_rect.left, m_end, factor);
        }
    }
    if ((!m_params || m_params->labels) && m_scale) {
        CxxTString name, units;
        m_scale->GetChannelText(name);
        m_scale->GetChannelUnits(units);
        const int style = LabelStyle(dc);
        const CSize size = dc.MeasureAxisLabelVertical(name, units, style);
        const int l = size.cx, t = size.cy;
        const int f = factor.empty() ? 0 : static_cast<int>(dc.GetTextExtent(factor).cx);
        // y is the lower end of a title of length l that runs upwards. It is centred when t + f
        // stays free at both ends: l = 100, t = 14, f = 30 need 188, so on an axis of 300 y is
        // m_end + 150 + 50. Otherwise the title is pushed down so that its upper end stays t + f
        // below the axis end, clear of the factor text.
        const int y = l + 2 * (t + f) < m_absLength ? m_end + m_absLength / 2 + l / 2 : m_end + t + l + f;
        const int x = right ? m_rect.right - t : m_rect.left;
        cdc->SetTextAlign(TA_LEFT | TA_TOP);
        // With an opaque background the whole title box is filled first, so that what lies behind
        // does not show between the parts of the title.
        if (cdc->GetBkMode() == OPAQUE)
            dc.DrawOpaqueTextBoxAbove(x, y, size);
        dc.DrawAxisLabelVertical(x, y, name, units, style);
    }
    // The alignment was changed for each kind of text; whoever draws next on this device expects
    // the earlier one.
    cdc->SetTextAlign(oldAlign);
}

// The start value is held within the shown range: from zero, a range of -10 to 10 gives 0 and a
// range of 5 to 20 gives 5. The ends are sorted first because a range may run downwards and
// std::clamp needs low before high.
double CdwChartAxis::Origin() const {
    const ChartFormat format = m_params ? m_params->format : ChartFormat::OneAxis;
    const bool fromZero = m_side == kItem ? ItemsFromZero(format) : ValuesFromZero(format);
    const double lo = std::min(ShownMin(), ShownMax()), hi = std::max(ShownMin(), ShownMax());
    return std::clamp(fromZero ? 0.0 : ShownMin(), lo, hi);
}

// The value is written even when the point lies outside the axis and the answer is 0; the chart's
// HitTest relies on that to find the item under a point in the plot. Inside, 10 means within the
// near zone of the line and 9 farther away.
int CdwChartAxis::HitTest(int x, int y, double& value) const {
    const bool item = m_side == kItem;
    value = PixelToValue(item ? x : y);
    if (!ChartRectHolds(m_rect, POINT{x, y}))
        return 0;
    const int across = item ? std::abs(y - m_line) : std::abs(x - m_line);
    return across > m_nearZone ? 9 : 10;
}

// --- the chart -------------------------------------------------------------------------------

CdwChartV::CdwChartV() = default;
CdwChartV::~CdwChartV() = default;

ChartFormat CdwChartV::Format() const {
    const CjeChartParam* params = GetParams();
    return params ? params->format : ChartFormat::OneAxis;
}

bool CdwChartV::ShowsRight() const {
    return ShowsSecondChannel(Format());
}

// Has to run before a layout, which reads the ranges and ticks of these scales. m_laidOut is left
// alone, so a layout for an unchanged rectangle is reused until one is forced.
void CdwChartV::BindAxes() {
    CjeChartParam* params = GetParams();
    m_left.Bind(params ? &params->scaleA : nullptr, params, CdwChartAxis::kLeft);
    m_right.Bind(params ? &params->scaleB : nullptr, params, CdwChartAxis::kRight);
    m_item.Bind(params ? &params->itemScale : nullptr, params, CdwChartAxis::kItem);
    if (params)
        for (CjeChartScale* scale : {static_cast<CjeChartScale*>(&params->scaleA), &params->scaleB,
                                     static_cast<CjeChartScale*>(&params->itemScale)})
            scale->Recompute();
}

bool CdwChartV::Layout(CDC* dc, const RECT& rect) {
    return LayoutWith(dc, rect, false);
}

// Layout reuses a result for the same rectangle; force is for changes the rectangle does not
// reveal, such as new scale ranges or another font. Fails without chart, cursor or device and then
// leaves the earlier layout in place.
bool CdwChartV::LayoutWith(CDC* dc, const RECT& rect, bool force) {
    if (!m_chart || !m_cursor || !dc)
        return false;
    if (!force && m_laidOut && rect.left == m_rect.left && rect.top == m_rect.top &&
        rect.right == m_rect.right && rect.bottom == m_rect.bottom)
        return true;
    // The font is selected before anything is measured, because tick size and column widths all
    // come from its text metrics.
    m_dc.Prepare(dc, ChartFontV());
    CFont* previous = m_dc.font.m_hObject ? dc->SelectObject(&m_dc.font) : nullptr;
    // Inside a drawing pass the context stays bound to its device afterwards.
    CDC* bound = m_dc.GetDC();
    m_dc.Bind(dc);
    TEXTMETRICW metrics{};
    dc->GetTextMetrics(&metrics);
    // A quarter of the text height, at least 2: a height of 16 gives ticks of 4 and a bottom band
    // of 16.
    m_tick = std::max(2, static_cast<int>(metrics.tmHeight) / 4);
    const int leftWidth = m_left.ColumnWidth(m_dc, m_tick);
    const int rightWidth = m_right.ColumnWidth(m_dc, m_tick);
    const int bandHeight = 4 * m_tick;
    // The plot is what the columns, the top strip and the bottom band leave over. Columns and
    // bands overlap in the corners; HitTest settles those by the order of its tests.
    const LONG l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    m_top = RECT{l, t, r, t + 2 * m_tick};
    m_plot = RECT{l + leftWidth, t + 2 * m_tick, r - rightWidth, b - bandHeight};
    m_leftColumn = RECT{l, t, l + leftWidth, b};
    m_rightColumn = RECT{r - rightWidth, t, r, b};
    m_bottom = RECT{l, b - bandHeight, r, b};
    // The value axes start at the plot's bottom and end at its top, which makes their length
    // negative and lets larger values rise.
    m_left.Layout(m_dc, m_leftColumn, m_plot.bottom, m_plot.top, m_plot.left, m_tick);
    m_right.Layout(m_dc, m_rightColumn, m_plot.bottom, m_plot.top, m_plot.right, m_tick);
    m_item.Layout(m_dc, m_bottom, m_plot.left, m_plot.right, m_plot.bottom, m_tick);
    // Needs the left axis laid out first. The item axis moves to the height of value zero: with
    // its line at 280 and zero at 200 it shifts by -80. m_bottom itself stays where it was.
    if (ValuesFromZero(Format()))
        m_item.Shift(m_left.ValueToPixel(0.0) - m_item.GetLine());
    if (previous)
        dc->SelectObject(previous);
    m_dc.Bind(bound);
    m_rect = rect;
    m_laidOut = true;
    return true;
}

// A bar takes three quarters of one position's share: a plot 400 pixels wide showing 10 positions
// gives 400 * 0.75 / 10 = 30. Crowded charts still get 1 pixel; 0 means the range is unusable and
// nothing can be drawn.
int CdwChartV::BarWidth() const {
    const double span = m_item.ShownMax() - m_item.ShownMin();
    if (span == 0 || !std::isfinite(span))
        return 0;
    const double width = (m_plot.right - m_plot.left) * 0.75 / std::abs(span);
    return std::max(1, ChartPixel(width));
}

// Bars are measured from value zero on the left axis, not from the lower edge of the plot.
// DrawBars and GetPositionRect both start here and so agree.
int CdwChartV::BaseLine() const {
    return m_left.ValueToPixel(0.0);
}

// Paints from back to front: zone, grid, axis lines, labels, bars, captions. Parts that do not
// meet the update rectangle are skipped, except the captions, which are all drawn each time.
bool CdwChartV::Draw(CDC* dc, const RECT& client, const RECT& update) {
    if (!dc)
        return false;
    m_dc.Prepare(dc, ChartFontV());
    if (!m_dc.Begin(dc)) {
        m_dc.End();
        return false;
    }
    // LayoutWith binds the context back to the device of this pass, so m_dc remains usable for the
    // steps below. If no layout is possible, the area is blanked rather than left with old
    // content.
    if (!Layout(dc, client)) {
        m_dc.End();
        dc->FillSolidRect(&client, kBackground);
        return false;
    }
    DrawZone(update);
    DrawGrid(update);
    // The axis pen is selected only after the grid, because DrawGrid selects its own pens and
    // leaves them selected.
    dc->SelectObject(&m_dc.axisPen);
    const bool right = ShowsRight();
    for (const CdwChartAxis* axis : {&m_left, &m_right, &m_item})
        if ((axis != &m_right || right) && ChartRectsMeet(axis->GetRect(), update)) {
            CallTimerHook();
            axis->DrawLine(dc);
        }
    // A second pass, so that labels lie over the lines of all shown axes and not just their own.
    for (const CdwChartAxis* axis : {&m_left, &m_right, &m_item})
        if ((axis != &m_right || right) && ChartRectsMeet(axis->GetRect(), update))
            axis->DrawLabels(m_dc);
    // The key range from 0 to the largest int lets every item through.
    if (ChartRectsMeet(m_plot, update))
        DrawBars(update, 0, 2147483647);
    DrawCaptions();
    m_dc.End();
    return true;
}

// Dropping the old layout forces a new measurement, since another device can have other text sizes
// for the same rectangle.
bool CdwChartV::DrawWhole(CDC* dc, const RECT& rect) {
    m_laidOut = false;
    return Draw(dc, rect, rect);
}

// Repaints the bars of items firstKey to lastKey, both included, within the existing layout.
// Nothing is erased and no axis is touched, so this suits bars that are new or have grown.
bool CdwChartV::DrawItems(CDC* dc, int firstKey, int lastKey) {
    if (!dc || !m_laidOut)
        return false;
    m_dc.Prepare(dc, ChartFontV());
    if (!m_dc.Begin(dc)) {
        m_dc.End();
        return false;
    }
    DrawBars(m_plot, firstKey, lastKey);
    m_dc.End();
    return true;
}

// Comes before grid and bars because it fills solidly and would cover them.
void CdwChartV::DrawZone(const RECT& update) {
    CjeDoc* doc = m_chart ? m_chart->GetDoc() : nullptr;
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    if (!sys || !sys->m_zoneActive)
        return;
    CallTimerHook();
    RECT zone = m_plot;
    // A scale with an item range narrows the zone to its value limits: in a plot from 20 to 280,
    // limits at pixels 200 and 100 leave 100 to 200. The pixels are sorted because the larger
    // value lies higher.
    if (const CjeChartScale* scale = m_left.GetScale(); scale && scale->HasItemRange()) {
        const int p1 = m_left.ValueToPixel(scale->GetValueLimits().min);
        const int p2 = m_left.ValueToPixel(scale->GetValueLimits().max);
        zone.top = std::max<LONG>(zone.top, std::min(p1, p2));
        zone.bottom = std::min<LONG>(zone.bottom, std::max(p1, p2));
    }
    RECT shown{std::max(zone.left, update.left), std::max(zone.top, update.top),
               std::min(zone.right, update.right), std::min(zone.bottom, update.bottom)};
    if (shown.right <= shown.left || shown.bottom <= shown.top)
        return;
    CDC* dc = m_dc.GetDC();
    // FillSolidRect leaves its colour as the device's background colour, which would show behind
    // text drawn later in opaque mode.
    const COLORREF background = dc->GetBkColor();
    dc->FillSolidRect(&shown, m_dc.zoneColour);
    dc->SetBkColor(background);
}

void CdwChartV::DrawGrid(const RECT& update) {
    const CjeChartParam* params = GetParams();
    if (!params || !params->grid || !ChartRectsMeet(m_plot, update))
        return;
    CallTimerHook();
    CDC* dc = m_dc.GetDC();
    // Lines of unlabelled ticks go first, so the major lines stay on top wherever both meet.
    for (bool labelled : {false, true}) {
        dc->SelectObject(labelled ? &m_dc.majorGridPen : &m_dc.minorGridPen);
        for (int i = 0; i < m_left.TickCount(); ++i) {
            const int y = m_left.TickPixel(i);
            // The item axis draws its own line at this height, so no grid line is put there.
            if (m_left.IsLabelled(i) != labelled || y == m_item.GetLine())
                continue;
            dc->MoveTo(m_plot.left, y);
            dc->LineTo(m_plot.right, y);
        }
    }
}

void CdwChartV::DrawBars(const RECT& update, int firstKey, int lastKey) {
    CjeChannel* channel = GetChannel();
    const int count = GetItemCount();
    if (!channel || count <= 0 || !m_chart)
        return;
    const int width = BarWidth();
    if (width <= 0)
        return;
    const CjeChartScale* items = m_item.GetScale();
    const double itemMin = m_item.ShownMin(), itemMax = m_item.ShownMax();
    // Rounding outwards keeps bars that begin before the update rectangle but reach into it: a
    // left edge at 3.4 gives position 3, whose bar runs to 3.75.
    double first = std::floor(std::min(m_item.PixelToValue(update.left), m_item.PixelToValue(update.right)));
    double last = std::ceil(std::max(m_item.PixelToValue(update.left), m_item.PixelToValue(update.right)));
    // The limit range of the item scale bounds the positions drawn; a scale without one
    // leaves them to the shown range.
    if (items) {
        const CjeMinMaxReal& limits = items->GetValueLimits();
        if (limits.min < limits.max && std::isfinite(limits.min) && std::isfinite(limits.max)) {
            // A bar covers n to n + 0.75 and must fit within the limits as a whole. With limits
            // 2.5 to 6.5, low is 3; high starts at 6, but 6.75 is beyond 6.5, so it becomes 5.
            double low = std::ceil(limits.min);
            if (low + 0.75 > limits.max || low + 0.75 < limits.min)
                low += 1;
            double high = std::floor(limits.max);
            if (high + 0.75 > limits.max)
                high -= 1;
            first = std::max(first, low);
            last = std::min(last, high);
        }
    }
    // Written as a negation so that a NaN end also stops here, before the conversion to int.
    if (!(first <= last) || itemMin == itemMax)
        return;
    // Clamping happens in double, since converting an out-of-range value to int is undefined.
    const int from = static_cast<int>(std::clamp(first, 0.0, static_cast<double>(count - 1)));
    const int to = static_cast<int>(std::clamp(last, 0.0, static_cast<double>(count - 1)));
    // The clamp alone would turn a range wholly off the list into its first or last item: with 10
    // items and first = 12, from would be 9.
    if (last < 0 || first > count - 1)
        return;
    const int base = BaseLine();
    const CursorSpan span = ReadCursorSpan();
    const COLORREF own = static_cast<COLORREF>(channel->m_colour);
    CDC* dc = m_dc.GetDC();
    const COLORREF background = dc->GetBkColor();
    // Bars narrower than a pixel's share fall on the same columns: neighbours of one colour
    // are filled as one rectangle (all of them reach the base line, so their union is one).
    RECT run{};
    COLORREF runColour = 0;
    bool running = false;
    auto flush = [&] {
        if (running)
            FillBar(dc, run, runColour);
        running = false;
    };
    // n is the place on the axis, k the item standing there; value and colour follow k, the
    // horizontal position follows n.
    auto drawPosition = [&](int n, int k) {
        const double v = channel->GetValue(k);
        if (!IsChartValue(v))
            return;
        const int x = m_item.ValueToPixel(n);
        const int y = m_left.ValueToPixel(v);
        const RECT bar = NormalisedChartRect(x, base, ChartPixel(static_cast<double>(x) + width), y);
        const COLORREF colour = ItemColour(m_dc, span, k, own);
        // Only consecutive bars on identical columns join: 1000 positions on 400 pixels are 1
        // pixel wide and two or three share a column. Another colour ends the run, so later bars
        // still paint over earlier ones.
        if (running && colour == runColour && bar.left == run.left && bar.right == run.right) {
            run.top = std::min(run.top, bar.top);
            run.bottom = std::max(run.bottom, bar.bottom);
            return;
        }
        flush();
        run = bar;
        runColour = colour;
        running = true;
    };
    // A few changed items (the usual case while logging) are visited by their indices, not
    // by every position the plot shows.
    if (static_cast<long long>(lastKey) - firstKey < 64) {
        // Walks item indices, so bars may come out of position order. Items whose position falls
        // outside from to to are dropped, which includes a negative position because from is at
        // least 0.
        for (int k = std::max(firstKey, 0); k <= lastKey; ++k) {
            const int n = PositionOf(k);
            if (n >= from && n <= to)
                drawPosition(n, k);
        }
    } else {
        for (int n = from; n <= to; ++n) {
            const int k = ItemAt(n);
            if (k >= 0 && k >= firstKey && k <= lastKey)
                drawPosition(n, k);
        }
    }
    // The last run is still pending when the loops end and would be lost without this.
    flush();
    dc->SetBkColor(background);
}

RECT CdwChartV::GetItemRect(int item) {
    return GetPositionRect(PositionOf(item));
}

// Repeats the geometry of DrawBars, so the two must change together. An empty rectangle means no
// layout, no such item or a value that cannot be charted.
RECT CdwChartV::GetPositionRect(int position) {
    const int k = ItemAt(position);
    CjeChannel* channel = GetChannel();
    if (k < 0 || !channel || !m_laidOut)
        return RECT{};
    const double v = channel->GetValue(k);
    if (!IsChartValue(v))
        return RECT{};
    const int x = m_item.ValueToPixel(position);
    return NormalisedChartRect(x, BaseLine(), ChartPixel(static_cast<double>(x) + BarWidth()),
                               m_left.ValueToPixel(v));
}

// --- captions --------------------------------------------------------------------------------

bool CdwChartV::IsCaptionDrawn(const CjeCaption& caption) const {
    if (caption.GetKind() != CjeSOBKind::ChartCaption)
        return false;
    // A caption tied to no channel always shows; one tied to the second channel shows only while
    // the right axis does.
    CjeChannel* on = caption.GetYChannel();
    const CjeChartParam* params = GetParams();
    return !on || (params && (on == params->GetChannelA() || (ShowsRight() && on == params->GetChannelB())));
}

// Positions are fractions of the plot, x from the left and y from the bottom. With the left axis
// starting at 300 and a length of -200, corner.y = 0.75 is pixel 150; a size.y of 0.25 is
// subtracted because the box hangs down from its corner, so it ends at 200.
bool CdwChartV::CaptionBox(const CjeCaption& caption, RECT& box, POINT& anchor) const {
    if (!m_laidOut)
        return false;
    CjeCaptionPoint a, corner, size;
    caption.GetPosition(a, corner, size, nullptr, nullptr);
    auto fx = [this](double f) { return ChartPixel(m_item.GetStart() + f * m_item.GetLength()); };
    auto fy = [this](double f) { return ChartPixel(m_left.GetStart() + f * m_left.GetLength()); };
    anchor = POINT{fx(a.x), fy(a.y)};
    box = NormalisedChartRect(fx(corner.x), fy(corner.y), fx(corner.x + size.x), fy(corner.y - size.y));
    return true;
}

// The margin shrinks with the box so that small ones keep room for text: an extent of 8 or more
// loses 2 on each side, 5 to 7 loses 1, less loses none.
RECT CdwChartV::CaptionTextRect(const RECT& box) {
    auto inset = [](LONG extent) { return extent >= 8 ? 2 : extent >= 5 ? 1 : 0; };
    const LONG dx = inset(box.right - box.left), dy = inset(box.bottom - box.top);
    return RECT{box.left + dx, box.top + dy, box.right - dx, box.bottom - dy};
}

void CdwChartV::DrawCaption(CjeCaption& caption, const RECT& box, POINT anchor) {
    CDC* dc = m_dc.GetDC();
    if (caption.HasPointer()) {
        // The pointer ends at the corner on the anchor's side of the box. Right and bottom are
        // reduced by 1 because Rectangle does not draw on those edges: for a box from 100 to 180
        // the line ends at 100 or 179.
        const int x = anchor.x < (box.left + box.right) / 2 ? box.left : box.right - 1;
        const int y = anchor.y < (box.top + box.bottom) / 2 ? box.top : box.bottom - 1;
        dc->MoveTo(anchor.x, anchor.y);
        dc->LineTo(x, y);
    }
    // The empty brush leaves the inside unfilled, so bars behind the caption stay visible.
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&box);
    if (brush)
        dc->SelectObject(brush);
    RECT text = CaptionTextRect(box);
    if (text.right > text.left && text.bottom > text.top && !caption.m_text.empty()) {
        const int mode = dc->SetBkMode(TRANSPARENT);
        dc->DrawText(caption.m_text, &text, kCaptionTextFormat);
        dc->SetBkMode(mode);
    }
}

void CdwChartV::DrawCaptions() {
    CjeDoc* doc = m_chart ? m_chart->GetDoc() : nullptr;
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    if (!sys)
        return;
    CallTimerHook();
    m_dc.GetDC()->SelectObject(&m_dc.axisPen);
    // The caption being placed is left out of the loop, or it would appear at its stored place as
    // well as at the cursor.
    CjeSOB* placing = m_cursor && m_cursor->IsChartCaptionMode() ? m_cursor->caption : nullptr;
    for (CjeSOB* object : sys->GetAll()) {
        auto* caption = dynamic_cast<CjeCaption*>(object);
        if (!caption || object == placing || !IsCaptionDrawn(*caption))
            continue;
        RECT box{};
        POINT anchor{};
        if (CaptionBox(*caption, box, anchor))
            DrawCaption(*caption, box, anchor);
    }
    if (m_placing && placing) {
        RECT box{}, anchorBox{};
        if (auto* caption = dynamic_cast<CjeCaption*>(placing);
            caption && CaptionRectsAt(box, anchorBox, m_cursor->position)) {
            // Points 0 and 1 are the anchor; CaptionRectsAt reads 2 to 5 as two opposite corners.
            // All are plot fractions.
            const auto& p = m_cursor->position.points;
            const POINT anchor{ChartPixel(m_item.GetStart() + p[0] * m_item.GetLength()),
                               ChartPixel(m_left.GetStart() + p[1] * m_left.GetLength())};
            DrawCaption(*caption, box, anchor);
        }
    }
}

// Both rectangles are emptied first, so a failure, or a caption without a pointer, leaves an empty
// anchorBox.
bool CdwChartV::CaptionRectsAt(RECT& box, RECT& anchorBox, const CjeCursorPosition& at) const {
    box = anchorBox = RECT{};
    auto* caption =
        m_cursor && m_cursor->IsChartCaptionMode() ? dynamic_cast<CjeCaption*>(m_cursor->caption) : nullptr;
    if (!caption || !m_laidOut)
        return false;
    const auto& p = at.points;
    auto fx = [this](double f) { return ChartPixel(m_item.GetStart() + f * m_item.GetLength()); };
    auto fy = [this](double f) { return ChartPixel(m_left.GetStart() + f * m_left.GetLength()); };
    box = NormalisedChartRect(fx(p[2]), fy(p[3]), fx(p[4]), fy(p[5]));
    if (caption->HasPointer()) {
        const POINT anchor{fx(p[0]), fy(p[1])};
        const LONG cx = std::abs(anchor.x - box.left) < std::abs(anchor.x - box.right) ? box.left : box.right;
        const LONG cy = std::abs(anchor.y - box.top) < std::abs(anchor.y - box.bottom) ? box.top : box.bottom;
        anchorBox = NormalisedChartRect(anchor.x, anchor.y, cx, cy);
        // Widened by a pixel on each side, since an upright or level pointer would otherwise have
        // no area: from (50, 80) to (50, 120) becomes 49, 79, 51, 121.
        anchorBox = RECT{anchorBox.left - 1, anchorBox.top - 1, anchorBox.right + 1, anchorBox.bottom + 1};
    }
    return true;
}

// The first caption whose box holds the point wins. Failing that, the nearest one whose centre is
// within 3 pixels is taken, which keeps very small boxes reachable; at equal distance the later
// caption wins.
CjeCaption* CdwChartV::CaptionAt(POINT point) const {
    CjeDoc* doc = m_chart ? m_chart->GetDoc() : nullptr;
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    if (!sys || !m_laidOut)
        return nullptr;
    CjeCaption* nearest = nullptr;
    long long best = 9;
    for (CjeSOB* object : sys->GetAll()) {
        auto* caption = dynamic_cast<CjeCaption*>(object);
        if (!caption || !IsCaptionDrawn(*caption))
            continue;
        RECT box{};
        POINT anchor{};
        if (!CaptionBox(*caption, box, anchor))
            continue;
        if (ChartRectHolds(box, point))
            return caption;
        const long long dx = (box.left + box.right) / 2 - point.x;
        const long long dy = (box.top + box.bottom) / 2 - point.y;
        if (dx * dx + dy * dy <= best) {
            best = dx * dx + dy * dy;
            nearest = caption;
        }
    }
    return nearest;
}

// --- hit test and cursor positions -----------------------------------------------------------

void CdwChartV::HitTest(POINT point, CdwChartHit& hit) {
    hit = CdwChartHit{};
    hit.chart = this;
    if (!m_laidOut)
        return;
    // Later tests overwrite earlier ones, which settles the overlapping corners, and an axis
    // answer replaces the plain region. Region 4 survives in the right column when the right axis
    // is not shown.
    if (ChartRectHolds(m_leftColumn, point))
        hit.region = 3;
    if (ChartRectHolds(m_rightColumn, point))
        hit.region = 4;
    if (ChartRectHolds(m_bottom, point))
        hit.region = 5;
    if (ChartRectHolds(m_top, point))
        hit.region = 1;
    const int left = m_left.HitTest(point.x, point.y, hit.leftValue);
    if (left != 0) {
        hit.region = 6;
        hit.axisAnswer = left;
        hit.value = hit.leftValue;
        hit.axis = &m_left;
    }
    // The right value is filled in even while that axis is hidden; only region and axis then stay
    // untouched.
    const int right = m_right.HitTest(point.x, point.y, hit.rightValue);
    if (ShowsRight() && right != 0) {
        hit.region = 7;
        hit.axisAnswer = right;
        hit.value = hit.rightValue;
        hit.axis = &m_right;
    }
    const int item = m_item.HitTest(point.x, point.y, hit.itemValue);
    if (item != 0) {
        hit.region = 8;
        hit.axisAnswer = item;
        hit.value = hit.itemValue;
        hit.axis = &m_item;
    }
    // Rounds to the nearest position, 3.4 to 3 and 3.6 to 4. The finite and range checks come
    // before the cast; a point off the list keeps the default position and index.
    const double position = std::floor(hit.itemValue + 0.5);
    if (std::isfinite(position) && position >= 0 && position < GetItemCount()) {
        hit.itemPosition = static_cast<int>(position);
        hit.itemIndex = ItemAt(hit.itemPosition);
    }
    hit.caption = CaptionAt(point);
}

bool CdwChartV::PositionFromPoint(CjeCursorPosition& at, const CdwChartHit& hit, POINT point,
                                  UINT keys) const {
    if (!m_cursor || !m_chart)
        return false;
    // Starting from the current position lets fields not set below carry over. A later false
    // therefore still leaves the cursor's position in the output.
    at = m_cursor->position;
    if (m_cursor->IsChartCaptionMode()) {
        CjeDoc* doc = m_chart->GetDoc();
        CjeSys* sys = doc ? doc->GetSys() : nullptr;
        CjeChannel* x = sys ? sys->GetItemChannel() : nullptr;
        // Above the plot's bottom both the difference and the length are negative, so the fraction
        // is positive: start 300, length -200 and a point at 200 give 0.5.
        const double fx = static_cast<double>(point.x - m_item.GetStart()) / m_item.GetLength();
        const double fy = static_cast<double>(point.y - m_left.GetStart()) / m_left.GetLength();
        // The cursor turns a position back into plot fractions through the channels' own
        // scales; the fractions are carried onto them so that they come back unchanged.
        at.x = CjeCaption::Convert(fx, nullptr, x);
        at.y = CjeCaption::Convert(fy, nullptr, GetChannel());
        at.xChannel = x;
        at.readChannel = GetChannel();
        const double itemValue = m_item.PixelToValue(point.x);
        const int position =
            std::clamp(ChartPixel(std::floor(itemValue + 0.5)), 0, std::max(GetItemCount() - 1, 0));
        // The nearest position is limited to the list, and a missing item becomes 0, so caption
        // mode succeeds even in an empty chart.
        at.item = std::max(ItemAt(position), 0);
        at.ctrlKey = (keys & MK_CONTROL) != 0;
        return true;
    }
    const int item = hit.itemIndex;
    CjeChannel* axis = m_cursor->GetAxisChannel();
    CjeOrder* order = axis ? m_cursor->GetAxisChannelOrder() : nullptr;
    // The item must also be visible in the axis channel's own order, which need not be the
    // chart's.
    if (item < 0 || !order || order->VisiblePositionOf(item) < 0)
        return false;
    CjeChannel* reference = m_cursor->GetReferenceChannel();
    at.item = item;
    at.x = axis->GetValue(item);
    at.xChannel = axis;
    at.readChannel = reference;
    CjeChannel* channel = GetChannel();
    const int mode = m_cursor->toolMode;
    if (m_cursor->shown && (mode == 3 || mode == 7)) {
        if (reference) {
            const CjeMinMaxReal& range = reference->GetScale().GetAscendingShown();
            // In these modes y is not taken from the bar: it is the top of the reference's shown
            // range until the rectangle is started and the bottom afterwards.
            at.y = at.rectStarted ? range.min : range.max;
        }
    } else if (channel && reference && channel != axis && channel != reference &&
               !IsItemOrTimeKind(channel->GetKind())) {
        // y is expected on the reference channel's scale, so the value keeps its relative height:
        // 5 in a shown range of 0 to 10 becomes 100 on a reference showing 0 to 200. A value that
        // cannot be charted is passed on unconverted.
        const double value = channel->GetValue(item);
        at.y = IsChartValue(value)
                   ? reference->GetScale().GetShownRange().MapFrom(value, channel->GetScale().GetShownRange())
                   : value;
    }
    return true;
}
