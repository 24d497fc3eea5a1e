// The Model window's run bar and its two small tool bars: clicks and drags on the create bar,
// the increments, speed and mode controls against the modeller, the bar's layout while a
// logger runs, and the Model window's frame that carries the bar. With UPEX_SCREENSHOT_DIR
// set the bar is also written there in a few states.
#include "tests/app/AppTestSupport.h"
#include "tests/app/bars/BarTestSupport.h"

#include "app/bars/CbarModel.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDoc.h"
#include "platform/base/RichEdit.h"
#include "platform/base/WinCtrls.h"
#include "platform/gdi/ImageList.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/SyntheticInput.h"
#include "resources/resource.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelVOB.h"
#include "views/window/CcfModel.h"
#include "views/window/CvModel.h"

#include <cmath>
#include <vector>

namespace model_bars_test {

namespace {

using Sent = std::vector<UINT>;

// A frame that records the commands its bars send it.
class RecordingFrame : public CFrameWnd {
public:
    Sent commands;

    // Every command is handled here, so the bars' buttons stay enabled.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (nCode == CN_UPDATE_COMMAND_UI && pExtra && !pHandlerInfo) {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

CPoint CentreOf(const CToolBar& bar, UINT command) {
    RECT r;
    bar.GetItemRect(bar.CommandToIndex(command), &r);
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::vector<UINT> ButtonIds(const CToolBar& bar) {
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

int ImageOf(const CToolBar& bar, UINT command) {
    UINT id = 0;
    UINT style = 0;
    int image = -1;
    bar.GetButtonInfo(bar.CommandToIndex(command), id, style, image);
    return image;
}

bool Shown(CWnd* wnd) {
    return wnd && wnd->m_hWnd && (wnd->GetStyle() & WS_VISIBLE) != 0;
}

class ModelBars : public AppTest {
protected:
    ModelBars() {
        // The real loggers, as the program's start-up gives them.
        app.UseProgramParts();
        MakeMainFrame();
    }
    ~ModelBars() override {
        if (own.m_hWnd)
            own.DestroyWindow();
        AfxPumpWaitingMessages();
        app.CloseAllDocuments(true);
    }
    // A new modelling document with its Model window shown; null when the document, the
    // window or its frame is missing.
    CcfModel* NewModelWindow(CVexloraDoc*& doc) {
        doc = NewDocument(CjeDocMode::Modelling);
        if (!doc || !doc->ShowWindowKind(WindowKind::Model, true, false))
            return nullptr;
        AfxPumpWaitingMessages();
        return dynamic_cast<CcfModel*>(doc->FindFrameOfKind(WindowKind::Model));
    }
    CVexloraDoc* NewDocument(CjeDocMode mode) {
        app.DocServices().SetDocumentMode(mode);
        boxAnswers = {IDNO};
        app.OnFileNew();
        boxAnswers.clear();
        return GetCurrentDocument();
    }
    CjeModeller* Modeller() {
        CVexloraDoc* doc = GetCurrentDocument();
        return doc ? dynamic_cast<CjeModeller*>(&doc->GetEngineDoc().GetModeller()) : nullptr;
    }
    // A run bar on a frame of its own, which records what the bar sends.
    CbarModel& OwnBar(CjeDoc* doc) {
        EXPECT_TRUE(own.Create(nullptr, u"model", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 200)));
        own.ShowWindow(SW_SHOW);
        EXPECT_TRUE(bar.Create(&own));
        bar.SetDocument(doc);
        Idle();
        return bar;
    }
    void Idle() {
        bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        bar.GetCreateBar().SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        bar.GetModelToolBar().SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        AfxPumpWaitingMessages();
    }
    // A press, moves and release on a tool bar, given to the toolkit as a hand would.
    void Mouse(CToolBar& tool, CPoint from, std::vector<CPoint> moves) {
        DeliverMouseInput(tool.m_hWnd, WM_LBUTTONDOWN, from);
        for (CPoint p : moves)
            DeliverMouseInput(tool.m_hWnd, WM_MOUSEMOVE, p);
        DeliverMouseInput(tool.m_hWnd, WM_LBUTTONUP, moves.empty() ? from : moves.back());
        AfxPumpWaitingMessages();
    }

    RecordingFrame own;
    CbarModel bar;

private:
};

} // namespace

TEST(ModelBarRules, IncrementsStepThroughTheTable) {
    const struct {
        int from;
        int up;
        int down;
    } cases[] = {
        {100, 200, 90}, {2000, 2000, 1900}, {10, 20, 10}, {15, 20, 10}, {5000, 2000, 2000}, {1, 10, 10},
    };
    for (const auto& c : cases) {
        // A negative step is the spin's up arrow: the next larger entry.
        EXPECT_EQ(CbarModel::StepIncrements(c.from, -1), c.up) << c.from;
        EXPECT_EQ(CbarModel::StepIncrements(c.from, 1), c.down) << c.from;
    }
}

TEST(ModelBarRules, SpeedFactorAndSliderPosition) {
    const struct {
        double factor;
        int position;
    } toSlider[] = {{8, 8}, {1, 5}, {0.25, 3}, {-2, 5}, {0, 5}, {3, 7}, {1e9, 10}, {1e-9, 0}};
    for (const auto& c : toSlider)
        EXPECT_EQ(CbarModel::SpeedToPosition(c.factor), c.position) << c.factor;
    EXPECT_DOUBLE_EQ(CbarModel::PositionToSpeed(3), 0.25);
    EXPECT_DOUBLE_EQ(CbarModel::PositionToSpeed(5), 1);
    EXPECT_DOUBLE_EQ(CbarModel::PositionToSpeed(10), 32);
}

TEST(ModelBarRules, TypedIncrementsAreWholeNumbersInRange) {
    const struct {
        const char16_t* text;
        int value; // 0: refused
    } cases[] = {
        {u"1", 1},   {u"250", 250}, {u"1000000", 1000000}, {u"", 0},           {u"0", 0},   {u"abc", 0},
        {u"12a", 0}, {u"-5", 0},    {u"1000001", 0},       {u"4294967296", 0}, {u" 12", 0}, {u"1.5", 0},
    };
    for (const auto& c : cases) {
        int value = -1;
        const bool taken = CbarModel::ParseIncrements(c.text, value);
        EXPECT_EQ(taken, c.value != 0)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (taken) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(ModelBars, TheToolBarsLoadTheirButtonsAndPictures) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Modelling);
    ASSERT_NE(doc, nullptr);
    CbarModel& run = OwnBar(&doc->GetEngineDoc());
    EXPECT_EQ(ButtonIds(run.GetCreateBar()), (std::vector<UINT>{33562, 33564, 33607, 35004, 35003, 33563}));
    EXPECT_EQ(ButtonIds(run.GetModelToolBar()), (std::vector<UINT>{35005, 35131}));
    for (CToolBar* tool :
         {static_cast<CToolBar*>(&run.GetCreateBar()), static_cast<CToolBar*>(&run.GetModelToolBar())}) {
        // Both share the frame's tool-bar id under the run bar; the frame does not take them for
        // its own bars.
        EXPECT_EQ(tool->GetDlgCtrlID(), static_cast<int>(AFX_IDW_TOOLBAR));
        EXPECT_EQ(tool->GetParent(), &run);
        EXPECT_EQ(tool->GetButtonSize(), CSize(31, 31));
    }
    // One picture a button in each strip, normal and disabled alike.
    const struct {
        CToolBar* tool;
        int pictures;
    } strips[] = {{&run.GetCreateBar(), 6}, {&run.GetModelToolBar(), 4}};
    for (const auto& strip : strips)
        for (UINT list : {TB_GETIMAGELIST, TB_GETDISABLEDIMAGELIST}) {
            const auto images = reinterpret_cast<HIMAGELIST>(strip.tool->SendMessage(list));
            ASSERT_NE(images, nullptr);
            EXPECT_EQ(ImageList_GetImageCount(images), strip.pictures);
        }
    EXPECT_EQ(own.GetControlBar(AFX_IDW_TOOLBAR), nullptr);
    EXPECT_EQ(ImageOf(run.GetModelToolBar(), 35005), CbarModelTool::kZoomToFitOff);
    EXPECT_EQ(ImageOf(run.GetModelToolBar(), 35131), CbarModelTool::kValuesShown);

    // The pictures follow the view's flags; with a document the switches are enabled and
    // never shown pressed.
    run.GetModelToolBar().SetViewFlags(true, false);
    Idle();
    EXPECT_EQ(ImageOf(run.GetModelToolBar(), 35005), CbarModelTool::kZoomToFitOn);
    EXPECT_EQ(ImageOf(run.GetModelToolBar(), 35131), CbarModelTool::kLabelsShown);
}

TEST_F(ModelBars, ACreateButtonClicksInPlaceAndDragsOutPastTheDragDistance) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Modelling);
    ASSERT_NE(doc, nullptr);
    CbarModel& run = OwnBar(&doc->GetEngineDoc());
    CbarCreate& create = run.GetCreateBar();
    ASSERT_TRUE(Shown(&create));
    const int dx = GetSystemMetrics(SM_CXDRAG);
    const CPoint rule = CentreOf(create, ID_MODEL_NEW_RULE);
    own.commands.clear(); // what the bar's own controls told the frame while it was made

