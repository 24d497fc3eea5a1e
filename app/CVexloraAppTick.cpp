// The application tick, the chooser, and the commands of the application that are not
// about one document.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/HelpPages.h"
#include "app/LaunchUrl.h"
#include "app/bars/CbarCtrl.h"
#include "core/CxxRuntime.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdDriverEntry.h"
#include "media/CaaDirDlgNew.h"
#include "media/CaaOnlineSettings.h"
#include "media/CaadAbout.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/FileDialog.h"
#include "platform/docview/CDocManager.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/system/Clock.h"
#include "platform/system/Profile.h"
#include "resources/resource.h"

namespace {

constexpr DWORD kTemplateIdleMs = 500;
constexpr DWORD kTemplateIdleFromMessagesMs = 1000;
constexpr DWORD kStatusRefreshMs = 1000;
// A refresh that a message left waiting comes sooner: the tick that gives the documents
// their step after the message brings it too, and the poll timer rests after that one tick.
constexpr DWORD kStatusSettleMs = 500;
constexpr UINT kPollTimerMs = 500;
// The system may run the poll timer up to 5 % early, to wake once for timers due at about the
// same time: a tick half a second after a step counts as that half second, so that the step
// it is to follow is not put off by a whole tick for a few milliseconds.
constexpr DWORD kTickSlackMs = kPollTimerMs / 10;
constexpr UINT kFastPollTimerMs = 5;

// The chooser's texts, loaded once (InitWizardStrings) and pointed at by the tab table.
struct ChooserTexts {
    CxxTString folderSetup, folderData, folderMovies, folderModels, folderNimblo;
    CxxTString captionSetup, captionData, captionMovies, captionModels, captionNimblo;
    CxxTString promptSetup, promptData, promptMovies, promptModels, promptDownloading;
    CxxTString empty;
};

ChooserTexts& Texts() {
    static ChooserTexts texts;
    return texts;
}

// A box behind a driver of its own (not the example data, which moves only while a run
// polls it) can lose its link or be given up while nothing runs: its link is polled at rest
// too, and the poll timer never rests while one is connected.
bool LinkWatchedAtRest() {
    const CjeFace* face = GetInterfaceLink();
    return face && face->IsConnected() && !face->m_spec.IsNoInterface() && !face->m_spec.IsNoneInterface();
}

bool ReadThumbnail(const CxxTString& path, CaaPic*& picture, bool fromWeb) {
    return CVexloraDoc::ReadThumbnailFromFile(path, picture, fromWeb);
}

} // namespace

// ---- the tick -----------------------------------------------------------------------------

void CVexloraApp::RunTemplateIdleAfter(DWORD interval) {
    const bool wasFast = m_engineGlobal.IsFast();
    if (!wasFast && TickDifference(LastTemplateIdle, timeGetTime()) < interval)
        return;
    RunIdleOfTemplates();
    // While something runs the documents change with every step: they are never settled.
    // The step that ended a run is followed by one idle step more, as a message is, in which
    // the documents and then the status take in the end.
    m_settle.documents = wasFast || m_engineGlobal.IsFast();
    // A run that ended in this step is shown as ended at once (the Start button back, the
    // status told), not at the next refresh.
    if (wasFast && !m_engineGlobal.IsFast()) {
        RefreshStatus();
        m_settle.status = true;
    }
}

BOOL CVexloraApp::OnIdle(LONG lCount) {
    const BOOL more = CaaApp::OnIdle(lCount);
    // Waiting for a driver's answer, the program runs its timers but not its ticks: they
    // would only meet the driver busy.
    if (CjdDriverCallWaiting())
        return more;
    RunDesktopTools();
    if (!more && m_interface && m_interface->m_face.m_driver.IsLoaded())
        m_interface->m_face.m_driver.Call(DriverCommand::kIdle, nullptr, 0, 0);
    m_engineGlobal.Tick();
    if (lCount > 0) {
        RefreshStatusToSettle();
        RunTemplateIdleAfter(kTemplateIdleMs);
    } else {
        RefreshStatusEverySecond();
    }
    // Without its poll timer nothing else would tick the program, unless it rests.
    CMainFrame* frame = GetMainFrame();
    if (frame && frame->m_hWnd && frame->GetPollPeriod() == 0 && !frame->IsPollTimerResting())
        return TRUE;
    // The pass that follows the messages (and what the toolkit did with them) may have
    // settled everything they left: then no tick is needed to find that out.
    if (lCount > 0 && !more && frame && frame->m_hWnd)
        frame->RestPollTimerIfAtRest();
    // No extra idle pass is asked for because of the fast flag: the poll timer paces the
    // tick at 5 ms then, where passes asked for back to back would keep a processor busy.
    return more;
}

