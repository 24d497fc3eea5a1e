/*
 * Checks how profile records move between memory and a profile file, in both directions. The
 * fixture points the one shared profile at a temporary file, so a test can write raw entries and
 * load a record from them, or save a record and look at the entries it left. A recording class
 * takes the interface layer's place and notes the direction of each call it gets.
 */
#include "engine/document/settings/CjeProfile.h"

#include "platform/system/Profile.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The profile in a temporary file for one test.
class ProfileFile : public testing::Test {
protected:
    // The old path is taken in the initializer list, before the body redirects the shared profile;
    // read any later it would be the temporary path, and the restore would do nothing.
    ProfileFile() : previous(AfxGetProfile().GetPath()) { AfxGetProfile().SetPath(dir.file("uPEXa.ini")); }
    // This body runs before the members are destroyed, so the profile has left the temporary
    // folder by the time dir goes.
    ~ProfileFile() override { AfxGetProfile().SetPath(previous); }

    static CProfile& Profile() { return AfxGetProfile(); }
    static CxxTString FontText(const CxxFontSpec& font) {
        CxxTString text;
        font.ToText(text);
        return text;
    }

    TempDir dir;
    std::string previous;
};

// The interface layer's entries, as the record asks for them.
class RecordingInterface : public CjeInterfaceProfile {
public:
    void InterfaceProfile(bool storing) override { calls.push_back(storing ? "write" : "read"); }
    std::vector<std::string> calls;
};

TEST_F(ProfileFile, UserValuesAreMappedAsOlderVersionsStoredThem) {
    // Toolbar sizes 6 and 7 load as 0 and 4 while 5 passes through, and item counts above 10001
    // are cut to it, so 20000 loads as 10001. Label has no such mapping and keeps its 9.
    struct Case {
        const char16_t* entry;
        std::optional<int> stored; // none: missing from the profile
        std::int32_t expected;
    } cases[] = {
        {u"ToolbarSize", 6, 0},
        {u"ToolbarSize", 7, 4},
        {u"ToolbarSize", 5, 5},
        {u"ToolbarSize", std::nullopt, 3},
        {u"ScopeMaxItems", 20000, 10001},
        {u"ScopeMaxItems", 10001, 10001},
        {u"ScopeMaxItems", 1, 1},
        {u"ScopeMaxItems", std::nullopt, 3},
        {u"Label", 0, 0},
        {u"Label", 9, 9},
        {u"Label", std::nullopt, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.entry) + " " + (c.stored ? std::to_string(*c.stored) : "missing"));
        // Without this the entry of the case before would survive: the missing ToolbarSize case
        // would read the 5 written just before it instead of keeping 3.
        Profile().DeleteSection(u"Option");
        if (c.stored)
            Profile().WriteInt(u"Option", c.entry, *c.stored);
        CjeProfileUser user;
        // The values in place before reading are what a missing value keeps.
        user.m_label = user.m_toolbarSize = user.m_scopeMaxItems = 3;
        user.Load();
        // One side is made a std::u16string so that the characters are compared; two plain
        // pointers would be compared by address.
        std::int32_t got = c.entry == std::u16string(u"Label")         ? user.m_label
                           : c.entry == std::u16string(u"ToolbarSize") ? user.m_toolbarSize
                                                                       : user.m_scopeMaxItems;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ProfileFile, UserSaveThenLoadRestoresEveryValueAndResetTheDefaults) {
    CjeProfileUser saved;
    saved.m_label = 2;
    saved.m_toolbarSize = 4;
    saved.m_scopeMaxItems = 5000;
    ASSERT_TRUE(saved.m_timespan.SetByItemPeriod(-1000, 250, 41));
    saved.m_timespan.m_block.axisMax = 0.5;
    for (int i = 0; i < CjeProfileFonts::kFontCount; ++i) {
        CxxFontSpec& font = saved.m_fonts.GetFont(i);
        // Sizes run 90, 100, 110 and weights 100, 200, 300 and so on, so no two fonts are alike
        // and one stored in another's section shows up below.
        font.m_size = 90 + 10 * i;
        font.m_logFont.lfWeight = 100 * (i + 1);
    }
    saved.Save();
    for (int i = 0; i < CjeProfileFonts::kFontCount; ++i)
        EXPECT_TRUE(Profile().HasEntry(CjeProfileFonts::SectionName(i), u"Font5")) << i;
    EXPECT_EQ(Profile().GetInt(u"Option", u"ToolbarSize", 0), 4u);

    CjeProfileUser loaded;
    loaded.Load();
    EXPECT_EQ(loaded.m_label, 2);
    EXPECT_EQ(loaded.m_toolbarSize, 4);
    EXPECT_EQ(loaded.m_scopeMaxItems, 5000);
    EXPECT_TRUE(Profile().HasEntry(u"Timespan", u"ItemPeriod"));
    EXPECT_TRUE(loaded.m_timespan.Equals(saved.m_timespan));
    EXPECT_EQ(loaded.m_timespan.m_block.axisMax, 0.5);
    for (int i = 0; i < CjeProfileFonts::kFontCount; ++i)
        EXPECT_EQ(FontText(loaded.m_fonts.GetFont(i)), FontText(saved.m_fonts.GetFont(i))) << i;

    // The record holds 2, 4 and 5000 at this point, so the defaults must really replace loaded
    // values; fresh, which never loads, supplies the constructor's own values to compare with.
    loaded.Reset();
    const CjeProfileUser fresh;
    EXPECT_EQ(loaded.m_label, 1);
    EXPECT_EQ(loaded.m_toolbarSize, 1);
    EXPECT_EQ(loaded.m_scopeMaxItems, 1001);
    EXPECT_TRUE(loaded.m_timespan.Equals(fresh.m_timespan));
    for (int i = 0; i < CjeProfileFonts::kFontCount; ++i)
        EXPECT_EQ(FontText(loaded.m_fonts.GetFont(i)), FontText(fresh.m_fonts.GetFont(i))) << i;
    const CxxFontSpec& heading = loaded.m_fonts.GetFont(CjeProfileFonts::kChartHeading);
    EXPECT_EQ(heading.m_size, 120);
    EXPECT_EQ(heading.m_defaultSize, 120);
    EXPECT_NE(loaded.m_fonts.GetFont(CjeProfileFonts::kChart).m_size, 120);
}

