/*
 * Moves the start-up record between memory and the user's profile. The constructor fills the
 * online texts from a new CaaOnlineSettings; Load asks the interface face for its entries, reads
 * the flags and takes the online values through that same class. Save writes the interface
 * entries, the two start-up flags and the mode, but not the online values.
 */
#include "engine/document/settings/CjeProfileAuto.h"

#include "media/CaaOnlineSettings.h"
#include "platform/system/Profile.h"

namespace {
const char16_t kStartup[] = u"Startup";
const char16_t kDocument[] = u"Document";

// The flag is passed as 1 or 0 to serve as the default, so a true flag without an entry comes back
// true.
bool ReadFlag(const char16_t* section, const char16_t* entry, bool current) {
    return AfxGetProfile().GetInt(section, entry, current ? 1 : 0) != 0;
}
} // namespace

CjeProfileAuto::CjeProfileAuto(CjeInterfaceProfile& face) : m_face(face) {
    CaaOnlineSettings online;
    m_onlineUrl = online.m_firstAddress;
    m_onlineUrlDefault = online.m_secondAddress;
    m_onlineDir = online.m_subFolder;
    m_onlineIndex = online.m_indexName;
}

CjeProfileAuto::~CjeProfileAuto() = default;

void CjeProfileAuto::Load() {
    m_face.InterfaceProfile(false);
    m_showNew = ReadFlag(kStartup, u"ShowNew", m_showNew);
    m_createMyDocs = ReadFlag(kStartup, u"CreateMyDocs", m_createMyDocs);
    m_documentMode = static_cast<std::int32_t>(AfxGetProfile().GetInt(kDocument, u"Mode", m_documentMode));
    // The online values are read as the document chooser reads them, so the two never
    // disagree about where the samples are.
    CaaOnlineSettings online;
    // The flags set now go in first; otherwise Load would start from those of a new object.
    online.m_autoDownload = m_onlineAutoDownload;
    online.m_clearOnExit = m_onlineClearOnExit;
    online.Load(AfxGetProfile());
    m_onlineAutoDownload = online.m_autoDownload;
    m_onlineClearOnExit = online.m_clearOnExit;
    m_onlineUrl = online.m_firstAddress;
    m_onlineUrlDefault = online.m_secondAddress;
    m_onlineDir = online.m_subFolder;
    m_onlineIndex = online.m_indexName;
    m_documentMode = kDefaultDocumentMode;
}

void CjeProfileAuto::Save() const {
    m_face.InterfaceProfile(true);
    CProfile& profile = AfxGetProfile();
    profile.WriteInt(kStartup, u"ShowNew", m_showNew ? 1 : 0);
    profile.WriteInt(kStartup, u"CreateMyDocs", m_createMyDocs ? 1 : 0);
    profile.WriteInt(kDocument, u"Mode", m_documentMode);
}
