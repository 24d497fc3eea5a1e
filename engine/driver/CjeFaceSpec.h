// Names one interface connection: the driver library, the words its handshake returned,
// the interface type and the port, and whether to ask for the interface at start. The face,
// the profile's default and every document hold one.
#pragma once

#include "core/CxxFileSpec.h"
#include "engine/records/CjdRecords.h"

class CxxArchive;
class CxxDynamic;

class CjeFaceSpec {
public:
    // The example-data interface on no port, no driver, prompt off.
    CjeFaceSpec();
    CjeFaceSpec(const CjeFaceSpec& other);
    CjeFaceSpec& operator=(const CjeFaceSpec& other);
    virtual ~CjeFaceSpec();

    // Version 2: interface ID, version, port name, port kind and number, prompt. Loading
    // version 1 gives port kind 1 and number 0. Nothing else is stored: the driver path and
    // handshake stay as they were.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // The "Interface" section of the profile.
    void WriteToProfile() const;
    // Reads that section back; values missing from it keep what is set now.
    void LoadFromProfile();

    // The None interface (the example data, which needs no hardware) is what a start falls
    // back to when the chosen interface failed to open; no interface at all when the None
    // interface itself failed. Nothing is opened for no interface, and the profile keeps it
    // until the user chooses again.
    static constexpr std::int32_t kNoneInterfaceId = 7;
    static constexpr std::int32_t kNoInterfaceId = -1;
    static CjeFaceSpec NoInterface();
    bool IsNoInterface() const { return m_faceInfo.interfaceId == kNoInterfaceId; }
    bool IsNoneInterface() const { return m_faceInfo.interfaceId == kNoneInterfaceId; }
    // The mark a start keeps in the profile while it opens the interface: found by the
    // next start, it says that the program ended inside that open.
    static void SetOpeningMark(bool on);
    static bool HasOpeningMark();

    CxxTString GetInterfaceName() const { return CxxTString(RecordText(m_faceInfo.name)); }
    CxxTString GetPortName() const { return CxxTString(RecordText(m_port.name)); }

    CxxFileSpec m_driverFile;
    DriverHandshakeRecord m_handshake;
    FaceInfoRecord m_faceInfo;
    PortRecord m_port;
    bool m_prompt = false;
};
