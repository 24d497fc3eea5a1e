// The Scope panel in the program: an axis choice travels through the document's posted
// input command to the scope part, after the combo's own notification has ended.
#include "app/CVexloraDoc.h"
#include "app/CVexloraToolSite.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "resources/resource.h"
#include "tests/app/bars/ScopePanelFixture.h"

namespace {

// The program's main frame and a new document of the real parts.
class ScopePanelInProgram : public AppTest {
protected:
    ScopePanelInProgram() {
        app.UseProgramParts();
        app.scopeLink = &link;
        MakeMainFrame();
    }
    ~ScopePanelInProgram() override {
        if (bar.m_hWnd)
            bar.DestroyWindow();
        app.CloseAllDocuments(true);
        app.scopeLink = nullptr;
    }
    CVexloraDoc* NewDocument() {
        app.DocServices().SetDocumentMode(CjeDocMode::Sensing);
        boxAnswers = {IDNO};
        app.OnFileNew();
        boxAnswers.clear();
        return GetCurrentDocument();
    }

    ScopeLinkDouble link;
    // The program's own route of the panel's choice.
    CVexloraToolSite site;
    CbarScope bar{site};
};

TEST_F(ScopePanelInProgram, AnAxisChoiceIsAppliedFromTheDocumentsPostedCommand) {
    link.AddInput(u"Light", 0, 100);
    CVexloraDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    auto& scope = static_cast<CjeScope&>(doc->GetEngineDoc().GetScope());
    scope.m_inputIndex[0] = 0;
    ASSERT_TRUE(bar.Create(frame));
    bar.SetDocument(&doc->GetEngineDoc());
    bar.UpdateControls();

    CWnd* combo = bar.GetDlgItem(IDC_SCOPE_LEFT_SENSOR);
    combo->SendMessage(CB_SETCURSEL, 3);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCOPE_LEFT_SENSOR, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(combo->m_hWnd));
    EXPECT_EQ(scope.m_inputIndex[0], 0) << "nothing happens inside the combo's notification";
    AfxPumpWaitingMessages();
    EXPECT_EQ(scope.m_inputIndex[0], 2);
    EXPECT_EQ(scope.m_inputIndex[1], 1) << "the other axis keeps its input";
}

} // namespace
