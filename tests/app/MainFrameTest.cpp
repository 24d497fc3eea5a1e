// The main frame: its bars and where they dock, the poll timer's periods, the cursor and
// Scope keys, the prompts and tips of commands, help, the drop-down buttons and the status
// bar as the open document sets it.
#include "tests/app/AppTestSupport.h"

#include "app/CVexloraWindows.h"
#include "app/CMainFrame.h"
#include "app/CVexloraToolSite.h"
#include "app/CcfBase.h"
#include "app/HelpPages.h"
#include "core/CxxFileSpec.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/base/WinCtrls.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/system/DesktopOpener.h"
#include "platform/windows/Accelerators.h"
#include "platform/windows/WindowCapture.h"
#include "resources/resource.h"

#include <cstdlib>
#include <filesystem>
#include <array>
#include <functional>
#include <fstream>
#include <set>
#include <vector>

namespace {

// Command state that touches no menu or button and keeps what an update handler last set. Both
// fields start at -1, so a test can tell "no handler set this" from an explicit 0. Enable folds
// its BOOL to 1 or 0, while SetCheck keeps the value as it was passed.
struct RecordingCmdUI : CCmdUI {
    int checked = -1;
    int enabled = -1;
    void SetCheck(int nCheck) override { checked = nCheck; }
    void Enable(BOOL bOn) override { enabled = bOn ? 1 : 0; }
};

// Fixture with a real main frame. Its helpers speak to the frame directly instead of going through
// the message queue: keys through PreTranslateMessage, prompts through the frame's text methods,
// check marks through an update routed by RecordingCmdUI. The document hooks behind
// MainFrameDocCalls() outlive a test, so the fixture copies them on entry and puts them back on
// exit, and a test may replace them freely in between.
class MainFrame : public AppTest {
protected:
    MainFrame() {
        m_previousCalls = MainFrameDocCalls();
        // The documents get the real cursor and monitor, which the prompts and keys read.
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        // The creators must be in place before a test makes its document, because they supply the
        // parts a new document is built from. Cursor() depends on this: its cast finds a CjeCursor
        // once the analysis parts are installed.
        app.m_docServices.SetPartCreators(creators);
        MakeMainFrame();
    }
    ~MainFrame() override {
        // Hooks set by a test may capture that test's locals by reference, and those locals are
        // gone by the time this destructor runs. The former set goes back here, before the base
        // class destructor runs.
        MainFrameDocCalls() = m_previousCalls;
        // The fast flag sits in the global object, not in the fixture. A test that stops early at
        // a failed ASSERT would otherwise leave it set.
        if (CjeGlobal* global = CjeGlobal::Get())
            global->SetFast(false);
        // Queued No answers, so that a message box raised while the rest is torn down gets a
        // reply.
        boxAnswers = {IDNO, IDNO, IDNO};
    }
    // Makes a document in Sensing mode. The mode is set before OnFileNew because the new document
    // takes it from there, and the pump lets the messages posted by the opening windows run before
    // the test looks at them. A missing document is reported with EXPECT, since ASSERT cannot be
    // used in a function that returns a value, so the caller can still receive null.
    CVexloraDoc* NewDocument() {
        app.DocServices().SetDocumentMode(CjeDocMode::Sensing);
        app.OnFileNew();
        AfxPumpWaitingMessages();
        CVexloraDoc* doc = GetCurrentDocument();
        EXPECT_NE(doc, nullptr);
        return doc;
    }
    // Null without a document, and also when the document's cursor part is of another class than
    // CjeCursor. Tests assert on the result before they use it.
    CjeCursor* Cursor() {
        CjeDoc* engine = GetCurrentEngineDoc();
        return engine ? dynamic_cast<CjeCursor*>(&engine->GetCursor()) : nullptr;
    }
    // Offers one key message to the frame's pre-translation and returns whether the frame took it.
    // The message is never posted or dispatched, so a key the frame declines has no further effect
    // in the test.
    BOOL Key(UINT key, UINT message = WM_KEYDOWN) {
        MSG msg{};
        msg.hwnd = frame->m_hWnd;
        msg.message = message;
        msg.wParam = key;
        return frame->PreTranslateMessage(&msg);
    }
    std::u16string Prompt(UINT id) {
        std::u16string text;
        frame->GetMessageString(id, text);
        return text;
    }
    std::u16string IdlePrompt() {
        CxxTString text;
        EXPECT_TRUE(frame->GetIdlePrompt(text));
        return text;
    }
    // Reads the string table directly, past the frame's choice of prompt, to give a text to
    // compare against. LoadStringW returns the number of characters copied, so an id without a
    // string gives an empty result.
    static std::u16string IdlePromptOf(UINT id) {
        char16_t buffer[512];
        return LoadStringW(nullptr, id, buffer, 512) > 0 ? std::u16string(buffer) : std::u16string();
    }
    // Check mark the frame gives a command: 1, 0, or -1 if nothing set one. FALSE tells DoUpdate
    // not to disable a command that has no handler.
    int Check(UINT id) {
        RecordingCmdUI state;
        state.m_nID = id;
        state.DoUpdate(frame, FALSE);
        return state.checked;
    }

private:
    // Copy of the hooks as they were before the test, not a reference, so replacing a hook leaves
    // it unchanged.
    CMainFrameDocCalls m_previousCalls;
};

TEST_F(MainFrame, CreatesItsBarsWhereTheyDockAtTheFullScreenPlace) {
    // At the top-left corner, as wide and high as the screen allows (the window manager
    // adds its border).
    RECT placed{};
    frame->GetWindowRect(&placed);
    const RECT screen = MainFrameScreenRect();
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_NEAR(placed.right - placed.left, screen.right - screen.left, 8);
    EXPECT_NEAR(placed.bottom - placed.top, screen.bottom - screen.top, 8);

    EXPECT_EQ(frame->m_wndBars.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);
    EXPECT_EQ(frame->m_wndDigits.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_EQ(frame->m_wndCtrlBar.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(frame->m_wndCtrlBar.m_dwDockStyle, CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
        << "the control panel docks on the sides only";
    EXPECT_EQ(frame->m_wndBars.m_dwDockStyle, CBRS_ALIGN_ANY);
    EXPECT_EQ(frame->m_wndDigits.m_dwDockStyle, CBRS_ALIGN_ANY);
    EXPECT_NE(frame->GetControlBar(AFX_IDW_STATUS_BAR), nullptr);
    EXPECT_NE(frame->GetControlBar(AFX_IDW_TOOLBAR), nullptr);

    // The sides were enabled top, left, bottom, right: the left side takes the bottom-left
    // corner, the bottom side the bottom-right one.
    AfxPumpWaitingMessages();
    // Window rectangles are in screen coordinates, so the three bars can be compared although they
    // sit in different dock bars.
    CRect panel, digits, bars;
    frame->m_wndCtrlBar.GetWindowRect(&panel);
    frame->m_wndDigits.GetWindowRect(&digits);
    frame->m_wndBars.GetWindowRect(&bars);
    // A panel that ends below the top of the Digits bar shares rows with it, which is how the
    // owner of the bottom-left corner shows. If the bottom side owned that corner, the panel would
    // stop at digits.top. The two pixels of slack in the next checks allow for touching or
    // overlapping borders.
    EXPECT_GT(panel.bottom, digits.top) << "the control panel runs down beside the Digits bar";
    EXPECT_GE(digits.left, panel.right - 2);
    EXPECT_LE(bars.bottom, digits.top + 2) << "the Bars bar stops above the Digits bar";

    struct Case {
        UINT bar;
        bool visible;
    };
    for (const Case& c :
         {Case{AFX_IDW_TOOLBAR, true}, Case{AFX_IDW_STATUS_BAR, true}, Case{CMainFrame::kCtrlBar, true},
          Case{CMainFrame::kBarsBar, true}, Case{CMainFrame::kDigitsBar, true},
          Case{CMainFrame::kKeyBar, false}, Case{CMainFrame::kSpacerBar, false}}) {
        SCOPED_TRACE(c.bar);
        // The bar has to exist before its visibility says anything: IsBarVisible also answers
        // false for an id without a bar, as the check after the loop shows. The Key and spacer
        // bars are therefore proved to be present but hidden.
        ASSERT_NE(frame->GetControlBar(c.bar), nullptr);
        EXPECT_EQ(frame->IsBarVisible(c.bar), c.visible);
    }
    EXPECT_FALSE(frame->IsBarVisible(4242)) << "no such bar";
    frame->ShowBar(4242, true); // nothing to show: no crash
}

TEST_F(MainFrame, ViewCommandsToggleTheirBarsAndCheckThemWhileShown) {
    struct Case {
        UINT command, bar;
    };
    for (const Case& c :
         {Case{ID_VIEW_CONTROL_PANEL, CMainFrame::kCtrlBar}, Case{ID_VIEW_DIGITS, CMainFrame::kDigitsBar},
          Case{ID_VIEW_BARS, CMainFrame::kBarsBar}}) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Check(c.command), 1);
        // SendMessage returns after the handler has run, so the bar's visibility and the check
        // mark can be read at once. The same command is sent twice in each round, which leaves the
        // bar shown for the next case.
        frame->SendMessage(WM_COMMAND, c.command);
        EXPECT_FALSE(frame->IsBarVisible(c.bar));
        EXPECT_EQ(Check(c.command), 0);
        // When the control panel is itself the case, the second half makes this true; for the
        // other two bars the panel must still be visible.
        EXPECT_TRUE(frame->IsBarVisible(CMainFrame::kCtrlBar) || c.bar == CMainFrame::kCtrlBar)
            << "only its own bar goes";
        frame->SendMessage(WM_COMMAND, c.command);
        EXPECT_TRUE(frame->IsBarVisible(c.bar));
        EXPECT_EQ(Check(c.command), 1);
    }
    // ShowBar sets a state where the view commands flip one, so repeating the same request must
    // leave the bar as it is.
    frame->ShowBar(CMainFrame::kKeyBar, true);
    EXPECT_TRUE(frame->IsBarVisible(CMainFrame::kKeyBar));
    frame->ShowBar(CMainFrame::kKeyBar, true);
    EXPECT_TRUE(frame->IsBarVisible(CMainFrame::kKeyBar)) << "showing a shown bar keeps it";
    frame->ShowBar(CMainFrame::kKeyBar, false);
    EXPECT_FALSE(frame->IsBarVisible(CMainFrame::kKeyBar));
}

TEST_F(MainFrame, ThePollTimerRunsSlowAtRestAndFastOnlyWhileTheEngineAsks) {
    CjeGlobal* global = CjeGlobal::Get();
    ASSERT_NE(global, nullptr);
    int ticks = 0;
    // Replaces the tick's work with a counter. Nothing in this test pumps messages after this
    // point, so no real timer message gets in and each count below comes from an explicit send.
    frame->TimerIdle = [&] { ++ticks; };
    EXPECT_EQ(frame->GetPollPeriod(), CMainFrame::kPollPeriod);

    frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(frame->GetPollPeriod(), 500u);

    // The flag is read at each tick: the timer follows it after the tick that sees it.
    global->SetFast(true);
    // Setting the flag does not touch the timer by itself. The period stays at 500 until a tick
    // reads the flag, then becomes 5, and the way back works the same.
    EXPECT_EQ(frame->GetPollPeriod(), 500u);
    frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(frame->GetPollPeriod(), 5u);
    frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer);
    EXPECT_EQ(frame->GetPollPeriod(), 5u);

    global->SetFast(false);
    frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer);
    // Four sends so far: one at rest, one that saw the flag go up, one while fast and one that saw
    // it cleared. Each ran the work once, whichever period was in force.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(frame->GetPollPeriod(), 500u);

