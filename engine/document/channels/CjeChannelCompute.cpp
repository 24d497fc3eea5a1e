// The monitor's entry to the analysis read-outs: one record, dispatched by kind to the
// operations every channel shares.
#include "engine/document/channels/CjeChannel.h"

// The record's cursor fields are copied into a pair, and the kind picks the read-out that works on
// it. A kind outside 2 to 9 gives the missing value, not an error.
double CjeChannel::ComputeAnalysis(const CjeAnalysisRecord& record) {
    CjeCursorPair pair;
    pair.order = record.order;
    pair.firstItem = record.firstItem;
    pair.secondItem = record.secondItem;
    pair.firstPosition = record.firstPosition;
    pair.secondPosition = record.secondPosition;
    switch (record.kind) {
    case 2:
        return GetSecondValue(pair);
    case 3:
        return GetChangeOfPair(pair);
    case 4:
        return GetLocalGradientOfPair(pair);
    case 5:
        return GetRatioOfPair(pair);
    case 6:
        return GetAreaOfPair(pair);
    case 7:
        return GetGradientOfPair(pair);
    case 8:
        return GetAverageOfPair(pair);
    case 9:
        return GetStepsOfPair(pair);
    default:
        return kMissingValue;
    }
}

// Results travel back in the record itself: the low end in result, the high end in result2. Kind 6
// asks for the lobe area here, while ComputeAnalysis takes the area of the pair for the same
// number.
void CjeChannel::ComputeAnalysisRange(CjeAnalysisRecord& record) {
    CjeAnalysisRange range;
    range.order = record.order;
    range.reference = record.anchorPosition;
    range.first = record.firstValid;
    range.end = record.endValid;
    range.type = record.kind;
    switch (record.kind) {
    case 4:
        GetLocalGradientRange(range);
        break;
    case 5:
        GetRatioRange(range);
        break;
    case 6:
        GetLobeAreaRange(range);
        break;
    case 7:
        GetGradientRange(range);
        break;
    default:
        // Kinds 2, 3, 8 and 9 also land here, so both results become the missing value.
        range.low = range.high = kMissingValue;
        break;
    }
    record.result = range.low;
    record.result2 = range.high;
}
