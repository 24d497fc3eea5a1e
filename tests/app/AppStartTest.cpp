// The program's start, its first screen from the command line, and its exit: a whole
// start-up runs against the build tree's data folder and shipped driver, with the user's
// folders in a temporary home, the chooser and splash recorded instead of shown.
#include "tests/app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraLoggerHost.h"
#include "app/CVexloraTimerHost.h"
#include "app/CbarStatus.h"
#include "app/CVexloraWizard.h"
#include "app/dialogs/CdgWelcome.h"
#include "engine/acquisition/CjeBars.h"
#include "engine/acquisition/CjeDigits.h"
#include "engine/acquisition/CjeModeller.h"
#include "engine/acquisition/CjePanel.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/analysis/CjeChart.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/analysis/CjeMonitor.h"
#include "engine/document/parts/CjeSave.h"
#include "engine/document/settings/CjeOption.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/windows/CMenu.h"
#include "engine/driver/CjdDFT.h"
#include "engine/document/settings/CjeUnitTables.h"
#include "framework/CaaGraphDC.h"
#include "views/model/CvModelData.h"
#include "views/window/CtChart.h"
#include "views/window/CtTable.h"
#include "views/movie/CjeMovie.h"
#include "engine/acquisition/CjeFrameBars.h"
#include "engine/acquisition/CjeScopeLink.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/analysis/CjeGraphParam.h"
#include "engine/document/channels/CjeChannelAnalog.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/channels/CjeChannelRange.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/language/CjeRule.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeDocFace.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "engine/records/CjdControl.h"
#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdHostCallback.h"
#include "engine/records/CjdStart.h"
#include "engine/records/CjdTimespan.h"
#include "core/CxxFileSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxRuntime.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeNotes.h"
#include "engine/driver/CjeInterface.h"
#include "framework/CaaUtilities.h"
#include "media/CaaDirDlgNew.h"
#include "platform/controls/FileDialog.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/system/Clock.h"
#include "platform/system/DesktopOpener.h"
#include "app/CVexloraLoggerHost.h"
#include "app/dialogs/CdgControl.h"
#include "app/dialogs/CdgDocumentDialogs.h"
#include "app/dialogs/CdgInputs.h"
#include "app/dialogs/CdgSetupDialogs.h"
#include "app/dialogs/CdgStart.h"
#include "app/dialogs/CdgTimespan.h"
#include "app/dialogs/CdgTimerParam.h"
#include "app/dialogs/CdgTimerUnits.h"
#include "engine/acquisition/CjeLoggerHost.h"
#include "platform/system/Profile.h"
#include "platform/system/Utf.h"
#include "platform/windows/MessageBox.h"
#include "resources/resource.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Step = CVexloraApp::StartStep;
using ExitStep = CVexloraApp::ExitStep;

class RecordingApp : public CVexloraApp {
public:
    bool RunStartStep(StartStep step) override {
        if (failAt && *failAt == step)
            return false;
        steps.push_back(step);
        return CVexloraApp::RunStartStep(step);
    }
    void RunExitStep(ExitStep step) override {
        exits.push_back(step);
        CVexloraApp::RunExitStep(step);
    }
    INT_PTR RunChooser(CaaDirDlgNew& chooser) override {
        chooserKinds.push_back(chooser.m_currentKind);
        chooserSplash = chooser.m_splashAtStart;
        return IDCANCEL;
    }
    void ShowSplash(CWnd*) override { ++splashes; }
    BOOL IsIdleMessage(MSG* msg) override {
        dispatched.push_back(msg->message);
        return CVexloraApp::IsIdleMessage(msg);
    }
    CDocument* OpenDocumentFile(const char16_t* path) override {
        opened.push_back(path ? path : u"");
        shownWhenOpening = m_nCmdShow;
        return CVexloraApp::OpenDocumentFile(path);
    }

    std::optional<StartStep> failAt;
    std::vector<StartStep> steps;
    std::vector<ExitStep> exits;
    std::vector<int> chooserKinds;
    bool chooserSplash = false;
    int splashes = 0;
    // Every message the loop dispatched, in order.
    std::vector<UINT> dispatched;
    std::vector<std::u16string> opened;
    int shownWhenOpening = -1;
};

// The user's folders in a temporary home and the message boxes recorded.
class AppHome : public testing::Test {
protected:
    AppHome()
        : m_home("HOME", dir.path()), m_config("XDG_CONFIG_HOME", dir.file("config")),
          m_data("XDG_DATA_HOME", dir.file("data")), m_cache("XDG_CACHE_HOME", dir.file("cache")) {
        m_previousBox = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            messages.push_back(r.text);
            return DefaultMessageBoxAnswer(r.type);
        });
        m_previousDialog = SetFileDialogHook([](FileDialogRequest&) -> INT_PTR { return IDCANCEL; });
    }
    ~AppHome() override {
        // The main window's end asks the loop to stop; left pending, that request would end
        // the next test's first modal run (a welcome page, a set-up dialog) at once.
        AfxTakeQuitCode();
        SetFileDialogHook(m_previousDialog);
        SetMessageBoxHook(m_previousBox);
    }
    // A start that failed: what is left of the main window goes, then the exit.
    static void EndFailed(RecordingApp& failed) {
        if (CWnd* frame = failed.m_pMainWnd) {
            failed.m_pMainWnd = nullptr;
            frame->DestroyWindow();
            AfxPumpWaitingMessages();
        }
        failed.ExitInstance();
    }

    TempDir dir;
    std::vector<std::u16string> messages;