    // A tick whose work runs the message loop (a message box) does not tick inside itself.
    frame->TimerIdle = [&] {
        ++ticks;
        frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer);
    };
    // The outer tick raises the count from 4 to 5, and the tick it sends from inside must add
    // nothing. Without the guard the callback would send itself ticks without end.
    frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer);
    EXPECT_EQ(ticks, 5);
    frame->TimerIdle = [&] { ++ticks; };
    // A plain tick after the nested one shows that the guard is released when the outer tick ends;
    // a guard left set would keep the count at 5.
    frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer);
    EXPECT_EQ(ticks, 6);

    // Another timer of the frame is not the tick.
    frame->SendMessage(WM_TIMER, 77);
    EXPECT_EQ(ticks, 6);

    frame->KillPollTimer();
    EXPECT_EQ(frame->GetPollPeriod(), 0u);
    // Sending the message by hand plays the part of a WM_TIMER that was in the queue before the
    // timer was killed. The period of 0 means that no timer runs.
    frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer);
    EXPECT_EQ(ticks, 6) << "a tick already queued when the timer went runs nothing";
}

TEST_F(MainFrame, ArrowKeysMoveTheCursorOnlyWhileItShowsAndNoTextFieldHasTheFocus) {
    EXPECT_FALSE(Key(VK_LEFT)) << "no document";
    NewDocument();
    CjeCursor* cursor = Cursor();
    ASSERT_NE(cursor, nullptr);
    // Set directly on the part, so that the visibility of the cursor is the condition that changes
    // between these checks and the ones that follow. The frame then gets the focus explicitly,
    // because opening a document may have moved it to a child window.
    cursor->shown = false;
    EXPECT_FALSE(Key(VK_LEFT));
    EXPECT_FALSE(Key(VK_RIGHT));

    cursor->shown = true;
    frame->SetFocus();
    EXPECT_TRUE(Key(VK_LEFT));
    EXPECT_TRUE(Key(VK_RIGHT));
    EXPECT_FALSE(Key(VK_UP)) << "not a cursor key";
    EXPECT_FALSE(Key(VK_LEFT, WM_KEYUP));

    CEdit edit;
    // A real edit control inside the frame, because the decision depends on which window holds the
    // focus. The assertion on GetFocus makes sure that the refusal which follows has the edit as
    // its cause and not a focus change that failed.
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), frame, 4000));
    edit.SetFocus();
    AfxPumpWaitingMessages();
    ASSERT_EQ(CWnd::GetFocus(), &edit);
    EXPECT_FALSE(Key(VK_LEFT)) << "the caret moves instead";
    frame->SetFocus();
    AfxPumpWaitingMessages();
    EXPECT_TRUE(Key(VK_LEFT));
    edit.DestroyWindow();
}

