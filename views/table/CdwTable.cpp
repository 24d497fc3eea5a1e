/*
 * Lays out, paints and hit-tests a table of channel values on screen, on printed pages and as a
 * picture. A full layout measures the font, fits each column to its header and widest value, and
 * arranges the cells; screen redraws reuse those widths while the top left corner and column count
 * stay the same. Widths are kept per channel with the number of rows they cover, so added rows
 * cost only their own measuring, and whoever changes values already measured must have them
 * forgotten. Bind comes before drawing, and painting takes its positions from the layout arranged
 * last.
 */
#include "views/table/CdwTable.h"

#include "core/CxxFontSpec.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxSentinel.h"
#include "engine/analysis/CjeCursor.h"
#include "framework/graph/CaaToolMode.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelReal.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/channels/CjeOrder.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfileFonts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// --- measuring -------------------------------------------------------------------------------

CdwTableFontMetrics CdwTableDCMeasurer::Metrics() {
    // Without a device context the text height and average width stay at the struct's defaults;
    // the digit sizes come from the wrapper in either case.
    CdwTableFontMetrics m;
    if (CDC* dc = m_dc.GetDC()) {
        TEXTMETRICW tm{};
        dc->GetTextMetrics(&tm);
        m.textHeight = tm.tmHeight;
        m.averageCharWidth = tm.tmAveCharWidth;
    }
    m.digitHeight = m_dc.GetDigitHeight();
    m.digitWidth = m_dc.GetDigitWidth();
    return m;
}

int CdwTableDCMeasurer::TextWidth(const CxxTString& text) {
    return text.empty() ? 0 : static_cast<int>(m_dc.GetTextExtent(text).cx);
}

int CdwTableDCMeasurer::UnitWidth(const CxxTString& units) {
    return units.empty() ? 0 : static_cast<int>(m_dc.MeasureUnitText(units).cx);
}

// Widths are cached per character: a flat array for the first 256 codes, a map for the rest. They
// hold for one font on one device, so FullLayout replaces the whole measurer when either changes.
int CdwTableDCMeasurer::Advance(char16_t c) {
    if (c < 256) {
        const auto i = static_cast<std::size_t>(c);
        if (!m_latinKnown[i]) {
            m_latin[i] = TextWidth(CxxTString(1, c));
            m_latinKnown[i] = true;
        }
        return m_latin[i];
    }
    auto found = m_others.find(c);
    if (found != m_others.end())
        return found->second;
    const int width = TextWidth(CxxTString(1, c));
    m_others.emplace(c, width);
    return width;
}

// Adds up cached advances: "12.5" costs four lookups and, once its characters are known, no call
// to the device. This matters because columns may need thousands of texts measured.
int CdwTableDCMeasurer::ValueWidth(const CxxTString& text) {
    int width = 0;
    for (char16_t c : text) {
        // Characters outside the basic plane are not one advance each: measured whole.
        if (c >= 0xD800 && c <= 0xDFFF)
            return TextWidth(text);
        width += Advance(c);
    }
    return width;
}

// --- binding and GDI -------------------------------------------------------------------------

CdwTable::CdwTable() = default;

CdwTable::~CdwTable() {
    ReleaseGdi();
}

void CdwTable::Bind(CjeTable* table, CjeItemData* rows, CjeTableColumns* columns, CjeCursor* cursor) {
    // Kept widths depend on the table, rows and columns but not on the cursor, so a new cursor
    // alone leaves them. The layout is invalidated in either case.
    if (table != m_table || rows != m_rows || columns != m_columns)
        ForgetMeasuredWidths();
    m_table = table;
    m_rows = rows;
    m_columns = columns;
    m_cursor = cursor;
    m_layout.Invalidate();
}

// Drops the measurer together with the font its cached advances were taken in. MakeGdi and
// Measurer create the objects again on the next use.
void CdwTable::ReleaseGdi() {
    m_dc.Bind(nullptr);
    m_dcMeasurer.reset();
    m_font.DeleteObject();
    m_gridPen.DeleteObject();
}

// The static fallback lets a reference be returned even while there are no global settings.
const CxxFontSpec& CdwTable::FontSpec() const {
    static const CxxFontSpec fallback;
    CjeGlobal* global = CjeGlobal::Get();
    return global ? global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kTable) : fallback;
}

// Font and pen are made only when absent, so a changed table font or grid colour shows up after
// ReleaseGdi and not before. The font is created from the dc of the first call.
bool CdwTable::MakeGdi(CDC* dc) {
    if (!m_font.GetSafeHandle() && !FontSpec().CreateScaledFont(m_font, dc, 1.0))
        return false;
    if (!m_gridPen.GetSafeHandle())
        m_gridPen.CreatePen(PS_SOLID, 1, colours.grid);
    return true;
}

CdwTableMeasurer& CdwTable::Measurer() {
    // A measurer set from outside takes precedence, and then no device measurer is created.
    if (m_fixedMeasurer)
        return *m_fixedMeasurer;
    if (!m_dcMeasurer)
        m_dcMeasurer = std::make_unique<CdwTableDCMeasurer>(m_dc);
    return *m_dcMeasurer;
}

void CdwTable::ForgetMeasuredWidths() {
    m_measured.clear();
}

// For a channel whose values changed in place: its next fit starts again from the first row, while
// other channels keep their widths.
void CdwTable::ForgetMeasuredWidths(const CjeChannel* channel) {
    m_measured.erase(channel);
}

// --- rows and columns ------------------------------------------------------------------------

int CdwTable::GetRowCount() const {
    return m_rows ? m_rows->RowCount() : 0;
}

int CdwTable::GetColumnCount() const {
    return m_columns ? m_columns->Count() : 0;
}

CjeTableColumn* CdwTable::ColumnAt(int column) const {
    if (!m_columns || column < 0 || column >= m_columns->Count())
        return nullptr;
    return m_columns->At(column);
}

