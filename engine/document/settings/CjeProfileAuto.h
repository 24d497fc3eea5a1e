// The profile's record of how the program was left: the interface choice, the start-up
// choices, the logging mode between documents and the online sample settings.
#pragma once

#include "core/CxxTString.h"

#include <cstdint>

// The interface layer's part of the record, which its connection specification answers.
class CjeInterfaceProfile {
public:
    virtual ~CjeInterfaceProfile() = default;
    // Reads (storing false) or writes (storing true) the interface choice in the profile's
    // "Interface" section.
    virtual void InterfaceProfile(bool storing) = 0;
};

class CjeProfileAuto {
public:
    static constexpr std::int32_t kDefaultDocumentMode = 2;

    // The online texts start as the string table gives them. The interface's entries are
    // read and written with the rest; `face` outlives the record.
    explicit CjeProfileAuto(CjeInterfaceProfile& face);
    virtual ~CjeProfileAuto();

    // Values missing from the profile keep what is set now; any non-zero flag is on, an
    // empty online text keeps its default. Every run begins in the default logging mode,
    // whatever mode the last one ended in.
    void Load();
    // What exit leaves for the next start: the interface choice, "ShowNew" and
    // "CreateMyDocs" as 0 or 1, and the logging mode.
    void Save() const;

    std::int32_t m_documentMode = kDefaultDocumentMode;
    bool m_showNew = true;
    bool m_createMyDocs = true;
    bool m_onlineAutoDownload = true;
    bool m_onlineClearOnExit = false;
    CxxTString m_onlineUrl;
    CxxTString m_onlineUrlDefault;
    CxxTString m_onlineDir;
    CxxTString m_onlineIndex;

private:
    CjeInterfaceProfile& m_face;
};