TEST_F(MainFrame, TheScopeHoldTakesTheScopeKeysAndGivesTheFramesTableBack) {
    // Tables are compared by handle. That works because loading an accelerator table that is
    // already loaded gives the same handle again.
    const HACCEL own = frame->m_hAccelTable;
    ASSERT_EQ(own, LoadAccelerators(nullptr, MAKEINTRESOURCE(128)));
    EXPECT_FALSE(Key(VK_SPACE)) << "Space is nothing of the frame's own";

    frame->SetScopeHoldMode(TRUE);
    EXPECT_TRUE(frame->InPreview);
    EXPECT_EQ(frame->m_hAccelTable, LoadAccelerators(nullptr, MAKEINTRESOURCE(159)));
    // The same key was declined a few lines above with the frame's own table, so it is the swapped
    // table that makes the frame take it.
    EXPECT_TRUE(Key(VK_SPACE)) << "Space starts and stops the capture";
    EXPECT_FALSE(Key('T')) << "no frame key while the Scope window holds the frame";

    frame->SetScopeHoldMode(FALSE);
    EXPECT_FALSE(frame->InPreview);
    EXPECT_EQ(frame->m_hAccelTable, own);
    EXPECT_FALSE(Key(VK_SPACE));

    // The print preview sets the frame's keys aside too; switching off twice keeps them.
    frame->OnSetPreviewMode(TRUE);
    EXPECT_TRUE(frame->InPreview);
    EXPECT_EQ(frame->m_hAccelTable, nullptr);
    frame->OnSetPreviewMode(FALSE);
    frame->OnSetPreviewMode(FALSE);
    EXPECT_EQ(frame->m_hAccelTable, own);
}

TEST_F(MainFrame, APreviewsCloseProcedureCanKeepTheFrameOpen) {
    int asked = 0;
    frame->PreviewCloseProc = [&] {
        ++asked;
        return false;
    };
    // PreviewCloseProc is consulted while preview mode is on. The callback stays set for the whole
    // test, so the second WM_CLOSE shows that the mode decides whether it is asked, not its
    // presence.
    frame->OnSetPreviewMode(TRUE);
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(IsWindow(frame->m_hWnd)) << "the preview said no";

    frame->OnSetPreviewMode(FALSE);
    // The handle is kept apart because the frame object may be gone once the close has run;
    // IsWindow can be asked about a bare handle without touching the object.
    const HWND window = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(asked, 1) << "asked only during a preview";
    AfxPumpWaitingMessages();
    EXPECT_FALSE(IsWindow(window)) << "nothing open to save: the frame goes";
    // Both pointers to the closed frame are cleared so that the teardown does not use it. If the
    // close did not happen, they stay as they are and the teardown still has a frame to deal with.
    if (!IsWindow(window)) {
        frame = nullptr;
        app.m_pMainWnd = nullptr;
    }
}

TEST_F(MainFrame, CommandTextsComeFromTheDocumentBeforeTheStringTable) {
    CxxTString text;
    // A command text holds two parts split by a newline: the status line prompt before it and the
    // tip after it. GetCommandText returns both together, and false for a command that has no
    // text.
    ASSERT_TRUE(frame->GetCommandText(ID_FORMULA, text));
    EXPECT_EQ(text, u"Build or edit a formula\nFormula");
    EXPECT_FALSE(frame->GetCommandText(4242, text));

    // The hook answers for one command and returns false for the others, which sends the frame on
    // to the string table. The checks that follow cover both ways, and also that the hook is
    // passed over while no document is open.
    MainFrameDocCalls().commandPrompt = [](CVexloraDoc&, UINT id, CxxTString& out) {
        if (id != ID_FORMULA)
            return false;
        out.assign(u"Edit the formula of the chosen column\nFormula");
        return true;
    };
    ASSERT_TRUE(frame->GetCommandText(ID_FORMULA, text));
    EXPECT_EQ(text, u"Build or edit a formula\nFormula") << "no document: no document prompt";
    NewDocument();
    ASSERT_TRUE(frame->GetCommandText(ID_FORMULA, text));
    EXPECT_EQ(text, u"Edit the formula of the chosen column\nFormula");
    ASSERT_TRUE(frame->GetCommandText(ID_MODE_TIMING, text));
    EXPECT_EQ(text, u"Enter Timing mode\nTiming") << "the document has none: the string table's";

    // GetMessageString gives the part before the newline. A text without a newline, such as the
    // Cursor indicator's at the end of this test, comes back whole.
    EXPECT_EQ(Prompt(ID_FORMULA), u"Edit the formula of the chosen column");
    const std::u16string idle = IdlePrompt();
    EXPECT_EQ(Prompt(AFX_IDS_IDLEMESSAGE), idle);
    EXPECT_EQ(Prompt(4242), idle) << "a command without a text prompts the idle text";
    EXPECT_EQ(Prompt(ID_INDICATOR_CURSOR), u"Cursor");
}

TEST_F(MainFrame, TheDocumentsOwnPromptsAndKeyBarAnswerByDefault) {
    // The document is made here and not with NewDocument(), which would switch the mode to
    // Sensing. No hook is replaced in this test, so the texts and the Key bar come from the hooks
    // as the program set them.
    app.DocServices().SetDocumentMode(CjeDocMode::Timing);
    app.OnFileNew();
    AfxPumpWaitingMessages();
    ASSERT_NE(GetCurrentDocument(), nullptr);
    CxxTString text;
    ASSERT_TRUE(frame->GetCommandText(32824, text));
    EXPECT_EQ(text, u"Start timing\nStart timing") << "the Start prompt follows the logging mode";

    EXPECT_FALSE(frame->IsBarVisible(CMainFrame::kKeyBar));
    frame->SendMessage(WM_COMMAND, ID_KEY_BUTTON);
    AfxPumpWaitingMessages();
    EXPECT_TRUE(frame->IsBarVisible(CMainFrame::kKeyBar)) << "the Key button floats the Key bar";
}

