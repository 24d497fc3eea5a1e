/*
 * Carries a program from start-up to its exit code around one application object, which enters
 * itself in a global pointer when constructed and so has to exist before AfxWinMain runs.
 * AfxWinMain prepares the toolkit, the arguments and the names, then calls InitApplication and
 * InitInstance; if both succeed, Run hands OnIdle to the message loop, and ExitInstance gives the
 * exit code on either path. Message boxes and the main window are reached through the same global
 * pointer. The profile methods check their arguments and pass on to the shared profile object,
 * where the recent files are kept between runs.
 */
#include "platform/windows/CWinApp.h"

#include "platform/system/CaseFold.h"
#include "platform/docview/CDocManager.h"
#include "platform/windows/MessageBox.h"
#include "platform/system/Profile.h"
#include "platform/system/Utf.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <atomic>
#include <climits>
#include <unistd.h>

using namespace winqt;

namespace {
// Holds the object constructed last. Atomic, so that other threads can read it through AfxGetApp.
std::atomic<CWinApp*> g_app{nullptr};

// The link to the running program is preferred to argv0, which may hold whatever the caller
// passed. "/opt/bin/edit.bin" gives "edit" and "a.tar.gz" gives "a.tar"; a name whose only dot
// comes first, such as ".tool", stays whole.
std::u16string ProgramName(const char* argv0) {
    std::string path;
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the path is built from the length n; -1 for a
    // failure falls through to argv0.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0)
        path.assign(buffer, static_cast<std::size_t>(n));
    else if (argv0)
        path = argv0;
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return std::u16string(name.begin(), name.end());
}
} // namespace

CWinApp* AfxGetApp() {
    return g_app.load();
}

int AfxTakeQuitCode() {
    return TakeQuitCode();
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

CWinApp::CWinApp(const char16_t* lpszAppName) {
    if (lpszAppName)
        m_pszAppName = lpszAppName;
    g_app.store(this);
}

CWinApp::~CWinApp() {
    CWinApp* self = this;
    // Clears the pointer only if it still names this object, so a later one stays registered. The
    // exchange writes into its first argument when it fails, which is why a local copy is passed.
    g_app.compare_exchange_strong(self, nullptr);
}

const CCommandMap& CWinApp::ClassCommandMap() {
    // Built on the first call and then shared by all objects.
    static const CCommandMap map = [] {
        CCommandMap m(&CCmdTarget::ClassCommandMap());
        m.On(ID_APP_EXIT, &CWinApp::OnAppExit);
        return m;
    }();
    return map;
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    AfxRunMessageLoop(nullptr, [this](LONG count) { return OnIdle(count); });
    // Taken before ExitInstance, which answers m_nExitCode.
    m_nExitCode = TakeQuitCode();
    m_msgCur = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_nExitCode), 0, 0, {}};
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    if (m_recentLoaded)
        SaveStdProfileSettings();
    return m_nExitCode;
}

// The target window and its parents first, up to the main window; a window outside the main
// window's tree (a modeless dialog) still lets the main window try its accelerators.
BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg->hwnd)
        return FALSE;
    CWnd* main = GetMainWnd();
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg))
        return TRUE;
    if (main) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        // A target inside the main window's tree has already been offered to the main window by
        // the walk; asking again would handle the message twice.
        if (target && target->GetTopLevelParent() != main)
            return main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

// Count 0 updates the commands shown by the main window and its bars; count 1 tidies; then
// there is nothing more to do until the next message.
BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        CWnd* main = GetMainWnd();
        if (main && main->m_hWnd && main->IsWindowVisible()) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
    }
    return lCount < 1;
}

