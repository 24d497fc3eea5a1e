/*
 * Stores a table column's value and flags along with a reference to its channel, and looks up
 * name, units and colour through that channel at each call, so the column keeps no copy that could
 * go stale.
 */
#include "engine/document/CjeTableColumn.h"

#include "core/CxxArchive.h"
#include "engine/document/CjeChannel.h"
#include "engine/document/CjeSceneSource.h"

namespace {
const CxxTString& Empty() {
    // The getters return references, so the fallback text must outlive the call; a temporary would
    // leave the caller with a dangling one.
    static const CxxTString empty;
    return empty;
}
} // namespace

CjeTableColumn::~CjeTableColumn() = default;

CxxDynamic& CjeTableColumn::Creator() {
    return CxxDynamicCreator<CjeTableColumn>::Instance("CjeTableColumn");
}

void CjeTableColumn::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    if (version >= 2 && !ArchiveRegisterObject(ar, this))
        ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
    CjeExchangeOwnerChannel(ar, m_channel);
    ar.Exchange(m_value, m_flags);
}

const CxxTString& CjeTableColumn::GetReferencedName() const {
    return m_channel ? m_channel->GetName() : Empty();
}

const CxxTString& CjeTableColumn::GetReferencedUnits() const {
    return m_channel ? m_channel->GetUnits() : Empty();
}

std::int32_t CjeTableColumn::GetReferencedColour() const {
    return m_channel ? m_channel->m_colour : 0x2000000;
}

bool CjeTableColumn::IsTextColumn() const {
    return m_channel && m_channel->GetKind() == 11;
}