TEST_F(MainFrame, AShownKeyBarFollowsTheChannelsTheDocumentAddsAndRemoves) {
    // The panel part is the one that tells the Key bar; the fixture's documents lack it.
    CjeDocPartCreators creators = app.m_docServices.PartCreators();
    // Adds the acquisition parts to the creators in use, so the analysis parts of the fixture
    // stay. It has to happen before the document is made, because an existing document keeps the
    // parts it was built with.
    InstallAcquisitionParts(creators);
    app.m_docServices.SetPartCreators(creators);
    CVexloraDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    CjeSys& sys = *doc->GetEngineDoc().GetSys();
    const int before = sys.GetColumns().Count();
    // As the channel commands do: the change, then the hint.
    auto change = [&](const std::function<void()>& edit) {
        edit();
        doc->UpdateAllViews(nullptr, CjeHint::ChannelsChanged, nullptr);
    };
    CbarKey& key = frame->m_wndKeyBar;

    frame->ShowBar(CMainFrame::kKeyBar, true);
    EXPECT_EQ(key.GetChannelCount(), before) << "filled as it comes up";
    std::vector<CjeSOB*> added;
    change([&] {
        for (int i = 0; i < 3; ++i)
            added.push_back(sys.CreateSOB(CjeSOBKind::Variable));
    });
    EXPECT_EQ(key.GetChannelCount(), before + 3);
    // The bar counts all the channels but has at most 20 slots for them. With 18 channels before,
    // adding three gives a channel count of 21 and still 20 slots; with 4 before, both would be 7.
    EXPECT_EQ(key.m_slots.GetCount(), std::min(before + 3, 20));
    change([&] { sys.RemoveSOB(added.back(), true); });
    EXPECT_EQ(key.GetChannelCount(), before + 2);
    EXPECT_EQ(key.m_slots.GetCount(), std::min(before + 2, 20));

    // Hidden, the bar leaves its slots alone until it is shown again.
    frame->ShowBar(CMainFrame::kKeyBar, false);
    change([&] { sys.CreateSOB(CjeSOBKind::Variable); });
    // The document now has one channel more than the bar reports: three were added, one removed
    // and one added while the bar was hidden. Showing the bar fills it again, which brings the
    // count to before + 3.
    EXPECT_EQ(key.GetChannelCount(), before + 2);
    frame->ShowBar(CMainFrame::kKeyBar, true);
    EXPECT_EQ(key.GetChannelCount(), before + 3);
}

TEST_F(MainFrame, TheIdlePromptFollowsTheActiveWindowTheScopeAndTheCursorTool) {
    EXPECT_EQ(IdlePrompt(), u"For Help, press F1. To tidy windows, press Ctrl+T.") << "no document";
    CVexloraDoc* doc = NewDocument();
    ASSERT_NE(doc->FindFrameOfKind(WindowKind::Graph), nullptr) << "a new document shows its Graph";
    CjeDoc& engine = doc->GetEngineDoc();
    auto* monitor = dynamic_cast<CjeMonitor*>(&engine.GetMonitor());
    CjeCursor* cursor = Cursor();
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(cursor, nullptr);

    const std::u16string freeze =
        u"Click in the graph to ‘freeze’ the cursor position. Right click to lock the cursor.";
    const std::u16string still =
        u"Click in the graph to ‘freeze’ the cursor position. Double click to move the "
        u"static cursor. Right click to lock.";
    const std::u16string graph = u"For Help, press F1. To tidy windows, press Ctrl+T. To alter the number of "
                                 u"Graph panes, press Ctrl+G.";
    struct Case {
        int scope, source, tool;
        std::u16string prompt;
    };
    // Scope states 2 and 3 win over everything: the first row has a source and tool that would
    // otherwise give the freeze text. With the scope at 0 and the source at 2, the tool decides.
    // 1, 2 and 1024 give the freeze text; 16, 80 (64 + 16) and 1040 (1024 + 16) give the static
    // cursor text, so the 16 wins over the other bits. 3 (1 + 2) falls back to the Graph text
    // although 1 and 2 alone do not, so the low values cannot be tested as separate bits.
    const Case cases[] = {
        {2, 2, 2, u"For Help, press F1. Right click for menu."},
        {3, 0, 0, u"For Help, press F1. Right click for menu."},
        {1, 0, 0, graph},
        {0, 2, 1, freeze},
        {0, 2, 2, freeze},
        {0, 2, 1024, freeze},
        {0, 2, 16, still},
        {0, 2, 80, still},
        {0, 2, 1040, still},
        {0, 2, 3, graph},
        {0, 0, 2, graph}, // the cursor does not feed the read-outs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scope " << c.scope << ", source " << c.source << ", tool " << c.tool);
        // The fields are written directly and no window is told. That is enough because the prompt
        // is worked out afresh at each call from the state of the parts.
        engine.GetScope().m_state = c.scope;
        monitor->source = c.source;
        cursor->toolMode = c.tool;
        EXPECT_EQ(IdlePrompt(), c.prompt);
    }

    // The loop ends with the source at 0, so a combination that gives the freeze text is set
    // again. The Table's own prompt then shows that the active window decides, and activating the
    // Graph brings the freeze text back without another change to the parts.
    monitor->source = 2;
    cursor->toolMode = 2;
    engine.GetScope().m_state = 0;
    ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Table)));
    AfxPumpWaitingMessages();
    ASSERT_NE(dynamic_cast<CcfTable*>(frame->MDIGetActive()), nullptr);
    EXPECT_EQ(
        IdlePrompt(),
        u"For Help, press F1. To tidy windows, press Ctrl+T. Double click Table headings to adjust channel "
        u"properties.");
    doc->FindFrameOfKind(WindowKind::Graph)->ActivateFrame();
    AfxPumpWaitingMessages();
    EXPECT_EQ(IdlePrompt(), freeze);

    ASSERT_TRUE(doc->CloseWindowOfKind(WindowKind::Graph));
    AfxPumpWaitingMessages();
    doc->FindFrameOfKind(WindowKind::Table)->ActivateFrame();
    EXPECT_NE(IdlePrompt(), freeze) << "no Graph window: no cursor prompt";
}