BOOL CWinApp::IsIdleMessage(MSG* pMsg) {
    // Kept between calls and changed only by moves. A move to (10,10) answers TRUE, the same move
    // again FALSE, one to (11,10) TRUE. A click in between does not reset them, so a move repeated
    // after it still counts as a repeat.
    static POINT lastPos{-1, -1};
    static UINT lastMessage = 0;
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // The same place again (the toolkit repeats moves) is no reason to update.
        if (lastMessage == pMsg->message && lastPos.x == pMsg->pt.x && lastPos.y == pMsg->pt.y)
            return FALSE;
        lastPos = pMsg->pt;
        lastMessage = pMsg->message;
        return TRUE;
    }
    // Updating commands can itself cause painting; if paints counted, idle work could keep
    // restarting itself.
    return pMsg->message != WM_PAINT && pMsg->message != WM_SYSTIMER;
}

int CWinApp::DoMessageBox(const char16_t* lpszPrompt, UINT nType, UINT) {
    EnableModeless(FALSE);
    CWnd* owner = GetMainWnd();
    // The object may have no window yet, or no longer; the box then runs without an owner.
    if (owner && !owner->m_hWnd)
        owner = nullptr;
    int result = MessageBoxW(owner, lpszPrompt ? lpszPrompt : u"", m_pszAppName, nType);
    EnableModeless(TRUE);
    return result;
}

void CWinApp::EnableModeless(BOOL) {}

void CWinApp::WinHelp(DWORD_PTR, UINT) {}

