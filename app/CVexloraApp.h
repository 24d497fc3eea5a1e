// The program's application object: the engine globals, the document templates (the file
// types' and one per data window), the commands that create or open a document or change the
// logging mode, and the services through which the bars, dialogs and the interface link
// reach the open document.
//
// Only one document is open at a time: every command that opens or creates one first
// closes the open one, and cancelling its save question leaves everything as it was.
#pragma once

#include "app/CVexloraDocDialogs.h"
#include "app/CVexloraDocServices.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeFace.h"
#include "framework/CaaApp.h"
#include "media/CaaOnlineDownloader.h"
#include "media/CaaPicHelpers.h"

#include <atomic>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CaaDirDlgNew;
struct CaaDirTabText;
class CCmdUI;
class CdgFaceDialogs;
class CjdDriverCallWaiter;
class CjdTimespanList;
class CjeLoggerHost;
struct CjeTimespanRequest;
class CDocTemplate;
class CjeInterface;
class CjeDoc;
class CMainFrame;
class CVexloraDoc;
class CVexloraWizard;
class CaaMediaManager;
class CaaResFileVector;
class CaaThumb;
class CVexloraViewOutput;
class CView;
struct WelcomePageRequest;

// The parsed command line, with what the start-up asks of it: whether a file was named
// (open, print, DDE or unregister) or not (new, register, nothing).
class CVexloraCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const char16_t* pszParam, BOOL bFlag, BOOL bLast) override;
    bool NoFileCommand = true;
    bool FileCommand = false;
};

class CVexloraLoggerHost;
class CVexloraTimerHost;
class CjeLoggerHost;
class CjeTimerHost;

// While a driver's command runs on the driver's thread, the program's windows stay painted
// and its timers run, under a wait cursor; the user's input waits for the answer.
CjdDriverCallWaiter& WindowDriverCallWaiter();

class CVexloraApp : public CaaApp, public CjeFaceApp {
public:
    CVexloraApp();
    ~CVexloraApp() override;

