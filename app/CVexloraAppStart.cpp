// The program's start and exit, and the command line that decides the first screen.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDesktop.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraDocManager.h"
#include "app/CVexloraLoggerHost.h"
#include "app/CVexloraTimerHost.h"
#include "app/CbarStatus.h"
#include "app/dialogs/CdgAnalysisDialogs.h"
#include "app/dialogs/CdgDocumentDialogs.h"
#include "app/dialogs/CdgSetupDialogs.h"
#include "app/CVexloraWizard.h"
#include "app/LaunchUrl.h"
#include "app/dialogs/CdgExchange.h"
#include "app/dialogs/CdgWelcome.h"
#include "engine/acquisition/CjeTimer.h"
#include "engine/acquisition/TimingCatalogue.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/driver/CjeInput.h"
#include "views/common/SensorIcons.h"
#include "core/CxxFileSpec.h"
#include "core/CxxFontSpec.h"
#include "core/CxxGlobal.h"
#include "core/CxxNumberFormat.h"
#include "core/CxxResourceStrings.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdDriverEntry.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/acquisition/CjeSenser.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/analysis/CjeAnalysis.h"
#include "framework/CaaResFileVector.h"
#include "framework/CaaUtilities.h"
#include "framework/graph/CaaGraphPanesTool.h"
#include "media/CaaOnlineIndex.h"
#include "media/CaadAbout.h"
#include "media/CaaOnlineSettings.h"
#include "platform/docview/CDocManager.h"
#include "platform/system/Clock.h"
#include "platform/system/Profile.h"
#include "platform/system/Utf.h"
#include "resources/resource.h"
#include "views/model/CvModelData.h"
#include "views/movie/CjeMovie.h"

#include <filesystem>
#include <memory>
#include <utility>

CjdDriverCallWaiter& WindowDriverCallWaiter() {
    class WindowDriverWaiter final : public CjdDriverCallWaiter {
    public:
        std::uint32_t WhileWaiting(std::uint32_t elapsedMs) override {
            return AfxServeWhileWaiting(elapsedMs);
        }
        void Ended() override { AfxEndWaiting(); }
    };
    // Made at the first use: the application object that hands it to its engine globals may
    // itself be made before this file's own objects.
    static WindowDriverWaiter waiter;
    return waiter;
}

namespace {

// The graph tool's pointer shapes in the tool's order: busy, then the value axis caption,
// towards its maximum and minimum, then the same three of the bottom axis.
const UINT kPointerShapes[CaaGraphPanesTool::kPointerCount] = {21181, 20005, 20000, 20002,
                                                               20001, 20004, 20003};

} // namespace

// ---- the command line --------------------------------------------------------------------

void CVexloraCommandLineInfo::ParseParam(const char16_t* pszParam, BOOL bFlag, BOOL bLast) {
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    if (!bLast)
        return;
    switch (m_nShellCommand) {
    case FileOpen:
    case FilePrint:
    case FilePrintTo:
    case FileDDE:
    case AppUnregister:
        FileCommand = true;
        NoFileCommand = false;
        break;
    default:
        FileCommand = false;
        NoFileCommand = true;
        break;
    }
}

// ---- start-up -----------------------------------------------------------------------------

CjeDocPartCreators CVexloraApp::ProgramDocumentParts() {
    // Every slot is filled here: an empty one would be an error at the first document.
    CjeDocPartCreators creators;
    InstallDocumentParts(creators);
    InstallAnalysisParts(creators);
    InstallAcquisitionParts(creators);
    // The Model window's layout; a file written with the stand-in opens with a box for
    // every model object, placed as new.
    creators.modelData = [] { return std::make_unique<CvModelDataSymbol>(); };
    // The media list and the movie part; a file written with their stand-ins opens with its
    // pictures and no movie.
    CjeInstallMovieParts(creators);
    return creators;
}

BOOL CVexloraApp::InitInstance() {
    for (int s = static_cast<int>(StartStep::CommonControls); s <= static_cast<int>(StartStep::FirstScreen);
         ++s)
        if (!RunStartStep(static_cast<StartStep>(s)))
            return FALSE;
    return TRUE;
}

