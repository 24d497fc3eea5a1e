/*
 * Builds the online sample settings in two layers: the constructor takes each text from the string
 * table or from a built-in fallback, and Load then lays the profile's values over them. What the
 * members hold when Load runs serves as the default, so Load changes only what the profile
 * supplies.
 */
#include "media/CaaOnlineSettings.h"

#include "platform/system/Profile.h"
#include "resources/resource.h"

namespace {

CxxTString SettingText(UINT id, const char16_t* fallback) {
    CxxTString text;
    if (!text.LoadResourceText(id))
        text = fallback;
    return text;
}

void LoadText(CProfile& profile, const char16_t* entry, CxxTString& value) {
    std::u16string text = profile.GetString(u"Option", entry, u"");
    if (!text.empty())
        value = CxxTString(text);
}

} // namespace

CaaOnlineSettings::CaaOnlineSettings()
    : m_firstAddress(SettingText(IDS_ONLINE_URL, u"https://samples.example.com/upex/index.txt")),
      m_secondAddress(SettingText(IDS_ONLINE_URL_SECOND, u"https://samples.example.org/upex/index.txt")),
      m_subFolder(SettingText(IDS_ONLINE_DIR, u"upexs")),
      m_indexName(SettingText(IDS_ONLINE_INDEX, u"index.txt")) {}

void CaaOnlineSettings::Load(CProfile& profile) {
    LoadText(profile, u"OnlineURL", m_firstAddress);
    LoadText(profile, u"OnlineDir", m_subFolder);
    LoadText(profile, u"OnlineIndex", m_indexName);
    // The current flag goes in as the default, and any non-zero number reads as true.
    m_autoDownload = profile.GetInt(u"Option", u"OnlineAutoDownload", m_autoDownload ? 1 : 0) != 0;
    m_clearOnExit = profile.GetInt(u"Option", u"OnlineClearOnExit", m_clearOnExit ? 1 : 0) != 0;
}