void CWinApp::DoWaitCursor(int nCode) {
    // The cursor belongs to the user-interface thread. A driver's command that runs on a
    // thread of its own asks for it too: the thread that waits for that command shows it.
    if (!QCoreApplication::instance() || !OnUserInterfaceThread())
        return;
    // Qt stacks override cursors, so only the outermost pair touches them: codes 1, 1, -1, -1 take
    // the count through 1, 2, 1, 0, setting the cursor at the first and restoring it at the last.
    // A surplus -1 at count 0 is ignored.
    if (nCode > 0) {
        if (m_nWaitCursorCount++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (nCode < 0) {
        if (m_nWaitCursorCount > 0 && --m_nWaitCursorCount == 0)
            QApplication::restoreOverrideCursor();
    } else if (m_nWaitCursorCount > 0 && !QApplication::overrideCursor()) {
        // Code 0 within a wait puts back a cursor that was removed meanwhile. The count stays as
        // it is, so the last -1 still restores once.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadStandardCursor(const char16_t* lpszCursorName) const {
    return ::LoadCursor(nullptr, lpszCursorName);
}

// Asks the window to close instead of ending the loop, so its WM_CLOSE handler can still refuse.
// Without a main window nothing happens.
void CWinApp::OnAppExit() {
    if (CWnd* main = GetMainWnd())
        main->SendMessage(WM_CLOSE);
}

// Works before an application object exists too: the box then has no owner and an empty caption.
int AfxMessageBox(const char16_t* lpszText, UINT nType, UINT nIDHelp) {
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    return MessageBoxW(nullptr, lpszText ? lpszText : u"", u"", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    char16_t text[1024];
    if (LoadStringW(nullptr, nIDPrompt, text, 1024) <= 0)
        text[0] = 0;
    // The default of -1 makes the prompt's number serve as the help number as well.
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(text, nType, nIDHelp);
}

BOOL AfxWinInit(int argc, char** argv) {
    if (!QCoreApplication::instance()) {
        // QApplication keeps a reference to the count, so it must outlive this call; the
        // application object is not deleted here.
        static int count = argc;
        new QApplication(count, argv);
    }
    EnsureApplication();
    if (CWinApp* app = AfxGetApp()) {
        // Cleared first, so a second call does not double the arguments.
        app->m_commandArguments.clear();
        for (int i = 1; i < argc && argv; ++i)
            if (argv[i])
                app->m_commandArguments.push_back(Utf8ToUtf16(argv[i]));
        if (app->m_pszExeName.empty())
            app->m_pszExeName = ProgramName(argc > 0 ? argv[0] : nullptr);
        // A name given to the constructor wins, then the title from the resources, then the
        // program file's name, which is why m_pszExeName is filled before this.
        if (app->m_pszAppName.empty()) {
            char16_t title[256];
            if (LoadStringW(nullptr, AFX_IDS_APP_TITLE, title, 256) > 0)
                app->m_pszAppName = title;
            else
                app->m_pszAppName = app->m_pszExeName;
        }
    }
    return TRUE;
}

int AfxWinMain(int argc, char** argv) {
    if (!AfxWinInit(argc, argv))
        return -1;
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    InstallCloseOnTerminate();
    if (!app->InitApplication() || !app->InitInstance()) {
        // InitInstance may have made its window before it failed.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        // Destroying the window may have asked to quit. Taking that request back lets message
        // loops run again, for instance for a box shown from ExitInstance.
        TakeQuitCode();
        // A start-up that failed is no success for whoever started the program.
        app->m_nExitCode = 1;
        return app->ExitInstance();
    }
    return app->Run();
}

// ---- The per-user profile ------------------------------------------------------------------

void CWinApp::SetRegistryKey(const char16_t* lpszRegistryKey) {
    // The profile name copies the application name as it is now, so that name must be set first;
    // AfxWinInit fills it when empty.
    m_pszRegistryKey = lpszRegistryKey ? lpszRegistryKey : u"";
    m_pszProfileName = m_pszAppName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
    char16_t key[256];
    if (LoadStringW(nullptr, nIDRegistryKey, key, 256) <= 0)
        key[0] = 0;
    SetRegistryKey(key);
}

// A negative default comes back converted: -1 is answered as 0xFFFFFFFF.
UINT CWinApp::GetProfileInt(const char16_t* lpszSection, const char16_t* lpszEntry, int nDefault) {
    if (!lpszSection || !lpszEntry)
        return static_cast<UINT>(nDefault);
    return AfxGetProfile().GetInt(lpszSection, lpszEntry, nDefault);
}

std::u16string CWinApp::GetProfileString(const char16_t* lpszSection, const char16_t* lpszEntry,
                                         const char16_t* lpszDefault) {
    std::u16string fallback = lpszDefault ? lpszDefault : u"";
    if (!lpszSection || !lpszEntry)
        return fallback;
    return AfxGetProfile().GetString(lpszSection, lpszEntry, fallback);
}

// Both outputs are cleared before anything can fail, so a caller may delete[] the pointer whatever
// the answer. A stored value of no bytes answers TRUE with a one-byte block and a size of 0, which
// tells it from a missing one.
BOOL CWinApp::GetProfileBinary(const char16_t* lpszSection, const char16_t* lpszEntry, BYTE** ppData,
                               UINT* pBytes) {
    if (ppData)
        *ppData = nullptr;
    if (pBytes)
        *pBytes = 0;
    if (!lpszSection || !lpszEntry || !ppData || !pBytes)
        return FALSE;
    std::vector<BYTE> data;
    if (!AfxGetProfile().GetBinary(lpszSection, lpszEntry, data))
        return FALSE;
    *ppData = new BYTE[data.empty() ? 1 : data.size()];
    std::copy(data.begin(), data.end(), *ppData);
    *pBytes = static_cast<UINT>(data.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileInt(const char16_t* lpszSection, const char16_t* lpszEntry, int nValue) {
    if (!lpszSection || !lpszEntry)
        return FALSE;
    return AfxGetProfile().WriteInt(lpszSection, lpszEntry, nValue);
}

// Only the section is checked here; a null entry or value goes on to the profile object.
BOOL CWinApp::WriteProfileString(const char16_t* lpszSection, const char16_t* lpszEntry,
                                 const char16_t* lpszValue) {
    if (!lpszSection)
        return FALSE;
    return AfxGetProfile().WriteString(lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileBinary(const char16_t* lpszSection, const char16_t* lpszEntry, const BYTE* pData,
                                 UINT nBytes) {
    // Null data is accepted only together with a length of 0.
    if (!lpszSection || !lpszEntry || (!pData && nBytes))
        return FALSE;
    return AfxGetProfile().WriteBinary(lpszSection, lpszEntry, pData, nBytes);
}

namespace {
const char16_t kRecentSection[] = u"Recent File List";

// Positions count from 0 but entries from 1: position 0 is "File1".
std::u16string RecentEntry(std::size_t k) {
    std::string name = "File" + std::to_string(k + 1);
    return std::u16string(name.begin(), name.end());
}
} // namespace

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    m_nMaxMRU = nMaxMRU;
    m_recentFiles.clear();
    // Empty entries are skipped and gaps close up: with only File1 and File3 stored, the list has
    // two paths, later saved as File1 and File2.
    for (UINT k = 0; k < nMaxMRU; ++k) {
        std::u16string path = GetProfileString(kRecentSection, RecentEntry(k).c_str());
        if (!path.empty())
            m_recentFiles.push_back(path);
    }
    m_recentLoaded = true;
}

void CWinApp::SaveStdProfileSettings() {
    // Without this a program that never loaded its list would erase the stored one, since saving
    // begins by deleting the section.
    if (!m_recentLoaded)
        return;
    // After the list shrinks from four paths to two, File3 and File4 would otherwise remain and be
    // loaded next time.
    AfxGetProfile().DeleteSection(kRecentSection);
    for (std::size_t k = 0; k < m_recentFiles.size(); ++k)
        WriteProfileString(kRecentSection, RecentEntry(k).c_str(), m_recentFiles[k].c_str());
}

// Moves a known path to the front instead of listing it twice, ignoring case. With room for four,
// adding "c" to A, B, C, D gives c, A, B, D; adding E to A, B, C, D drops D. Until
// LoadStdProfileSettings sets a limit above 0, nothing is added.
void CWinApp::AddToRecentFileList(const char16_t* lpszPathName) {
    if (!lpszPathName || !*lpszPathName || m_nMaxMRU == 0)
        return;
    std::u16string path = lpszPathName;
    m_recentFiles.erase(std::remove_if(m_recentFiles.begin(), m_recentFiles.end(),
                                       [&](const std::u16string& p) { return EqualsNoCaseSimple(p, path); }),
                        m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > m_nMaxMRU)
        m_recentFiles.resize(m_nMaxMRU);
}

// ---- The command line ------------------------------------------------------------------------

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    ParseCommandArguments(rCmdInfo, m_commandArguments);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        return OnShellFileNew();
    case CCommandLineInfo::FileOpen:
        return OnShellFileOpen(rCmdInfo.m_strFileName);
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Printing happens out of sight, and the program ends when it is done.
        m_nCmdShow = SW_HIDE;
        OnShellFilePrint(rCmdInfo);
        return FALSE;
    case CCommandLineInfo::AppRegister:
        OnShellRegister();
        return TRUE;
    // FALSE whether or not it worked, as the program's work is done; the box telling the result is
    // left out for an embedded run.
    case CCommandLineInfo::AppUnregister: {
        const BOOL done = OnShellUnregister();
        if (!rCmdInfo.m_bRunEmbedded)
            AfxMessageBox(done ? AFX_IDP_UNREG_DONE : AFX_IDP_UNREG_FAILURE);
        return FALSE;
    }
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    // Reached by a value outside the cases above, which counts as a plain start.
    return TRUE;
}

BOOL CWinApp::OnShellFileNew() {
    OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
    return m_pMainWnd != nullptr;
}

// An application that does not override this cannot start with a file: ProcessShellCommand passes
// the FALSE on.
BOOL CWinApp::OnShellFileOpen(const std::u16string&) {
    return FALSE;
}

void CWinApp::OnShellFilePrint(CCommandLineInfo&) {}

BOOL CWinApp::OnShellRegister() {
    return TRUE;
}

// TRUE makes ProcessShellCommand choose the AFX_IDP_UNREG_DONE message.
BOOL CWinApp::OnShellUnregister() {
    return TRUE;
}