CjeChannel* CdwTable::ChannelOfColumn(int column) const {
    CjeTableColumn* c = ColumnAt(column);
    return c ? c->GetChannel() : nullptr;
}

int CdwTable::ItemIndexAtRow(int row) const {
    // Rows are positions in the sorted and filtered order, items are indices into the data. Any
    // row outside the order gives -1, which the painting loops test before using the item.
    if (!m_rows || row < 0 || row >= m_rows->RowCount())
        return -1;
    return m_rows->rowOrder.entries[static_cast<std::size_t>(row)];
}

// With the order {2, 0, 1}, item 0 fails the direct test because row 0 holds item 2, and the
// backward search finds it at row 1. A hidden item is searched for through all rows and gives -1.
int CdwTable::RowOfItem(int item) const {
    if (!m_rows || item < 0)
        return -1;
    const auto& rows = m_rows->rowOrder.entries;
    const int count = static_cast<int>(rows.size());
    // Unsorted and nothing hidden: the row is the item.
    if (item < count && rows[static_cast<std::size_t>(item)] == item)
        return item;
    // Items are appended at the end of the order; look from there.
    for (int row = count - 1; row >= 0; --row)
        if (rows[static_cast<std::size_t>(row)] == item)
            return row;
    return -1;
}

void CdwTable::ClampScroll(int& column, int& row) const {
    // A scratch layout with zero widths is enough, as only the numbers of columns and rows are to
    // limit the position. The real layout may be invalid or hold older counts at this point.
    CdwTableLayout probe;
    probe.SetColumnWidths(std::vector<int>(static_cast<std::size_t>(std::max(GetColumnCount(), 0)), 0));
    probe.SetRowCount(GetRowCount());
    probe.ClampScroll(column, row);
}

// The item is checked against the item list and not the row order, so an index past the list
// counts as unselected.
bool CdwTable::IsItemSelected(int item) const {
    return m_rows && item >= 0 && item < m_rows->items.Count() &&
           m_rows->items.items[static_cast<std::size_t>(item)].Has(CjeTableItem::kMarked);
}

bool CdwTable::IsMarked(const CjeChannel* channel, int item) const {
    // The test for an empty list comes first because this runs for each painted cell, and it
    // spares the pair lookup when nothing is marked.
    return m_table && !m_table->m_markedCells.empty() && m_table->HasPair(channel, item);
}

// --- the cursor ------------------------------------------------------------------------------

bool CdwTable::CursorPositionRange(const CjeCursorPosition& position, int& low, int& high) const {
    if (!m_cursor)
        return false;
    CjeChannel* axis = m_cursor->GetAxisChannel();
    CjeOrder* order = axis ? m_cursor->GetAxisChannelOrder() : nullptr;
    if (!order)
        return false;
    // Positions count along the axis channel's order, not the table's rows. An item that order
    // does not show has no position, and then the cursor covers nothing.
    const int at = order->VisiblePositionOf(position.item);
    if (at < 0)
        return false;
    low = high = at;
    const double here = order->ValueAt(at, axis);
    const double x = position.x;
    if (IsMissing(x) || IsMissing(here) || x == here)
        return true;
    // Between two items the cursor encloses both: the one it was placed from and its
    // neighbour on the side of the position.
    const bool beyond = order->IsAscending() ? x > here : x < here;
    // With ascending values 1, 2, 3, a cursor placed from the 2 and standing at 2.4 covers
    // positions 1 to 2. In the descending order 3, 2, 1 the same cursor covers 0 to 1. At either
    // end of the order there is no neighbour and the range stays a single position.
    if (beyond && at + 1 < order->GetVisibleCount())
        high = at + 1;
    else if (!beyond && at > 0)
        low = at - 1;
    return true;
}

bool CdwTable::IsItemAtCursor(int item) const {
    if (!m_cursor || !m_cursor->shown || item < 0)
        return false;
    // The range starts out empty. A hidden item has position -1, which lies below any low bound
    // and so fails the final test.
    int low = 0, high = -1;
    if (!CursorPositionRange(m_cursor->position, low, high))
        return false;
    CjeOrder* order = m_cursor->GetAxisChannelOrder();
    const int at = order ? order->VisiblePositionOf(item) : -1;
    return at >= low && at <= high;
}

// Builds the new position in a copy and assigns it at the very end, so a failed call leaves the
// caller's position untouched.
bool CdwTable::CellToCursorPosition(CjeCursorPosition& position, int column, int row) const {
    if (!m_cursor)
        return false;
    const int item = ItemIndexAtRow(row);
    CjeChannel* axis = m_cursor->GetAxisChannel();
    CjeOrder* order = axis ? m_cursor->GetAxisChannelOrder() : nullptr;
    if (item < 0 || !order || order->VisiblePositionOf(item) < 0)
        return false;
    CjeChannel* reference = m_cursor->GetReferenceChannel();
    CjeCursorPosition at = m_cursor->position;
    at.item = item;
    at.x = axis->GetValue(item);
    at.xChannel = axis;
    at.readChannel = reference;
    // A column outside the table, or without a channel, stands for the reference channel.
    CjeChannel* channel = column >= 1 ? ChannelOfColumn(column) : nullptr;
    // Column 0 ends up here too, since only columns from 1 on are looked up.
    if (!channel)
        channel = reference;
    const int mode = m_cursor->toolMode;
    if (m_cursor->shown && (mode == kToolZoom || mode == kToolZone)) {
        // The zoom and zone rectangles span the reference channel's whole shown range.
        if (reference) {
            const CjeMinMaxReal& range = reference->GetScale().GetAscendingShown();
            // Until the rectangle is started y takes the top of the range and afterwards the
            // bottom, so its two corners enclose the whole shown range whichever cells are pointed
            // at.
            at.y = at.rectStarted ? range.min : range.max;
        }
    } else if (channel && reference && channel != axis && !IsItemOrTimeKind(channel->GetKind()) &&
               channel->m_shown) {
        // y is kept in the reference channel's terms, so another channel's value is carried from
        // its own shown range into the reference's. A missing value is passed on unmapped. For the
        // axis channel, item and time kinds and channels not shown, y stays as it was.
        const double value = channel->GetValue(item);
        at.y =
            IsMissing(value)
                ? value
                : reference->GetScale().GetShownRange().MapFrom(value, channel->GetScale().GetShownRange());
    }
    position = at;
    return true;
}

