// The interface layer as the engine globals hold it for the whole run: the driver list,
// the profile's default specification and default timespan, and the face. While one is up
// it is what GetInterfaceLink() answers, the engine tick polls its link, rediscovery fills
// its driver list, the profile's "Interface" section reads and writes its default, and the
// drivers' scope sweeps reach its face.
#pragma once

#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeDrivers.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeFaceSpec.h"
#include "engine/records/CjdTimespan.h"

class CjeInterface {
public:
    CjeInterface();
    CjeInterface(const CjeInterface&) = delete;
    CjeInterface& operator=(const CjeInterface&) = delete;
    ~CjeInterface();

    // The application and its dialogs (either may be null). The engine globals, when there
    // are any, must outlive the interface layer: the face reads their profile's timespan.
    void SetApp(CjeFaceApp* app, CjeFaceDialogs* dialogs);

    static CjeInterface* Get();

    CjeDrivers m_drivers;
    CjeFaceSpec m_defaultSpec;
    // The default timespan while there are no engine globals, whose profile keeps the user's.
    CjdTimespan m_defaultTimespan;
    CjeFace m_face;

private:
    CjeInterface* m_previous = nullptr;
};

// The face of the interface layer that is up: the program's own, which its document services
// hand to each document (the engine's parts reach it only through their document); null
// when no layer is up.
CjeFace* GetInterfaceLink();

// The globals' parts this library answers: the link poll, the driver list and the profile
// entries of the interface layer that is up (none of them has anything to do while none
// is). The timing catalogue and the formula texts belong to libraries above this one, which
// complete the parts (CjeEngineParts).
class CjeInterfaceParts : public CjeGlobalParts {
public:
    void PollLink() override;
    void DiscoverDrivers() override;
    void InterfaceProfile(bool storing) override;
};
