/*
 * Hands the interface face to the start-up record and loads both halves of the profile.
 */
#include "engine/document/settings/CjeProfile.h"

CjeProfile::CjeProfile(CjeInterfaceProfile& face) : m_auto(face) {}

CjeProfile::~CjeProfile() = default;

void CjeProfile::Load() {
    m_user.Load();
    m_auto.Load();
}
