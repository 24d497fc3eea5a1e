/*
 * Serves the document's item axis, where a value is computed from the item's number and not kept.
 * Each change of the items goes first to the rows in m_itemData and then to the base channel, and
 * that order must hold in every override. Recalculation and timed recording hand whole blocks of
 * numbers to the base's StoreBlock, and recording also makes the rows grow. The text overrides
 * write whole numbers, and the scale runs from 0 to the number of items expected or present.
 */
#include "engine/document/channels/CjeChannelItem.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSys.h"
#include "resources/resource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

constexpr int kItemField = 10;
constexpr int kItemFullField = 256;

// The item number as the item channel shows it: truncated towards zero, clamped to what a
// 32-bit field holds.
LONG ItemNumber(double value) {
    const double t = std::trunc(value);
    // The negated test also catches NaN, which would fail both plain comparisons and reach the
    // cast below, where converting it is undefined.
    if (!(t >= static_cast<double>(INT32_MIN)))
        return INT32_MIN;
    if (t > static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<LONG>(t);
}

} // namespace

// Equal limits are refused as well, and so is a NaN in either limit, since its comparisons are
// false. The range itself is not changed.
bool CjeCheckAxisRange(const CjeMinMaxReal& range, unsigned messageId) {
    if (range.min >= 0 && range.min < range.max)
        return true;
    CxxGlobal::ErrorBoxById(messageId);
    return false;
}

CjeChannelItem::CjeChannelItem() {
    m_kind = CjeSOBKind::ItemChannel;
}

CjeChannelItem::~CjeChannelItem() = default;

CxxDynamic& CjeChannelItem::Creator() {
    return CxxDynamicCreator<CjeChannelItem>::Instance("CjeChannelItem");
}

void CjeChannelItem::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    CjeChannel::Serialize(ar);
    // Archives before version 3 hold no rows, so reading must skip them or it would take the data
    // that follows for rows. Storing writes them regardless of the version.
    if (ar.IsStoring() || version >= 3)
        m_itemData.Serialize(ar);
}

int CjeChannelItem::GetBitmapId() {
    return IDB_SOB_ITEM;
}

int CjeChannelItem::GetBitmapIdFor(int variant) {
    switch (variant) {
    case 1:
        return IDB_SOB_ITEM_1;
    case 2:
        return IDB_SOB_ITEM_2;
    default:
        return IDB_SOB_ITEM;
    }
}

bool CjeChannelItem::UsesObject(CjeSOB* object) {
    return m_itemData.UsesChannel(object) || CjeChannel::UsesObject(object);
}

void CjeChannelItem::DropReference(CjeSOB* object) {
    m_itemData.ForgetChannel(object);
    CjeChannel::DropReference(object);
}

void CjeChannelItem::InitNew() {
    CjeChannel::InitNew();
    // Room is made before the count is set. Without a document both are 0.
    m_itemData.Reserve(m_doc ? m_doc->GetCapacity() : 0);
    m_itemData.SetItemCount(m_doc ? m_doc->GetItemCount() : 0);
    CxxMsg& messages = CxxMessages();
    m_name = messages.GetText(IDS_ITEM_CHANNEL_NAME);
    m_symbol = messages.GetText(IDS_ITEM_CHANNEL_SYMBOL);
    m_colour = 0x2000000;
    const CjeMinMaxReal range(0, 10);
    m_scale.SetDefaultRange(range);
    m_scale.SetRange(range);
    // The factor is brought up to date last, when the new range is in place.
    m_scale.UpdateFactor();
}

// The rows follow the items first: the Table must never show a row without its item.

void CjeChannelItem::ClearItems() {
    m_itemData.Clear();
    CjeChannel::ClearItems();
}

void CjeChannelItem::Reserve(int count) {
    m_itemData.Reserve(count);
    CjeChannel::Reserve(count);
}

void CjeChannelItem::DeleteItem(int item) {
    m_itemData.RemoveItem(item);
    CjeChannel::DeleteItem(item);
}

void CjeChannelItem::Truncate(int count) {
    // The rows get no negative count; the base receives the count as it came.
    m_itemData.SetItemCount(std::max(count, 0));
    CjeChannel::Truncate(count);
}

void CjeChannelItem::DeleteFirst(int count) {
    m_itemData.RemoveFirst(count);
    CjeChannel::DeleteFirst(count);
}

bool CjeChannelItem::EraseFrom(int item) {
    m_itemData.ClearFrom(item);
    return CjeChannel::EraseFrom(item);
}

// Sets the axis from 0 to the expected item count: the timespan's count if the source is the time
// channel, the span's count if it is the stepping channel, otherwise 10. Items already present can
// only widen it: with 100 expected and 250 present it ends at 250.
void CjeChannelItem::SetScaleFromTimespan(CjeChannel* source) {
    int expected = 10;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    CjeChannel* stepping = m_doc ? m_doc->GetModeller().GetSteppingChannel() : nullptr;
    if (source && sys && source == sys->GetTimeChannel())
        expected = source->GetTimespanItemCount();
    else if (source && source == stepping)
        expected = source->GetSpan().itemCount;
    int top = std::max(expected, m_itemCount);
    // A source may expect no items while none are present; the axis still needs an extent above 0.
    if (top <= 0)
        top = 10;
    const CjeMinMaxReal range(0, top);
    m_scale.SetDefaultRange(range);
    m_scale.SetRange(range);
}