BOOL CVexloraApp::IsIdleMessage(MSG* pMsg) {
    const BOOL idle = CaaApp::IsIdleMessage(pMsg);
    CMainFrame* frame = GetMainFrame();
    const bool pollTick = frame && frame->m_hWnd && pMsg->hwnd == frame->m_hWnd &&
                          pMsg->message == WM_TIMER && pMsg->wParam == CMainFrame::kPollTimer;
    // The poll timer's own message has just run the tick: its work again would only poll the
    // driver's link a second time, on the driver's thread, in every tick.
    if (!pollTick && !CjdDriverCallWaiting()) {
        m_engineGlobal.Tick();
        RefreshStatusEverySecond();
        if (TickDifference(LastTemplateIdle, timeGetTime()) >= kTemplateIdleFromMessagesMs)
            RunIdleOfTemplates();
    }
    // Any message but the poll timer's own may have changed what the documents' idle step
    // and the status are to take in, and what the toolkit does with it (a button's click)
    // comes after this: the timer ticks again until both followed, in a later tick.
    if (idle && !pollTick) {
        m_settle.documents = m_settle.status = true;
        if (frame)
            frame->WakePollTimer();
    }
    return idle;
}

void CVexloraApp::OnEnterIdleWork() {
    RunIdleWork(0);
}

void CVexloraApp::OnTimerIdle() {
    RunIdleWork(kTickSlackMs);
}

void CVexloraApp::RunIdleWork(DWORD slack) {
    if (CjdDriverCallWaiting())
        return;
    m_engineGlobal.Tick();
    RefreshStatusToSettle(slack);
    RunTemplateIdleAfter(kTemplateIdleMs - slack);
}

bool CVexloraApp::IsAtRest() const {
    return !m_settle.documents && !m_settle.status && !m_engineGlobal.IsFast() && !CjdDriverCallWaiting() &&
           !LinkWatchedAtRest();
}

UINT CVexloraApp::PollTimerPeriod() const {
    return m_engineGlobal.IsFast() ? kFastPollTimerMs : kPollTimerMs;
}

void CVexloraApp::RefreshStatusEverySecond() {
    if (TickDifference(LastStatusRefresh, timeGetTime()) >= kStatusRefreshMs)
        RefreshStatus();
}

void CVexloraApp::RefreshStatusToSettle(DWORD slack) {
    const DWORD since = TickDifference(LastStatusRefresh, timeGetTime()) + slack;
    if (since >= kStatusRefreshMs ||
        (m_settle.status && !m_engineGlobal.IsFast() && since >= kStatusSettleMs))
        RefreshStatus();
}

void CVexloraApp::RefreshStatus() {
    LastStatusRefresh = timeGetTime();
    // While something runs the status changes with every tick: it is never settled.
    m_settle.status = m_engineGlobal.IsFast();
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->m_hWnd)
        return;
    if (auto* panel = dynamic_cast<CbarCtrl*>(frame->GetControlBar(CbarCtrl::kBarId)))
        panel->RefreshFromPanel();
}

BOOL CVexloraApp::PreTranslateMessage(MSG* pMsg) {
    if (CaaApp::PreTranslateMessage(pMsg))
        return TRUE;
    if (!m_interface || !m_interface->m_face.m_driver.IsLoaded())
        return FALSE;
    // The driver's BOOL; a failure (a library that threw, or one that cannot be asked) is
    // no claim on the message, which goes on to its window.
    const std::int32_t taken = m_interface->m_face.m_driver.Call(DriverCommand::kPreTranslate, pMsg, 0, 0);
    return taken != 0 && !DriverResult::IsFailure(taken);
}