bool CVexloraApp::RunStartStep(StartStep step) {
    switch (step) {
    case StartStep::CommonControls:
        // The controls need no registration here; the framework's own start remains.
        return CaaApp::InitInstance() != FALSE;
    case StartStep::ImageLayer:
        // The pictures are drawn by the toolkit, which needs no start of its own.
        return true;
    case StartStep::Resources:
        InitStringModules(AfxGetInstanceHandle());
        // A missing language library is no error: the program's own texts remain.
        LoadResourceLibrary(nullptr);
        return true;
    case StartStep::CoreServices:
        // Timers need no resolution request and memory no reserve on this platform; the
        // texts and the default font come from the string table.
        RegisterAppClasses();
        m_docServices.SetPartCreators(ProgramDocumentParts());
        if (!InitNumberText())
            return false;
        CxxFontSpec::InitDefault();
        CoreSetAppName(CxxTString(m_pszAppName));
        return true;
    case StartStep::Clock:
        LastTemplateIdle = LastStatusRefresh = timeGetTime();
        return true;
    case StartStep::Ole:
        // No component server or rich-edit library to start: the toolkit has both.
        return true;
    case StartStep::Profile:
        SetRegistryKey(IDS_REGISTRY_COMPANY);
        LoadStdProfileSettings(4);
        return true;
    case StartStep::FrameworkGlobal:
        return m_frameworkGlobal.Init();
    case StartStep::PointerShapes:
        CaaGraphPanesTool::SetPointerShapes(kPointerShapes);
        return true;
    case StartStep::EngineGlobals:
        // The engine's start also hands the unit table to the graph drawing's unit hook and
        // installs the window layer's waiter for the driver calls.
        if (!m_engineGlobal.Init())
            return false;
        m_interface = std::make_unique<CjeInterface>();
        InstallSetupDialogs();
        m_interface->SetApp(this, m_faceDialogs.get());
        return true;
    case StartStep::Drivers:
        // The driver list is searched once the main window shows (see StartFirstScreen):
        // nothing the window shows needs it, and loading every driver library to ask it
        // what it serves would hold back the first sight of the program.
        return true;
    case StartStep::UserDocsFolder:
        CreateUserDocsFolder();
        return true;
    case StartStep::Memory:
        return CheckMemoryAtStart();
    case StartStep::OnlineFolders: {
        CxxMsg& texts = CxxMessages();
        SetOnlineCacheNames(texts.GetText(IDS_ONLINE_CACHE_FIRST), texts.GetText(IDS_ONLINE_CACHE_SECOND));
        return true;
    }
    case StartStep::DocManager:
        if (!m_pDocManager) {
            m_ownedDocManager = std::make_unique<CVexloraDocManager>();
            m_pDocManager = m_ownedDocManager.get();
        }
        return true;
    case StartStep::Templates:
        CreateTemplates();
        return true;
    case StartStep::MainFrame: {
        auto* frame = new CMainFrame;
        frame->m_bAutoDelete = TRUE;
        frame->TimerIdle = [this] { OnTimerIdle(); };
        frame->EnterIdleWork = [this] { OnEnterIdleWork(); };
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
            if (frame->m_hWnd)
                frame->DestroyWindow();
            else
                delete frame;
            return false;
        }
        m_pMainWnd = frame;
        CoreSetMainWindow(frame);
        return true;
    }
    case StartStep::Desktop:
        // The desktop learns of the program and its document type at the first idle pass,
        // once the main window is up: writing its entry, type and icons costs the first
        // sight of the program nothing.
        m_desktopPending = true;
        return true;
    case StartStep::CommandLine:
        m_cmdInfo = CVexloraCommandLineInfo();
        ParseCommandLine(m_cmdInfo);
        return true;
    case StartStep::FirstScreen:
        return StartFirstScreen();
    }
    return true;
}