// --- layout ----------------------------------------------------------------------------------

void CdwTable::StoreWidth(int column, int width) {
    // The width is kept in the column object as well as in the layout; a column out of range is
    // ignored.
    if (CjeTableColumn* c = ColumnAt(column))
        c->m_value = width;
}

// The caller passes the text buffer so that a loop over many rows can reuse it; its content is
// replaced on each call.
int CdwTable::MeasureCell(CdwTableMeasurer& measurer, const CjeTableColumn& column, int row,
                          CxxTString& text) {
    column.GetReferencedValueText(ItemIndexAtRow(row), text);
    ++m_wordedTexts;
    return measurer.ValueWidth(text);
}

namespace {

// The values of some rows of a column, as far as their widest text goes: on each side of
// zero (by the sign bit, so that -0 goes with the negatives, as its text does) the finite
// values of least and greatest magnitude, and which of the values that word themselves alone
// occur.
struct ValueSpread {
    // The low and high of a side mean something only once its flag is set. They are ordered by
    // value, not magnitude: for -5 and -0.1 the negative low is -5, the farthest from zero, and
    // the high is -0.1, the nearest.
    bool positive = false, negative = false;
    double positiveLow = 0, positiveHigh = 0, negativeLow = 0, negativeHigh = 0;
    bool missing = false, failed = false, nan = false, negativeNan = false, infinity = false,
         negativeInfinity = false;

    // The two marks are compared before the general kinds, or a later branch would take them for
    // ordinary values. The kinds exclude each other, so a value sets one flag.
    void Take(double v) {
        if (v == kMissingValue) {
            missing = true;
        } else if (v == kFailedValue) {
            failed = true;
        } else if (std::isnan(v)) {
            (std::signbit(v) ? negativeNan : nan) = true;
        } else if (std::isinf(v)) {
            (v < 0 ? negativeInfinity : infinity) = true;
        } else if (std::signbit(v)) {
            // The first value of a side sets both ends, because the initial 0 is not a value that
            // occurred.
            negativeLow = negative ? std::min(negativeLow, v) : v;
            negativeHigh = negative ? std::max(negativeHigh, v) : v;
            negative = true;
        } else {
            positiveLow = positive ? std::min(positiveLow, v) : v;
            positiveHigh = positive ? std::max(positiveHigh, v) : v;
            positive = true;
        }
    }
    void Take(const double* values, int count) {
        for (int i = 0; i < count; ++i)
            Take(values[i]);
    }
    // Finite values on both sides of zero: each side's extremes first, without a test per
    // value for the marks, NaNs and infinities they are known not to be.
    void TakeFinite(const double* values, int count) {
        // Starting from opposite infinities lets any finite value replace both ends, without a
        // test for the first one. Infinities themselves must not be passed in, as the extremes go
        // on to Take.
        constexpr double inf = std::numeric_limits<double>::infinity();
        double pLo = inf, pHi = -inf, nLo = inf, nHi = -inf;
        bool pos = false, neg = false;
        for (int i = 0; i < count; ++i) {
            const double v = values[i];
            const bool n = std::signbit(v);
            // The sign picks which pair a value may change: -3, 2, 7 and -0.5 end as 2 to 7 on the
            // positive side and -3 to -0.5 on the negative.
            pLo = n ? pLo : std::min(pLo, v);
            pHi = n ? pHi : std::max(pHi, v);
            nLo = n ? std::min(nLo, v) : nLo;
            nHi = n ? std::max(nHi, v) : nHi;
            pos |= !n;
            neg |= n;
        }
        // Each side's two extremes stand for it: the spread keeps no more of a side.
        if (pos)
            Take(pLo), Take(pHi);
        // A side that did not occur still holds its starting infinities, which would be recorded
        // as real ones if they were taken.
        if (neg)
            Take(nLo), Take(nHi);
    }
    // The same over a store whose block extremes are kept: a whole block of finite values
    // all on one side of zero (zero itself, whose sign the text may show, is read) is taken
    // from its two extremes, a block of finite values on both sides from each side's
    // extremes, a block that is missing throughout without being read, any other block
    // value by value.
    void Take(const std::vector<CjeValueSpan>& spans, const double* values, int count) {
        constexpr int B = static_cast<int>(CjeBlockExtremes::kBlock);
        // Only complete blocks that also have a summary are taken this way. With two and a half
        // blocks of values and three spans, two go by their spans and the last half is read at the
        // end.
        const int whole = std::min(count / B, static_cast<int>(spans.size()));
        for (int b = 0; b < whole; ++b) {
            const CjeValueSpan& span = spans[static_cast<std::size_t>(b)];
            const bool plain =
                !span.sentinel && !span.nan && std::isfinite(span.low) && std::isfinite(span.high);
            // Strict comparisons send a block that touches zero to the reading branch. A block
            // spanning 3 to 8 adds just 3 and 8.
            if (plain && (span.low > 0 || span.high < 0)) {
                Take(span.low);
                Take(span.high);
            } else if (plain) {
                TakeFinite(values + b * B, B);
            } else if (!span.HasReal() && span.sentinel && !span.nan && !span.failed) {
                // A block of a store that holds nothing there, as a channel that has not
                // recorded yet: missing throughout, and not read.
                missing = true;
            } else {
                // Marks, NaNs or infinities mixed with numbers are not told apart by the span, so
                // their kinds have to be found by reading.
                Take(values + b * B, B);
            }
        }
        Take(values + whole * B, count - whole * B);
    }
};

// A number as the fixed formats write it: a sign perhaps, digits, and perhaps the decimal
// separator with digits after it.
bool IsPlainNumber(const CxxTString& text, bool& separator) {
    // "-12.50" passes with a separator and "12" without one; "1e5", an empty text and a lone minus
    // are refused. The separator flag is of use only when the result is true.
    std::size_t i = !text.empty() && text[0] == u'-' ? 1 : 0;
    bool digits = false;
    separator = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == GetDecimalChar() && !separator)
            separator = true;
        else
            return false;
    }
    return digits;
}

} // namespace