TEST_F(MainFrame, ATipIsTheSecondLineAndNoneWithoutOne) {
    // Sends the frame the request a tooltip control makes and returns whether it was handled. The
    // answer may come back through the lpszText pointer or in the szText buffer, so the pointer is
    // preferred and the buffer read when it is null.
    auto ask = [&](UINT_PTR id, UINT flags, std::u16string& tip) {
        NMTTDISPINFOW info;
        info.hdr.code = TTN_NEEDTEXTW;
        info.hdr.idFrom = id;
        info.uFlags = flags;
        LRESULT result = -1;
        const BOOL handled = frame->OnNotify(0, reinterpret_cast<LPARAM>(&info), &result);
        tip = info.lpszText ? info.lpszText : info.szText;
        return handled;
    };
    std::u16string tip;
    EXPECT_TRUE(ask(ID_FORMULA, 0, tip));
    EXPECT_EQ(tip, u"Formula");
    EXPECT_FALSE(ask(ID_INDICATOR_CURSOR, 0, tip)) << "\"Cursor\" has no second line";
    EXPECT_EQ(tip, u"");
    EXPECT_FALSE(ask(4242, 0, tip));
    // Id 0 names no command: the request counts as handled with an empty tip. An unknown command
    // such as 4242 is left unhandled instead.
    EXPECT_TRUE(ask(0, 0, tip));
    EXPECT_EQ(tip, u"");

    // A tool named by its window: the window's control id is the command.
    CWnd button;
    ASSERT_TRUE(button.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), frame, ID_MODE_SENSING));
    // With TTF_IDISHWND the id field carries a window handle, so the frame has to turn it into the
    // control id of that window before it can look up the text.
    EXPECT_TRUE(ask(reinterpret_cast<UINT_PTR>(button.m_hWnd), TTF_IDISHWND, tip));
    EXPECT_EQ(tip, u"Sensing");
    button.DestroyWindow();

    // A tip longer than the buffer is cut, never overrun.
    MainFrameDocCalls().commandPrompt = [](CVexloraDoc&, UINT, CxxTString& out) {
        out.assign(u"p\n" + std::u16string(200, u'x'));
        return true;
    };
    NewDocument();
    EXPECT_TRUE(ask(ID_FORMULA, 0, tip));
    // szText holds 80 characters including the terminator, so 79 of the 200 remain.
    EXPECT_EQ(tip, std::u16string(79, u'x'));
}

TEST_F(MainFrame, KeySlotCommandsMapToSlots) {
    struct Case {
        UINT command;
        int button, name;
    };
    // The two runs of 20 commands lie side by side: 35170 to 35189 are buttons and 35190 to 35209
    // are names, each mapped to slots 0 to 19. For example, 35189 - 35170 = 19 is the last button,
    // and the next command, 35190, is already name 0. The rows test both ends of each run and the
    // neighbours just outside, where both functions give -1.
    const Case cases[] = {
        {35169, -1, -1}, {35170, 0, -1}, {35189, 19, -1}, {35190, -1, 0}, {35209, -1, 19}, {35210, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(KeySlotButtonIndex(c.command), c.button);
        EXPECT_EQ(KeySlotNameIndex(c.command), c.name);
    }
    // KeySlotNameCommand is the inverse of KeySlotNameIndex, checked at the first and last slot.
    EXPECT_EQ(KeySlotNameCommand(0), 35190u);
    EXPECT_EQ(KeySlotNameCommand(19), 35209u);
}

TEST_F(MainFrame, HelpCommandsOpenTheContentsPageOrSayWhyNot) {
    const CxxTString previous = CxxFileSpec::GetProgramDataFolder();
    // The folder is given with a trailing slash and shared by the whole program, so the former
    // value is kept and put back at the end. The help page is then expected at Help/index.html
    // under the test's own directory.
    CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow((dir.path() + "/").c_str()));
    std::vector<std::string> opened;
    // The hook records what would be opened and reports success, so no desktop program is started.
    // It captures a local vector, which is why the old opener goes back before the test ends.
    DesktopOpenHook oldOpener = SetDesktopOpenHook([&](const std::string& argument) {
        opened.push_back(argument);
        return true;
    });

    frame->SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_TRUE(opened.empty());
    // The text is read only if exactly one box was shown, so a missing box fails the checks and
    // does not index an empty list. The rfind from position 0 that follows is a test for how the
    // text begins.
    const std::u16string told = messages.size() == 1 ? messages[0] : std::u16string();
    EXPECT_EQ(told.rfind(u"The help pages could not be opened.", 0), 0u);
    EXPECT_NE(told.find(Utf8ToUtf16(dir.file("Help/index.html"))), std::u16string::npos)
        << "the box names the page, for the user to open it by hand";

    std::filesystem::create_directories(dir.file("Help"));
    std::ofstream(dir.file("Help/index.html")) << "<html></html>";
    for (UINT command : {ID_HELP, ID_HELP_INDEX, ID_CONTEXT_HELP, ID_DEFAULT_HELP})
        frame->SendMessage(WM_COMMAND, command);
    // Four commands give four openings of the same page, and the count of messages stays at the
    // one from the failed attempt, so none of these four raised a box.
    EXPECT_EQ(opened, std::vector<std::string>(4, dir.file("Help/index.html")));
    EXPECT_EQ(messages.size(), 1u);
    SetDesktopOpenHook(std::move(oldOpener));
    CxxFileSpec::SetProgramDataFolder(previous);
}

TEST_F(MainFrame, DropDownButtonsOpenTheDocumentsMenusAndNothingWithoutOne) {
    std::vector<UINT> shown;
    // Makes a hook that notes its number when called: 1 for the formula menu, 2 for the draw menu,
    // 3 for the Key bar. The order of the numbers then shows which hook each button and command
    // reached.
    auto record = [&](UINT which) {
        return [&shown, which](CVexloraDoc&, CWnd*, CPoint) { shown.push_back(which); };
    };
    MainFrameDocCalls().formulaMenu = record(1);
    MainFrameDocCalls().drawMenu = record(2);
    MainFrameDocCalls().keyBar = record(3);
    auto dropDown = [&](UINT command) {
        NMTOOLBARW info;
        info.hdr.code = TBN_DROPDOWN;
        info.hdr.hwndFrom = frame->m_wndToolBar.m_hWnd;
        info.iItem = static_cast<int>(command);
        LRESULT result = -1;
        return frame->OnNotify(0, reinterpret_cast<LPARAM>(&info), &result);
    };
    // The frame reports the drop-down as handled even without a document; what must not happen is
    // a call to a hook.
    EXPECT_TRUE(dropDown(33543));
    frame->SendMessage(WM_COMMAND, ID_FORMULA);
    frame->SendMessage(WM_COMMAND, ID_KEY_BUTTON);
    EXPECT_TRUE(shown.empty()) << "no document";
    RecordingCmdUI state;
    state.m_nID = ID_FORMULA;
    state.DoUpdate(frame, FALSE);
    EXPECT_EQ(state.enabled, 0);

    NewDocument();
    EXPECT_TRUE(dropDown(33543));
    EXPECT_TRUE(dropDown(33632));
    EXPECT_TRUE(dropDown(ID_KEY_BUTTON));
    EXPECT_FALSE(dropDown(33580)) << "not a drop-down of the frame's";
    frame->SendMessage(WM_COMMAND, ID_FORMULA);
    frame->SendMessage(WM_COMMAND, ID_DRAW_MENU);
    frame->SendMessage(WM_COMMAND, ID_KEY_BUTTON);
    // The first 1, 2, 3 come from the drop-down arrows and the second from the plain commands, so
    // both routes end in the same hooks. The rejected 33580 in between adds nothing.
    EXPECT_EQ(shown, (std::vector<UINT>{1, 2, 3, 1, 2, 3}));
    // The same state object is used again: it holds 0 from the check without a document, so
    // reading 1 proves that the handler set it anew.
    state.DoUpdate(frame, FALSE);
    EXPECT_EQ(state.enabled, 1);

    // A running logger keeps the formula menu shut.
    CjeLoggerPart* logger = GetCurrentEngineDoc()->GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    logger->m_state = CjeLoggerState::Running;
    frame->SendMessage(WM_COMMAND, ID_FORMULA);
    state.DoUpdate(frame, FALSE);
    EXPECT_EQ(state.enabled, 0);
    logger->m_state = CjeLoggerState::Idle;
    // The list had six entries before the logger was set running. A seventh would mean that the
    // formula command opened its menu while the logger ran, since disabling the button alone does
    // not stop a command sent directly.
    EXPECT_EQ(shown.size(), 6u);
}