private:
    EnvGuard m_home, m_config, m_data, m_cache;
    MessageBoxHook m_previousBox;
    FileDialogHook m_previousDialog;
};

class AppStart : public AppHome {
protected:
    ~AppStart() override { Finish(); }

    BOOL Start(std::vector<std::u16string> arguments = {}) {
        app.m_commandArguments = std::move(arguments);
        const BOOL started = app.InitInstance();
        AfxPumpWaitingMessages();
        return started;
    }
    // What the program does once the loop ends: the documents and the main window go, then
    // the exit.
    void Finish() {
        if (m_finished)
            return;
        m_finished = true;
        // The new document behind the chooser has nothing worth keeping.
        while (CVexloraDoc* doc = GetCurrentDocument()) {
            doc->SetModifiedFlag(FALSE);
            doc->OnCloseDocument();
        }
        if (CWnd* frame = app.m_pMainWnd) {
            app.m_pMainWnd = nullptr;
            frame->DestroyWindow();
            AfxPumpWaitingMessages();
        }
        app.ExitInstance();
    }
    // A document file made by the program itself, with the parts its start installs.
    std::u16string SavedDocument(const std::string& name) {
        struct Restore {
            CVexloraDocServices& services;
            const CjeDocPartCreators parts;
            ~Restore() { services.SetPartCreators(parts); }
        } restore{app.m_docServices, app.m_docServices.PartCreators()};
        app.m_docServices.SetPartCreators(CVexloraApp::ProgramDocumentParts());
        CVexloraDoc doc;
        doc.m_bAutoDelete = FALSE;
        EXPECT_TRUE(doc.OnNewDocument());
        const std::u16string path = Utf8ToUtf16(dir.file(name));
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
        return path;
    }

    RecordingApp app;

private:
    bool m_finished = false;
};

TEST_F(AppHome, EachFailingStepEndsStartUpThere) {
    for (Step fail : {Step::CommonControls, Step::CoreServices, Step::FrameworkGlobal, Step::EngineGlobals,
                      Step::Drivers, Step::Memory, Step::MainFrame, Step::FirstScreen}) {
        RecordingApp failing;
        failing.failAt = fail;
        EXPECT_FALSE(failing.InitInstance()) << static_cast<int>(fail);
        for (Step done : failing.steps)
            EXPECT_LT(static_cast<int>(done), static_cast<int>(fail));
        EXPECT_EQ(failing.steps.size(), static_cast<std::size_t>(fail));
        if (static_cast<int>(fail) <= static_cast<int>(Step::MainFrame)) {
            EXPECT_EQ(failing.m_pMainWnd, nullptr);
        }
        EndFailed(failing);
    }
}

TEST_F(AppHome, MissingEngineTablesOrLowMemoryEndStartUp) {
    {
        // No sensor-class or unit table in the data folder: the engine cannot start.
        const CxxTString previous = CxxFileSpec::GetProgramDataFolder();
        CxxFileSpec::SetProgramDataFolder(Utf8ToUtf16(dir.path()));
        RecordingApp bare;
        EXPECT_FALSE(bare.InitInstance());
        EXPECT_EQ(bare.steps.back(), Step::EngineGlobals);
        EXPECT_FALSE(messages.empty()) << "the missing table is reported";
        EndFailed(bare);
        CxxFileSpec::SetProgramDataFolder(previous);
    }
    {
        LowMemoryMonitor& monitor = LowMemoryMonitor::Instance();
        auto previous = monitor.SetAllocator([](std::size_t) { return false; });
        const DWORD lastCheck = monitor.m_lastCheck;
        const int level = monitor.m_level;
        monitor.m_lastCheck = timeGetTime() - 20000;
        RecordingApp starved;
        EXPECT_FALSE(starved.InitInstance());
        EXPECT_EQ(starved.steps.back(), Step::Memory);
        EndFailed(starved);
        monitor.SetAllocator(previous);
        monitor.m_lastCheck = lastCheck;
        monitor.m_level = level;
    }
}

TEST_F(AppStart, AFreshProfileConnectsTheExampleInterfaceAndShowsTheChooserOnItsSecondTab) {
    ASSERT_TRUE(Start());
    CjeInterface* layer = CjeInterface::Get();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_face.m_spec.m_faceInfo.interfaceId, 7);
    EXPECT_TRUE(layer->m_face.IsConnected());
    EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.empty() ? u"" : messages.front());
    EXPECT_EQ(app.chooserKinds, std::vector<int>{2});
    EXPECT_TRUE(app.chooserSplash) << "the chooser shows the about box over itself";
    EXPECT_EQ(app.splashes, 0) << "no splash of its own without a file";
    EXPECT_TRUE(app.opened.empty());
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->IsWindowVisible());
    EXPECT_EQ(app.steps.size(), static_cast<std::size_t>(Step::FirstScreen) + 1);
    // The desktop learns of the program from its first start, once the first window is up:
    // at the first idle pass, not before the window shows.
    const std::string entry = dir.file("data/applications/uPEXa.desktop");
    EXPECT_FALSE(std::filesystem::exists(entry));
    app.OnIdle(0);
    EXPECT_TRUE(std::filesystem::exists(entry));
}

