// The per-user profile the engine keeps between runs: the user's choices and the record of
// how the program was left. It lives in the engine globals.
#pragma once

#include "engine/document/settings/CjeProfileAuto.h"
#include "engine/document/settings/CjeProfileUser.h"

class CjeProfile {
public:
    // The interface layer answers its own entries of the start-up record; it outlives the
    // profile.
    explicit CjeProfile(CjeInterfaceProfile& face);
    virtual ~CjeProfile();

    // The user's choices, then the start-up record.
    void Load();

    CjeProfileUser m_user;
    CjeProfileAuto m_auto;
};
