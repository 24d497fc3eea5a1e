/*
 * Serves windows and dialogs as their application base: it guards message boxes and file dialogs,
 * owns the application palette, checks memory when idle and finds windows. Drawing code reaches
 * the palette through two hooks that the constructor installs and the destructor removes.
 * GetPalette builds the palette on demand, SelectPalette puts it into a context and RestorePalette
 * takes it out again. The flag m_bPaletteChanged carries a change of the system palette over to
 * OnPaletteChanged, which repaints.
 */
#include "framework/CaaApp.h"

#include "core/CxxFileSpec.h"
#include "core/CxxResourceStrings.h"
#include "framework/CaaAlphaBlend.h"
#include "framework/CaaPalette.h"
#include "framework/CaaUtilities.h"
#include "framework/ThemeApi.h"
#include "platform/gdi/CDC.h"
#include "platform/controls/FileDialog.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/ModalBracket.h"
#include "platform/system/Paths.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The palette hooks of the drawing code reach the application object through these.
bool SelectAppPalette(CDC* dc, CPalette*& previous) {
    CaaApp* app = CaaGetApp();
    return app ? app->SelectPalette(dc, previous) : false;
}

UINT RestoreAppPalette(CDC* dc, CPalette*& previous) {
    CaaApp* app = CaaGetApp();
    return app ? app->RestorePalette(dc, previous) : 0;
}

// The class name of an object as the program spells it (no namespaces, no mangling).
std::u16string ClassNameOf(const CWnd& wnd) {
    // On a reference to a polymorphic object typeid names the actual class, so a derived window is
    // reported under its own name.
    const char* mangled = typeid(wnd).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // "a::b::CaadAbout" becomes "CaadAbout". If demangling failed, the mangled text is searched
    // the same way.
    const std::size_t colons = name.rfind("::");
    if (colons != std::string::npos)
        name.erase(0, colons + 2);
    return std::u16string(name.begin(), name.end());
}

std::u16string FrameworkText(UINT id) {
    char16_t text[256];
    return LoadStringW(nullptr, id, text, 256) > 0 ? std::u16string(text) : std::u16string();
}

bool RunPrompt(bool open, CxxFileSpec& file, const char16_t* filter, CWnd* owner) {
    FileDialogRequest request;
    request.open = open;
    request.filter = filter ? filter : u"";
    request.owner = owner ? owner : AfxGetMainWnd();
    if (request.owner && !request.owner->m_hWnd)
        request.owner = nullptr;
    if (open) {
        request.title = FrameworkText(AFX_IDS_OPENFILE);
        request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER;
    } else {
        request.title = FrameworkText(AFX_IDS_SAVEFILE);
        request.flags =
            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER;
        // The default extension is the first pattern without its "*.": "*.wav" gives "wav".
        const auto pairs = ParseFileFilter(request.filter);
        if (!pairs.empty()) {
            // Only the first pattern of the first pair counts: "*.wav;*.mp3" gives "*.wav" and
            // then "wav". A wildcard is no extension, so "*.*" leaves the default empty.
            std::u16string ext = pairs.front().second;
            ext = ext.substr(0, ext.find(u';'));
            request.defExt = ext.size() > 2 ? ext.substr(2) : std::u16string();
            if (request.defExt.find_first_of(u"*?") != std::u16string::npos)
                request.defExt.clear();
        }
    }
    // OnEnterModal and OnLeaveModal must pair up, so the exception path also calls the latter
    // before it passes the exception on.
    CaaApp* app = CaaGetApp();
    if (app)
        app->OnEnterModal();
    INT_PTR answer = IDCANCEL;
    try {
        answer = RunFileDialog(request);
    } catch (...) {
        if (app)
            app->OnLeaveModal();
        throw;
    }
    if (app)
        app->OnLeaveModal();
    file.SetPath(answer == IDOK ? request.result : std::u16string());
    return answer == IDOK;
}

} // namespace

CaaApp* CaaGetApp() {
    return dynamic_cast<CaaApp*>(AfxGetApp());
}

CaaApp::CaaApp(const char16_t* lpszAppName) : CWinApp(lpszAppName) {
    // The hooks hold no pointer to this object; they look the application up through CaaGetApp at
    // each call.
    CaaSetAppPaletteHooks(CaaAppPaletteHooks{&SelectAppPalette, &RestoreAppPalette});
}

CaaApp::~CaaApp() {
    CaaSetAppPaletteHooks(CaaAppPaletteHooks{});
}

// --- message boxes -------------------------------------------------------------------------

