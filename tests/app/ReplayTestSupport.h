// What the tests of virtual logging share: the test's millisecond clock, a logger host that
// answers the duration question with five seconds, an application whose chooser answers with
// the test's file, and a main frame with the real engine parts for a whole replay.
#pragma once

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/analysis/CjeAnalysis.h"
#include "tests/app/TestApp.h"
#include "engine/document/parts/CjeDocParts.h"
#include "media/CaaDirDlgNew.h"
#include "platform/controls/FileDialog.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/system/Clock.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace replaytest {

inline DWORD g_now = 0;

inline DWORD TestClock() {
    return g_now;
}

class FiveSeconds : public CjeLoggerHost {
public:
    bool RunReplayDuration(ReplayDurationRequest& request) override {
        request.durationMs = 5000;
        return !cancel;
    }
    // The user cancels the duration dialog instead.
    bool cancel = false;
};

// The chooser answered by the test: the file it names, or Cancel.
class ChoosingApp : public TestVexloraApp {
public:
    INT_PTR RunChooser(CaaDirDlgNew& chooser) override {
        shownFolders.push_back(chooser.m_currentFolderName);
        if (choice.empty())
            return IDCANCEL;
        chooser.m_resultPath = choice;
        return IDOK;
    }
    std::u16string choice;
    std::vector<std::u16string> shownFolders;
};

// The program's main frame with the real analysis and acquisition parts, the clock at 100 s,
// file dialogs cancelled and no printer. Message boxes are recorded and get their default
// answer, or "No" once answerNo is set or the test is closing (a replayed document counts as
// changed; closing it at the end keeps nothing).
class ReplayFrameTest : public testing::Test {
protected:
    ReplayFrameTest() {
        g_now = 100000;
        m_previousClock = SetMillisecondClock(&TestClock);
        app.loggerHost = &host;
        m_previousBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            return closing || answerNo ? IDNO : DefaultMessageBoxAnswer(r.type);
        });
        m_previousDialog = SetFileDialogHook([](FileDialogRequest&) -> INT_PTR { return IDCANCEL; });
        app.UseProgramParts();
        m_previousPrinter = SetSystemPrinterQuery([]() { return std::u16string(); });
        app.CreateTemplates();
        frame = new CMainFrame;
        frame->m_bAutoDelete = TRUE;
        EXPECT_TRUE(frame->LoadFrame(128));
        app.m_pMainWnd = frame;
    }
    ~ReplayFrameTest() override {
        closing = true;
        app.CloseAllDocuments(true);
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        AfxPumpWaitingMessages();
        AfxTakeQuitCode();
        SetSystemPrinterQuery(m_previousPrinter);
        SetFileDialogHook(m_previousDialog);
        SetMessageBoxHook(m_previousBox);
        app.loggerHost = nullptr;
        SetMillisecondClock(m_previousClock);
    }
    // Shows the frame, at a size when one is given.
    void ShowFrame(int width = 0, int height = 0) {
        if (width > 0 && height > 0)
            frame->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->ShowWindow(SW_SHOW);
        AfxPumpWaitingMessages();
    }

    ChoosingApp app;
    CMainFrame* frame = nullptr;
    FiveSeconds host;
    std::vector<std::u16string> messages;
    bool closing = false;
    bool answerNo = false;

private:
    MillisecondClock m_previousClock = nullptr;
    MessageBoxHook m_previousBox;
    FileDialogHook m_previousDialog;
    SystemPrinterQuery m_previousPrinter = nullptr;
};

} // namespace replaytest
