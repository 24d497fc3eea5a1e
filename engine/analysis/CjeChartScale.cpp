#include "engine/analysis/CjeChartScale.h"

#include "core/CxxArchive.h"
#include "core/CxxGlobal.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeMinMax.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {

bool HasValue(CjeChannel* channel, int item) {
    if (!channel)
        return false;
    double v = channel->GetValue(item);
    return std::isfinite(v) && !IsMissing(v);
}

} // namespace

CxxDynamic& CjeChartScale::Creator() {
    return CxxDynamicCreator<CjeChartScale>::Instance("CjeChartScale");
}

CxxDynamic& CjeChartScaleX::Creator() {
    return CxxDynamicCreator<CjeChartScaleX>::Instance("CjeChartScaleX");
}

void CjeChartScale::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeScale::Serialize(ar);
}

void CjeChartScaleX::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeChartScale::Serialize(ar);
}

void CjeChartScale::Recompute() {
    m_ascendingShown = m_shown.Ascending();
    UpdateFactor();
    ComputeTicks(m_ticks, m_shown, m_factor);
}

void CjeChartScale::FitData() {
    if (!m_channel)
        return;
    CjeMinMaxReal range;
    GetDataRange(range);
    range.min = std::min(range.min, 0.0);
    range.max = std::max(range.max, 0.0);
    SetRange(range);
}

double CjeChartScale::ValueToFraction(double x) const {
    if (IsMissing(x))
        return x;
    double span = m_shown.max - m_shown.min;
    // A bar on an axis without width has no place; the missing mark says so.
    if (span == 0)
        return kMissingValue;
    return (x - m_shown.min) / span;
}

void CjeChartScale::FitItemsWithData(CjeChannel* first, CjeChannel* second) {
    CjeMinMaxReal range(-0.25, 1);
    if (m_channel && m_channel->IsItemChannel()) {
        // Only the first and the last item with a value count: looked for from either end,
        // a long recording costs a look at a few items, not at every one.
        auto hasValue = [&](int item) { return HasValue(first, item) || HasValue(second, item); };
        const int count = m_channel->GetItemCount();
        int low = 0;
        while (low < count && !hasValue(low))
            ++low;
        if (low < count) {
            int high = count - 1;
            while (high > low && !hasValue(high))
                --high;
            range.Set(low - 0.25, high + 1);
        }
    }
    SetRange(range);
}

bool CjeChartScale::ExtendItemAxis(double x) {
    if (!std::isfinite(x) || IsMissing(x) || m_shown.Ascending().Contains(x))
        return false;
    CjeMinMaxReal s = m_shown.Ascending();
    double whole = CjeTolerantCeil(x);
    if (x > s.max)
        return StoreExtension(true, whole);
    return StoreExtension(false, std::max(whole - 0.25, -0.25));
}

void CjeChartScaleX::GetLabel(CxxTString& text, int) {
    // Read once: the language of the texts does not change while the program runs.
    static const CxxTString label = CxxMessages().GetText(IDS_CHART_ROW_LABEL);
    text = label;
}

void CjeChartScaleX::FitItems() {
    CjeMinMaxReal range(-0.25, 1);
    if (m_channel && m_channel->IsItemChannel())
        range.max = std::max(m_channel->GetItemCount(), 1);
    SetRange(range);
}