int CaaApp::DoMessageBox(const char16_t* lpszPrompt, UINT nType, UINT nIDPrompt) {
    EnableModeless(FALSE);
    CWnd* owner = GetMainWnd();
    if (owner && !owner->m_hWnd)
        owner = nullptr;
    CWnd* top = owner ? owner->GetTopLevelParent() : nullptr;
    // Only a window that was enabled gets disabled, so one that was already blocked is not enabled
    // by mistake afterwards.
    const bool disableTop = top && top->IsWindowEnabled();
    if (disableTop)
        top->EnableWindow(FALSE);

    DWORD* context = nullptr;
    // A window may answer with the address of its own prompt context; after a zero answer the
    // application's own is used.
    if (top)
        context = reinterpret_cast<DWORD*>(top->SendMessage(WM_HELPPROMPTADDR));
    if (!context)
        context = &m_dwPromptContext;
    const DWORD oldContext = *context;
    if (nIDPrompt)
        *context = HID_BASE_PROMPT + nIDPrompt;

    // An icon chosen by the caller is kept, and other button sets, such as Retry/Cancel, stay
    // without one.
    if (!(nType & MB_ICONMASK)) {
        const UINT kind = nType & MB_TYPEMASK;
        if (kind == MB_OK || kind == MB_OKCANCEL || kind == MB_YESNOCANCEL || kind == MB_YESNO)
            nType |= MB_ICONEXCLAMATION;
    }
    std::u16string caption = m_pszAppName;
    if (caption.empty())
        caption = GetProgramFilePath().substr(0, 1024);

    // The destructor runs once MessageBoxW has returned or thrown, and restores the help context,
    // then the top window, then the modeless windows. The handle is tested because the window can
    // be destroyed while the box is open.
    struct Restore {
        DWORD* context;
        DWORD old;
        CWnd* top;
        bool enable;
        CWinApp* app;
        ~Restore() {
            *context = old;
            if (enable && top->m_hWnd)
                top->EnableWindow(TRUE);
            app->EnableModeless(TRUE);
        }
    } restore{context, oldContext, top, disableTop, this};
    return MessageBoxW(owner, lpszPrompt ? lpszPrompt : u"", caption, nType);
}

BOOL CaaApp::OnIdle(LONG lCount) {
    const BOOL more = CWinApp::OnIdle(lCount);
    // The check waits until the framework's own idle work is done, and its result does not ask for
    // more idle time.
    if (!more)
        CheckMemoryOnIdle();
    return more;
}

BOOL CaaApp::IsSparedByModal(CWnd* pWnd) {
    if (!pWnd)
        return FALSE;
    CWnd* about = FindWindowByClassName(u"CaadAbout");
    return about == pWnd && !AfxIsWindowModal(pWnd->m_hWnd);
}

bool CaaApp::CheckMemoryAtStart() {
    return LowMemoryMonitor::Instance().Check() == 0;
}

bool CaaApp::CheckMemoryOnIdle() {
    return LowMemoryMonitor::Instance().Check() == 0;
}

// --- the palette ---------------------------------------------------------------------------

CaaPalette* CaaApp::GetPalette() {
    // The object can outlive its handle, because DeletePalette deletes only the GDI object, so
    // both are tested. After a failed build, the next call tries again.
    if (!m_palette || !m_palette->m_hObject)
        BuildPalette();
    return m_palette && m_palette->m_hObject ? m_palette.get() : nullptr;
}

CaaPalette* CaaApp::GetBuiltPalette() {
    return m_palette && m_palette->m_hObject ? m_palette.get() : nullptr;
}

void CaaApp::DeletePalette() {
    if (m_palette)
        m_palette->DeleteObject();
}

void CaaApp::BuildPalette() {
    try {
        CaaLogicalPalette logical;
        AddPaletteColours(logical);
        logical.Reduce(256);
        // The colours are gathered and cut to 256 before the old palette goes. The CaaPalette
        // object is reused, so a pointer obtained from GetPalette stays valid across a rebuild
        // although the handle changes.
        DeletePalette();
        if (!m_palette)
            m_palette = std::make_unique<CaaPalette>();
        if (!logical.CreatePalette(*m_palette))
            m_palette->DeleteObject();
    } catch (...) {
        // Without a palette the drawing code draws with the colours as they are.
        if (m_palette)
            m_palette->DeleteObject();
    }
}

void CaaApp::AddPaletteColours(CaaLogicalPalette& palette) {
    palette.AddDefaultColours();
}