bool CVexloraApp::StartFirstScreen() {
    CFrameWnd* frame = GetMainFrame();
    // A server start has no conversation behind it on this platform: it is a plain start,
    // where a hidden window would be one nobody could close.
    if (m_cmdInfo.FileCommand && m_cmdInfo.m_bShowSplash)
        ShowSplashAbout(nullptr);
    // The data windows are placed and tiled in the main window's client area, which the
    // toolkit lays out only once the window shows: it shows before a document opens. A
    // print stays out of sight.
    const bool printing = m_cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrint ||
                          m_cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo;
    if (!printing && frame && frame->m_hWnd && m_pMainWnd == frame) {
        frame->ShowWindow(m_nCmdShow);
        frame->UpdateWindow();
    }
    // The drivers are searched and the interface connects once the window is up: loading
    // the drivers and reading their files no longer holds back the first sight of the
    // program, and a message about the interface appears over the main window rather than
    // before it. Both come before any document opens, which may ask for the interface.
    if (m_interface) {
        m_interface->m_drivers.Discover();
        m_interface->m_face.ConnectAtStart(false);
    }
    if (!ProcessShellCommand(m_cmdInfo))
        return false;
    if (frame && frame->m_hWnd && m_pMainWnd == frame) {
        frame->ShowWindow(m_nCmdShow);
        frame->UpdateWindow();
    }
    if (m_cmdInfo.NoFileCommand) {
        UpdateModePane();
        InitWizardStrings();
        BrowseFiles(true, 2, nullptr, u"");
    }
    return true;
}

void CVexloraApp::UpdateModePane() {
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->m_hWnd)
        if (auto* status = dynamic_cast<CbarStatus*>(frame->GetControlBar(AFX_IDW_STATUS_BAR)))
            status->UpdateModePane();
}

BOOL CVexloraApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName.c_str()) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Printing happens out of sight, and the program ends when it is done.
        m_nCmdShow = SW_HIDE;
        if (OpenDocumentFile(rCmdInfo.m_strFileName.c_str())) {
            m_pCmdInfo = &rCmdInfo;
            if (m_pMainWnd)
                m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
            m_pCmdInfo = nullptr;
            m_shellCommandDone = true;
        }
        return FALSE;
    case CCommandLineInfo::AppUnregister: {
        // What this start would have registered stays unregistered.
        m_desktopPending = false;
        CVexloraDesktop desktop(RunningProgramPath(), {});
        const bool done = desktop.UseUserFolders() && desktop.Unregister();
        if (!rCmdInfo.m_bRunEmbedded)
            AfxMessageBox(done ? AFX_IDP_UNREG_DONE : AFX_IDP_UNREG_FAILURE);
        m_shellCommandDone = done;
        return FALSE;
    }
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    return TRUE;
}

void CVexloraApp::CreateUserDocsFolder() {
    CjeProfile* profile = m_engineGlobal.GetProfile();
    profile->Load();
    CaaOnlineSettings online;
    online.Load(AfxGetProfile());
    m_downloader.m_autoDownload = profile->m_auto.m_onlineAutoDownload;
    m_onlineClearOnExit = profile->m_auto.m_onlineClearOnExit;
    if (!profile->m_auto.m_createMyDocs)
        return;
    // An existing folder is no error, and a folder that cannot be made only leaves the
    // chooser's own tab empty.
    CxxFileSpec folder;
    if (!folder.SetMyDocumentsPath(IDS_USER_DOCS_FOLDER))
        return;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.GetNativePath()), error);
}

void CVexloraApp::ShowSplash(CWnd* pWnd) {
    CaaAboutRequest request;
    CxxMsg& texts = CxxMessages();
    request.m_publisher = texts.GetText(IDS_ABOUT_COMPANY);
    request.m_name = texts.GetText(IDS_ABOUT_PRODUCT);
    request.m_version = texts.GetText(IDS_ABOUT_VERSION);
    request.m_templateId = 22;
    CaadAbout* splash = CaadAbout::ShowSplash(request, pWnd);
    if (!splash || !pWnd || pWnd->IsWindowVisible())
        return;
    // The chooser asks for the splash while it is being made and only then shows itself,
    // over the splash where no window manager keeps a top-most window on top: the splash
    // comes forward again once the chooser is up.
    const HWND box = splash->m_hWnd;
    auto timer = std::make_shared<UINT_PTR>(0);
    *timer = StartThreadTimer(1, [box, timer] {
        StopThreadTimer(*timer);
        if (IsWindow(box))
            if (CWnd* wnd = CWnd::FromHandle(box))
                wnd->SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    });
}