// ---- the chooser --------------------------------------------------------------------------

void CVexloraApp::InitWizardStrings() {
    ChooserTexts& t = Texts();
    if (!t.folderSetup.empty())
        return;
    CxxMsg& m = CxxMessages();
    t.folderSetup = m.GetText(IDS_CHOOSER_FOLDER_SETUP);
    t.folderData = m.GetText(IDS_CHOOSER_FOLDER_DATA);
    t.folderMovies = m.GetText(IDS_CHOOSER_FOLDER_MOVIES);
    t.folderModels = m.GetText(IDS_CHOOSER_FOLDER_MODELS);
    t.folderNimblo = m.GetText(IDS_CHOOSER_FOLDER_NIMBLO);
    t.captionSetup = m.GetText(IDS_CHOOSER_CAPTION_SETUP);
    t.captionData = m.GetText(IDS_CHOOSER_CAPTION_DATA);
    t.captionMovies = m.GetText(IDS_CHOOSER_CAPTION_MOVIES);
    t.captionModels = m.GetText(IDS_CHOOSER_CAPTION_MODELS);
    t.captionNimblo = m.GetText(IDS_CHOOSER_CAPTION_NIMBLO);
    t.promptSetup = m.GetText(IDS_CHOOSER_PROMPT_SETUP);
    // The chooser here never shows the online tab, so the help must not send the user to it.
    t.promptData = m.GetText(IDS_CHOOSER_PROMPT_DATA_LOCAL);
    t.promptMovies = m.GetText(IDS_CHOOSER_PROMPT_MOVIES);
    t.promptModels = m.GetText(IDS_CHOOSER_PROMPT_MODELS);
    t.promptDownloading = m.GetText(IDS_CHOOSER_DOWNLOADING);
}

const CaaDirTabText* CVexloraApp::ChooserTabTable() {
    ChooserTexts& t = Texts();
    static const CaaDirTabText table[] = {
        {CaaDirChooser::kUserDocs, nullptr, nullptr, &t.empty},
        {CaaDirChooser::kNew, nullptr, nullptr, nullptr},
        {CaaDirChooser::kExtra, nullptr, nullptr, nullptr},
        {CaaDirChooser::kSamples, &t.folderSetup, &t.captionSetup, &t.promptSetup},
        {CaaDirChooser::kSamples, &t.folderData, &t.captionData, &t.promptData},
        {CaaDirChooser::kSamples, &t.folderMovies, &t.captionMovies, &t.promptMovies},
        {CaaDirChooser::kSamples, &t.folderModels, &t.captionModels, &t.promptModels},
        {CaaDirChooser::kSamples, &t.folderNimblo, &t.captionNimblo, &t.promptData},
        {CaaDirChooser::kOnline, nullptr, nullptr, &t.promptDownloading},
        {CaaDirChooser::kNone, nullptr, nullptr, nullptr},
    };
    return table;
}

INT_PTR CVexloraApp::RunChooser(CaaDirDlgNew& chooser) {
    return chooser.DoModal();
}