void CaaApp::OnPaletteChanged(CWnd* pWnd, CWnd* pFocusWnd) {
    if (!pWnd || !pWnd->m_hWnd)
        return;
    // A window that caused the change itself must not realise again here, or the change messages
    // could go round endlessly.
    if (pWnd != pFocusWnd) {
        if (CaaPalette* palette = GetBuiltPalette()) {
            if (CDC* dc = pWnd->GetDC()) {
                if (palette->RealizeIn(dc, true) != 0)
                    m_bPaletteChanged = true;
                pWnd->ReleaseDC(dc);
            }
        }
    }
    if (m_bPaletteChanged)
        pWnd->Invalidate(TRUE);
}

bool CaaApp::SelectPalette(CDC* pDC, CPalette*& pPrevious) {
    CaaPalette* palette = GetPalette();
    if (!palette || !pDC)
        return false;
    // Zero means that the system palette did not change: the application palette stays selected,
    // and the caller draws and then hands pPrevious to RestorePalette.
    if (palette->SelectInto(pDC, false, pPrevious) == 0)
        return false;
    pDC->SelectPalette(pPrevious, TRUE);
    pDC->RealizePalette();
    m_bPaletteChanged = true;
    return true;
}

UINT CaaApp::RestorePalette(CDC* pDC, CPalette*& pPrevious) {
    // Only an existing palette is used, as one built now could not be the one selected before.
    // Clearing pPrevious afterwards keeps a stale pointer from being selected again.
    CaaPalette* palette = GetBuiltPalette();
    if (!palette || !pDC)
        return 0;
    const UINT count = palette->RestoreIn(pDC, pPrevious);
    pPrevious = nullptr;
    return count;
}

// --- windows -------------------------------------------------------------------------------

HWND CaaApp::GetPlacementOwner() {
    CWnd* main = GetMainWindow();
    return main ? main->m_hWnd : nullptr;
}

CWnd* CaaApp::GetMainWindow() {
    CWnd* main = GetMainWnd();
    return main && main->m_hWnd ? main : nullptr;
}

void CaaApp::GetWorkspaceRect(RECT* rect) {
    if (!rect)
        return;
    if (CWnd* main = GetMainWindow()) {
        main->GetClientRect(rect);
        main->ClientToScreen(rect);
        return;
    }
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXFULLSCREEN),
                 GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION)};
}

void CaaApp::ShowSplash(CWnd*) {}

CWnd* CaaApp::FindWindowByClassName(const char16_t* lpszClassName) {
    m_strSearchClass = lpszClassName ? lpszClassName : u"";
    // Cleared so that an unsuccessful search gives null and not the last hit. The search state
    // lives in members, so one search must not start inside another.
    m_pSearchResult = nullptr;
    EnumWindows(
        [](HWND h, LPARAM lParam) -> BOOL {
            auto* app = reinterpret_cast<CaaApp*>(lParam);
            // Windows without a permanent object in this program are passed over. The comparison
            // is exact, so a class derived from the named one does not match, and FALSE ends the
            // enumeration at the first hit.
            CWnd* wnd = CWnd::FromHandlePermanent(h);
            if (wnd && ClassNameOf(*wnd) == app->m_strSearchClass) {
                app->m_pSearchResult = wnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    return m_pSearchResult;
}

bool CaaApp::LoadResourceLibrary(const char16_t* lpszFileName) {
    // The global scope is needed, since the plain name would call this method again.
    return ::LoadResourceLibrary(lpszFileName);
}

void CaaApp::FreeResourceLibrary() {
    ::FreeResourceLibrary();
}

// --- file dialogs --------------------------------------------------------------------------

bool PromptOpenFile(CxxFileSpec& file, const char16_t* filter, CWnd* owner) {
    return RunPrompt(true, file, filter, owner);
}

bool PromptSaveFile(CxxFileSpec& file, const char16_t* filter, CWnd* owner) {
    return RunPrompt(false, file, filter, owner);
}

// --- the framework global ------------------------------------------------------------------

CaaGlobal* CaaGlobal::Instance = nullptr;

CaaGlobal::CaaGlobal() {
    Instance = this;
}

CaaGlobal::~CaaGlobal() {
    // A later instance may have taken the place, and it must stay registered.
    if (Instance == this)
        Instance = nullptr;
}

bool CaaGlobal::Init() {
    SetCoordinateLimits();
    // The controls ask the shared binding; an unbound one only means classic drawing.
    m_pThemeApi = CaaThemeApi();
    m_bInitialised = true;
    return true;
}
