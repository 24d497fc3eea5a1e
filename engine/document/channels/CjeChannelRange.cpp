/*
 * Averages or totals a source channel over marked ranges of items. Each item has a mark: kInRange
 * puts it in a range, and kRangeEnd added to that closes the range, so neighbouring ranges stay
 * apart. The helpers find a range's limits from the marks, RangeValue reads the source over them,
 * and RecomputeAll writes the results. Totals also follow a run item by item, while means wait
 * until EndLogging. EditAt changes marks and source but writes no values itself, and item
 * operations must treat the marks along with the values.
 */
#include "engine/document/channels/CjeChannelRange.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// The channel of the Table's first flagged column: the source a new range proposes.
CjeChannel* FirstFlaggedChannel(CjeDoc* doc) {
    auto* table = doc ? dynamic_cast<CjeTable*>(&doc->GetTable()) : nullptr;
    if (!table)
        return nullptr;
    const int index = table->GetColumns().FindFirstFlagged();
    // With no flagged column there is no proposal, and the caller gets null.
    if (index < 0 || index >= table->GetColumns().Count())
        return nullptr;
    return table->GetColumns().At(index)->GetChannel();
}

} // namespace

CjeChannelRange::CjeChannelRange() {
    m_kind = CjeSOBKind::RangeMean;
}

CjeChannelRange::~CjeChannelRange() = default;

CxxDynamic& CjeChannelRange::Creator() {
    return CxxDynamicCreator<CjeChannelRange>::Instance("CjeChannelRange");
}

void CjeChannelRange::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeChannelReal::Serialize(ar);
    // Marks, source and circular flag must keep this order, because reading takes them in the
    // order they were written.
    m_marks.Serialize(ar);
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, m_source);
    } else {
        ArchiveReadReference(ar, m_source);
        // A range over itself would average its own averages.
        if (m_source == this)
            m_source = nullptr;
    }
    ar.Exchange(m_circular);
}

// --- references ---

int CjeChannelRange::References(CjeSOB* target, int mode, int& flags) {
    // When the source leads back to this channel, the inner call finds m_busy set and answers 0,
    // which ends the recursion.
    if (!m_source || m_busy)
        return 0;
    m_busy = true;
    const int r = ReferenceThrough(m_source, m_circular, 1024, target, mode, flags);
    m_busy = false;
    return r;
}

// Only sets the flag, when the source can be followed back to this channel. Clearing is left to
// UnmarkReferences, which asks the same question again and drops the flag once the loop or the
// source is gone.
void CjeChannelRange::MarkReferences() {
    int flags = 0;
    if (m_source && m_source->References(this, 5, flags) != 0)
        m_circular = true;
}

void CjeChannelRange::UnmarkReferences() {
    int flags = 0;
    if (m_circular && (!m_source || m_source->References(this, 5, flags) == 0))
        m_circular = false;
}

bool CjeChannelRange::UsesObject(CjeSOB* object) {
    return (object && object == m_source) || CjeChannelReal::UsesObject(object);
}

void CjeChannelRange::DropReference(CjeSOB* object) {
    if (object && object == m_source)
        m_source = nullptr;
    CjeChannelReal::DropReference(object);
}

bool CjeChannelRange::RefreshActive() {
    // A range is in use exactly when its source is; without a source it counts as in use.
    m_inUse = m_source ? m_source->m_inUse : true;
    return m_inUse;
}

// --- ranges ---

std::uint8_t CjeChannelRange::MarksAt(int item) const {
    return m_marks.Get(item);
}

void CjeChannelRange::SetRangeMark(int item, int mark) {
    // Bits of mark other than the two range bits are cut off.
    m_marks.Set(item, static_cast<std::uint8_t>(mark & (kInRange | kRangeEnd)));
}

void CjeChannelRange::TakeRangeSetup(CjeSOB*, CjeSOB* data) {
    // An object that is not a channel gives null here, which leaves the range without a source.
    m_source = dynamic_cast<CjeChannel*>(data);
    if (m_source == this)
        m_source = nullptr;
}

// Walks back to the item after the previous range end, whether or not the items between are in a
// range. With an end at 4, item 9 gives 5; with no end before it, 0.
int CjeChannelRange::SegmentStart(int item) const {
    int start = item;
    while (start > 0 && !(MarksAt(start - 1) & kRangeEnd))
        --start;
    return std::max(start, 0);
}

