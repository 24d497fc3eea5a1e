/*
 * Reads and writes a function's settings by layout version, and lets an owner ask for or clear the
 * channels it names, which it does not own.
 */
#include "engine/document/channels/CjeFunction.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"

#include <algorithm>

namespace {

void ExchangeChannel(CxxArchive& ar, CjeChannel*& channel) {
    if (ar.IsStoring()) {
        ArchiveWriteObjectPtr(ar, channel);
    } else {
        ArchiveReadReference(ar, channel);
    }
}

} // namespace

CxxDynamic& CjeFunction::Creator() {
    return CxxDynamicCreator<CjeFunction>::Instance("CjeFunction");
}

void CjeFunction::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    if (ar.IsLoading()) {
        // Set before the version checks, since only version 5 reads them; an object loaded a
        // second time would otherwise keep its former x0.
        x0 = 0;
        x0Text = u"0";
    }
    if (version >= 2) {
        ar.Exchange(lineKind, functionKind);
        ExchangeChannel(ar, xChannel);
        ExchangeChannel(ar, yChannel);
        ar.Exchange(a, b, c, aText, bText, cText, xRange, yRange, wholeRange);
        ExchangeChannel(ar, thirdChannel);
    }
    if (version >= 3) {
        ar.Exchange(smoothingPasses);
        // Limits a damaged count: 5000 becomes 1000 and -3 becomes 0.
        if (ar.IsLoading())
            smoothingPasses = std::clamp(smoothingPasses, 0, kMaxSmoothingPasses);
    } else if (ar.IsLoading()) {
        smoothingPasses = 0;
    }
    if (version >= 4) {
        ar.Exchange(optionA, optionB, flagC);
    } else if (ar.IsLoading()) {
        optionA = 0;
        optionB = 0;
        // Needs functionKind, so it must follow the version 2 fields; kind 4 gives 1, kind 9 gives
        // 0.
        flagC = DefaultFlagC(functionKind);
    }
    if (version >= 5)
        ar.Exchange(x0, x0Text);
}

bool CjeFunction::UsesChannel(const CjeSOB* channel) const {
    // The null test matters because an unset channel pointer would otherwise match a null
    // argument.
    return channel && (xChannel == channel || yChannel == channel || thirdChannel == channel);
}

void CjeFunction::ForgetChannel(const CjeSOB* channel) {
    if (!channel)
        return;
    if (xChannel == channel)
        xChannel = nullptr;
    if (yChannel == channel)
        yChannel = nullptr;
    if (thirdChannel == channel)
        thirdChannel = nullptr;
}