TEST_F(MainFrame, TheStatusBarShowsTheOpenDocumentsModeAndCursor) {
    CbarStatus& status = frame->m_wndStatusBar;
    // Panes are looked up by command id, so the checks do not depend on their order in the bar.
    auto text = [&](UINT pane) { return status.GetPaneText(status.CommandToIndex(pane)); };
    auto off = [&](UINT pane) {
        return (status.GetPaneStyle(status.CommandToIndex(pane)) & SBPS_DISABLED) != 0;
    };
    // The panes take their text when this update runs, which the test calls itself after each
    // change because no idle pass does it here.
    status.OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(text(CbarStatus::kModePane), u"");
    EXPECT_TRUE(off(CbarStatus::kModePane));
    EXPECT_EQ(text(CbarStatus::kCursorPane), u"");
    EXPECT_TRUE(off(CbarStatus::kCursorPane));

    NewDocument();
    CjeDoc* engine = GetCurrentEngineDoc();
    status.OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(text(CbarStatus::kModePane), u"Sensing");
    EXPECT_FALSE(off(CbarStatus::kModePane));
    engine->GetScope().m_state = 1;
    status.OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(text(CbarStatus::kModePane), u"Scope");
    // The scope goes back to 0 before the replay is armed, so the next mode text is not decided by
    // the scope.
    engine->GetScope().m_state = 0;

    CjeLoggerPart* logger = engine->GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    logger->m_replayArmed = true;
    status.OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(text(CbarStatus::kModePane), u"Virtual logging");
    logger->m_replayArmed = false;
}

// Every command a user can pick from the menu bar prompts on the status line and tips.
TEST_F(MainFrame, EveryMenuCommandHasAPromptAndATip) {
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(128));
    std::vector<UINT> missing;
    int commands = 0;
    // A std::function, because the lambda has to call itself for submenus. Popups are walked and
    // not counted, separators have id 0 and are skipped, and what remains is a command that needs
    // a text.
    std::function<void(CMenu&)> walk = [&](CMenu& menu) {
        for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
            if (CMenu* sub = menu.GetSubMenu(i)) {
                walk(*sub);
                continue;
            }
            const UINT id = menu.GetMenuItemID(i);
            if (id == 0)
                continue;
            ++commands;
            CxxTString text;
            // A text passes if it has a newline with something on both sides. "Open" has no
            // newline, a text starting with one has no prompt, and one ending with its only
            // newline has no tip; a command without any text is treated like the first case.
            const std::size_t nl = frame->GetCommandText(id, text) ? text.find(u'\n') : std::u16string::npos;
            if (nl == std::u16string::npos || nl == 0 || nl + 1 == text.size())
                missing.push_back(id);
        }
    };
    walk(bar);
    // Guards against a walk that finds little or nothing, in which case the list of missing texts
    // would be empty for the wrong reason.
    EXPECT_GT(commands, 60);
    EXPECT_EQ(missing, std::vector<UINT>{});

    // The logging commands a user records readings with are there.
    for (UINT id : {32824u, 32825u, 32826u, 32832u})
        EXPECT_NE(bar.GetMenuState(id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
}

// Every picture the tool bar can show tells on the status line what it does and names itself
// in its tip, also the ones that have no menu item (Chart, Caption, Zoom, Points/Line, ...).
TEST_F(MainFrame, EveryToolBarPictureHasAPromptAndATip) {
    const CbarTool& bar = frame->m_wndToolBar;
    // The array is indexed by picture number, which is how a button image from MakeButtonImages
    // leads to its command further down.
    const UINT* commands = bar.GetImageCommands();
    ASSERT_NE(commands, nullptr);
    // The buttons of every set the bar builds; the other pictures of the strip only stand in
    // for a button's picture (points and lines, zoom, compact) and carry no command of their own.
    std::set<UINT> shown;
    // Goes through all 256 combinations of the eight flags with one and two notes pages, 512
    // states in all. Some cannot occur together in real use, but they can only add buttons to the
    // check. The top bit drives both notes and model, so those two are not varied apart.
    for (int bits = 0; bits < (1 << 8); ++bits) {
        for (int pages : {1, 2}) {
            ToolBarDocState state;
            state.windowButtons = CVexloraToolSite().WindowButtonImages();
            state.document = (bits & 1) != 0;
            state.notesHaveText = (bits & 2) != 0;
            state.notesLocked = (bits & 4) != 0;
            state.notesActive = (bits & 8) != 0;
            state.graph = (bits & 16) != 0;
            state.table = (bits & 32) != 0;
            state.chart = (bits & 64) != 0;
            state.notes = state.model = (bits & 128) != 0;
            state.notesPages = pages;
            for (int image : CbarTool::MakeButtonImages(state))
                if (image >= 0)
                    shown.insert(commands[image]);
        }
    }
    EXPECT_GT(shown.size(), 30u);
    std::vector<UINT> missing;
    for (UINT command : shown) {
        CxxTString text;
        const std::size_t nl = frame->GetCommandText(command, text) ? text.find(u'\n') : std::u16string::npos;
        if (nl == std::u16string::npos || nl == 0 || nl + 1 == text.size())
            missing.push_back(command);
    }
    EXPECT_EQ(missing, std::vector<UINT>{});
    CxxTString caption;
    ASSERT_TRUE(frame->GetCommandText(33606, caption));
    EXPECT_EQ(caption, u"Create or edit a caption in the active window.\nCaption");
}

TEST_F(MainFrame, TheIdlePromptOnTheStatusLineFollowsALayoutChange) {
    CVexloraDoc* doc = NewDocument();
    CStatusBar& status = frame->m_wndStatusBar;
    frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    const std::u16string graphPrompt = status.GetPaneText(0);
    ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Table)));
    AfxPumpWaitingMessages();
    // The layout is what refreshes the prompt on the status line here: activating another window
    // changes what the idle prompt would be, and RecalcLayout brings that text into the pane.
    frame->RecalcLayout();
    EXPECT_NE(status.GetPaneText(0), graphPrompt);
    EXPECT_EQ(status.GetPaneText(0), IdlePrompt());

    // A command's prompt stays until the pointer leaves the command.
    frame->SendMessage(WM_SETMESSAGESTRING, ID_FORMULA);
    doc->FindFrameOfKind(WindowKind::Graph)->ActivateFrame();
    AfxPumpWaitingMessages();
    frame->RecalcLayout();
    // The Graph is active again and a layout has run, yet the pane keeps the command's text. The
    // refresh must therefore apply only while the idle message is the one shown.
    EXPECT_EQ(status.GetPaneText(0), u"Build or edit a formula");

    // The same for a hovered menu item, until the menu closes.
    HMENU bar = frame->GetDefaultMenu();
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_VIEW_TABLE, 0), reinterpret_cast<LPARAM>(bar));
    doc->FindFrameOfKind(WindowKind::Table)->ActivateFrame();
    AfxPumpWaitingMessages();
    frame->RecalcLayout();
    EXPECT_EQ(status.GetPaneText(0), u"Show the Table window");
    // Flags of 0xFFFF with a null menu handle are how Windows reports that a menu has closed.
    // After that the next layout may write the idle prompt again.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    doc->FindFrameOfKind(WindowKind::Graph)->ActivateFrame();
    AfxPumpWaitingMessages();
    frame->RecalcLayout();
    EXPECT_EQ(status.GetPaneText(0), IdlePrompt());
    EXPECT_NE(status.GetPaneText(0), IdlePromptOf(IDS_PROMPT_TABLE));
}

