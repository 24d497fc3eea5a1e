/*
 * Checks that a new settings object starts with built-in values and that Load replaces just those
 * for which the profile holds a usable entry, leaving the rest as they were.
 */
#include "media/CaaOnlineSettings.h"

#include "platform/system/Profile.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

TEST(OnlineSettings, DefaultsComeFromTheStringTableAndTheProfileOverridesThem) {
    CaaOnlineSettings settings;
    EXPECT_EQ(settings.m_firstAddress, u"https://samples.example.com/upex/index.txt");
    EXPECT_EQ(settings.m_secondAddress, u"https://samples.example.org/upex/index.txt");
    EXPECT_EQ(settings.m_subFolder, u"upexs");
    EXPECT_EQ(settings.m_indexName, u"index.txt");
    EXPECT_TRUE(settings.m_autoDownload);
    EXPECT_FALSE(settings.m_clearOnExit);

    TempDir dir;
    CProfile profile(dir.file("uPEXa.ini"));
    profile.WriteString(u"Option", u"OnlineURL", u"https://mirror.example.net/i.txt");
    profile.WriteString(u"Option", u"OnlineDir", u""); // empty keeps the default
    profile.WriteInt(u"Option", u"OnlineAutoDownload", 0);
    profile.WriteInt(u"Option", u"OnlineClearOnExit", 1);
    // No entry exists for the second address, so it must stay as it was. The empty folder text
    // counts as absent, while the stored 0 is a real value and turns downloading off.
    settings.Load(profile);
    EXPECT_EQ(settings.m_firstAddress, u"https://mirror.example.net/i.txt");
    EXPECT_EQ(settings.m_secondAddress, u"https://samples.example.org/upex/index.txt");
    EXPECT_EQ(settings.m_subFolder, u"upexs");
    EXPECT_FALSE(settings.m_autoDownload);
    EXPECT_TRUE(settings.m_clearOnExit);
}