    Mouse(create, rule, {});
    EXPECT_EQ(own.commands, Sent{35004}) << "a press and release in place is a click";

    own.commands.clear();
    Mouse(create, rule, {rule + CSize(dx, 0)});
    EXPECT_EQ(own.commands, Sent{35004}) << "within the drag distance it stays a click";

    own.commands.clear();
    Mouse(create, rule, {rule + CSize(dx + 1, 0), rule + CSize(dx + 30, 0), rule + CSize(dx + 60, 3)});
    EXPECT_EQ(own.commands, Sent{35055}) << "dragged out: the drag command once and no click";
    // The formula button drags out its own.
    own.commands.clear();
    const CPoint formula = CentreOf(create, ID_MODEL_NEW_FORMULA);
    Mouse(create, formula, {formula + CSize(dx + 1, 0), formula + CSize(dx + 30, 0)});
    EXPECT_EQ(own.commands, Sent{35261});

    // The model tool bar's buttons drag nothing out.
    own.commands.clear();
    CbarModelTool& tools = run.GetModelToolBar();
    const CPoint fit = CentreOf(tools, ID_MODEL_ZOOM_TO_FIT);
    Mouse(tools, fit, {fit + CSize(dx + 1, 0), fit + CSize(0, 200)});
    EXPECT_EQ(own.commands, Sent{});
    EXPECT_EQ(tools.GetArmedDragCommand(), 0u);
}

TEST_F(ModelBars, IncrementsFollowTheModellerAndRefuseBadCounts) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Modelling);
    ASSERT_NE(doc, nullptr);
    CjeModeller* modeller = Modeller();
    ASSERT_NE(modeller, nullptr);
    modeller->m_runKind = 1;
    CbarModel& run = OwnBar(&doc->GetEngineDoc());
    CWnd* edit = run.GetDlgItem(IDC_MODEL_INCREMENTS);
    ASSERT_NE(edit, nullptr);
    const int start = modeller->MaxRunItems();
    ASSERT_GT(start, 1);
    EXPECT_EQ(edit->GetWindowText(), CxxTString().Format(u"%d", start - 1));

    edit->SetWindowText(u"250");
    EXPECT_EQ(modeller->MaxRunItems(), 251);
    for (const char16_t* bad : {u"", u"abc", u"0", u"1000001", u"99999999999"}) {
        edit->SetWindowText(bad);
        EXPECT_EQ(modeller->MaxRunItems(), 251) << "refused text leaves the count";
    }
    // Leaving the edit puts the kept count back.
    run.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MODEL_INCREMENTS, EN_KILLFOCUS),
                    reinterpret_cast<LPARAM>(edit->m_hWnd));
    EXPECT_EQ(edit->GetWindowText(), u"250");

    // The spin steps through the table from the modeller's count.
    NMUPDOWN step{};
    step.hdr.idFrom = IDC_MODEL_INCREMENTS_SPIN;
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = -1;
    run.SendMessage(WM_NOTIFY, IDC_MODEL_INCREMENTS_SPIN, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(modeller->MaxRunItems(), 301);
    EXPECT_EQ(edit->GetWindowText(), u"300");
    step.iDelta = 1;
    run.SendMessage(WM_NOTIFY, IDC_MODEL_INCREMENTS_SPIN, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ(modeller->MaxRunItems(), 201);

    // A count changed elsewhere reaches the edit at the next update.
    modeller->SetModelSpan(41);
    Idle();
    EXPECT_EQ(edit->GetWindowText(), u"40");
}

TEST_F(ModelBars, SpeedSliderAndModeComboFollowTheModeller) {
    CVexloraDoc* doc = NewDocument(CjeDocMode::Modelling);
    ASSERT_NE(doc, nullptr);
    CjeModeller* modeller = Modeller();
    ASSERT_NE(modeller, nullptr);
    modeller->m_runKind = 1;
    modeller->SetSpeed(8);
    CbarModel& run = OwnBar(&doc->GetEngineDoc());
    auto* slider = static_cast<CSliderCtrl*>(run.GetDlgItem(IDC_MODEL_SPEED));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), 8);

    slider->SetPos(3);
    run.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider->m_hWnd));
    EXPECT_DOUBLE_EQ(modeller->GetSpeed(), 0.25);

    auto* combo = static_cast<CComboBox*>(run.GetDlgItem(IDC_MODEL_MODE));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), 1);
    // Opening the list shows the modeller's mode again, whatever was left selected.
    combo->SetCurSel(-1);
    run.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MODEL_MODE, CBN_DROPDOWN),
                    reinterpret_cast<LPARAM>(combo->m_hWnd));
    EXPECT_EQ(combo->GetCurSel(), 1);
    combo->SetCurSel(0);
    run.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MODEL_MODE, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(combo->m_hWnd));
    EXPECT_EQ(modeller->m_runKind, 0);
    Idle();
    // Free running: no increments and no speed.
    EXPECT_FALSE(Shown(run.GetDlgItem(IDC_MODEL_INCREMENTS)));
    EXPECT_FALSE(Shown(slider));
    EXPECT_TRUE(Shown(combo));
}