TEST_F(MainFrame, TheDrawNewEntryBecomesAPopupOnlyWithEnoughDrawingEntries) {
    // The menu bar's Draw popup, with the command 33634 in it.
    CMenu* bar = CMenu::FromHandle(frame->GetDefaultMenu());
    ASSERT_NE(bar, nullptr);
    int at = -1;
    // Finds the position of the popup by the command inside it and stops at the first match.
    // GetMenuState gives -1 for a command that a menu does not contain. The position is used for
    // the rest of the test, so the entry has to be swapped in place and the others must not move.
    for (int i = 0; i < static_cast<int>(bar->GetMenuItemCount()) && at < 0; ++i)
        if (CMenu* sub = bar->GetSubMenu(i);
            sub && sub->GetMenuState(33634, MF_BYCOMMAND) != static_cast<UINT>(-1))
            at = i;
    ASSERT_GE(at, 0);

    frame->OnInitMenu(bar);
    // GetMenuItemID gives a command's id for a plain entry and -1 for a popup, so reading 33634 at
    // this position shows that the entry is no popup now.
    EXPECT_EQ(bar->GetMenuItemID(at), 33634u) << "without a document: a plain command";
    EXPECT_EQ(bar->GetMenuString(static_cast<UINT>(at), MF_BYPOSITION), u"&Draw");

    // The document's drawing menu: its New entry, then one entry per variable.
    int variables = 1;
    bool drawing = false;
    // The program's own filling comes back whatever happens here.
    struct Restore {
        std::function<bool(CVexloraDoc&, CMenu&)> kept = MainFrameDocCalls().drawNewMenu;
        ~Restore() { MainFrameDocCalls().drawNewMenu = kept; }
    } restore;
    MainFrameDocCalls().drawNewMenu = [&](CVexloraDoc&, CMenu& menu) {
        // The menu may still hold the entries of the last filling, so it is emptied first;
        // otherwise the counts would grow with each opening.
        while (menu.GetMenuItemCount() > 0)
            menu.DeleteMenu(0, MF_BYPOSITION);
        menu.AppendMenu(MF_STRING, 33634, u"&New variable");
        for (int i = 0; i < variables; ++i)
            menu.AppendMenu(MF_STRING, 34000 + static_cast<UINT>(i), u"Variable");
        return drawing;
    };
    NewDocument();
    frame->OnInitMenu(bar);
    // One New entry and one variable make two entries, which is too few for a popup. With two
    // variables there are three entries, and that is enough unless the hook returns true for a
    // drawing in progress.
    EXPECT_EQ(bar->GetMenuItemID(at), 33634u) << "two entries stay a plain command";

    drawing = true;
    variables = 2;
    frame->OnInitMenu(bar);
    EXPECT_EQ(bar->GetMenuItemID(at), 33634u) << "while a variable is drawn";

    drawing = false;
    frame->OnInitMenu(bar);
    // GetSubMenu gives null for a plain command, so a result here shows that the popup itself is
    // back and that it holds what the hook put in: New and two variables.
    CMenu* back = bar->GetSubMenu(at);
    ASSERT_NE(back, nullptr) << "the popup is back in the menu bar";
    EXPECT_EQ(back->GetMenuItemCount(), 3u);
    EXPECT_EQ(bar->GetMenuString(static_cast<UINT>(at), MF_BYPOSITION), u"&Draw");

    // The next opening takes it out again before the document fills it.
    variables = 1;
    frame->OnInitMenu(bar);
    EXPECT_EQ(bar->GetMenuItemID(at), 33634u);
    EXPECT_EQ(bar->GetMenuString(static_cast<UINT>(at), MF_BYPOSITION), u"&Draw");
}

TEST_F(MainFrame, APictureWithADocumentOpen) {
    NewDocument();
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_TRUE(doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Table)));
    frame->TileViewWindows(nullptr);
    frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    frame->m_wndStatusBar.OnUpdateCmdUI(frame, FALSE);
    AfxPumpWaitingMessages();

    RECT r{};
    frame->GetWindowRect(&r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes a top-down bitmap whose first row is the top one. At 32 bits a pixel
    // the rows have no padding, so the whole picture can be copied as one run of width * height
    // values.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(shot, nullptr);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = mem.SelectObject(shot);
    ASSERT_TRUE(PrintWindow(frame->m_hWnd, mem.GetSafeHdc(), 0));
    // The bitmap is taken out of the device context before it is deleted, since a selected bitmap
    // cannot be. Its memory goes with it, so the pixels are copied out before DeleteObject.
    mem.SelectObject(old);

    DibPixels pixels;
    pixels.width = width;
    pixels.height = height;
    const auto* source = static_cast<const std::uint32_t*>(bits);
    pixels.pixels.assign(source, source + static_cast<std::size_t>(width) * height);
    DeleteObject(shot);
    std::size_t differing = 0;
    for (std::uint32_t& p : pixels.pixels) {
        // GDI drawing does not keep the alpha byte meaningful, so it is set to opaque before the
        // comparison and for the PNG. The first pixel is handled first, which means that the
        // others are compared with a value already treated the same way.
        p |= 0xFF000000u;
        differing += p != pixels.pixels.front();
    }
    // More than a tenth of the pixels must differ from the top-left one: for a 1000 by 800 frame,
    // more than 80,000.
    EXPECT_GT(differing, pixels.pixels.size() / 10) << "the picture is not blank";
    // The picture is written to disk only when this variable names a folder; the check above runs
    // either way.
    if (const char* folder = std::getenv("UPEX_SCREENSHOT_DIR")) {
        std::vector<unsigned char> png;
        ASSERT_TRUE(ImageCodecEncodePng(pixels, png));
        WriteBytes(std::string(folder) + "/upex-main-frame.png", png);
    }
}

} // namespace