// ---- exit ---------------------------------------------------------------------------------

void CVexloraApp::RegisterDesktop() {
    if (!std::exchange(m_desktopPending, false))
        return;
    // A desktop that cannot take it (no home folder) costs the user nothing but the
    // association.
    CVexloraDesktop desktop(RunningProgramPath(),
                            std::filesystem::path(Utf16ToUtf8(CxxFileSpec::GetProgramDataFolder())) /
                                "Desktop");
    desktop.m_runTool = [this](const std::vector<std::string>& argv) { m_desktopTools.push_back(argv); };
    if (desktop.UseUserFolders())
        desktop.Register();
}

void CVexloraApp::RunDesktopTools() {
    RegisterDesktop();
    for (const std::vector<std::string>& argv : std::exchange(m_desktopTools, {}))
        CVexloraDesktop::RunToolDetached(argv);
}

int CVexloraApp::ExitInstance() {
    // A start that ends before its first idle pass (a print from the command line) still
    // registers with the desktop and brings its caches up to date.
    RegisterDesktop();
    for (const std::vector<std::string>& argv : std::exchange(m_desktopTools, {}))
        CVexloraDesktop::StartTool(argv);
    for (int s = static_cast<int>(ExitStep::Profile); s <= static_cast<int>(ExitStep::ImageLayer); ++s)
        RunExitStep(static_cast<ExitStep>(s));
    return m_exitResult;
}

void CVexloraApp::RunExitStep(ExitStep step) {
    switch (step) {
    case ExitStep::Profile:
        WriteStartupProfile();
        break;
    case ExitStep::Downloader:
        m_downloader.Stop();
        break;
    case ExitStep::OnlineCache:
        if (m_onlineClearOnExit) {
            CaaOnlineSettings online;
            online.Load(AfxGetProfile());
            CleanOnlineCache(online.m_firstAddress, online.m_secondAddress, online.m_subFolder,
                             online.m_indexName);
        }
        break;
    case ExitStep::PendingShellCommand:
        m_pCmdInfo = nullptr;
        break;
    case ExitStep::Framework:
        // Printing or unregistering ends the start-up on purpose: whoever started the
        // program for it learns from the exit code whether it was done.
        if (m_shellCommandDone)
            m_nExitCode = 0;
        m_exitResult = CaaApp::ExitInstance();
        break;
    case ExitStep::Templates:
        DeleteOwnedTemplates();
        break;
    case ExitStep::Interface:
        if (m_interface)
            m_interface->m_face.Disconnect();
        break;
    case ExitStep::ResourceLibrary:
        FreeResourceLibrary();
        break;
    case ExitStep::EngineGlobals:
        RemoveSetupDialogs();
        m_interface.reset();
        m_engineGlobal.Exit();
        CoreSetMainWindow(nullptr);
        // The parts' libraries are shut down: a document made after this (none in the
        // program) is an error.
        m_docServices.SetPartCreators(CjeDocPartCreators());
        break;
    case ExitStep::ImageLayer:
        // The toolkit's pictures need no shutdown of their own.
        break;
    }
}

CjeLoggerHost* CVexloraApp::GetLoggerHost() const {
    return m_loggerHost.get();
}

CjeTimerHost* CVexloraApp::GetTimerHost() const {
    return m_timerHost.get();
}

// The set-up dialogs where the face, the documents and the loggers ask for them.
void CVexloraApp::InstallSetupDialogs() {
    if (m_dialogsInstalled)
        return;
    // The interface's own options are shown with the first open document's logging set-up.
    m_faceDialogs = std::make_unique<CdgFaceDialogs>([this](LoggingRegimeRecord& regime) {
        if (CVexloraDoc* doc = GetFirstDocument())
            if (auto* senser = dynamic_cast<CjeSenser*>(&doc->GetEngineDoc().GetSenser()))
                senser->FillRemoteRecord(regime);
    });
    m_loggerHost = std::make_unique<CVexloraLoggerHost>(*this);
    m_timerHost = std::make_unique<CVexloraTimerHost>(*this);
    m_dialogsInstalled = true;
}

