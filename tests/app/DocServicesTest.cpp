// The program's services and dialogs for its documents: the profile values come from the
// engine globals, and a dialog this version does not have says so by name and cancels.
#include "app/CVexloraDocDialogs.h"
#include "app/CVexloraDocServices.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(ProgramDocServices, TheProfileValuesAreTheEngineGlobalsOnes) {
    CVexloraDocServices services;
    {
        CjeEngineGlobal global;
        CjeProfile& profile = *global.GetProfile();
        profile.m_user.m_label = 0;
        profile.m_user.m_timespan.m_block.noLimit = 1;
        EXPECT_EQ(services.LabelStyle(), 0);
        EXPECT_EQ(services.DocumentMode(), CjeDocMode::Modelling);
        EXPECT_EQ(services.DefaultNoLimit(), 1);
        services.SetDocumentMode(CjeDocMode::Timing);
        EXPECT_EQ(profile.m_auto.m_documentMode, 1);
        // The profile keeps the mode's number: one that names no mode starts a modelling
        // document, and is left as it stands until a mode is taken.
        for (const std::int32_t stored : {7, -1}) {
            profile.m_auto.m_documentMode = stored;
            EXPECT_EQ(services.DocumentMode(), CjeDocMode::Modelling) << stored;
            EXPECT_EQ(profile.m_auto.m_documentMode, stored);
        }
        profile.m_auto.m_documentMode = 3;
        EXPECT_EQ(services.DocumentMode(), CjeDocMode::ModellingStored);
    }
    // Without the globals the profile's defaults stand in, and a mode set is kept.
    EXPECT_EQ(services.LabelStyle(), CjeDocServices::kDefaultLabelStyle);
    EXPECT_EQ(services.DocumentMode(), CjeDocServices::kDefaultDocumentMode);
    EXPECT_EQ(services.DefaultNoLimit(), 0);
    services.SetDocumentMode(CjeDocMode::Sensing);
    EXPECT_EQ(services.DocumentMode(), CjeDocMode::Sensing);
}

TEST(ProgramDocDialogs, ADialogThisVersionLacksIsNamedToTheUser) {
    std::vector<std::u16string> shown;
    const MessageBoxHook previous = SetMessageBoxHook([&shown](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK;
    });
    CVexloraDocDialogs::TellMissing(IDS_DIALOG_NAME_CONSTANT);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"This version has no \"Constant\" dialog yet, so the command was not carried out.");
    SetMessageBoxHook(previous);
}

} // namespace
