/*
 * Reads and writes the user's choices, the fonts and the timespan through their own classes and
 * the plain numbers as entries of the "Option" section. Load corrects outdated or oversized
 * numbers in memory only; Save writes what the members hold, so a corrected number reaches the
 * profile at the next save.
 */
#include "engine/document/settings/CjeProfileUser.h"

#include "platform/system/Profile.h"

namespace {
const char16_t kOption[] = u"Option";
const char16_t kTimespan[] = u"Timespan";

// Passing the current value as the default lets a missing entry leave the member alone.
std::int32_t ReadInt(const char16_t* entry, std::int32_t current) {
    return static_cast<std::int32_t>(AfxGetProfile().GetInt(kOption, entry, current));
}
} // namespace

CjeProfileUser::CjeProfileUser() = default;

CjeProfileUser::~CjeProfileUser() = default;

void CjeProfileUser::Load() {
    m_fonts.Load();
    m_timespan.LoadFromProfile(kTimespan);
    m_label = ReadInt(u"Label", m_label);
    m_toolbarSize = ReadInt(u"ToolbarSize", m_toolbarSize);
    m_scopeMaxItems = ReadInt(u"ScopeMaxItems", m_scopeMaxItems);
    if (m_toolbarSize == 6)
        m_toolbarSize = 0;
    else if (m_toolbarSize == 7)
        m_toolbarSize = 4;
    // A stored 20000 becomes 10001, while 10001 itself stays.
    if (m_scopeMaxItems > kMaxScopeMaxItems)
        m_scopeMaxItems = kMaxScopeMaxItems;
}

void CjeProfileUser::Save() const {
    m_fonts.Save();
    m_timespan.SaveToProfile(kTimespan);
    CProfile& profile = AfxGetProfile();
    profile.WriteInt(kOption, u"Label", m_label);
    profile.WriteInt(kOption, u"ToolbarSize", m_toolbarSize);
    profile.WriteInt(kOption, u"ScopeMaxItems", m_scopeMaxItems);
}

void CjeProfileUser::Reset() {
    m_fonts.ResetDefaults();
    m_timespan.ResetBlock();
    m_label = kDefaultLabel;
    m_toolbarSize = kDefaultToolbarSize;
    m_scopeMaxItems = kDefaultScopeMaxItems;
}
