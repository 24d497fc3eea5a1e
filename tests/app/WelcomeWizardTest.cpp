// The welcome wizard's chain with scripted pages: where each button leads, what a document
// made by the wizard looks like afterwards, the demonstrations, and a chain that never
// grows however often the user goes back and forth.
#include "app/CbarStatus.h"
#include "app/CVexloraPlate.h"
#include "app/CVexloraWizard.h"
#include "core/CxxMsg.h"
#include "platform/system/DesktopOpener.h"
#include "resources/resource.h"
#include "tests/app/CommandTestSupport.h"

#include <deque>
#include <string>

namespace {

class WelcomeWizard : public CommandTest {
protected:
    WelcomeWizard() {
        app.welcomePage = [this](UINT page) -> UINT {
            pagesShown.push_back(page);
            if (pageAnswers.empty())
                return 2;
            const UINT answer = pageAnswers.front();
            pageAnswers.pop_front();
            return answer;
        };
        app.demosPage = [this](int& row, const CaaResFileVector& list, const std::u16string& category) {
            categories.push_back(category);
            rowsListed = list.GetRowCount();
            row = demoRow;
            return demoResult;
        };
        m_previousOpener = SetDesktopOpenHook([this](const std::string& argument) {
            opened.push_back(argument);
            return openerWorks;
        });
    }
    ~WelcomeWizard() override { SetDesktopOpenHook(m_previousOpener); }
    CVexloraWizard& Wizard() { return app.Wizard(); }

    std::vector<UINT> pagesShown;
    std::deque<UINT> pageAnswers;
    std::vector<std::u16string> categories;
    int rowsListed = 0;
    int demoRow = 0;
    int demoResult = IDCANCEL;
    std::vector<std::string> opened;
    bool openerWorks = true;

private:
    DesktopOpenHook m_previousOpener;
};

bool AcceptTimespan(CjeTimespanRequest&) {
    return true;
}

TEST_F(WelcomeWizard, CloseOnAnyPageEndsTheChain) {
    for (UINT page : {33649u, 33650u}) {
        pagesShown.clear();
        Wizard().Run(page);
        EXPECT_EQ(pagesShown, std::vector<UINT>{page});
    }
    // The activity pages come with a new document in their mode.
    pagesShown.clear();
    Wizard().Run(33658);
    EXPECT_EQ(pagesShown, std::vector<UINT>{33658});
    ASSERT_NE(GetCurrentDocument(), nullptr);
    EXPECT_EQ(GetCurrentEngineDoc()->GetMode(), CjeDocMode::Timing);
}

TEST_F(WelcomeWizard, LoggingAsksToSaveAModifiedDocumentAndCancelShowsThePageAgain) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Timing);
    doc->GetEngineDoc().SetModified();
    pageAnswers = {33654, 2};
    boxAnswers = {IDCANCEL};
    Wizard().Run(33650);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ((std::vector<UINT>{33650, 33650}), pagesShown);
    EXPECT_EQ(GetCurrentDocument(), doc);
    EXPECT_EQ(doc->GetEngineDoc().GetMode(), CjeDocMode::Timing);

    // Agreed this time: a sensing document and its page.
    pagesShown.clear();
    pageAnswers = {33654, 2};
    boxAnswers = {IDNO};
    Wizard().Run(33650);
    EXPECT_EQ((std::vector<UINT>{33650, 33654}), pagesShown);
    ASSERT_NE(GetCurrentDocument(), nullptr);
    EXPECT_EQ(GetCurrentEngineDoc()->GetMode(), CjeDocMode::Sensing);
}