// The text is taken by value because its digits are overwritten: with 8 as the widest digit
// "-12.5" is measured as "-88.8". FitColumns must have chosen that digit first.
int CdwTable::WidenedValueWidth(CdwTableMeasurer& measurer, CxxTString text) const {
    for (char16_t& c : text)
        if (c >= u'0' && c <= u'9')
            c = m_widestDigit;
    return measurer.ValueWidth(text);
}

// Bounds one side of zero by wording two values instead of all. Both must have the same sign, the
// nearest being the one of least magnitude. When it answers false this call has not changed the
// width.
bool CdwTable::WidestSideText(CdwTableMeasurer& measurer, CjeChannel& channel, double nearest,
                              double farthest, int& width) {
    CxxTString text, zero;
    channel.FormatValueOrEmpty(text, farthest, true);
    // Zero is given the side's own sign, so its text shows the form of the smallest values on that
    // side.
    channel.FormatValueOrEmpty(zero, std::signbit(farthest) ? -0.0 : 0.0, true);
    m_wordedTexts += 2;
    // Larger values give up decimals to stay in their field, as many digits as before, until
    // the separator goes too or the number leaves the plain form: only up to there is no
    // smaller value's text wider.
    bool separator = false, zeroSeparator = false;
    // If zero reads "0.00" and the farthest value "12000", decimals were given up in between. Some
    // middle value could then be wider than both, so the shortcut is refused.
    if (!IsPlainNumber(text, separator) || !IsPlainNumber(zero, zeroSeparator) || separator != zeroSeparator)
        return false;
    // Every digit as the widest digit: with figures of one width (as the table fonts have)
    // this is the value's own text, with others no value's text of its shape is wider.
    width = std::max(width, WidenedValueWidth(measurer, text));
    // Below one the integer part is a 0 that a field with more decimals than room leaves
    // uncounted: such a value can have a figure more than every larger one.
    channel.FormatValueOrEmpty(text, nearest, true);
    ++m_wordedTexts;
    // Both texts count and the wider one wins, along with whatever an earlier side left in the
    // width.
    width = std::max(width, WidenedValueWidth(measurer, text));
    return true;
}

// Gives the widest value text in rows from `from` up to but not including `to`, without insets. It
// tries to gather extremes and word a handful of texts, and falls back to wording all cells when
// the channel or the number form does not allow that.
int CdwTable::WidestValueText(CdwTableMeasurer& measurer, const CjeTableColumn& column, int from, int to) {
    CjeChannel* channel = column.GetChannel();
    // With no rows bound the row count is 0, so an empty range returns here before m_rows is used.
    if (from >= to)
        return 0;
    m_measuredCells += to - from;
    CxxTString text;
    // If text length does not follow from magnitude, two extremes say nothing about the values
    // between them.
    if (!channel || !channel->WordsValuesByMagnitude()) {
        int width = 0;
        for (int row = from; row < to; ++row)
            width = std::max(width, MeasureCell(measurer, column, row, text));
        return width;
    }
    ValueSpread spread;
    // With every item on show the rows hold each item once, in some order: the values are
    // read in the order of the items, from the channel's store where it keeps one.
    const int items = m_rows->GetItemCount();
    const double* store = nullptr;
    // The store is in item order, so it can stand in for the rows only when all of them are asked
    // for and none is hidden. A partial range, such as newly added rows, is read through the row
    // order.
    if (from == 0 && to == items && GetRowCount() == items)
        store = channel->GetValueColumn(0, items);
    // The block extremes describe the real channel's own vector. Comparing the pointers makes sure
    // the column handed out is that vector, as extremes of other numbers would give a wrong width.
    auto* real = store ? dynamic_cast<CjeChannelReal*>(channel) : nullptr;
    if (real && store == std::as_const(*real).GetValues().data())
        spread.Take(real->GetBlockExtremes(), store, items);
    else if (store)
        spread.Take(store, items);
    else if (from == 0 && to == items && GetRowCount() == items && items > 0 &&
             channel->ValuesAreItemNumbers())
        // Every item on show once: its numbers run from the first to the last.
        spread.Take(0.0), spread.Take(static_cast<double>(items - 1));
    else
        for (int row = from; row < to; ++row)
            spread.Take(channel->GetValue(ItemIndexAtRow(row)));
    int width = 0;
    // WidestSideText wants the nearest value first. On the negative side that is the high end, so
    // the arguments swap: for -5 to -0.1 it gets -0.1, then -5.
    if ((spread.positive &&
         !WidestSideText(measurer, *channel, spread.positiveLow, spread.positiveHigh, width)) ||
        (spread.negative &&
         !WidestSideText(measurer, *channel, spread.negativeHigh, spread.negativeLow, width))) {
        // Values beyond the plain form: every cell is worded.
        width = 0;
        // Starting again from zero drops what the positive side may have left, which was measured
        // with widened digits. These texts include the marks and NaNs, so the special values below
        // need no turn here.
        for (int row = from; row < to; ++row)
            width = std::max(width, MeasureCell(measurer, column, row, text));
        return width;
    }
    // Kinds whose text does not depend on a magnitude: one sample each is worded, and only if it
    // occurred. They add to the width found for the numbers.
    const std::pair<bool, double> singles[] = {
        {spread.missing, kMissingValue},
        {spread.failed, kFailedValue},
        {spread.nan, std::numeric_limits<double>::quiet_NaN()},
        {spread.negativeNan, -std::numeric_limits<double>::quiet_NaN()},
        {spread.infinity, std::numeric_limits<double>::infinity()},
        {spread.negativeInfinity, -std::numeric_limits<double>::infinity()}};
    for (const auto& [occurs, value] : singles) {
        if (!occurs)
            continue;
        channel->FormatValueOrEmpty(text, value, true);
        ++m_wordedTexts;
        width = std::max(width, measurer.ValueWidth(text));
    }
    return width;
}