TEST_F(AppStart, ExitWritesTheProfileAndTearsDownInOrder) {
    ASSERT_TRUE(Start());
    app.DocServices().SetDocumentMode(CjeDocMode::Timing);
    app.GetMainFrame()->DestroyWindow();
    AfxPumpWaitingMessages();
    Finish();
    const std::vector<ExitStep> order = {
        ExitStep::Profile,       ExitStep::Downloader, ExitStep::OnlineCache, ExitStep::PendingShellCommand,
        ExitStep::Framework,     ExitStep::Templates,  ExitStep::Interface,   ExitStep::ResourceLibrary,
        ExitStep::EngineGlobals, ExitStep::ImageLayer};
    EXPECT_EQ(app.exits, order);
    EXPECT_EQ(CjeInterface::Get(), nullptr) << "the interface layer goes with the engine";
    EXPECT_EQ(app.GetTemplate(IDR_SCOPE), nullptr) << "the application's own templates are deleted";
    EXPECT_NE(app.GetMainTemplate(), nullptr) << "the framework's are its own to delete";
    CProfile& profile = AfxGetProfile();
    EXPECT_EQ(profile.GetInt(u"Interface", u"ID", 0), 7);
    EXPECT_EQ(profile.GetInt(u"Startup", u"ShowNew", -1), 1);
    EXPECT_EQ(profile.GetInt(u"Startup", u"CreateMyDocs", -1), 1);
    EXPECT_EQ(profile.GetInt(u"Document", u"Mode", -1), 1);
}

// Help > Welcome... shows the program's own pages, and the demonstrations command the
// demonstrations page; an id without a page ends as its Close would.
TEST_F(AppStart, TheWelcomeCommandsShowTheProgramsOwnPages) {
    ASSERT_TRUE(Start());
    std::vector<unsigned> pages;
    std::vector<std::string> demos;
    ModalScript script({[&](CDialog& d) {
                            if (auto* page = dynamic_cast<CdgWelcomePage*>(&d))
                                pages.push_back(page->Page());
                            d.EndDialog(IDCANCEL);
                            return true;
                        },
                        [&](CDialog& d) {
                            if (dynamic_cast<CdgWDemos*>(&d))
                                demos.push_back("demonstrations");
                            d.EndDialog(IDCANCEL);
                            return true;
                        }});
    app.GetMainFrame()->SendMessage(WM_COMMAND, 33649);
    EXPECT_EQ(pages, std::vector<unsigned>{33649});
    app.GetMainFrame()->SendMessage(WM_COMMAND, 33661);
    EXPECT_EQ(demos, std::vector<std::string>{"demonstrations"});
    EXPECT_EQ(app.RunWelcomePage(12345), 2u);
}

// The pages read the set-up from the open document: the Sensors box paints each input's icon
// on the colour of the document's channel on that input, and an input without a channel
// keeps the plain icon.
TEST_F(AppStart, TheWelcomePagesPaintEachInputOnItsChannelsColour) {
    ASSERT_TRUE(Start());
    // A sensing document: a fresh profile starts in modelling.
    app.OnModeSensing();
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    CjeSys* sys = doc->GetEngineDoc().GetSys();
    ASSERT_NE(sys, nullptr);
    CjeChannel* first = sys->FindAnalogByInput(0);
    ASSERT_NE(first, nullptr) << "the example interface's first input has its channel";
    first->m_colour = 0x02305090;
    WelcomeSetup setup;
    ModalScript script({[&](CDialog& d) {
        if (auto* page = dynamic_cast<CdgWelcomePage*>(&d))
            setup = page->CurrentSetup();
        d.EndDialog(IDCANCEL);
        return true;
    }});
    EXPECT_EQ(app.RunWelcomePage(33654), 2u);
    ASSERT_FALSE(setup.documentInputs.empty());
    EXPECT_EQ(setup.documentInputs[0].colour, 0x02305090u);
    // The example interface is never asked to identify: its record keeps four entries with
    // the default name and no sensor's code, which lists no sensor.
    EXPECT_EQ(setup.identified.size(), 4u);
    EXPECT_FALSE(WelcomeAnySensor(setup.identified));
    // The document's inputs and what the identification found, input by input alike.
    for (const std::vector<WelcomeSensorBox>* boxes : {&setup.documentInputs, &setup.identified})
        for (std::size_t k = 0; k < boxes->size(); ++k) {
            const CjeChannel* channel = sys->FindAnalogByInput(static_cast<int>(k));
            const WelcomeSensorBox& box = (*boxes)[k];
            EXPECT_EQ(box.coloured, channel != nullptr && channel->m_colour != 0x2000000) << k;
            if (box.coloured) {
                EXPECT_EQ(box.colour, static_cast<COLORREF>(channel->m_colour)) << k;
            }
        }
}

DWORD g_welcomeNow = 0;
DWORD WelcomeClock() {
    return g_welcomeNow;
}