void CjeChannelItem::ApplyModellerScale() {
    SetScaleFromTimespan(m_doc ? m_doc->GetModeller().GetSteppingChannel() : nullptr);
}

bool CjeChannelItem::CanRecalculateBlock() {
    // The exact type is required, so a derived class is refused: it could answer GetValue in its
    // own way, while SenseBlock writes bare item numbers without asking.
    return typeid(*this) == typeid(CjeChannelItem);
}

bool CjeChannelItem::PrepareRecalculateBlock(int, int) {
    return CanRecalculateBlock();
}

void CjeChannelItem::RecalculateBlock(int first, int end) {
    // Each item's value is its number.
    std::vector<double> values;
    // A reversed range counts as 0 here; cast directly, a negative difference would become a huge
    // size.
    values.reserve(static_cast<std::size_t>(std::max(end - first, 0)));
    for (int i = first; i < end; ++i)
        values.push_back(GetValue(i));
    StoreBlock(first, end, values.data());
}

bool CjeChannelItem::PrepareSenseBlock(int, int) {
    return CanRecalculateBlock();
}

void CjeChannelItem::SenseBlock(int first, int end, const CjeReadingsBlock&) {
    // Each item's number, as GetValue answers for this class (the block is taken only by
    // it, PrepareSenseBlock).
    if (end == first + 1) {
        // A block of one item needs no buffer, only a local value.
        const double value = first;
        StoreBlock(first, end, &value);
    } else {
        // The buffer outlives the call, so later blocks can reuse its memory, and each thread has
        // its own, so blocks on different threads do not share it.
        thread_local std::vector<double> values;
        values.resize(static_cast<std::size_t>(std::max(end - first, 0)));
        for (int i = first; i < end; ++i)
            values[static_cast<std::size_t>(i - first)] = static_cast<double>(i);
        StoreBlock(first, end, values.data());
    }
    // The items' rows grow with the block, as the document's sizing would grow them.
    if (m_itemData.items.Count() < end) {
        // The rows only grow here: a block that ends within the present rows leaves them and
        // m_sensedTo alone.
        m_itemData.SetItemCount(end);
        m_sensedTo = end;
    }
}

// Unlike the base, this writes an empty text for a missing value, not a message. The wording's
// decimals are ignored because the number is cut to a whole one: 7.9 shows as 7.
bool CjeChannelItem::FormatValueAs(CxxTString& text, double value, bool scaled,
                                   const CjeValueWording& wording) {
    if (IsMissing(value)) {
        text.clear();
        return false;
    }
    if (scaled && wording.factor != 0)
        value /= wording.factor;
    FormatIntegerWidth(text, kItemField + 1, ItemNumber(value));
    return true;
}

bool CjeChannelItem::FormatValueOrEmpty(CxxTString& text, double value, bool scaled) {
    // The test looks at the raw value, before scaling, so a value that only becomes -1 through the
    // factor is still written.
    if (value == -1) {
        text.clear();
        return false;
    }
    if (scaled && m_scale.GetFactor() != 0)
        value /= m_scale.GetFactor();
    FormatIntegerWidth(text, kItemField + 1, ItemNumber(value));
    return true;
}

bool CjeChannelItem::FormatValueFull(CxxTString& text, double value) {
    if (value == -1) {
        text.clear();
        return false;
    }
    FormatIntegerWidth(text, kItemFullField, ItemNumber(value));
    return true;
}

int CjeChannelItem::GetMaxItems() {
    // The limit is the memory the rows already hold, not the number of rows in use, so it follows
    // Reserve.
    const std::size_t room = m_itemData.items.items.capacity();
    return room > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(room);
}

bool CjeChannelItem::CheckRangeLimits(CjeMinMaxReal& range) {
    return CjeCheckAxisRange(range, IDS_ITEM_RANGE_LIMITS);
}

void CjeChannelItem::ApplyFiguresToScale(CjeScale& scale) {
    CjeChannel::ApplyFiguresToScale(scale);
}

// Outside the modelling modes, or without a system, the picture is enabled. In a modelling mode it
// is enabled only while the system finds a reference target for this channel.
void CjeChannelItem::UpdateModelPicture() {
    bool enabled = true;
    if (m_doc && IsModellingDocMode(m_doc->GetMode()) && m_doc->GetSys()) {
        int flags = 0;
        enabled = m_doc->GetSys()->FindReferenceTarget(this, 1, flags) != 0;
    }
    const int state = enabled ? 1 : 0;
    // The stored state starts at -1, which matches neither 0 nor 1, so the first call gets past
    // this test.
    if (state == m_pictureState)
        return;
    m_pictureState = state;
    if (CjeVisualObject* visual = GetVisual())
        visual->SetEnabled(enabled);
}