// Returns the width including an inset on both sides. Name and units are measured on each call, so
// renaming a channel needs no forgetting, while the value width is continued from the kept one.
int CdwTable::FitColumn(CdwTableMeasurer& measurer, int column, int inset) {
    CjeTableColumn* c = ColumnAt(column);
    if (!c)
        return 2 * inset;
    int width =
        std::max(measurer.TextWidth(c->GetReferencedName()), measurer.UnitWidth(c->GetReferencedUnits()));
    const int rows = GetRowCount();
    const CjeChannel* channel = c->GetChannel();
    MeasuredWidth kept;
    auto found = channel ? m_measured.find(channel) : m_measured.end();
    // With 100 rows kept and 120 now, rows 100 to 119 are measured. With 80 now the kept width is
    // dropped, since its widest text may have been in a row that is gone.
    if (found != m_measured.end() && found->second.rows <= rows)
        kept = found->second;
    kept.width = std::max(kept.width, WidestValueText(measurer, *c, kept.rows, rows));
    kept.rows = rows;
    // The width is stored without insets and before the upper limit is applied. A column without a
    // channel has no key and is measured in full each time.
    if (channel)
        m_measured[channel] = kept;
    // A name 40 wide, values 52 wide and an inset of 3 give 58.
    return std::max(width, kept.width) + 2 * inset;
}

void CdwTable::FitColumns(CdwTableMeasurer& measurer, int inset) {
    // Both counters restart here, so they tell the work of one fitting and of any AddItems calls
    // after it.
    m_measuredCells = 0;
    m_wordedTexts = 0;
    // The widest digit has to be known before the first column is fitted, as the value bounds are
    // measured with it. The strict comparison keeps 0 when all figures are equally wide.
    m_widestDigit = u'0';
    int widest = -1;
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        const int w = measurer.ValueWidth(CxxTString(1, d));
        if (w > widest) {
            widest = w;
            m_widestDigit = d;
        }
    }
    std::vector<int> widths;
    for (int c = 0; c < GetColumnCount(); ++c) {
        // The limit applies after the insets, so a very long text cannot push a column past the
        // maximum.
        const int width = std::min(FitColumn(measurer, c, inset), CdwTableLayout::kMaxColumnWidth);
        StoreWidth(c, width);
        widths.push_back(width);
    }
    m_layout.SetColumnWidths(widths);
}

// Measures and arranges everything for one mode. The steps depend on each other: font, then
// metrics, then widths, which need the metrics' inset, then the first cell and the arrangement.
// The context gets its old font back and the wrapper is unbound before returning.
bool CdwTable::FullLayout(CDC* dc, int mode, const RECT& area) {
    if (!IsBound() || !dc)
        return false;
    if (!MakeGdi(dc))
        return false;
    // The font is selected before anything is measured, or the widths would belong to whatever
    // font the context held.
    CFont* oldFont = dc->SelectObject(&m_font);
    m_dc.Bind(dc);
    // Kept widths hold for the same font on a device of the same resolution only.
    CxxTString with;
    FontSpec().ToText(with);
    const std::string dpi = "@" + std::to_string(dc->GetDeviceCaps(LOGPIXELSX)) + "x" +
                            std::to_string(dc->GetDeviceCaps(LOGPIXELSY));
    with.append(dpi.begin(), dpi.end());
    // The key is the font's text followed by the resolution, for instance "@96x96". A switch from
    // screen to printer changes it and clears the widths; switching back clears them again.
    if (with != m_measuredWith) {
        m_measured.clear();
        m_measuredWith = with;
        // The cached character advances are as stale as the widths, and replacing the object drops
        // them all at once.
        if (m_dcMeasurer)
            m_dcMeasurer = std::make_unique<CdwTableDCMeasurer>(m_dc);
    }
    CdwTableMeasurer& measurer = Measurer();
    m_layout.SetMetrics(measurer.Metrics());
    m_layout.SetRowCount(GetRowCount());
    FitColumns(measurer, m_layout.GetInset());
    // Column 0 is the row header and does not scroll, so without a table the first scrolling
    // column is 1.
    int column = m_table ? m_table->m_currentColumn : 1;
    int row = m_table ? m_table->m_currentRow : 0;
    m_layout.SetFirst(column, row);
    m_layout.Arrange(mode, area);
    // Only paper and picture layouts are paginated; trailing rows without values are left out of
    // them.
    if (mode != CdwTableLayout::kScreen)
        m_layout.Paginate(CountPrintedRows());
    dc->SelectObject(oldFont);
    m_dc.Bind(nullptr);
    return true;
}

// Nothing is measured here, so no device context or font is needed.
void CdwTable::RefreshScreenBody(const RECT& area) {
    // Rows come and go and the first cell moves between layouts; the widths stay.
    m_layout.SetRowCount(GetRowCount());
    m_layout.SetFirst(m_table ? m_table->m_currentColumn : 1, m_table ? m_table->m_currentRow : 0);
    m_layout.Arrange(CdwTableLayout::kScreen, area);
}

bool CdwTable::MeasureOnScreen(CDC* dc, const RECT& area) {
    if (!IsBound())
        return false;
    // A printing context gets a full layout even if the screen layout would do, because its
    // resolution differs. The context may be null as long as the refresh succeeds, since
    // FullLayout refuses a null one.
    if ((dc && dc->IsPrinting()) || !RefreshScreenLayout(area))
        return FullLayout(dc, CdwTableLayout::kScreen, area);
    return true;
}