// The program's work goes on while a welcome page waits for the user: a recording being
// replayed keeps growing behind it. Help > Welcome... stays grey while a document records, so
// no user opens a page over a recording; this holds that nothing of the page's modal loop
// stops the document's run should a page ever be open meanwhile.
TEST_F(AppStart, ARecordingKeepsGrowingBehindAnOpenWelcomePage) {
    ASSERT_TRUE(Start());
    app.OnModeSensing();
    const std::u16string sample = CxxFileSpec::GetProgramDataFolder() + u"Samples/Data/Damped pendulum.jsm";
    auto* doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(sample.c_str()));
    ASSERT_NE(doc, nullptr);
    CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    ASSERT_NE(logger, nullptr);
    {
        ModalScript duration({Press(IDOK)});
        ASSERT_TRUE(logger->StartReplay());
    }
    ASSERT_NE(logger->GetState(), CjeLoggerState::Idle);
    // From here the clock is the test's: each turn of the page's loop a tenth of a second on.
    g_welcomeNow = timeGetTime();
    const MillisecondClock previous = SetMillisecondClock(&WelcomeClock);
    const int before = logger->GetItemsDone();
    int during = before;
    int turns = 0;
    ModalScript page({[&](CDialog&) {
                          g_welcomeNow += 100;
                          during = logger->GetItemsDone();
                          return during > before + 5 || ++turns > 600;
                      },
                      Press(IDCANCEL)});
    EXPECT_EQ(app.RunWelcomePage(33649), 2u);
    SetMillisecondClock(previous);
    EXPECT_GT(during, before + 5) << "items recorded while the page was open";
    logger->StopReplay();
}

TEST_F(AppStart, TheProgramsLoggerHostsShowRunsAndSayWhichDialogIsMissing) {
    ASSERT_TRUE(Start());
    ASSERT_NE(dynamic_cast<CVexloraLoggerHost*>(app.DocServices().LoggerHost()), nullptr)
        << "the program's, not the quiet one";
    CjeLoggerHost& host = *app.DocServices().LoggerHost();
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    CjeDoc& engine = doc->GetEngineDoc();

    // The status bar's progress follows a run and goes when it ends.
    auto* status = dynamic_cast<CbarStatus*>(app.GetMainFrame()->GetControlBar(AFX_IDW_STATUS_BAR));
    ASSERT_NE(status, nullptr);
    host.ShowProgress(engine);
    host.SetProgress(engine, 40, 0, 100);
    EXPECT_TRUE(status->m_progress.m_shown);
    EXPECT_EQ(status->m_progress.m_high, 100);
    EXPECT_EQ(status->m_progress.m_pos, 40);
    host.SetProgress(engine, 500, 0, 100);
    EXPECT_EQ(status->m_progress.m_pos, 100);
    host.HideProgress(engine);
    EXPECT_FALSE(status->m_progress.m_shown);
    EXPECT_EQ(status->m_progress.m_pos, 0);

    // Only the framework's flag: the engine's mark of change stays for the save question.
    doc->SetModifiedFlag(TRUE);
    host.ClearFrameworkModified(engine);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(engine.IsModified());

    // The timing logger's units and parameters are the program's dialogs; Cancel keeps the
    // logger's set-up as it was.
    ASSERT_NE(dynamic_cast<CVexloraTimerHost*>(app.DocServices().TimerHost()), nullptr);
    CjeTimerHost& timing = *app.DocServices().TimerHost();
    CjeTimerBases bases;
    CjeTimerParam parameters;
    CjeTimerSetup setup;
    struct Case {
        std::function<bool()> run;
        std::function<bool(CDialog&)> isTheDialog;
        const char* name;
    };
    for (const Case& c :
         {Case{[&] { return timing.RunUnits(bases); },
               [](CDialog& d) { return dynamic_cast<CdgTimerUnits*>(&d) != nullptr; }, "units"},
          Case{[&] { return timing.RunParameters(parameters, setup); },
               [](CDialog& d) { return dynamic_cast<CdgTimerParam*>(&d) != nullptr; }, "parameters"}}) {
        messages.clear();
        bool other = false;
        ModalScript script({[&](CDialog& d) {
            other = !c.isTheDialog(d);
            d.EndDialog(IDCANCEL);
            return true;
        }});
        EXPECT_FALSE(c.run()) << c.name;
        EXPECT_FALSE(other) << c.name;
        // No word of a missing dialog.
        EXPECT_TRUE(messages.empty()) << c.name;
    }

    // File New, posted to the main window: an unchanged document is replaced unasked.
    doc->SetModifiedFlag(FALSE);
    const std::u16string title = doc->GetTitle();
    messages.clear();
    host.PostCommand(ID_FILE_NEW);
    AfxPumpWaitingMessages();
    ASSERT_NE(GetCurrentDocument(), nullptr);
    EXPECT_NE(GetCurrentDocument()->GetTitle(), title);
    EXPECT_TRUE(messages.empty());

    Finish();
    EXPECT_EQ(dynamic_cast<CVexloraLoggerHost*>(app.DocServices().LoggerHost()), nullptr)
        << "gone with the program";
    EXPECT_EQ(dynamic_cast<CVexloraTimerHost*>(app.DocServices().TimerHost()), nullptr);
}