TEST_F(ModelBars, ControlsAndCreateBarFollowTheModeAndTheLogger) {
    struct Case {
        const char* name;
        CjeDocMode mode;
        int run;
        bool running;
        int state;
        bool combo, increments, readOnly, speed, create;
    };
    const Case cases[] = {
        {"modelling, free, idle", CjeDocMode::Modelling, 0, false, 4 + 1, true, false, false, false, true},
        {"modelling, run, idle", CjeDocMode::Modelling, 1, false, 4 + 3, true, true, false, true, true},
        {"modelling, run, logger running", CjeDocMode::Modelling, 1, true, 3, true, true, true, true, false},
        {"sensing", CjeDocMode::Sensing, 1, false, 4, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVexloraDoc* doc = NewDocument(c.mode);
        ASSERT_NE(doc, nullptr);
        CjeModeller* modeller = Modeller();
        ASSERT_NE(modeller, nullptr);
        modeller->m_runKind = c.run;
        CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
        ASSERT_NE(logger, nullptr);
        if (c.running)
            logger->m_state = CjeLoggerState::Running;
        if (!bar.m_hWnd)
            OwnBar(&doc->GetEngineDoc());
        bar.SetDocument(&doc->GetEngineDoc());
        Idle();
        EXPECT_EQ(bar.GetLayoutState(), c.state);
        EXPECT_EQ(Shown(bar.GetDlgItem(IDC_MODEL_MODE)), c.combo);
        EXPECT_EQ(Shown(bar.GetDlgItem(IDC_MODEL_INCREMENTS)), c.increments);
        EXPECT_EQ((bar.GetDlgItem(IDC_MODEL_INCREMENTS)->GetStyle() & ES_READONLY) != 0, c.readOnly);
        EXPECT_EQ(bar.GetDlgItem(IDC_MODEL_INCREMENTS_SPIN)->IsWindowEnabled() != 0,
                  c.increments && !c.readOnly);
        EXPECT_EQ(Shown(bar.GetDlgItem(IDC_MODEL_SPEED)), c.speed);
        EXPECT_EQ(Shown(&bar.GetCreateBar()), c.create);
        EXPECT_TRUE(Shown(&bar.GetModelToolBar()));

        // The tool bars sit right of the visible controls, the model tool bar at the right.
        CRect client;
        bar.GetClientRect(&client);
        const CRect tools = ChildRect(bar, bar.GetModelToolBar());
        EXPECT_LE(tools.right, client.right);
        if (c.create) {
            const CRect create = ChildRect(bar, bar.GetCreateBar());
            EXPECT_LT(create.right, tools.left);
            if (c.speed) {
                EXPECT_GT(create.left, bar.GetItemRect(IDC_MODEL_FAST).right);
            }
        }
        logger->m_state = CjeLoggerState::Idle;
    }
}

TEST_F(ModelBars, TheModelWindowCarriesTheRunBarAndShowsItAgain) {
    CVexloraDoc* doc = nullptr;
    CcfModel* model = NewModelWindow(doc);
    ASSERT_NE(model, nullptr);
    auto* run = dynamic_cast<CbarModel*>(model->GetRunBar());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetDocument(), &doc->GetEngineDoc());
    EXPECT_EQ(run->GetParent(), model);
    EXPECT_EQ(model->GetControlBar(CbarModel::kBarId), run);
    EXPECT_TRUE(run->IsVisible());

    // The bar lies across the top, above the view.
    CWnd* view = model->GetDlgItem(AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    CRect barRect;
    CRect viewRect;
    run->GetWindowRect(&barRect);
    view->GetWindowRect(&viewRect);
    EXPECT_LE(barRect.bottom, viewRect.top);
    EXPECT_GT(barRect.Height(), 0);

    model->ShowControlBar(run, FALSE, FALSE);
    EXPECT_FALSE(run->IsVisible());
    model->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(run->IsVisible()) << "the hidden run bar comes back at the next idle update";
}

// However narrow the Model window, its run bar shows both tool bars whole inside the window:
// beside the controls while there is room, on a second row of the bar when there is not; the
// bar goes back to one row when the window grows again.
TEST_F(ModelBars, TheToolBarsStayInsideANarrowModelWindow) {
    CVexloraDoc* doc = nullptr;
    CcfModel* model = NewModelWindow(doc);
    ASSERT_NE(model, nullptr);
    auto* run = dynamic_cast<CbarModel*>(model->GetRunBar());
    ASSERT_NE(run, nullptr);
    Modeller()->m_runKind = 1; // every control shown: the widest row
    const auto idle = [&] {
        model->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        model->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        AfxPumpWaitingMessages();
    };
    idle();
    int oneRow = 0;
    for (const int width : {1400, 700, 1400}) {
        SCOPED_TRACE(width);
        model->MoveWindow(CRect(0, 0, width, 500), TRUE);
        AfxPumpWaitingMessages();
        idle();
        CRect frameClient, barRect, fast;
        model->GetClientRect(&frameClient);
        model->ClientToScreen(&frameClient);
        run->GetWindowRect(&barRect);
        ASSERT_TRUE(Shown(&run->GetCreateBar()));
        for (CWnd* tool :
             {static_cast<CWnd*>(&run->GetCreateBar()), static_cast<CWnd*>(&run->GetModelToolBar())}) {
            CRect r;
            tool->GetWindowRect(&r);
            EXPECT_GE(r.left, frameClient.left);
            EXPECT_LE(r.right, frameClient.right) << "a tool bar runs past the window";
            EXPECT_LE(r.right, barRect.right);
            EXPECT_LE(r.bottom, barRect.bottom);
        }
        // No tool bar covers the controls.
        run->GetDlgItem(IDC_MODEL_FAST)->GetWindowRect(&fast);
        CRect create;
        run->GetCreateBar().GetWindowRect(&create);
        EXPECT_TRUE(create.left > fast.right || create.top >= fast.bottom);
        // The view starts below the bar.
        CRect view;
        model->GetDlgItem(AFX_IDW_PANE_FIRST)->GetWindowRect(&view);
        EXPECT_LE(barRect.bottom, view.top);
        if (width == 1400 && !oneRow)
            oneRow = barRect.Height();
        else if (width == 1400)
            EXPECT_EQ(barRect.Height(), oneRow) << "one row again";
        else
            EXPECT_GT(barRect.Height(), oneRow) << "a second row";
    }
}

TEST_F(ModelBars, TheZoomToFitButtonFlipsTheFitItsPictureAndTheView) {
    CVexloraDoc* doc = nullptr;
    CcfModel* model = NewModelWindow(doc);
    ASSERT_NE(model, nullptr);
    model->MoveWindow(CRect(0, 0, 700, 500), TRUE);
    auto* run = dynamic_cast<CbarModel*>(model->GetRunBar());
    auto* view = dynamic_cast<CvModel*>(model->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_TRUE(run && view);
    CbarModelTool& tool = run->GetModelToolBar();
    auto idle = [&] {
        model->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        model->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        AfxPumpWaitingMessages();
    };

    // A box far beyond the window, so that fitting must shrink the model.
    CjeDoc& engine = doc->GetEngineDoc();
    auto& data = static_cast<CvModelData&>(engine.GetModelData());
    CjeSOB* object = engine.GetSys()->CreateSOB(CjeSOBKind::Variable);
    ASSERT_NE(object, nullptr);
    data.VOBOf(object)->SetRectNormalized(RECT{1500, 1200, 1600, 1300});
    idle();
    ASSERT_FALSE(data.GetZoomToFit());
    EXPECT_EQ(data.GetZoom(), 1.0);
    EXPECT_EQ(ImageOf(tool, 35005), CbarModelTool::kZoomToFitOff);

    // Clicked as a hand would: the document's command flips the flag, the view refits and
    // the button's picture follows at the next idle update.
    Mouse(tool, CentreOf(tool, 35005), {});
    idle();
    EXPECT_TRUE(data.GetZoomToFit());
    EXPECT_LT(data.GetZoom(), 0.5);
    EXPECT_GE(data.GetZoom(), 0.125);
    EXPECT_EQ(view->GetZoom(), data.GetZoom());
    EXPECT_EQ(ImageOf(tool, 35005), CbarModelTool::kZoomToFitOn);
    EXPECT_EQ(ImageOf(tool, 35131), CbarModelTool::kValuesShown) << "the other switch stays";

    Mouse(tool, CentreOf(tool, 35005), {});
    idle();
    EXPECT_FALSE(data.GetZoomToFit());
    EXPECT_EQ(data.GetZoom(), 1.0);
    EXPECT_EQ(ImageOf(tool, 35005), CbarModelTool::kZoomToFitOff);
}

TEST_F(ModelBars, ModelWindowScreenshotsIdleLoggingAndFree) {
    CVexloraDoc* doc = nullptr;
    CcfModel* model = NewModelWindow(doc);
    ASSERT_NE(model, nullptr);
    auto* run = dynamic_cast<CbarModel*>(model->GetRunBar());
    ASSERT_NE(run, nullptr);
    model->MoveWindow(CRect(0, 0, 800, 300), TRUE);

    // As the user sees it: modelling in run mode, idle and then with the logger running.
    auto idle = [&] {
        model->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        model->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        AfxPumpWaitingMessages();
    };
    CjeModeller* modeller = Modeller();
    ASSERT_NE(modeller, nullptr);
    modeller->m_runKind = 1;
    idle();
    EXPECT_TRUE(Shown(&run->GetCreateBar()));
    SaveBarScreenshot(*model, "model-window-idle");
    CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    logger->m_state = CjeLoggerState::Running;
    idle();
    EXPECT_FALSE(Shown(&run->GetCreateBar()));
    SaveBarScreenshot(*model, "model-window-logger-running");
    logger->m_state = CjeLoggerState::Idle;
    modeller->m_runKind = 0;
    idle();
    SaveBarScreenshot(*model, "model-window-free");
}

} // namespace model_bars_test