bool CVexloraApp::BrowseFiles(bool atStartup, int tab, const char16_t* folder, const char16_t* prompt) {
    if (tab != 1) {
        ChooserTab = tab;
        ChooserFolder = folder ? CxxTString(folder) : CxxTString();
    }
    CjeProfileAuto& startup = m_engineGlobal.GetProfile()->m_auto;
    CaaOnlineSettings online;
    online.Load(AfxGetProfile());

    CaaDirDlgNew chooser(GetMainWnd());
    chooser.m_onlineCaption = u"Online";
    chooser.m_firstAddress = online.m_firstAddress;
    chooser.m_secondAddress = online.m_secondAddress;
    chooser.m_subFolder = online.m_subFolder;
    chooser.m_indexName = online.m_indexName;
    chooser.m_reader = &ReadThumbnail;
    chooser.m_splashAtStart = atStartup;
    chooser.m_userFolderTextId = IDS_USER_DOCS_FOLDER;
    chooser.m_showAtStart = startup.m_showNew ? 1 : 0;
    chooser.m_createFolder = startup.m_createMyDocs ? 1 : 0;
    static constexpr bool kOptions[7] = {true, false, true, true, true, false, true};
    for (int i = 0; i < 7; ++i)
        chooser.m_options[i] = kOptions[i];
    chooser.m_currentKind = ChooserTab;
    chooser.m_currentFolderName = ChooserFolder;
    chooser.m_captionOverride = prompt ? CxxTString(prompt) : CxxTString();
    InitWizardStrings();
    chooser.m_tabTexts = ChooserTabTable();
    chooser.m_downloader = &m_downloader;
    chooser.m_onlineFolder = &m_onlineFolder;
    chooser.m_refresh = &m_onlineRefresh;

    const INT_PTR result = RunChooser(chooser);
    if (result == IDOK || result == CaaDirChooser::kResultBrowse) {
        startup.m_showNew = chooser.m_showAtStart != 0;
        startup.m_createMyDocs = chooser.m_createFolder != 0;
        ChooserTab = chooser.m_currentKind;
        ChooserFolder = chooser.m_currentFolderName;
    }
    if (result == IDOK) {
        if (chooser.m_resultPath.empty()) {
            OnFileNew();
            return true;
        }
        OpeningFromChooser = chooser.m_openAsTemplate;
        CDocument* opened = nullptr;
        try {
            opened = OpenDocumentFile(chooser.m_resultPath.c_str());
        } catch (...) {
            // The document and its template have told the user what went wrong.
        }
        OpeningFromChooser = false;
        // A "New" template starts a new document: it is named as File New names one, not
        // after the template it was made from.
        if (opened && chooser.m_currentKind == CaaDirChooser::kNew)
            if (CDocTemplate* main = GetMainTemplate())
                main->SetDefaultTitle(opened);
        return true;
    }
    if (result == CaaDirChooser::kResultBrowse) {
        // The file dialog the framework's Open command shows.
        std::u16string name;
        if (m_pDocManager &&
            m_pDocManager->DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_FILEMUSTEXIST, TRUE, nullptr))
            OpenDocumentFile(name.c_str());
        return true;
    }
    return false;
}

// ---- commands -----------------------------------------------------------------------------

void CVexloraApp::OnFileTemplates() {
    BrowseFiles(false, 1, nullptr, nullptr);
}

void CVexloraApp::OnPrintSetup() {
    OnEnterModal();
    // The same printers and PDF file as the print dialog; the choice is kept for the next print.
    CPrintDialog dialog(TRUE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION);
    dialog.m_settings = GetDefaultPrinterSettings();
    if (dialog.DoModal() == IDOK)
        SetDefaultPrinterSettings(dialog.m_settings);
    OnLeaveModal();
}

void CVexloraApp::OnAbout() {
    CaaAboutRequest request;
    CxxMsg& texts = CxxMessages();
    request.m_publisher = texts.GetText(IDS_ABOUT_COMPANY);
    request.m_name = texts.GetText(IDS_ABOUT_PRODUCT);
    request.m_version = texts.GetText(IDS_ABOUT_VERSION);
    request.m_templateId = 22;
    CaadAbout::ShowModal(request, GetMainWnd());
}

void CVexloraApp::OnOnlineSupport() {
    OnEnterModal();
    OpenHelpPage(HelpPage::OnlineSupport);
    OnLeaveModal();
}

void CVexloraApp::WinHelp(DWORD_PTR, UINT) {
    OpenHelpPage(HelpPage::Contents);
}

void CVexloraApp::OnLaunchUrl() {
    LaunchUrl(ApplicationUrl);
}

void CVexloraApp::OnInterface() {
    if (m_interface)
        m_interface->m_face.ChooseAndConnect();
}

void CVexloraApp::OnInputs() {
    // The face asks the documents about their data and tells them of the change itself.
    if (m_interface)
        m_interface->m_face.ChangeInputSensor(0, 0);
}

void CVexloraApp::OnCalibration() {
    if (m_interface)
        m_interface->m_face.Calibrate();
}