TEST_F(AppStart, ANamedFileShowsTheSplashAndIsOpened) {
    const std::u16string path = SavedDocument("run1.jsm");
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(app.opened, std::vector<std::u16string>{path});
    EXPECT_EQ(app.splashes, 1);
    EXPECT_TRUE(app.chooserKinds.empty());
    ASSERT_NE(GetCurrentDocument(), nullptr);
    EXPECT_EQ(GetCurrentDocument()->GetPathName(), path);
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppStart, AQuotedPathWithTrailingTextOpensTheQuotedPart) {
    const std::vector<std::vector<std::u16string>> lines = {
        {u"\"a b/run1.jsm\" extra"},
        {u"\"a b/run1.jsm\"", u"extra"},
    };
    for (const auto& line : lines) {
        CVexloraCommandLineInfo info;
        app.m_commandArguments = line;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
        EXPECT_EQ(info.m_strFileName, u"a b/run1.jsm");
        EXPECT_TRUE(info.FileCommand);
        EXPECT_FALSE(info.NoFileCommand);
    }
    CVexloraCommandLineInfo none;
    app.m_commandArguments = {};
    app.ParseCommandLine(none);
    EXPECT_TRUE(none.NoFileCommand);
    EXPECT_FALSE(none.FileCommand);
}

TEST_F(AppStart, PrintSwitchOpensHiddenPrintsToThePdfPrinterAndEnds) {
    const std::u16string path = SavedDocument("run1.jsm");
    PrinterSettings previous = GetDefaultPrinterSettings();
    PrinterSettings pdf = previous;
    pdf.outputFile = Utf8ToUtf16(dir.file("out.pdf"));
    pdf.printerName.clear();
    SetDefaultPrinterSettings(pdf);
    EXPECT_FALSE(Start({u"-p", path})) << "the program ends after printing";
    SetDefaultPrinterSettings(previous);
    EXPECT_EQ(app.opened, std::vector<std::u16string>{path});
    EXPECT_EQ(app.shownWhenOpening, SW_HIDE);
    EXPECT_TRUE(app.chooserKinds.empty());
    ASSERT_TRUE(std::filesystem::exists(dir.file("out.pdf")));
    const std::vector<unsigned char> bytes = ReadBytes(dir.file("out.pdf"));
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
    // The ended start-up is no failure to whoever asked for the print.
    app.m_nExitCode = 1;
    Finish();
    EXPECT_EQ(app.m_nExitCode, 0);
}

TEST_F(AppStart, PrintingAFileThatDoesNotOpenEndsWithAFailure) {
    EXPECT_FALSE(Start({u"-p", Utf8ToUtf16(dir.file("missing.jsm"))}));
    EXPECT_FALSE(messages.empty()) << "the open failure is reported";
    app.m_nExitCode = 1;
    Finish();
    EXPECT_EQ(app.m_nExitCode, 1);
}

// No conversation or server stands behind these switches here: a hidden main window would
// be one that nothing could close.
TEST_F(AppStart, ServerSwitchesAreAPlainStart) {
    ASSERT_TRUE(Start({u"-embedding"}));
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->IsWindowVisible());
    EXPECT_EQ(app.chooserKinds, std::vector<int>{2});
    EXPECT_TRUE(CjeInterface::Get()->m_face.IsConnected());
}

} // namespace

namespace {

TEST_F(AppStart, UnregisterRemovesWhatTheStartRegisteredAndEnds) {
    ASSERT_TRUE(Start());
    app.OnIdle(0);
    const std::string entry = dir.file("data/applications/uPEXa.desktop");
    ASSERT_TRUE(std::filesystem::exists(entry));
    messages.clear();
    CVexloraCommandLineInfo info;
    app.m_commandArguments = {u"-unregister"};
    app.ParseCommandLine(info);
    EXPECT_TRUE(info.FileCommand);
    EXPECT_FALSE(app.ProcessShellCommand(info)) << "the program ends after unregistering";
    EXPECT_FALSE(std::filesystem::exists(entry));
    ASSERT_EQ(messages.size(), 1u) << "the framework says it is done";

    // With the embedding switch as well, it ends without a word.
    messages.clear();
    CVexloraCommandLineInfo quiet;
    app.m_commandArguments = {u"-unregister", u"-embedding"};
    app.ParseCommandLine(quiet);
    EXPECT_FALSE(app.ProcessShellCommand(quiet));
    EXPECT_TRUE(messages.empty());
}

// A start that only unregisters leaves the desktop without the program, also after its exit,
// where a start that ends early does what its first idle pass would have done.
TEST_F(AppStart, AStartThatUnregistersRegistersNothingAtItsExit) {
    EXPECT_FALSE(Start({u"-unregister"}));
    Finish();
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/applications/uPEXa.desktop")));
}

} // namespace

namespace {

DWORD g_now = 0;
DWORD Now() {
    return g_now;
}

// The poll timer the start gives the main frame ticks the application; it runs at 5 ms
// while the fast flag is set and is set again only when the flag changes.
TEST_F(AppStart, ThePollTimerTicksTheApplicationAtTheFlagsPace) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPollPeriod(), 500u);
    const MillisecondClock previous = SetMillisecondClock(&Now);
    g_now = 50000;
    app.LastTemplateIdle = g_now;
    app.m_engineGlobal.SetFast(true);
    int idles = 0;
    for (int tick = 0; tick < 10; ++tick) {
        g_now += 5;
        frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer, 0);
        idles += app.LastTemplateIdle == g_now;
    }
    EXPECT_EQ(idles, 10);
    EXPECT_EQ(frame->GetPollPeriod(), 5u);
    app.m_engineGlobal.SetFast(false);
    frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer, 0);
    EXPECT_EQ(frame->GetPollPeriod(), 500u);
    SetMillisecondClock(previous);
}