TEST_F(ProfileFile, AutoLoadReadsFlagsAndOnlineTextsAndAlwaysStartsInTheDefaultMode) {
    RecordingInterface face;
    // The stored 0 and the 1 set in memory both differ from the expected 2, so neither can be the
    // source of the mode after loading.
    Profile().WriteInt(u"Document", u"Mode", 0);
    Profile().WriteInt(u"Startup", u"ShowNew", 0);
    Profile().WriteInt(u"Startup", u"CreateMyDocs", 5);
    Profile().WriteInt(u"Option", u"OnlineAutoDownload", 0);
    Profile().WriteInt(u"Option", u"OnlineClearOnExit", 5);
    Profile().WriteString(u"Option", u"OnlineDir", u"");
    Profile().WriteString(u"Option", u"OnlineIndex", u"list.txt");
    Profile().WriteString(u"Option", u"OnlineURL", u"https://samples.example.net/list.txt");

    CjeProfileAuto automatic(face);
    automatic.m_documentMode = 1;
    automatic.m_createMyDocs = false;
    automatic.Load();
    EXPECT_EQ(face.calls, std::vector<std::string>{"read"});
    EXPECT_EQ(automatic.m_documentMode, 2);
    EXPECT_FALSE(automatic.m_showNew);
    EXPECT_TRUE(automatic.m_createMyDocs); // any non-zero value is on
    EXPECT_FALSE(automatic.m_onlineAutoDownload);
    EXPECT_TRUE(automatic.m_onlineClearOnExit);
    EXPECT_EQ(automatic.m_onlineDir, u"upexs"); // an empty text keeps the default
    EXPECT_EQ(automatic.m_onlineIndex, u"list.txt");
    EXPECT_EQ(automatic.m_onlineUrl, u"https://samples.example.net/list.txt");
    EXPECT_EQ(automatic.m_onlineUrlDefault, u"https://samples.example.org/upex/index.txt");

    // Values missing from the profile keep what is set.
    Profile().DeleteSection(u"Startup");
    Profile().DeleteSection(u"Option");
    automatic.m_showNew = false;
    automatic.m_onlineClearOnExit = true;
    automatic.Load();
    EXPECT_FALSE(automatic.m_showNew);
    EXPECT_TRUE(automatic.m_createMyDocs);
    EXPECT_TRUE(automatic.m_onlineClearOnExit);
    EXPECT_EQ(automatic.m_onlineUrl, u"https://samples.example.com/upex/index.txt");
}

TEST_F(ProfileFile, AutoSaveWritesTheStartupRecord) {
    RecordingInterface face;
    CjeProfileAuto automatic(face);
    automatic.m_showNew = false;
    automatic.m_createMyDocs = true;
    automatic.m_documentMode = 1;
    automatic.Save();
    EXPECT_EQ(face.calls, std::vector<std::string>{"write"});
    // The fallback 7 is neither 0 nor 1, so a missing entry cannot pass for a stored flag.
    EXPECT_EQ(Profile().GetInt(u"Startup", u"ShowNew", 7), 0u);
    EXPECT_EQ(Profile().GetInt(u"Startup", u"CreateMyDocs", 7), 1u);
    EXPECT_EQ(Profile().GetInt(u"Document", u"Mode", 7), 1u);

    // One load fills both halves: m_showNew turns from true to the stored 0, and m_label from 0 to
    // the 2 written next. The mode comes back as 2 although the save above left 1 in the profile.
    CjeProfile profile(face);
    profile.m_auto.m_showNew = true;
    profile.m_user.m_label = 0;
    Profile().WriteInt(u"Option", u"Label", 2);
    profile.Load();
    EXPECT_FALSE(profile.m_auto.m_showNew);
    EXPECT_EQ(profile.m_user.m_label, 2);
    EXPECT_EQ(profile.m_auto.m_documentMode, 2);
}

} // namespace
