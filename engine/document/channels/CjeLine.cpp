#include "engine/document/channels/CjeLine.h"

#include "core/CxxArchive.h"

CjeLine::~CjeLine() = default;

CxxDynamic& CjeLine::Creator() {
    return CxxDynamicCreator<CjeLine>::Instance("CjeLine");
}

void CjeLine::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    CjeChRoot::Serialize(ar);
    if (version >= 2) {
        ar.Exchange(function, preparedKind);
    }
    if (ar.IsLoading()) {
        // The points were not stored, so whatever kind they were made for is gone.
        preparedKind = 0;
        points.clear();
        valid = false;
    }
}