// A start (the chooser cancelled, the new document behind it) comes to rest: the idle passes
// after it and one tick of the poll timer leave no timer of any window or thread armed, and
// the loop run again dispatches no message and arms nothing, so that nothing wakes the
// program until the user does.
TEST_F(AppStart, AStartComesToRestAfterOneTickWithNoTimerArmedAndNoMessagePosted) {
    const MillisecondClock previous = SetMillisecondClock(&Now);
    g_now = 50000;
    ASSERT_TRUE(Start());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    const auto idlePasses = [&] {
        for (LONG n = 0; n < 10 && app.OnIdle(n); ++n) {
        }
    };
    const auto armed = [&] {
        std::string names;
        for (const ArmedTimer& timer : ArmedTimers())
            names += (timer.window == frame->m_hWnd ? "main frame "
                      : timer.window                ? "window "
                                                    : "thread ") +
                     std::to_string(timer.id) + "; ";
        return names;
    };
    idlePasses();
    g_now += CMainFrame::kPollPeriod;
    if (!frame->IsPollTimerResting())
        frame->SendMessage(WM_TIMER, CMainFrame::kPollTimer, 0);
    EXPECT_TRUE(frame->IsPollTimerResting());
    EXPECT_EQ(armed(), "");

    app.dispatched.clear();
    AfxPumpWaitingMessages();
    idlePasses();
    EXPECT_EQ(app.dispatched, std::vector<UINT>{}) << "a message was posted at rest";
    EXPECT_EQ(armed(), "");
    EXPECT_TRUE(frame->IsPollTimerResting());
    SetMillisecondClock(previous);
}

} // namespace

namespace {

// The class of the dialog that ran modally while the script lived, by the names its tests
// know; nothing when none ran.
std::string DialogThatRan(const std::function<void()>& act) {
    std::string seen;
    ModalScript script({[&](CDialog& d) {
        seen = dynamic_cast<CdgTimespan*>(&d)  ? "timespan"
               : dynamic_cast<CdgStart*>(&d)   ? "start condition"
               : dynamic_cast<CdgControl*>(&d) ? "control switch"
               : dynamic_cast<CdgInputs*>(&d)  ? "input sensors"
               : dynamic_cast<CdgFace*>(&d)    ? "interface"
                                               : "another";
        d.EndDialog(IDCANCEL);
        return true;
    }});
    act();
    return seen;
}

} // namespace

// The interface, the documents and the loggers find the set-up dialogs the program installs
// at start-up, from the Logging menu and from a sensing run that asks again; exit takes them
// away with the interface.
TEST_F(AppStart, TheSetUpDialogsAnswerTheLoggingMenuAndTheRuns) {
    ASSERT_TRUE(Start());
    CjeInterface* layer = CjeInterface::Get();
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(dynamic_cast<CdgFaceDialogs*>(layer->m_face.GetContext().dialogs), nullptr);
    ASSERT_NE(dynamic_cast<CVexloraLoggerHost*>(app.DocServices().LoggerHost()), nullptr);

    // The Logging menu offers the three set-ups of a sensing run.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
    std::vector<UINT> logging;
    for (UINT k = 0; k < menu.GetMenuItemCount(); ++k)
        if (CMenu* popup = menu.GetSubMenu(static_cast<int>(k));
            popup && popup->GetMenuItemID(0) == ID_LOG_START)
            for (UINT i = 0; i < popup->GetMenuItemCount(); ++i)
                logging.push_back(popup->GetMenuItemID(static_cast<int>(i)));
    for (UINT id :
         {ID_INTERFACE, ID_INPUTS, ID_CALIBRATION, ID_TIMESPAN, ID_START_CONDITION, ID_CONTROL_SWITCH})
        EXPECT_NE(std::find(logging.begin(), logging.end(), id), logging.end()) << id;

    CWnd* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    // The new document behind the chooser, switched to sensing.
    frame->SendMessage(WM_COMMAND, ID_MODE_SENSING);
    ASSERT_NE(GetCurrentDocument(), nullptr);
    ASSERT_EQ(GetCurrentDocument()->GetEngineDoc().GetMode(), CjeDocMode::Sensing);
    const struct {
        UINT command;
        const char* dialog;
    } commands[] = {{ID_TIMESPAN, "timespan"},
                    {ID_START_CONDITION, "start condition"},
                    {ID_CONTROL_SWITCH, "control switch"},
                    {ID_INTERFACE, "interface"}};
    for (const auto& c : commands)
        EXPECT_EQ(DialogThatRan([&] { frame->SendMessage(WM_COMMAND, c.command); }), c.dialog) << c.command;
    // A sensing start the driver refused asks again with the same timespan dialog.
    CjdTimespan timespan;
    timespan.SetByItemPeriod(-10, 1, 101);
    EXPECT_EQ(DialogThatRan([&] { app.DocServices().LoggerHost()->RunTimespan(timespan); }), "timespan");
    // It starts on a timespan the interface offers, not on the one it refused (longer than
    // any the interface offers).
    CjdTimespan refused;
    refused.SetByItemPeriod(1, 86400, 1000);
    int shownEntry = -2;
    {
        ModalScript script({[&](CDialog& d) {
            if (auto* dialog = dynamic_cast<CdgTimespan*>(&d))
                shownEntry = dialog->Index();
            d.EndDialog(IDCANCEL);
            return true;
        }});
        EXPECT_FALSE(app.DocServices().LoggerHost()->RunTimespan(refused));
    }
    EXPECT_EQ(shownEntry, 0);

    Finish();
    EXPECT_EQ(dynamic_cast<CVexloraLoggerHost*>(app.DocServices().LoggerHost()), nullptr);
}