// Stops at an item that is outside or that closes another range. With ranges 2 to 4 and 5 to 7,
// item 7 gives 5, because item 4 has the end bit, and item 4 itself gives 2.
int CjeChannelRange::RangeStart(int item) const {
    int start = item;
    while (start > 0 && (MarksAt(start - 1) & (kInRange | kRangeEnd)) == kInRange)
        --start;
    return start;
}

// Stops at the closing item, at the last mark, or before an item outside, so a range not yet
// closed has an end too.
int CjeChannelRange::RangeEnd(int item) const {
    int end = item;
    const int last = static_cast<int>(m_marks.size()) - 1;
    while (end < last && (MarksAt(end) & kRangeEnd) == 0 && (MarksAt(end + 1) & kInRange))
        ++end;
    return end;
}

// A total sums from the range's start to the item, a mean covers the whole range: readings 2, 4, 6
// give totals 2, 6, 12 and the mean 4 for each item. One missing reading makes the result missing.
// The reading of liveItem is taken from the source's live value; -1 means no item is live.
double CjeChannelRange::RangeValue(int item, int liveItem) {
    if (!m_source || item < 0 || static_cast<std::size_t>(item) >= m_marks.size() ||
        !(MarksAt(item) & kInRange))
        return kMissingValue;
    const int start = RangeStart(item);
    const int end = IsTotal() ? item : RangeEnd(item);
    double sum = 0;
    for (int i = start; i <= end; ++i) {
        const double v = i == liveItem ? m_source->GetLiveValue() : m_source->GetValue(i);
        if (IsMissing(v))
            return kMissingValue;
        sum += v;
    }
    return IsTotal() ? sum : sum / (end - start + 1);
}

void CjeChannelRange::RecomputeAll(int count) {
    const int n = std::min(count, static_cast<int>(m_values.size()));
    for (int i = 0; i < n; ++i) {
        // The work is done at each closing item, which then writes back to its range's start.
        // Items before it are first set to missing and overwritten when the end is reached, so a
        // range without an end within the count stays missing.
        if ((MarksAt(i) & (kInRange | kRangeEnd)) != (kInRange | kRangeEnd)) {
            SetValue(i, kMissingValue);
            continue;
        }
        const int start = RangeStart(i);
        if (IsTotal()) {
            // A total runs from the range's first item: each item keeps its own.
            for (int j = start; j <= i; ++j)
                SetValue(j, RangeValue(j, -1));
        } else {
            // The mean is the same throughout the range, so it is computed once and copied.
            const double x = RangeValue(i, -1);
            for (int j = start; j <= i; ++j)
                SetValue(j, x);
        }
    }
    // The item count is only raised, never cut.
    if (n > 0 && m_itemCount < n)
        m_itemCount = n;
    m_order.Invalidate();
    InvalidateDataLines();
    CjeLoggerPart* logger = m_doc ? m_doc->GetActiveLogger() : nullptr;
    // While the active logger has a replay armed, the document is marked neither as holding data
    // nor as modified.
    if (m_doc && !(logger && logger->IsReplayArmed())) {
        m_doc->m_hasData = true;
        m_doc->SetModified();
    }
}

// --- run events ---

double CjeChannelRange::StepValueAt(int item) {
    // A mean depends on items still to come, so during the run it is missing; a total needs only
    // the items so far, with the current one read live.
    return IsTotal() ? RangeValue(item, item) : kMissingValue;
}

void CjeChannelRange::PrepareItem(int item) {
    // The live value is the total up to the previous item, the reference the one before that.
    // Items 0 and 1 need no special case, since RangeValue answers a negative item with the
    // missing value.
    if (IsTotal())
        SetLiveAndReference(RangeValue(item - 1, item - 1), RangeValue(item - 2, item - 2));
    else
        SetLiveAndReference(kMissingValue, kMissingValue);
}

void CjeChannelRange::EndLogging(int count) {
    // Totals were already stepped during the run. Means can be formed only now, when the ranges'
    // later readings exist.
    if (!IsTotal())
        RecomputeAll(count);
}

void CjeChannelRange::BeginRecalculate(int count) {
    // The old results are erased from the first item on before the base begins.
    EraseFrom(0);
    CjeChannelReal::BeginRecalculate(count);
}

void CjeChannelRange::RecalculateItem(int item) {
    StepLiveValue(StepValueAt(item));
}

void CjeChannelRange::BeginRun(int item) {
    EraseFrom(0);
    CjeChannelReal::BeginRun(item);
}

void CjeChannelRange::StepItem(int item) {
    StepLiveValue(StepValueAt(item));
}

// --- item operations: the marks first ---

void CjeChannelRange::ClearItems() {
    m_marks.clear();
    CjeChannelReal::ClearItems();
}