void CVexloraApp::RemoveSetupDialogs() {
    if (!m_dialogsInstalled)
        return;
    if (m_interface)
        m_interface->SetApp(this, nullptr);
    m_loggerHost.reset();
    m_timerHost.reset();
    m_faceDialogs.reset();
    m_dialogsInstalled = false;
}

void CVexloraApp::WriteStartupProfile() {
    if (!m_engineGlobal.m_started)
        return;
    // The document mode is in it already: the services write each mode taken into the profile.
    m_engineGlobal.GetProfile()->m_auto.Save();
}

namespace {

CjeTimer* WelcomeTimerOf(CVexloraDoc* doc) {
    return doc ? dynamic_cast<CjeTimer*>(&doc->GetEngineDoc().GetTimer()) : nullptr;
}

bool WelcomeDocumentIdle(CVexloraDoc* doc) {
    if (!doc)
        return false;
    const CjeLoggerPart* logger = doc->GetEngineDoc().GetActiveLogger();
    return !logger || logger->GetState() == CjeLoggerState::Idle;
}

// The logger's timespan as its length and unit, the way the Set-up box shows it.
CxxTString WelcomeTimespanText(CVexloraDoc* doc) {
    CjeSys* sys = doc ? doc->GetEngineDoc().GetSys() : nullptr;
    auto* time = sys ? dynamic_cast<CjeChannelTime*>(sys->GetTimeChannel()) : nullptr;
    if (!time)
        return CxxTString();
    TimespanTexts texts;
    time->GetTimespan().Describe(texts);
    CxxTString text = texts.durationText;
    text += u" ";
    text += texts.durationUnit;
    return text;
}

// The colour of the document's channel on an interface input, which the Sensors box paints
// the input's icon on; none without such a channel or with its "no colour".
void WelcomeInputColour(CVexloraDoc* doc, int input, WelcomeSensorBox& box) {
    CjeSys* sys = doc ? doc->GetEngineDoc().GetSys() : nullptr;
    const CjeChannel* channel = sys ? sys->FindAnalogByInput(input) : nullptr;
    constexpr std::int32_t kNoColour = 0x2000000;
    box.coloured = channel && channel->m_colour != 0 && channel->m_colour != kNoColour;
    box.colour = box.coloured ? static_cast<COLORREF>(channel->m_colour) : 0;
}

} // namespace

