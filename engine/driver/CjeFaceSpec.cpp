/*
 * Carries the choice of interface, port and prompt flag between a specification object and its two
 * stores, the archive and the "Interface" section of the profile. The constructor gives a complete
 * default, and loading from the profile lays the stored values over whatever the object holds, so
 * a default object can be loaded straight away. The opening mark shares that section but belongs
 * to no object: it is set and read on its own.
 */
#include "engine/driver/CjeFaceSpec.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "platform/system/Profile.h"

#include <cstring>

namespace {
const char16_t kSection[] = u"Interface";
}

CxxDynamic& CjeFaceSpec::Creator() {
    return CxxDynamicCreator<CjeFaceSpec>::Instance("CjeFaceSpec");
}

CjeFaceSpec::CjeFaceSpec() {
    // The records are cleared before their init functions run, so that no field those leave alone
    // holds a stray value.
    std::memset(&m_handshake, 0, sizeof m_handshake);
    std::memset(&m_faceInfo, 0, sizeof m_faceInfo);
    std::memset(&m_port, 0, sizeof m_port);
    InitFaceInfoRecord(&m_faceInfo);
    InitPortRecord(&m_port);
}

CjeFaceSpec::CjeFaceSpec(const CjeFaceSpec& other) = default;

CjeFaceSpec& CjeFaceSpec::operator=(const CjeFaceSpec& other) = default;

CjeFaceSpec::~CjeFaceSpec() = default;

void CjeFaceSpec::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    ar.Exchange(m_faceInfo.interfaceId, m_faceInfo.version);
    if (ar.IsStoring()) {
        ar.WriteTString(GetPortName());
        ar.Exchange(m_port.kind, m_port.number);
        ar.WriteByte(m_prompt ? 1 : 0);
        return;
    }
    CxxTString name;
    ar.ReadTString(name);
    SetRecordText(m_port.name, name);
    // In a version 1 archive the prompt byte follows the port name directly; reading a kind and
    // number there would consume it.
    if (version >= 2) {
        ar.Exchange(m_port.kind, m_port.number);
    } else {
        m_port.kind = 1;
        m_port.number = 0;
    }
    m_prompt = ar.ReadByte() != 0;
}

CjeFaceSpec CjeFaceSpec::NoInterface() {
    CjeFaceSpec spec;
    spec.m_faceInfo.interfaceId = kNoInterfaceId;
    return spec;
}

void CjeFaceSpec::SetOpeningMark(bool on) {
    CProfile& profile = AfxGetProfile();
    if (on)
        profile.WriteInt(kSection, u"Opening", 1);
    else
        profile.DeleteEntry(kSection, u"Opening");
}

bool CjeFaceSpec::HasOpeningMark() {
    return AfxGetProfile().GetInt(kSection, u"Opening", 0) != 0;
}

void CjeFaceSpec::WriteToProfile() const {
    CProfile& profile = AfxGetProfile();
    profile.WriteInt(kSection, u"ID", m_faceInfo.interfaceId);
    profile.WriteInt(kSection, u"Version", m_faceInfo.version);
    // Only for the messages of a later start that finds no driver offering this interface:
    // the number alone would name nothing the user knows.
    profile.WriteString(std::u16string_view(kSection), u"Name", GetInterfaceName());
    profile.WriteString(std::u16string_view(kSection), u"Port", GetPortName());
    profile.WriteInt(kSection, u"PortType", m_port.kind);
    profile.WriteInt(kSection, u"PortNum", m_port.number);
    profile.WriteInt(kSection, u"Prompt", m_prompt ? 1 : 0);
}

// Each current value is passed as the default of its own read: a section holding only ID changes
// the interface number and leaves name, port and prompt alone.
void CjeFaceSpec::LoadFromProfile() {
    CProfile& profile = AfxGetProfile();
    m_faceInfo.interfaceId =
        static_cast<std::int32_t>(profile.GetInt(kSection, u"ID", m_faceInfo.interfaceId));
    m_faceInfo.version = static_cast<std::int32_t>(profile.GetInt(kSection, u"Version", m_faceInfo.version));
    SetRecordText(m_faceInfo.name, profile.GetString(kSection, u"Name", GetInterfaceName()));
    SetRecordText(m_port.name, profile.GetString(kSection, u"Port", GetPortName()));
    m_port.kind = static_cast<std::int32_t>(profile.GetInt(kSection, u"PortType", m_port.kind));
    m_port.number = static_cast<std::int32_t>(profile.GetInt(kSection, u"PortNum", m_port.number));
    m_prompt = profile.GetInt(kSection, u"Prompt", m_prompt ? 1 : 0) != 0;
}