void CjeChannelRange::Reserve(int count) {
    m_marks.Reserve(count);
    CjeChannelReal::Reserve(count);
}

void CjeChannelRange::DeleteItem(int item) {
    m_marks.RemoveAt(item);
    CjeChannelReal::DeleteItem(item);
}

void CjeChannelRange::Truncate(int count) {
    // If the count grows, the added marks are 0, so the new items belong to no range.
    m_marks.Resize(count, 0);
    CjeChannelReal::Truncate(count);
}

void CjeChannelRange::Compact() {
    m_marks.Compact();
    CjeChannelReal::Compact();
}

// Only the closing item shows its number, although RecomputeAll gives every item of a closed range
// a value. The others inside show a fixed text for total or mean, and items outside show nothing.
CxxTString& CjeChannelRange::GetValueTextOrEmpty(int item, CxxTString& text) {
    const std::uint8_t marks = MarksAt(item);
    if ((marks & (kInRange | kRangeEnd)) == (kInRange | kRangeEnd))
        FormatValueOrEmpty(text, GetValue(item), true);
    else if (marks & kInRange)
        text = CxxMessages().GetText(IsTotal() ? IDS_RANGE_INSIDE_TOTAL : IDS_RANGE_INSIDE_MEAN);
    else
        text.clear();
    return text;
}

// --- the "Set range" dialog ---

bool CjeChannelRange::EditAt(int item) {
    // False is returned only for an item without a mark; a cancelled dialog still returns true.
    if (item < 0 || static_cast<std::size_t>(item) >= m_marks.size())
        return false;
    const bool inside = (MarksAt(item) & kInRange) != 0;
    // Inside a range the proposal is to remove it from its start up to this item; outside, to make
    // a new one from just after the previous range end.
    const int proposed = inside ? RangeStart(item) : SegmentStart(item);
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;

    CjeRangeRequest request;
    request.channels = sys ? &sys->GetNumeric() : nullptr;
    request.source = m_source ? m_source : FirstFlaggedChannel(m_doc);
    request.channel = this;
    request.item = item;
    request.start = proposed;
    request.lowestStart = 0;
    request.remove = inside;
    if (!m_doc || !m_doc->Dialogs().Range(request))
        return true;
    // The dialog keeps the start inside its box; a start outside would mark other rows.
    const int start = std::clamp(request.start, request.lowestStart, item);

    // Clears only the two range bits and keeps the rest of the mark.
    auto clear = [&](int i) {
        m_marks.Set(i, static_cast<std::uint8_t>(MarksAt(i) & ~(kInRange | kRangeEnd)));
    };
    if (request.remove) {
        for (int i = start; i <= item; ++i)
            clear(i);
        // A part left in front needs a new closing item: removing 5 to 7 from range 2 to 7 makes
        // item 4 the end of 2 to 4.
        if (start > proposed)
            m_marks.Set(start - 1, static_cast<std::uint8_t>(MarksAt(start - 1) | kInRange | kRangeEnd));
    } else {
        // Items between the proposal and a later start are left outside. With proposal 5, start 7
        // and item 9, items 5 and 6 are cleared, 7 and 8 are inside, and 9 closes the range.
        for (int i = proposed; i < start; ++i)
            clear(i);
        // The end bit is removed along the way, or an older range end inside the new range would
        // split it.
        for (int i = start; i < item; ++i)
            m_marks.Set(i, static_cast<std::uint8_t>((MarksAt(i) | kInRange) & ~kRangeEnd));
        m_marks.Set(item, static_cast<std::uint8_t>(MarksAt(item) | kInRange | kRangeEnd));
        // A start that reaches into an earlier range cuts it short: for range 2 to 4 and start 3,
        // item 2 becomes its end. Without this the two would run together.
        if (start > 0 && (MarksAt(start - 1) & kInRange))
            m_marks.Set(start - 1, static_cast<std::uint8_t>(MarksAt(start - 1) | kRangeEnd));
    }

    // Choosing the channel itself leaves it without a source, as in TakeRangeSetup.
    CjeChannel* chosen = request.source == this ? nullptr : request.source;
    if (chosen != m_source) {
        m_source = chosen;
        // The flag for the new source is set before the system's unmarking pass over all
        // references.
        MarkReferences();
        if (sys) {
            sys->GetNumeric().UnmarkAllReferences();
            sys->UpdateItemChannel();
        }
    }
    if (m_doc) {
        m_doc->SetModified();
        m_doc->UpdateAllViews(nullptr, CjeHint::TextChannelChanged, this);
    }
    return true;
}
