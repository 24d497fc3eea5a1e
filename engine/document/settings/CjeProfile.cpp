#include "engine/document/settings/CjeProfile.h"

CjeProfile::CjeProfile() = default;

CjeProfile::~CjeProfile() = default;

void CjeProfile::Load() {
    m_user.Load();
    m_auto.Load();
}
