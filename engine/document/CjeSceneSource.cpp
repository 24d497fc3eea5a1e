/*
 * Answers a scene's questions about colour, decimals, name and units from the bound channel, read
 * afresh at each call, with a fallback when none is bound. The archive part also supplies the
 * channel check that CjeTableColumn uses.
 */
#include "engine/document/CjeSceneSource.h"

#include "core/CxxArchive.h"
#include "engine/document/CjeChannel.h"

CjeSceneSource::~CjeSceneSource() = default;

CxxDynamic& CjeSceneSource::Creator() {
    return CxxDynamicCreator<CjeSceneSource>::Instance("CjeSceneSource");
}

void CjeExchangeOwnerChannel(CxxArchive& ar, CjeChannel*& channel) {
    if (ar.IsStoring()) {
        // The archive's own error is kept if it has one; the format error only fills in.
        if (!ArchiveWriteObjectPtr(ar, channel))
            ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorFormat);
        return;
    }
    CjeChannel* read = nullptr;
    bool isNew = false;
    ArchiveReadObjectPtr(ar, read, &isNew);
    if (read && isNew) {
        delete read;
        ar.Fail(CxxArchive::kErrorFormat);
    }
    // An unbound part accepts the channel read, null included; a bound one refuses null as well as
    // a different channel.
    if (channel && read != channel)
        ar.Fail(CxxArchive::kErrorFormat);
    channel = read;
}

void CjeSceneSource::Serialize(CxxArchive& ar) {
    int version = ar.SerializeClass(Creator());
    if (version >= 2 && !ArchiveRegisterObject(ar, this))
        ar.Fail(ar.GetError() ? ar.GetError() : CxxArchive::kErrorMemory);
    CjrSceneSource::Serialize(ar);
    CjeExchangeOwnerChannel(ar, m_channel);
}

std::int32_t CjeSceneSource::GetColour() {
    return m_channel ? m_channel->m_colour : kNoColour;
}

std::int32_t CjeSceneSource::GetDecimals() {
    // The fallback is 1 here, whereas CjeScale falls back to 0.
    return m_channel ? m_channel->m_decimals : 1;
}

void CjeSceneSource::GetName(CxxTString& text) {
    text = m_channel ? m_channel->GetName() : CxxTString();
}

void CjeSceneSource::GetUnits(CxxTString& text) {
    text = m_channel ? m_channel->GetUnits() : CxxTString();
}
