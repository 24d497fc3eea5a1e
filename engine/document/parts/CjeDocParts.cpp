#include "engine/document/parts/CjeDocParts.h"

#include "core/CxxNumberFormat.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"

#include <cmath>

void CjeMediaPart::Empty() {
    DeleteAll();
}

double CjeLoggerPart::TimingStoredResult(int, int, int) const {
    return kMissingValue;
}

double CjeLoggerPart::TimingCurrentResult(const CjeChannel*) const {
    return kMissingValue;
}

double CjeLoggerPart::TimingStoredTime(int, int) const {
    return kMissingValue;
}

CxxTString CjeMonitorPart::SlotUnits(CjeChannel* channel) {
    return channel ? channel->GetUnits() : CxxTString();
}

double CjeCursorPart::GetSnapDistance(CjeChannel* channel) {
    if (!channel)
        return 0.0;
    if (channel->IsItemChannel() || (channel->IsTimeChannel() && !channel->HasIrregularTimes())) {
        const CjeSpan& span = channel->GetSpan();
        // With the default span of 4 and a scaled interval of -0.5 the width is 4, as fabs drops
        // the sign.
        return 2.0 * m_gradientSpan * std::fabs(ScaleByRatio(span.step, span.numerator, span.denominator));
    }
    // 1 percent of a range spanning 200 gives 2.
    return m_gradientPercent / 100.0 * std::fabs(channel->GetScale().GetDefaultRange().Span());
}