    // The start-up steps in their order; each fail step ends start-up with FALSE.
    enum class StartStep {
        CommonControls,
        ImageLayer,
        Resources,
        CoreServices,
        Clock,
        Ole,
        Profile,
        FrameworkGlobal,
        PointerShapes,
        EngineGlobals,
        Drivers,
        UserDocsFolder,
        Memory,
        OnlineFolders,
        DocManager,
        Templates,
        MainFrame,
        Desktop,
        CommandLine,
        FirstScreen,
    };
    // The exit steps in their order.
    enum class ExitStep {
        Profile,
        Downloader,
        OnlineCache,
        PendingShellCommand,
        Framework,
        Templates,
        Interface,
        ResourceLibrary,
        EngineGlobals,
        ImageLayer,
    };

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnIdle(LONG lCount) override;
    BOOL IsIdleMessage(MSG* pMsg) override;
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo) override;
    void WinHelp(DWORD_PTR dwData, UINT nCmd = 0) override;
    // The about box as a splash, modeless and top-most (the chooser asks for it too).
    void ShowSplash(CWnd* pWnd) override;
    void ShowSplashAbout(CWnd* parent) { ShowSplash(parent); }

    // The application tick's entry points besides idle processing: the main frame calls
    // OnEnterIdleWork while a menu or modal dialog runs and OnTimerIdle from its poll timer
    // (500 ms, or 5 ms while the engine's fast flag is set).
    void OnEnterIdleWork();
    void OnTimerIdle();
    // At most once a second: the control panel follows the document's panel part.
    void RefreshStatusEverySecond();
    // The same, or half a second after the last refresh when a message or run left the
    // status to follow (and nothing runs): the refresh of the tick or idle pass that settles.
    // `slack` ms early counts as due (a timer's tick may come that early).
    void RefreshStatusToSettle(DWORD slack = 0);
    void RefreshStatus();
    // The period the main frame's poll timer is to run at for the fast flag now.
    UINT PollTimerPeriod() const;
    // Nothing to tick for: no logger, live values or scope run (the fast flag is clear), no
    // driver call is waited for, no box of its own is linked, and the documents had their
    // idle step and the status its refresh after the last message and the last run. The
    // main frame's poll timer stops then.
    bool IsAtRest() const;

    void CreateUserDocsFolder();
    void WriteStartupProfile();

    // The new-document chooser: kind of tab to open on (1 keeps the remembered one), its
    // folder name and prompt (either may be null). True when it opened or made something.
    bool BrowseFiles(bool atStartup, int tab, const char16_t* folder, const char16_t* prompt);
    void InitWizardStrings();
    static const CaaDirTabText* ChooserTabTable();
    // Writes the status bar's Mode pane at once, for when no idle update of the frame comes
    // soon (the first screen, a welcome page over a document it made).
    void UpdateModePane();

    void OnFileTemplates();
    void OnPrintSetup();
    void OnAbout();
    void OnOnlineSupport();
    void OnLaunchUrl();
    void OnInterface();
    void OnInputs();
    void OnCalibration();

    // The templates in the order of their string ids below; the first three join the
    // framework's list (which owns them), the others are the application's own.
    void CreateTemplates();
    CDocTemplate* GetTemplate(UINT stringId) const;
    CDocTemplate* GetMainTemplate() const { return GetTemplate(kMainTemplate); }

    CVexloraDoc* GetFirstDocument() const;
    CDocument* OpenDocumentFile(const char16_t* lpszFileName) override;
    void AddToRecentFileList(const char16_t* lpszPathName) override;
    // Closes every open document, asking to save each; false when the user cancels.
    bool CloseAllDocuments(bool endSession);

    bool ConfirmDataLossInAllDocs() override;
    void NotifyAllDocsInterface() override;
    void NotifyAllDocsInputs() override;
    void NotifyAllDocsCalibration() override;
    bool AnyLoggerBusy() const;
    bool AnyDocumentSensing() const;
    bool NoDocumentInLoggerState1() const;

    void OnFileNew();
    void OnModeSensing();
    void OnModeTiming();
    void OnModeModelling();
    void ModeManual();
    void OnUpdateWhenIdle(CCmdUI* pCmdUI);
    void OnUpdateModeCommand(CCmdUI* pCmdUI);
    void OnUpdateInputsCommands(CCmdUI* pCmdUI);
    // The welcome wizard's commands; the chain itself lives in CVexloraWizard.
    BOOL OnWizardCommand(UINT id);
    CVexloraWizard& Wizard();

    // Gives every open document its idle step.
    void RunIdleOfTemplates();

    CMainFrame* GetMainFrame() const;
    // The main window's client area on the screen, else the full screen.
    void GetWorkRect(RECT* rect);

    // Files the program ships (its data folder) and files beside the program.
    static bool IsInProgramFolder(std::u16string_view path);

    static constexpr UINT kMainTemplate = 164;

    // The document parts the engine cannot make itself: the acquisition and analysis
    // libraries' real parts and the Table's, which start-up gives the documents in place of
    // the stand-ins. The sample maker and the document reader take them from here too, so
    // that a document is read and written with the same parts wherever it is opened.
    static CjeDocPartCreators ProgramDocumentParts();
    // The services and dialogs every document of the program receives; tests give theirs.
    virtual CjeDocServices& DocServices() { return m_docServices; }
    virtual CjeDocDialogs& DocDialogs() { return m_docDialogs; }
    CVexloraDocServices m_docServices;
    CVexloraDocDialogs m_docDialogs;
    // The hosts the loggers drive from start-up to exit; null before and after. Tests
    // give their own.
    virtual CjeLoggerHost* GetLoggerHost() const;
    virtual CjeTimerHost* GetTimerHost() const;
    // The interface the scope talks to; null: the engine's face. Tests give their own.
    virtual CjeScopeLink* GetScopeLink() const { return nullptr; }

    // Its driver calls wait with the windows painted, under a wait cursor.
    CjeEngineGlobal m_engineGlobal{WindowDriverCallWaiter()};
    CaaGlobal m_frameworkGlobal;
    // The interface layer, from start-up to exit; it needs the engine globals beneath it.
    std::unique_ptr<CjeInterface> m_interface;
    // The registration with the desktop asked for at start, and the desktop's cache tools it
    // asks for, done once the first screen is up (the first idle pass) so that they never
    // hold back the first window; a start that ends before then does them at its exit.
    bool m_desktopPending = false;
    std::vector<std::vector<std::string>> m_desktopTools;
    void RegisterDesktop();
    void RunDesktopTools();
    // The dialogs the face runs, installed with the layer.
    std::unique_ptr<CdgFaceDialogs> m_faceDialogs;
    CaaOnlineDownloader m_downloader;
    std::atomic<bool> m_onlineRefresh{true};
    int m_onlineFolder = -1;
    bool m_onlineClearOnExit = false;
    DWORD LastTemplateIdle = 0;
    DWORD LastStatusRefresh = 0;
    // What has not yet followed the last message or run: the documents' idle step, the status.
    struct {
        bool documents = true, status = true;
    } m_settle;
    bool OpeningFromChooser = false;
    int ChooserTab = 0;
    CxxTString ChooserFolder;
    std::u16string ApplicationUrl;
    int ReplayInterval = 5000;
    // The command line of the running start-up, and the shell command being carried out.
    CVexloraCommandLineInfo m_cmdInfo;
    CCommandLineInfo* m_pCmdInfo = nullptr;
    std::unique_ptr<CVexloraWizard> m_wizard;

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

    // The welcome wizard's pages, run modally over the program: the command the page's
    // pressed button stored (2 when closed, and for an id without a page), and the
    // demonstrations page over the list (IDOK with the chosen row, IDCANCEL, or Back). Each
    // page follows the interface's identification and the current document while it is
    // open, and the program's idle work goes on behind it. Tests step in here to answer
    // the pages.
    virtual UINT RunWelcomePage(UINT page);
    virtual int RunDemosPage(int& row, const CaaResFileVector& list, const std::u16string& category);
    // The picture and printing side of a document's view: the view's own (ViewOutputOf in
    // CVexloraDoc.h). Tests step in here to give scripted views.
    virtual CVexloraViewOutput* ViewOutput(CView* view);
    // The thumbnail dialog on a document's thumbnail, offering the given picture of the
    // main window; true on OK with the thumbnail changed. Tests step in here to answer it.
    virtual bool RunThumbnailDialog(CaaThumb& thumb, CaaMediaManager* media, PictureDrawFunction draw);