bool CdwTable::RefreshScreenLayout(const RECT& area) {
    const RECT& was = m_layout.GetArea();
    // Resizing moves just the right and bottom edges, so going from 400 to 500 wide keeps the
    // measured widths. A moved origin, another mode or another number of columns asks for a full
    // layout.
    if (!IsBound() || !m_layout.IsValid() || m_layout.GetMode() != CdwTableLayout::kScreen ||
        was.left != area.left || was.top != area.top || m_layout.GetColumnCount() != GetColumnCount())
        return false;
    RefreshScreenBody(area);
    return true;
}

bool CdwTable::MeasureForPrint(CDC* dc, const RECT& page) {
    return FullLayout(dc, CdwTableLayout::kPrint, page);
}

// A picture has no page to fit into, hence the empty area; DrawPicture clips to the full extent
// instead.
bool CdwTable::MeasureForPicture(CDC* dc) {
    return FullLayout(dc, CdwTableLayout::kPicture, RECT{0, 0, 0, 0});
}

int CdwTable::CountPrintedRows() const {
    const int rows = GetRowCount();
    std::vector<const CjeTableColumn*> valued;
    // The row header column is left out, as are time columns, because they can hold text in rows
    // where nothing was recorded.
    for (int c = 1; c < GetColumnCount(); ++c)
        if (const CjeTableColumn* column = ColumnAt(c))
            if (column->GetChannel() && !column->GetChannel()->IsTimeChannel())
                valued.push_back(column);
    // A table of time columns only has nothing to judge its rows by: all are printed.
    if (valued.empty())
        return rows;
    CxxTString text;
    // Searching from the end stops at the last row with a value: if that is row 6 of 10, seven
    // rows are printed. Empty rows before it stay in.
    for (int row = rows - 1; row >= 0; --row) {
        const int item = ItemIndexAtRow(row);
        for (const CjeTableColumn* column : valued) {
            column->GetReferencedValueText(item, text);
            if (!text.empty())
                return row + 1;
        }
    }
    return 0;
}

// Widens columns for items `from` up to but not including `to`, without fitting the whole table.
// It answers true when a column grew, with the leftmost such column in firstWidened; otherwise
// that is -1. Columns are not narrowed here.
bool CdwTable::AddItems(CDC* dc, int from, int to, int& firstWidened) {
    firstWidened = -1;
    if (!IsBound() || !dc || !m_layout.IsValid() || from >= to)
        return false;
    if (!MakeGdi(dc))
        return false;
    CFont* oldFont = dc->SelectObject(&m_font);
    m_dc.Bind(dc);
    CdwTableMeasurer& measurer = Measurer();
    const int inset = m_layout.GetInset();
    m_layout.SetRowCount(GetRowCount());
    CxxTString text;
    for (int item = from; item < to; ++item) {
        const int row = RowOfItem(item);
        // A hidden item has no row and takes no part in the widths.
        if (row < 0)
            continue;
        // The layout may have been made for another number of columns, so the smaller count limits
        // the loop.
        for (int c = 0; c < std::min(GetColumnCount(), m_layout.GetColumnCount()); ++c) {
            const CjeTableColumn* column = ColumnAt(c);
            if (!column)
                continue;
            const int width = MeasureCell(measurer, *column, row, text);
            const int needed = std::min(width + 2 * inset, CdwTableLayout::kMaxColumnWidth);
            if (needed > m_layout.ColumnWidth(c)) {
                m_layout.SetColumnWidth(c, needed);
                StoreWidth(c, needed);
                if (firstWidened < 0 || c < firstWidened)
                    firstWidened = c;
            }
            // Rows appended right after those measured join the kept widths.
            if (const CjeChannel* channel = column->GetChannel()) {
                auto kept = m_measured.find(channel);
                // The kept width covers an unbroken run from row 0, so a row joins only when it is
                // the next one. With 100 rows kept, row 100 extends the run, while row 105 is left
                // for the next fit to measure.
                if (kept != m_measured.end() && kept->second.rows == row) {
                    kept->second.rows = row + 1;
                    kept->second.width = std::max(kept->second.width, width);
                }
            }
        }
    }
    dc->SelectObject(oldFont);
    m_dc.Bind(nullptr);
    // A screen layout is arranged again at once, as more rows or wider columns change which cells
    // show.
    if (m_layout.GetMode() == CdwTableLayout::kScreen)
        RefreshScreenBody(m_layout.GetArea());
    return firstWidened >= 0;
}

CdwTableHit CdwTable::HitTest(POINT point) const {
    // Without a valid layout there are no cells to compare with, so a default hit is returned.
    if (!IsBound() || !m_layout.IsValid())
        return CdwTableHit{};
    CdwTableHit hit = m_layout.HitTest(point);
    // A point that is not on a row gets item -1 through the range check of ItemIndexAtRow.
    hit.item = ItemIndexAtRow(hit.row);
    return hit;
}

// --- painting --------------------------------------------------------------------------------

struct CdwTable::Pass {
    CDC* dc = nullptr;
    CdwTablePageCells cells;
    RECT clip{};
    bool anyColumnSelected = false;
    // The bounds start as an empty range, and a null order means that no cell is at the cursor.
    int cursorLow = 0;
    int cursorHigh = -1;
    CjeOrder* cursorOrder = nullptr;

    // Does the work of IsItemAtCursor, but against a range found once per paint instead of once
    // per cell.
    bool AtCursor(int item) const {
        if (!cursorOrder || item < 0)
            return false;
        const int at = cursorOrder->VisiblePositionOf(item);
        return at >= cursorLow && at <= cursorHigh;
    }
};