// The program's documents are made of the real parts in every slot: no slot is left to the
// stand-ins, whose empty answers a user would meet as a feature that does nothing.
TEST(ProgramParts, EverySlotIsFilledWithTheRealPart) {
    const CjeDocPartCreators parts = CVexloraApp::ProgramDocumentParts();
    EXPECT_EQ(parts.EmptySlots(), std::vector<std::string>{});
    const auto is = [](const auto& make, auto* real) {
        return make && dynamic_cast<decltype(real)>(make().get()) != nullptr;
    };
    const struct {
        const char* slot;
        bool real;
    } slots[] = {
        {"media", is(parts.media, static_cast<CjeMedia*>(nullptr))},
        {"face", is(parts.face, static_cast<CjeDocFacePart*>(nullptr))},
        {"timer", is(parts.timer, static_cast<CjeTimer*>(nullptr))},
        {"senser", is(parts.senser, static_cast<CjeSenser*>(nullptr))},
        {"modeller", is(parts.modeller, static_cast<CjeModeller*>(nullptr))},
        {"sys", is(parts.sys, static_cast<CjeSys*>(nullptr))},
        {"monitor", is(parts.monitor, static_cast<CjeMonitor*>(nullptr))},
        {"cursor", is(parts.cursor, static_cast<CjeCursor*>(nullptr))},
        {"graph", is(parts.graph, static_cast<CjeGraph*>(nullptr))},
        {"table", is(parts.table, static_cast<CjeTable*>(nullptr))},
        {"chart", is(parts.chart, static_cast<CjeChart*>(nullptr))},
        {"panel", is(parts.panel, static_cast<CjePanel*>(nullptr))},
        {"bars", is(parts.bars, static_cast<CjeBars*>(nullptr))},
        {"digits", is(parts.digits, static_cast<CjeDigits*>(nullptr))},
        {"modelData", is(parts.modelData, static_cast<CvModelDataSymbol*>(nullptr))},
        {"dialog", is(parts.dialog, static_cast<CjeDialog*>(nullptr))},
        {"save", is(parts.save, static_cast<CjeSave*>(nullptr))},
        {"options", is(parts.options, static_cast<CjeOption*>(nullptr))},
        {"notes", is(parts.notes, static_cast<CjeNotes*>(nullptr))},
        {"movie", is(parts.movie, static_cast<CjeMovie*>(nullptr))},
        {"scope", is(parts.scope, static_cast<CjeScope*>(nullptr))},
    };
    EXPECT_EQ(std::size(slots), CjeDocPartCreators().EmptySlots().size()) << "one line per slot";
    for (const auto& s : slots)
        EXPECT_TRUE(s.real) << s.slot;
}