namespace {

// The Digits and Bars bars belong to the main window and outlive the documents: a new one
// shows its own readings (none while its monitor rests), not those of the one before.
// The tool bar's buttons as the frame shows them: command, style and picture of each.
std::vector<std::array<int, 3>> ToolBarButtons(CToolBar& bar) {
    // Copies the values out of the bar, so that a list taken before a rebuild can still be
    // compared with one taken after it.
    std::vector<std::array<int, 3>> buttons;
    for (int i = 0; i < bar.GetCount(); ++i) {
        UINT id = 0;
        UINT style = 0;
        int image = -1;
        bar.GetButtonInfo(i, id, style, image);
        buttons.push_back({static_cast<int>(id), static_cast<int>(style), image});
    }
    return buttons;
}

// Each deleted channel clears the cursor, which asks for the frame's layout, and every layout
// makes the tool bar and its tips again: a close of a document of many channels made it
// dozens of times. The asks are gathered into one layout at the next message pass, which
// leaves the bar as a full layout makes it.
TEST_F(MainFrame, ClosingADocumentOfManyChannelsLaysTheToolBarOutOnceAsAFullLayoutDoes) {
    CbarTool& bar = frame->m_wndToolBar;
    std::vector<std::array<int, 3>> afterClose;
    // The bar's rebuilds while a document with the Table open and this many channels of its
    // own closes, until the messages and the idle pass that follow have run.
    auto close = [&](int channels) {
        CVexloraDoc* doc = NewDocument();
        if (!doc || !doc->OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Table)))
            return -1;
        for (int i = 0; i < channels; ++i)
            doc->GetEngineDoc().GetSys()->CreateSOB(CjeSOBKind::AnalogChannel);
        AfxPumpWaitingMessages();
        // Opening the document and adding channels ask for layouts too. The pump and the idle
        // update settle them before the count is read, so the difference returned belongs to the
        // close.
        frame->KeepBarsUpdated();
        const int before = bar.RebuildCount();
        app.CloseAllDocuments(true);
        AfxPumpWaitingMessages();
        frame->KeepBarsUpdated();
        afterClose = ToolBarButtons(bar);
        return bar.RebuildCount() - before;
    };
    // Once, at the end, however many channels went.
    const int bare = close(0);
    ASSERT_GE(bare, 0);
    EXPECT_LE(bare, 1);
    // Twelve channels must cost what none cost. If each removed channel ran its own layout, this
    // number would grow with the channels while the first stayed the same.
    EXPECT_EQ(close(12), bare);
    EXPECT_FALSE(frame->IsLayoutRequested());
    ASSERT_FALSE(afterClose.empty());

    frame->RecalcLayout();
    AfxPumpWaitingMessages();
    frame->KeepBarsUpdated();
    // afterClose comes from the close with twelve channels. Equal command, style and picture for
    // each button show that the gathered layout skipped nothing that an explicit one does.
    EXPECT_EQ(ToolBarButtons(bar), afterClose) << "as a full layout makes it";
}

// The cursor's asks for a layout wait for the next message pass, which runs one layout; a
// layout run meanwhile answers them, and so does an idle pass, which lays out before the bars
// take their states.
TEST_F(MainFrame, AskedLayoutsRunOnceAtTheNextPassOrNotAtAllAfterALayout) {
    NewDocument();
    CbarTool& bar = frame->m_wndToolBar;
    CjeCursorStatus* status = frame->GetCursorStatus();
    ASSERT_NE(status, nullptr);
    int before = bar.RebuildCount();
    frame->RecalcLayout();
    // The rebuilds of one layout are measured and not assumed to be one, and the later checks
    // compare with this number. It is read before the pump, so queued work is not counted in it.
    const int oneLayout = bar.RebuildCount() - before;
    AfxPumpWaitingMessages();

    before = bar.RebuildCount();
    for (int i = 0; i < 5; ++i)
        status->RecalcLayout();
    EXPECT_TRUE(frame->IsLayoutRequested());
    EXPECT_EQ(bar.RebuildCount(), before) << "nothing at the ask";
    AfxPumpWaitingMessages();
    EXPECT_FALSE(frame->IsLayoutRequested());
    EXPECT_EQ(bar.RebuildCount() - before, oneLayout);

    before = bar.RebuildCount();
    status->RecalcLayout();
    frame->RecalcLayout();
    AfxPumpWaitingMessages();
    // One ask and one direct layout must together cost a single layout. An ask still pending after
    // the direct layout would run at the pump and double the number.
    EXPECT_EQ(bar.RebuildCount() - before, oneLayout) << "the layout between answered the ask";

    before = bar.RebuildCount();
    status->RecalcLayout();
    // The idle message is sent, not posted, so the request must already be cleared when it
    // returns. The pump that follows checks that nothing left in the queue from the ask runs a
    // second layout.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_FALSE(frame->IsLayoutRequested());
    EXPECT_EQ(bar.RebuildCount() - before, oneLayout);
    AfxPumpWaitingMessages();
    EXPECT_EQ(bar.RebuildCount() - before, oneLayout);
}

TEST_F(MainFrame, ANewDocumentEmptiesTheDigitsAndBarsOfTheOneBefore) {
    const CjeDocPartCreators previous = app.m_docServices.PartCreators();
    CjeDocPartCreators creators = previous;
    // Adds the acquisition parts to the fixture's set for this test's documents, and has to come
    // before NewDocument. The untouched copy in previous goes back at the end.
    InstallAcquisitionParts(creators);
    app.m_docServices.SetPartCreators(creators);
    NewDocument();
    CjeDoc* engine = GetCurrentEngineDoc();
    ASSERT_NE(engine, nullptr);
    auto& monitor = static_cast<CjeMonitor&>(engine->GetMonitor());
    ASSERT_TRUE(monitor.SetAnalysis(1, true, 100));
    // The hint makes the bars look at the monitor, which has just been given an analysis. Both
    // must then have slots, or the zero counts at the end would prove nothing.
    engine->UpdateAllViews(nullptr, CjeHint::LoggerStarted, nullptr);
    AfxPumpWaitingMessages();
    ASSERT_GT(frame->m_wndDigits.GetSlotCount(), 0);
    ASSERT_GT(frame->m_wndBars.GetSlotCount(), 0);
    // Painted and at rest: nothing else will make them look at their records again.
    frame->m_wndDigits.UpdateWindow();
    frame->m_wndBars.UpdateWindow();
    AfxPumpWaitingMessages();

    // Looked at before anything else happens to the windows: the emptied readings reach
    // them with the new document, not at some later paint.
    boxAnswers = {IDNO};
    app.OnFileNew();
    EXPECT_EQ(frame->m_wndDigits.GetSlotCount(), 0);
    EXPECT_EQ(frame->m_wndBars.GetSlotCount(), 0);
    AfxPumpWaitingMessages();
    app.m_docServices.SetPartCreators(previous);
}

} // namespace