namespace {

bool Meets(const RECT& a, const RECT& b) {
    // Right and bottom edges are exclusive: 0 to 10 and 10 to 20 share no pixel and do not meet.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A one-pixel line including both ends.
void HLine(CDC* dc, int x0, int x1, int y) {
    dc->MoveTo(x0, y);
    // LineTo leaves out its end point, so one is added: a line from 0 to 10 covers 11 pixels and
    // the grid corners close.
    dc->LineTo(x1 + 1, y);
}

void VLine(CDC* dc, int x, int y0, int y1) {
    dc->MoveTo(x, y0);
    dc->LineTo(x, y1 + 1);
}

// For right-aligned text x is the right edge. The position comes from the arguments and not from
// the context's current point, which the grid lines move about.
void WriteText(CDC* dc, int x, int y, const CxxTString& text, COLORREF colour, bool right) {
    if (text.empty())
        return;
    dc->SetTextColor(colour);
    dc->SetTextAlign((right ? TA_RIGHT : TA_LEFT) | TA_TOP | TA_NOUPDATECP);
    dc->TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
}

} // namespace

bool CdwTable::Draw(CDC* dc, const RECT& area, const RECT& clip) {
    if (!dc)
        return false;
    if (!IsBound() || !MeasureOnScreen(dc, area)) {
        // The area is still filled when nothing can be drawn, so that no old cells stay visible.
        dc->FillSolidRect(&area, 0x02FFFFFF);
        return false;
    }
    PaintCells(dc, m_layout.VisibleCells(clip), clip);
    return true;
}

bool CdwTable::DrawPage(CDC* dc, const RECT& page, int index) {
    if (!dc || !IsBound())
        return false;
    // The first page measures and the following ones reuse that layout. While it is valid in print
    // mode the page rectangle passed in is not looked at.
    if (!m_layout.IsValid() || m_layout.GetMode() != CdwTableLayout::kPrint)
        if (!MeasureForPrint(dc, page))
            return false;
    const CdwTablePageCells cells = m_layout.PageCells(index);
    // The positions of columns and rows are set for this page's cells before PaintCells asks for
    // them.
    m_layout.ArrangeCells(cells);
    PaintCells(dc, cells, m_layout.GetWholeRect());
    return true;
}

bool CdwTable::DrawPicture(CDC* dc) {
    if (!dc || !IsBound())
        return false;
    if (!m_layout.IsValid() || m_layout.GetMode() != CdwTableLayout::kPicture)
        if (!MeasureForPicture(dc))
            return false;
    // There is no page to choose for a picture, so -1 is passed in place of an index.
    const CdwTablePageCells cells = m_layout.PageCells(-1);
    m_layout.ArrangeCells(cells);
    PaintCells(dc, cells, m_layout.GetFullExtent());
    return true;
}

// Shared by screen, page and picture. It relies on the callers having tested that the table is
// bound and having arranged these cells.
void CdwTable::PaintCells(CDC* dc, const CdwTablePageCells& cells, const RECT& clip) {
    if (!MakeGdi(dc))
        return;
    // Restoring the saved state at the end takes the table's font and pen out of the context, so
    // ReleaseGdi can delete them later.
    const int saved = dc->SaveDC();
    dc->SelectObject(&m_font);
    dc->SelectObject(&m_gridPen);
    dc->SetBkColor(colours.background);
    dc->SetTextColor(colours.text);
    // Text is drawn without its own background, so the cell fills show through around the letters.
    dc->SetBkMode(TRANSPARENT);
    m_dc.Bind(dc);

    Pass pass;
    pass.dc = dc;
    pass.cells = cells;
    pass.clip = clip;
    pass.anyColumnSelected = m_columns->CountSelected() > 0;
    // The order is set only when the range was found; it is what switches the cursor test on for
    // the pass.
    if (m_cursor && m_cursor->shown &&
        CursorPositionRange(m_cursor->position, pass.cursorLow, pass.cursorHigh))
        pass.cursorOrder = m_cursor->GetAxisChannelOrder();

    // The parts are painted independently, and one that does not meet the clip is skipped.
    if (Meets(m_layout.GetCornerRect(), clip))
        PaintCorner(pass);
    if (Meets(m_layout.GetColumnHeaderRect(), clip))
        PaintColumnHeaders(pass);
    if (Meets(m_layout.GetRowHeaderRect(), clip))
        PaintRowHeader(pass);
    if (Meets(m_layout.GetBodyRect(), clip))
        PaintBody(pass);

    m_dc.Bind(nullptr);
    dc->RestoreDC(saved);
}

// The corner is the header of column 0, so it shows that column's name and selection.
void CdwTable::PaintCorner(Pass& pass) {
    CDC* dc = pass.dc;
    const CdwTableLayout& l = m_layout;
    const CjeTableColumn* column = ColumnAt(0);
    const bool selected = column && column->IsSelected();
    const int left = l.GetTableLeft(), top = l.GetTableTop();
    const int right = left + l.ColumnWidth(0), bottom = top + l.GetHeaderHeight();
    dc->FillSolidRect(left, top, right - left, bottom - top,
                      selected ? colours.selectedBackground : colours.cellBackground);
    if (column)
        WriteText(dc, left + l.GetInset(), top + l.GetVerticalGap(), column->GetReferencedName(),
                  selected ? colours.selectedText : colours.cellText, false);
    // The lines come after the fill. The right and bottom ones lie just outside it: with left 10
    // and width 60 the fill ends at pixel 69 and the line stands at 70.
    HLine(dc, left, right, top);
    HLine(dc, left, right, bottom);
    VLine(dc, left, top, bottom);
    VLine(dc, right, top, bottom);
}

void CdwTable::PaintColumnHeaders(Pass& pass) {
    CDC* dc = pass.dc;
    const CdwTableLayout& l = m_layout;
    const int top = l.GetTableTop(), rowHeight = l.GetRowHeight();
    const int bottom = top + l.GetHeaderHeight();
    const int first = pass.cells.firstColumn, last = pass.cells.lastColumn;
    // Without a visible column there is no last one to take the right edge from.
    if (last < first)
        return;
    for (int c = first; c <= last; ++c) {
        const CjeTableColumn* column = ColumnAt(c);
        if (!column)
            continue;
        const int x = l.ColumnX(c), width = l.ColumnWidth(c);
        const COLORREF channelColour = static_cast<COLORREF>(column->GetReferencedColour());
        COLORREF text = channelColour;
        if (column->IsSelected()) {
            // A selected header swaps its colours: the channel's colour becomes the background and
            // the text takes the selection colour.
            dc->FillSolidRect(x, top, width, bottom - top, channelColour);
            text = colours.selectedText;
        } else {
            dc->FillSolidRect(x, top, width, bottom - top, colours.cellBackground);
        }
        WriteText(dc, x + l.GetInset(), top + l.GetVerticalGap(), column->GetReferencedName(), text, false);
        dc->SetTextColor(text);
        dc->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
        // Units go one row height below the name and through the wrapper, which takes the text
        // colour and alignment set just above.
        m_dc.DrawUnitTextAt(x + l.GetInset(), top + l.GetVerticalGap() + rowHeight,
                            column->GetReferencedUnits());
    }
    const int right = l.ColumnX(last) + l.ColumnWidth(last);
    // The grid waits until all headers are filled, since a column's fill covers the pixels of its
    // own left line.
    for (int c = first; c <= last; ++c)
        VLine(dc, l.ColumnX(c), top, bottom);
    VLine(dc, right, top, bottom);
    HLine(dc, l.ColumnX(first), right, top);
    HLine(dc, l.ColumnX(first), right, top + rowHeight);
    HLine(dc, l.ColumnX(first), right, bottom);
}

void CdwTable::PaintRowHeader(Pass& pass) {
    CDC* dc = pass.dc;
    const CdwTableLayout& l = m_layout;
    const CjeTableColumn* column = ColumnAt(0);
    const CjeChannel* channel = column ? column->GetChannel() : nullptr;
    const int left = l.GetTableLeft(), width = l.ColumnWidth(0), rowHeight = l.GetRowHeight();
    const int firstRow = pass.cells.firstRow, lastRow = pass.cells.lastRow;
    CxxTString text;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int item = ItemIndexAtRow(row);
        const int y = l.RowY(row);
        CdwTableCellState state;
        // A mark on the header cell is looked up under column 0's channel, as for any other
        // column. That channel may be null.
        state.marked = IsMarked(channel, item);
        state.itemSelected = IsItemSelected(item);
        state.atCursor = pass.AtCursor(item);
        const CdwTableCellColours c = RowHeaderColours(colours, state);
        // Cells without a fill of their own keep what is already on the surface.
        if (c.filled)
            dc->FillSolidRect(left, y, width, rowHeight, c.background);
        if (column && item >= 0) {
            column->GetReferencedValueText(item, text);
            WriteText(dc, left + width - l.GetInset(), y + l.GetVerticalGap(), text, c.text, true);
        }
    }
    const int top = l.GetBodyTop();
    const int bottom = lastRow >= firstRow ? l.RowY(lastRow + 1) : top;
    // One line more than there are rows closes the last row: three rows get four lines. When the
    // last row is one before the first, a single line remains at the first row's place.
    for (int row = firstRow; row <= lastRow + 1; ++row)
        HLine(dc, left, left + width, l.RowY(row));
    VLine(dc, left, top, bottom);
    VLine(dc, left + width, top, bottom);
}

