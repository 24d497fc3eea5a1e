// The application object: start-up, the message loop with idle processing, pre-translation of
// messages, the per-user profile, message boxes and the exit. One object per program, made
// before start-up (usually a static of the program's own derived class).
//
// The message loop dispatches every waiting message (input, posted messages, timers); when
// nothing waits it calls OnIdle with a count that starts at 0 and grows while OnIdle answers
// TRUE; after FALSE it waits for the next message. A message for which IsIdleMessage answers
// TRUE starts idle processing over at count 0.
#pragma once

#include "platform/windows/CCmdTarget.h"
#include "platform/windows/CCommandLineInfo.h"
#include "platform/windows/CWnd.h"
#include "platform/system/Resources.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocManager;
class CDocTemplate;
class CDocument;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const char16_t* lpszAppName = nullptr);
    ~CWinApp() override;

    // Start-up and exit.
    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    // The message loop; returns ExitInstance's answer after WM_QUIT.
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    // The framework's message box (AfxMessageBox comes here): the main window is the owner
    // and the application's name the caption.
    virtual int DoMessageBox(const char16_t* lpszPrompt, UINT nType, UINT nIDPrompt);
    // The bracket around every modal run (dialogs, message boxes, shell opens; see
    // ModalBracket.h). BeginModal calls OnEnterModal and then disables the top-level windows
    // owned by the main window, so that a modeless tool window cannot be used while the run
    // waits for an answer; EndModal calls OnLeaveModal and enables exactly the windows its
    // BeginModal disabled. Runs nest.
    virtual void BeginModal();
    virtual void EndModal();
    // Hooks around modal runs and file dialogs; empty here.
    virtual void OnEnterModal() {}
    virtual void OnLeaveModal() {}
    // FALSE disables the enabled top-level windows whose parent or owner is the main window
    // (the main window itself and the spared ones excepted) and remembers them; TRUE enables
    // the windows that the matching FALSE disabled. Nothing happens without a main window.
    virtual void EnableOwnedWindows(BOOL bEnable);
    // A window that modal runs leave enabled; none here.
    virtual BOOL IsSparedByModal(CWnd* pWnd);
    // Modeless windows that must not react during a message box.
    virtual void EnableModeless(BOOL bEnable);
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 0);

    // Wait cursor: nCode 1 begins, -1 ends, 0 shows it again.
    virtual void DoWaitCursor(int nCode);

    // Pointer shapes of the program's resources and the standard ones.
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(const char16_t* lpszCursorName) const;

    // The per-user profile: one section per key, values kept exactly as written. A missing
    // value answers the default.
    void SetRegistryKey(const char16_t* lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    UINT GetProfileInt(const char16_t* lpszSection, const char16_t* lpszEntry, int nDefault);
    std::u16string GetProfileString(const char16_t* lpszSection, const char16_t* lpszEntry,
                                    const char16_t* lpszDefault = nullptr);
    // The bytes of a binary value in a new[] block the caller deletes; FALSE when missing.
    BOOL GetProfileBinary(const char16_t* lpszSection, const char16_t* lpszEntry, BYTE** ppData,
                          UINT* pBytes);
    BOOL WriteProfileInt(const char16_t* lpszSection, const char16_t* lpszEntry, int nValue);
    BOOL WriteProfileString(const char16_t* lpszSection, const char16_t* lpszEntry,
                            const char16_t* lpszValue);
    BOOL WriteProfileBinary(const char16_t* lpszSection, const char16_t* lpszEntry, const BYTE* pData,
                            UINT nBytes);

    // Recent files: loaded from and saved to the profile section "Recent File List".
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(const char16_t* lpszPathName);

    // Document templates: added to the document manager (made here, and owned by the
    // application, when there is none yet); the manager owns the templates.
    void AddDocTemplate(CDocTemplate* pTemplate);
    // Opens a document through the first template; null when there is none or it fails.
    virtual CDocument* OpenDocumentFile(const char16_t* lpszFileName);
    const std::vector<std::u16string>& GetRecentFiles() const { return m_recentFiles; }

    // Command handlers of the framework's own commands.
    void OnAppExit();

    // The command line: m_commandArguments (kept by AfxWinInit, without the program's own
    // name) through ParseCommandArguments into rCmdInfo.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Carries out what the command line asked for, through the OnShell... operations below;
    // FALSE means the program has done its work and ends (print, unregister) or could not
    // start. DDE, embedding and automation are plain starts here: no conversation or server
    // stands behind them on this platform.
    virtual BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // New: ID_FILE_NEW along the command route; TRUE when a main window exists after it.
    virtual BOOL OnShellFileNew();
    // Open, print and print-to of the file the command line names: nothing here (the
    // program's application opens documents); FALSE.
    virtual BOOL OnShellFileOpen(const std::u16string& path);
    virtual void OnShellFilePrint(CCommandLineInfo& rCmdInfo);
    // Register and unregister the program with the desktop: nothing here; TRUE.
    virtual BOOL OnShellRegister();
    virtual BOOL OnShellUnregister();
    std::vector<std::u16string> m_commandArguments;

    CWnd* m_pMainWnd = nullptr;
    std::u16string m_pszAppName;      // caption of message boxes, profile folder
    std::u16string m_pszExeName;      // the program file's name without extension
    std::u16string m_pszRegistryKey;  // set by SetRegistryKey
    std::u16string m_pszProfileName;  // the application's profile name
    std::u16string m_pszHelpFilePath; // the help file
    int m_nCmdShow = SW_SHOWNORMAL;
    DWORD m_dwPromptContext = 0; // help context of the running message box
    int m_nWaitCursorCount = 0;
    CDocManager* m_pDocManager = nullptr;
    MSG m_msgCur; // the message being handled by the loop
    int m_nExitCode = 0;

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    std::vector<std::u16string> m_recentFiles;
    std::unique_ptr<CDocManager> m_ownedDocManager;
    // The windows each running modal bracket disabled, innermost last.
    std::vector<std::vector<HWND>> m_modalDisabled;
    UINT m_nMaxMRU = 0;
    bool m_recentLoaded = false;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The framework's message boxes through the application object.
int AfxMessageBox(const char16_t* lpszText, UINT nType = 0, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0, UINT nIDHelp = UINT(-1));

// Makes the toolkit's application object (argc and argv must outlive it) and the message
// queue; called by AfxWinMain, and by tests that build windows without an application.
BOOL AfxWinInit(int argc, char** argv);
// The program's main: initialisation, InitInstance, the loop, the exit. The answer is the
// process exit code.
int AfxWinMain(int argc, char** argv);
// From here on a terminate, interrupt or hang-up signal closes the program as its user
// would: running dialogs are cancelled, boxes that only tell are answered, and the main
// window is asked to close once no modal run is left (TerminateClose.cpp).
void InstallCloseOnTerminate();
// A modal run (a dialog, a box) began or ended, or a wait for a driver ended: a close asked
// for from outside that waits is looked at again from the next loop (a new run's own, which
// it may end).
void AfxRecheckTermination();

// Takes and dispatches the waiting messages once, without waiting; FALSE after WM_QUIT.
BOOL AfxPumpWaitingMessages();
// While the user-interface thread waits for something that runs elsewhere (a driver's
// command on a thread of its own): paints and runs the timers, takes no user input, and
// shows the wait cursor once `elapsedMs` passed a quarter of a second. Answers the
// milliseconds spent in a loop of the user's meanwhile (a box that what runs elsewhere asked
// the user). Does nothing off the user-interface thread, nor inside a paint.
DWORD AfxServeWhileWaiting(DWORD elapsedMs);
// Whether the user-interface thread is serving a wait now (AfxServeWhileWaiting): what would
// free windows under the waiting caller waits for the wait's end.
bool AfxServingWait();
// The wait is over: the cursor comes back.
void AfxEndWaiting();
// Takes back a quit request that no message loop took (the main window closed outside
// Run): answers its exit code, and message loops run again.
int AfxTakeQuitCode();
// Runs the message loop until `done` answers true (checked after each message) or the
// quit message arrives; `idle` (may be null) gets the idle calls. TRUE unless quit.
BOOL AfxRunMessageLoop(const std::function<bool()>& done, const std::function<BOOL(LONG)>& idle = nullptr);

// The framework's standard command numbers.
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
constexpr UINT ID_EDIT_CLEAR = 0xE120;
constexpr UINT ID_EDIT_COPY = 0xE122;
constexpr UINT ID_EDIT_CUT = 0xE123;
constexpr UINT ID_EDIT_PASTE = 0xE125;
constexpr UINT ID_EDIT_UNDO = 0xE12B;
constexpr UINT ID_EDIT_REDO = 0xE12C;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_HELP_INDEX = 0xE142;
constexpr UINT ID_HELP_FINDER = 0xE143;
constexpr UINT ID_HELP_USING = 0xE144;
constexpr UINT ID_CONTEXT_HELP = 0xE145;
constexpr UINT ID_HELP = 0xE146;
constexpr UINT ID_DEFAULT_HELP = 0xE147;
constexpr UINT ID_NEXT_PANE = 0xE150;
constexpr UINT ID_PREV_PANE = 0xE151;
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
constexpr UINT AFX_IDS_OPENFILE = 0xF000;
constexpr UINT AFX_IDS_SAVEFILE = 0xF001;
constexpr UINT AFX_IDS_SAVEFILECOPY = 0xF004;
constexpr UINT AFX_IDP_SAVE_READONLY = 0xF124; // "%1" cannot be written: it is read-only
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
constexpr DWORD HID_BASE_PROMPT = 0x30000;
// The framework's messages after unregistering.
constexpr UINT AFX_IDP_COMMAND_FAILURE = 0xF109;
constexpr UINT AFX_IDP_UNREG_DONE = 0xF10B;
constexpr UINT AFX_IDP_UNREG_FAILURE = 0xF10C;