// Started as main() starts it, every seam that stays process-wide is the program's own. What
// a document needs it takes at construction (the program's services and dialogs), so the
// compiler holds that; what is left is checked here. A dialog, window or answer this version
// does not have yet is listed by name as not yet installed: whoever builds it takes its line
// out, and the line fails the test until then.
TEST_F(AppStart, EverySeamThatStaysProcessWideIsTheProgramsOwn) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    CVexloraDoc* doc = GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    CjeDoc& engine = doc->GetEngineDoc();

    // The driver boundary: the face reaches the program and its set-up dialogs.
    CjeInterface* layer = CjeInterface::Get();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_face.GetContext().app, static_cast<CjeFaceApp*>(&app));
    EXPECT_NE(dynamic_cast<CdgFaceDialogs*>(layer->m_face.GetContext().dialogs), nullptr);

    // The parts a document is made of: every slot the program's (see below for each part).
    EXPECT_NE(dynamic_cast<CjeDocFacePart*>(&engine.GetFace()), nullptr);
    EXPECT_EQ(app.DocServices().PartCreators().EmptySlots(), std::vector<std::string>{});
    EXPECT_NE(dynamic_cast<CjeTable*>(&engine.GetTable()), nullptr) << "the Table's real part";

    // The engine's hosts of the main window and the engine globals' hooks.
    // The documents' services give them; the engine reaches them through its document.
    CjeDocServices& services = app.DocServices();
    EXPECT_NE(dynamic_cast<CVexloraLoggerHost*>(services.LoggerHost()), nullptr);
    EXPECT_NE(dynamic_cast<CVexloraTimerHost*>(services.TimerHost()), nullptr);
    EXPECT_EQ(services.LoggerHost(), engine.Services().LoggerHost());
    EXPECT_EQ(services.TimerHost(), engine.Services().TimerHost());
    EXPECT_EQ(services.FrameBars(), frame->GetEngineBars());
    EXPECT_EQ(engine.Services().FrameBars(), frame->GetEngineBars());
    EXPECT_EQ(services.ScopeScreen(), &frame->GetScopeFrame());
    EXPECT_EQ(services.ScopeLink(), nullptr) << "the scope talks to the engine's face";
    // The globals' timing catalogue, formula texts, link poll, drivers and the interface's
    // profile entries are the engine's own, taken at construction.
    EXPECT_NE(dynamic_cast<CjeEngineParts*>(&app.m_engineGlobal.Parts()), nullptr);
    CjeInputInfo input;
    EXPECT_TRUE(services.FindInput(0, input)) << "the connected interface's inputs";

    // What the windows below the program reach in it: the Model and Scope windows' frames
    // take their bars, and the bars their document, at construction; the tips ask the
    // profile's label style themselves.
    const CjeScopeScreen* scopeScreen = engine.Services().ScopeScreen();
    EXPECT_EQ(scopeScreen, static_cast<CjeScopeScreen*>(&frame->GetScopeFrame()))
        << "the main window's scope screen";
    EXPECT_EQ(app.DocServices().ScopeScreen(), scopeScreen);
    // The tool bar's notes buttons follow the open document's own lock.
    auto* notes = dynamic_cast<CjeNotes*>(&engine.GetNotes());
    ASSERT_NE(notes, nullptr);
    notes->m_locked = false;
    EXPECT_FALSE(CVexloraToolSite().NotesLocked());
    notes->m_locked = true;
    EXPECT_TRUE(CVexloraToolSite().NotesLocked());
    notes->m_locked = false;

    // The platform's stand-ins for the system stay process-wide: unset, each is the real
    // thing (the box, the file, font, colour, print and page set-up dialogs and the popup
    // menus of the toolkit, and the desktop's opener), and the program's start sets none, so
    // that only the boxes and file dialogs this test answers are replaced.
    const MessageBoxHook box = SetMessageBoxHook(nullptr);
    EXPECT_TRUE(box) << "the test's own, the only one set";
    SetMessageBoxHook(box);
    const FileDialogHook file = SetFileDialogHook(nullptr);
    EXPECT_TRUE(file) << "the test's own, the only one set";
    SetFileDialogHook(file);
    EXPECT_FALSE(SetFontDialogHook(nullptr)) << "the toolkit's font dialog";
    EXPECT_FALSE(SetColorDialogHook(nullptr)) << "the toolkit's colour dialog";
    EXPECT_FALSE(SetMenuTrackHook(nullptr)) << "the toolkit's popup menus";
    EXPECT_FALSE(SetPrintDialogHook(nullptr)) << "the toolkit's print dialog, Print Setup's too";
    EXPECT_FALSE(SetPageSetupDialogHook(nullptr)) << "the toolkit's page set-up dialog";
    EXPECT_FALSE(SetDesktopOpenHook(nullptr)) << "xdg-open, its end waited for";
    // The Chart and Table windows read the system's pointer, the spectrum's workers are
    // plain threads, and the graphs' units are checked against the engine's unit table.
    EXPECT_EQ(CtChart::SetPointerSource(nullptr), nullptr) << "the system's pointer";
    EXPECT_EQ(CtTable::SetPointerSource(nullptr), nullptr) << "the system's pointer";
    EXPECT_FALSE(CjdDFT::SetLauncher(nullptr)) << "plain threads";
    EXPECT_EQ(GraphUnitFormatHook, &GraphUnitFormat) << "the engine's unit table";
    // Below the platform the program runs with the engine's own: the globals' tick during
    // long drawing, the window layer's wait for a driver's command (from the engine globals'
    // parts) and the engine's box for a driver given up.
    EXPECT_EQ(GetTimerHook(), &CxxGlobal::TickCurrent) << "the globals' tick";
    EXPECT_EQ(GetDriverCallWaiter(), &WindowDriverCallWaiter()) << "windows painted under a wait cursor";
    EXPECT_EQ(&app.m_engineGlobal.Parts().DriverCallWaiter(), &WindowDriverCallWaiter());
    const DriverAbandonNotice notice = SetDriverAbandonNotice(nullptr);
    EXPECT_NE(notice, nullptr) << "the engine's box";
    SetDriverAbandonNotice(notice);
    EXPECT_EQ(SetDriverCallClock(nullptr), nullptr) << "the steady clock";
    EXPECT_NE(GetHostTables(), nullptr) << "the engine's sensor-class and unit tables";

    // The cursor's progress and read-out go to the main frame's status bar.
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_EQ(app.DocServices().CursorStatus(), app.GetMainFrame()->GetCursorStatus())
        << "the status bar's cursor progress";
    EXPECT_NE(app.DocServices().CursorStatus(), nullptr);

    // The channel editor is the program's own: a request without a channel ends quietly.
    messages.clear();
    CjeVariableEditRequest nothing;
    EXPECT_FALSE(app.DocDialogs().VariableEditor(nothing));
    EXPECT_TRUE(messages.empty()) << "the channel editor";

    // The lists, the constant, the new column and the rule editor are the program's own too:
    // a request without its constant or rule ends quietly, without a "missing" message.
    CjeDocDialogs& dialogs = app.DocDialogs();
    CjeConstantEditRequest constant;
    CjeRuleEditRequest rule;
    messages.clear();
    EXPECT_FALSE(dialogs.Constant(constant));
    EXPECT_FALSE(dialogs.Rule(rule));
    EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.empty() ? std::u16string() : messages.front());
}