// The page over a document the wizard made runs modally, so no idle update reaches the frame
// until it ends: the Mode pane names the new document's mode while the page shows, not the
// mode of the document before.
TEST_F(WelcomeWizard, TheModePaneNamesTheModeOfTheDocumentThePageShowsOver) {
    CbarStatus* status = &frame->m_wndStatusBar;
    const auto modeText = [status] {
        return status->GetPaneText(status->CommandToIndex(CbarStatus::kModePane));
    };
    NewDocument(CjeDocMode::Modelling);
    status->OnUpdateCmdUI(frame, FALSE);
    ASSERT_EQ(modeText(), CxxMessages().GetText(IDS_MODE_MODELLING));
    std::u16string shown;
    app.welcomePage = [&](UINT page) -> UINT {
        if (page == 33654)
            shown = modeText();
        return page == 33650 ? 33654 : 2;
    };
    Wizard().Run(33650);
    ASSERT_EQ(GetCurrentEngineDoc()->GetMode(), CjeDocMode::Sensing);
    EXPECT_EQ(shown, CxxMessages().GetText(IDS_MODE_SENSING));
}

TEST_F(WelcomeWizard, AWizardDocumentStaysUnmodifiedAfterItsSetUpChanges) {
    auto* plate = dynamic_cast<CMultiDocTemplate*>(app.GetMainTemplate());
    ASSERT_NE(plate, nullptr);
    const UINT untitled = plate->m_nUntitledCount;
    app.docDialogs.timespan = &AcceptTimespan;
    pageAnswers = {35221, 2};
    Wizard().Run(33654);
    app.docDialogs.timespan = nullptr;
    EXPECT_EQ((std::vector<UINT>{33654, 33654}), pagesShown);
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(Wizard().WizardMadeDocument);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(plate->m_nUntitledCount, untitled);

    // Replayed data are the user's: they keep the document modified.
    doc->GetEngineDoc().m_modified = true;
    ActiveLogger()->ArmReplay();
    Wizard().ResetDocumentAfterWizard(doc);
    EXPECT_TRUE(doc->GetEngineDoc().IsModified());
    ActiveLogger()->CancelReplay();
}

TEST_F(WelcomeWizard, DemonstrationsListTheirPagesCategory) {
    pageAnswers = {33661, 2};
    Wizard().Run(33649);
    pageAnswers = {33661};
    Wizard().Run(33650);
    Wizard().Run(1457);
    const std::size_t shown = pagesShown.size();
    Wizard().Run(33661);
    EXPECT_EQ((std::vector<std::u16string>{u"", u"C", u"M"}), categories);
    // Every row of the shipped table names a file that is there.
    EXPECT_GE(rowsListed, 10);
    for (int row = 0; row < Wizard().m_demos.GetRowCount(); ++row)
        EXPECT_FALSE(Wizard().m_demos.GetFile(row).IsEmpty()) << row;
    // Cancelled: the chain ends without a page again.
    EXPECT_EQ(pagesShown.size(), shown);
}

TEST_F(WelcomeWizard, AChosenDemonstrationOpensOrSaysItCouldNot) {
    demoResult = IDOK;
    demoRow = 0;
    pageAnswers = {33661, 2};
    Wizard().Run(33649);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ((std::vector<UINT>{33649, 33649}), pagesShown);

    openerWorks = false;
    pagesShown.clear();
    pageAnswers = {33661, 2};
    Wizard().Run(33649);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], CxxMessages().GetText(IDS_DEMO_FAILED).c_str());
    EXPECT_EQ((std::vector<UINT>{33649, 33649}), pagesShown);
}

TEST_F(WelcomeWizard, DownloadGoFetchesNothingAndEnds) {
    pageAnswers = {35223};
    Wizard().Run(33659);
    EXPECT_EQ(pagesShown, std::vector<UINT>{33659});
    ASSERT_NE(GetCurrentEngineDoc(), nullptr);
    // Nothing was fetched: whatever empty items the document has hold no reading.
    EXPECT_FALSE(GetCurrentEngineDoc()->HasData());
    EXPECT_EQ(CjeGlobal::Get()->GetQuietDepth(), 0);
}

TEST_F(WelcomeWizard, GoingBackAndForthKeepsTheChainFlat) {
    for (int i = 0; i < 1000; ++i) {
        pageAnswers.push_back(33650); // Welcome: Collecting data
        pageAnswers.push_back(33649); // Collecting data: Back
    }
    Wizard().Run(33649);
    EXPECT_EQ(pagesShown.size(), 2001u);
    EXPECT_LE(Wizard().m_maxDepth, 2);
}

} // namespace