// What the welcome pages the wizard's chain runs ask of the program: each follows the
// interface's identification and the current document while it is open, and the program's
// idle work goes on behind it.
const WelcomePageRequest& CVexloraApp::WelcomePages() {
    if (m_welcomePages)
        return *m_welcomePages;
    m_welcomePages = std::make_unique<WelcomePageRequest>();
    WelcomePageRequest* request = m_welcomePages.get();
    request->appName = CxxTString(m_pszAppName);
    request->startIdentify = [this](int kind) {
        if (m_interface)
            m_interface->m_face.StartAutoIdentify(static_cast<std::uint8_t>(kind));
    };
    request->pollIdentify = [this] {
        if (m_interface)
            m_interface->m_face.PollAutoIdentify();
    };
    request->stopIdentify = [this] {
        if (m_interface)
            m_interface->m_face.StopAutoIdentify();
    };
    request->clearChangeMarks = [this] {
        if (m_interface)
            ClearSensorChangeFlags(m_interface->m_face.m_inputSensors);
    };
    request->readSetup = [this] {
        WelcomeSetup setup;
        CVexloraDoc* doc = GetCurrentDocument();
        setup.documentOpen = doc != nullptr;
        setup.documentIdle = WelcomeDocumentIdle(doc);
        if (m_interface) {
            CjeFace& face = m_interface->m_face;
            const InputSensorsRecord& record = face.m_inputSensors;
            setup.interfaceStatus = record.interfaceStatus;
            setup.gateA = record.status2;
            setup.gateB = record.status3;
            setup.sensorsChanged = record.sensorsChanged;
            setup.interfaceName = face.m_spec.GetInterfaceName();
            const int type = m_interface->m_drivers.FindFaceIndex(face.m_spec.m_faceInfo);
            if (type >= 0)
                setup.interfacePicture = m_interface->m_drivers.GetFaceInfoAt(type).m_picture;
            const int count = std::clamp(record.count, 0, InputSensorsRecord::kEntries);
            for (int k = 0; k < count; ++k) {
                // Every input of the record has its box; one without a sensor stays empty. An
                // entry lists a sensor by its code: a refused identification leaves the record
                // with four entries that carry only the default name.
                const SensorInfoRecord entry = GetSensorEntry(record, k);
                WelcomeSensorBox box;
                box.hasSensor = entry.sensor.code1 != 0;
                box.icon = SensorIconFromQuantity(k, CxxTString(entry.sensor.classKeyword));
                WelcomeInputColour(doc, k, box);
                setup.identified.push_back(box);
            }
            if (doc) {
                int index = 0;
                for (const CjeInput& input : face.m_inputs) {
                    WelcomeSensorBox box;
                    box.hasSensor = CdgInputUsable(input);
                    box.icon = SensorIconFromQuantity(index, input.GetSensorClassKeyword());
                    WelcomeInputColour(doc, index++, box);
                    setup.documentInputs.push_back(box);
                }
            }
        }
        setup.timespan = WelcomeTimespanText(doc);
        if (CjeTimer* timer = WelcomeTimerOf(doc)) {
            setup.measurement = timer->m_setup.m_quantity;
            setup.arrangement = timer->m_setup.m_type;
            setup.timingDescription =
                TimingCatalogue::Get().Description(setup.measurement, setup.arrangement);
        }
        return setup;
    };
    request->takeIdentifiedSensors = [this] {
        CVexloraDoc* doc = GetCurrentDocument();
        if (!m_interface || !WelcomeDocumentIdle(doc) || doc->IsModified())
            return;
        if (m_interface->m_face.ApplyIdentifiedSensors()) {
            doc->SetModifiedFlag(FALSE);
            doc->UpdateAllViews(nullptr);
        }
    };
    const auto changeTiming = [this](bool measurement, int value) {
        CVexloraDoc* doc = GetCurrentDocument();
        CjeTimer* timer = WelcomeTimerOf(doc);
        if (!timer || timer->GetState() != CjeLoggerState::Idle)
            return;
        if (measurement)
            timer->ChangeSetting(value);
        else
            timer->SetSetupType(value);
        Wizard().ResetDocumentAfterWizard(doc);
    };
    request->setMeasurement = [changeTiming](int value) { changeTiming(true, value); };
    request->setArrangement = [changeTiming](int value) { changeTiming(false, value); };
    request->display = &m_snapshotDisplay;
    request->applyDisplay = [](const std::array<bool, 3>& display) {
        CVexloraDoc* doc = GetCurrentDocument();
        if (!doc)
            return;
        // Table, Chart and Graph windows as chosen; a Chart or Graph opened beside the other
        // when both are to show.
        const bool chartOpen = doc->FindViewOfKind(WindowKind::Chart) != nullptr;
        const bool graphOpen = doc->FindViewOfKind(WindowKind::Graph) != nullptr;
        const bool both = display[1] && display[2];
        doc->ShowWindowKind(WindowKind::Chart, display[1], both && graphOpen && !chartOpen);
        doc->ShowWindowKind(WindowKind::Graph, display[2], both && chartOpen && !graphOpen);
        doc->ShowWindowKind(WindowKind::Table, display[0], false);
    };
    request->pendingLink = &m_pendingLink;
    request->launchLink = [this] { LaunchUrl(ApplicationUrl); };
    request->idle = [this](LONG) {
        OnEnterIdleWork();
        return FALSE;
    };
    return *request;
}

UINT CVexloraApp::RunWelcomePage(UINT page) {
    return CdgWelcomePage::Run(page, WelcomePages());
}

int CVexloraApp::RunDemosPage(int& row, const CaaResFileVector& list, const std::u16string& category) {
    const WelcomePageRequest& request = WelcomePages();
    return CdgWDemos::Run(row, list, category, request.appName, request.idle);
}