protected:
    // One start-up or exit step; false ends start-up. Tests step in here to fail a step or
    // to see the order.
    virtual bool RunStartStep(StartStep step);
    virtual void RunExitStep(ExitStep step);
    // Runs the prepared chooser modally and answers how it ended.
    virtual INT_PTR RunChooser(CaaDirDlgNew& chooser);

private:
    bool StartFirstScreen();
    // The templates the framework does not hold.
    void DeleteOwnedTemplates();
    // The template idle when the fast flag is set or `interval` ms passed since the last.
    void RunTemplateIdleAfter(DWORD interval);
    // The engine tick, the status refresh and the documents' idle step when each is due, the
    // last two taken as due `slack` ms early.
    void RunIdleWork(DWORD slack);
    int m_exitResult = 0;
    // A command-line print or unregister that ended the start-up was carried out.
    bool m_shellCommandDone = false;
    // What the loggers, the interface and the documents reach in the program (the logger
    // host, the set-up dialogs), from start-up to exit.
    void InstallSetupDialogs();
    // What the welcome pages ask of the program, made at the first page.
    const WelcomePageRequest& WelcomePages();
    std::unique_ptr<WelcomePageRequest> m_welcomePages;
    void RemoveSetupDialogs();
    std::unique_ptr<CVexloraLoggerHost> m_loggerHost;
    bool m_dialogsInstalled = false;
    // The snapshot page's choice of windows (Table, Chart, Graph), kept between pages.
    std::array<bool, 3> m_snapshotDisplay{true, false, true};
    // A link the welcome page opens once when it shows.
    bool m_pendingLink = false;
    std::unique_ptr<CVexloraTimerHost> m_timerHost;
    bool SwitchMode(CjeDocMode mode);
    template <class Fn>
    void ForEachDocument(Fn fn) const;

    std::vector<CDocTemplate*> m_templates;      // the file types', then the data windows'
    std::vector<CDocTemplate*> m_ownedTemplates; // the twelve the framework does not hold
};

// The program's persistent classes, the engine's and the framework's included.
void RegisterAppClasses();

CVexloraApp* GetVexloraApp();
// The one open document and its engine document, or null.
CVexloraDoc* GetCurrentDocument();
CVexloraDoc* FindCurrentDocument();
CjeDoc* GetCurrentEngineDoc();