// Goes column by column, so that what is the same down a column is found once and only the cell
// states change from row to row.
void CdwTable::PaintBody(Pass& pass) {
    CDC* dc = pass.dc;
    const CdwTableLayout& l = m_layout;
    const int firstColumn = pass.cells.firstColumn, lastColumn = pass.cells.lastColumn;
    const int firstRow = pass.cells.firstRow, lastRow = pass.cells.lastRow;
    if (lastColumn < firstColumn)
        return;
    const int rowHeight = l.GetRowHeight(), inset = l.GetInset(), vGap = l.GetVerticalGap();
    CxxTString text;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const CjeTableColumn* column = ColumnAt(c);
        if (!column)
            continue;
        const CjeChannel* channel = column->GetChannel();
        const int x = l.ColumnX(c), width = l.ColumnWidth(c);
        const bool textColumn = column->IsTextColumn();
        CdwTableCellState state;
        state.columnSelected = column->IsSelected();
        // Passed along because a cell's colours may depend on whether any column is selected, not
        // just on its own.
        state.anyColumnSelected = pass.anyColumnSelected;
        state.channelColour = static_cast<COLORREF>(column->GetReferencedColour());
        for (int row = firstRow; row <= lastRow; ++row) {
            const int item = ItemIndexAtRow(row);
            // A row without an item gets neither fill nor text, though its grid lines are still
            // drawn.
            if (item < 0)
                continue;
            const int y = l.RowY(row);
            // These three are set again for each row because the state object is reused down the
            // column.
            state.atCursor = pass.AtCursor(item);
            state.marked = IsMarked(channel, item);
            state.itemSelected = IsItemSelected(item);
            const CdwTableCellColours cell = BodyCellColours(colours, state);
            if (cell.filled)
                dc->FillSolidRect(x, y, width, rowHeight, cell.background);
            column->GetReferencedValueText(item, text);
            // Text starts at the left inset, while numbers end at the right one, which lines up
            // figures with equal decimals.
            if (textColumn)
                WriteText(dc, x + inset, y + vGap, text, cell.text, false);
            else
                WriteText(dc, x + width - inset, y + vGap, text, cell.text, true);
        }
    }
    const int top = l.GetBodyTop();
    // Without rows the vertical lines shrink to a single pixel at the top of the body.
    const int bottom = lastRow >= firstRow ? l.RowY(lastRow + 1) : top;
    const int left = l.ColumnX(firstColumn);
    const int right = l.ColumnX(lastColumn) + l.ColumnWidth(lastColumn);
    // As in the headers, the lines follow the fills, which would otherwise cover them.
    for (int c = firstColumn; c <= lastColumn; ++c)
        VLine(dc, l.ColumnX(c), top, bottom);
    VLine(dc, right, top, bottom);
    for (int row = firstRow; row <= lastRow + 1; ++row)
        HLine(dc, left, right, l.RowY(row));
}
