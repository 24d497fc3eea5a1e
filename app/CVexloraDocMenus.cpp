// The document's own popup menus (the model tool bar's formula and draw buttons) and the
// scope's data commands: the spectrum as text on the clipboard or in a CSV file.
#include "framework/graph/CaaToolMode.h"
#include "app/CVexloraApp.h"
#include "app/CMainFrame.h"
#include "app/CVexloraDoc.h"
#include "core/CxxFileSpec.h"
#include "core/CxxMsg.h"
#include "core/CxxSID.h"
#include "core/CxxSIDFile.h"
#include "core/CxxTextFile.h"
#include "engine/acquisition/CjeScope.h"
#include "engine/analysis/CjeCursor.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/docview/CView.h"
#include "platform/richedit/Ole.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/GlobalMemory.h"
#include "platform/system/Utf.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/Clipboard.h"
#include "resources/resource.h"
#include "views/window/CvScope.h"

#include <algorithm>
#include <new>

namespace {

constexpr UINT kWindows1252 = 1252;
// FillMenu counts the formula entries up from this id, and RunPopupEntry subtracts it again to get
// the index, so 57002 is the third channel.
constexpr UINT kMenuFirstListEntry = 57000;
constexpr UINT kFirstDrawEntry = 34000;
constexpr UINT kFormulaNew = 33612;
constexpr UINT kFormulaEdit = 33543;
constexpr UINT kMenuDrawNew = 33634;
constexpr UINT kDraw = 33632;

CWnd* MainWindow() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

CjeCursor* CursorOf(CjeDoc& doc) {
    return dynamic_cast<CjeCursor*>(&doc.GetCursor());
}

// Entries follow the order of channels with consecutive ids, so an id minus firstId is an index
// into that list. False means only that the menu could not be created; with no channels the result
// is true and the menu stays empty, without the New entry.
bool FillMenu(CaaPopupMenu& menu, const std::vector<CjeChannel*>& channels, UINT firstId, UINT newId) {
    if (!menu.Create())
        return false;
    UINT id = firstId;
    for (CjeChannel* channel : channels)
        menu.AppendItem(id++, channel->GetName().c_str());
    if (!channels.empty())
        menu.AppendItem(newId, CxxMessages().GetText(IDS_FORMULA_MENU_NEW).c_str());
    return true;
}

} // namespace

// Builds a new list on each call, skipping objects of other classes; it is empty when there is no
// system. The pointers are not owned, so a list kept for later must be checked against a new one
// before use.
std::vector<CjeChannel*> CVexloraDoc::MenuVariables() {
    std::vector<CjeChannel*> channels;
    if (CjeSys* sys = m_engine.GetSys())
        for (CjeSOB* object : sys->GetVariables())
            if (auto* channel = dynamic_cast<CjeChannelVariable*>(object))
                channels.push_back(channel);
    return channels;
}

// Keeps the list in m_formulaChannels so that RunPopupEntry can map the chosen id to a channel.
// Without a menu to show, a command runs instead: one if creation failed, another if there are no
// variables.
void CVexloraDoc::ShowFormulaMenu(POINT point) {
    m_formulaChannels = MenuVariables();
    if (!FillMenu(m_formulaMenu, m_formulaChannels, kMenuFirstListEntry, kFormulaNew)) {
        m_engine.OnCommand(kFormulaEdit);
        return;
    }
    if (m_formulaChannels.empty()) {
        m_engine.OnCommand(kFormulaNew);
        return;
    }
    m_formulaMenu.SetPosition(MainWindow(), point);
    m_formulaMenu.Track();
}

void CVexloraDoc::ShowDrawMenu(POINT point) {
    CjeCursor* cursor = CursorOf(m_engine);
    if (cursor && cursor->toolMode == kToolVariable) {
        cursor->Clear();
        return;
    }
    // A menu of one variable and "New" offers little more than a click on Draw.
    if (BuildDrawMenu() && m_drawMenu.GetMenuItemCount() > 2) {
        m_drawMenu.SetPosition(MainWindow(), point);
        m_drawMenu.Track();
        return;
    }
    // Reached when the menu can't be created or has at most two entries: one variable plus New
    // makes 2, while two variables plus New make 3 and open the menu.
    m_engine.OnCommand(kDraw);
}

// Refills m_drawChannels and m_drawMenu together, which keeps entry positions and list indexes
// aligned for RunDrawMenuEntry.
bool CVexloraDoc::BuildDrawMenu() {
    m_drawChannels = MenuVariables();
    return FillMenu(m_drawMenu, m_drawChannels, kFirstDrawEntry, kMenuDrawNew);
}

// The result tells whether drawing is in progress, not whether popup was filled; if the menu can't
// be built, popup keeps its former entries.
bool CVexloraDoc::FillDrawNewMenu(CMenu& popup) {
    if (BuildDrawMenu())
        CopyFormulaMenuInto(popup);
    CjeCursor* cursor = CursorOf(m_engine);
    return cursor && cursor->toolMode == kToolVariable;
}

// The position is an index into the list from the last BuildDrawMenu. The New entry lies one past
// the end of that list, so it is ignored here.
void CVexloraDoc::RunDrawMenuEntry(int position) {
    if (position < 0 || position >= static_cast<int>(m_drawChannels.size()))
        return;
    // The channel may have gone since the menu was filled.
    std::vector<CjeChannel*> now = MenuVariables();
    CjeChannel* channel = m_drawChannels[static_cast<std::size_t>(position)];
    // Only the pointer value is compared, so a channel that no longer exists is not touched.
    if (std::find(now.begin(), now.end(), channel) != now.end())
        m_engine.AdjustVariable(channel);
}

void CVexloraDoc::RunPopupEntry(UINT id) {
    if (CaaPopupMenu::GetTrackedMenu() == &m_drawMenu) {
        // The drawing menu's rule: an entry while drawing only ends the drawing.
        CjeCursor* cursor = CursorOf(m_engine);
        if (cursor && cursor->toolMode == kToolVariable)
            cursor->Clear();
        else
            RunDrawMenuEntry(static_cast<int>(id - kMenuFirstListEntry));
        return;
    }
    if (CaaPopupMenu::GetTrackedMenu() != &m_formulaMenu)
        return;
    // For ids below the base the unsigned difference wraps and the cast makes it negative: 33612
    // gives -23388 and is turned away by the range check.
    const int position = static_cast<int>(id - kMenuFirstListEntry);
    if (position < 0 || position >= static_cast<int>(m_formulaChannels.size()))
        return;
    std::vector<CjeChannel*> now = MenuVariables();
    CjeChannel* channel = m_formulaChannels[static_cast<std::size_t>(position)];
    if (std::find(now.begin(), now.end(), channel) == now.end())
        return;
    if (auto* variable = dynamic_cast<CjeChannelVariable*>(channel))
        variable->EditInWizard(false, true);
}

// --- the spectrum ----------------------------------------------------------------------------

void CVexloraDoc::CopySpectrumData() {
    auto* scope = dynamic_cast<CjeScope*>(&m_engine.GetScope());
    if (!scope)
        return;
    // Both handles are declared outside the try block so that the handler can free whichever was
    // already made.
    HGLOBAL unicode = nullptr;
    HGLOBAL narrow = nullptr;
    try {
        CxxSID sid;
        scope->m_spectrum.FillSID(sid);
        CxxTStringStream text;
        sid.WriteNameLines(text, CxxSID::kTsvSeparator, CxxSID::kTsvLineEnd);
        sid.WriteRows(text, CxxSID::kTsvSeparator, CxxSID::kTsvLineEnd, true);
        CxxStringStream bytes;
        text.seekg(0);
        if (!WideStreamToNarrowStream(bytes, text, kWindows1252))
            throw std::bad_alloc();
        std::string narrowText = bytes.str();
        while (!narrowText.empty() && narrowText.back() == '\0')
            narrowText.pop_back();
        bytes.str(std::move(narrowText));
        // The conversion has already read this stream, and a rewind fails while the fail flag is
        // set, so the flags are cleared first.
        text.clear();
        text.seekg(0);
        unicode = WideStreamToGlobalText(text);
        narrow = NarrowStreamToGlobalText(bytes);
        if (!unicode || !narrow)
            throw std::bad_alloc();
    } catch (...) {
        if (unicode)
            GlobalFree(unicode);
        if (narrow)
            GlobalFree(narrow);
        CjeGlobal::ReportOutOfMemory();
        return;
    }
    // Reached only with both handles valid; from here on this method no longer frees them.
    PutTextOnClipboard(unicode, narrow);
}

void CVexloraDoc::SaveSpectrumData() {
    auto* scope = dynamic_cast<CjeScope*>(&m_engine.GetScope());
    if (!scope)
        return;
    CxxFileSpec file;
    if (!PromptExportFileName(file, 5))
        return;
    // UTF-8 without a byte-order mark, as every export of the program; the file is replaced
    // only once the new one is complete.
    bool written = false;
    try {
        CxxSID sid;
        scope->m_spectrum.FillSID(sid);
        written =
            WriteDelimitedFile(sid, file, CxxSID::kCsvSeparator, CxxSID::kCsvLineEnd, true, CP_UTF8, false);
    } catch (...) {
        // Any exception is reported as lack of memory, while a write that returns false is
        // reported through the file below, so a failure gives one message.
        CjeGlobal::ReportOutOfMemory();
        return;
    }
    if (!written)
        file.ReportWriteError();
}

// --- the Scope view and its menu ---------------------------------------------------------------

namespace {

// Gives null for a missing view, one of another class or one without a window; the redraw methods
// below turn that into false.
CvScope* ScopeViewOf(const CVexloraDoc& doc) {
    auto* view = dynamic_cast<CvScope*>(doc.FindViewOfKind(WindowKind::Scope));
    return view && view->m_hWnd ? view : nullptr;
}

} // namespace

bool CVexloraDoc::RedrawScopeView() {
    CvScope* view = ScopeViewOf(*this);
    if (!view)
        return false;
    view->Relayout();
    return true;
}

bool CVexloraDoc::RefreshScopeView() {
    return RedrawScopeView();
}

bool CVexloraDoc::RedrawScopeMainPane() {
    CvScope* view = ScopeViewOf(*this);
    if (!view)
        return false;
    view->InvalidateSignalPlot();
    return true;
}

bool CVexloraDoc::RedrawScopeSecondPane() {
    CvScope* view = ScopeViewOf(*this);
    if (!view)
        return false;
    view->InvalidateSpectrumPlot();
    return true;
}

void CVexloraDoc::ShowScopeMenu(POINT point) {
    const int state = m_engine.GetScope().GetState();
    if (state != 2 && state != 3)
        return;
    CView* view = FindViewOfKind(WindowKind::Scope);
    if (!view || !m_scopeMenu.LoadFromResource(IDR_SCOPE_MENU))
        return;
    // The point arrives in the view's client coordinates, but the menu is placed by screen
    // position.
    if (view->m_hWnd)
        view->ClientToScreen(&point);
    m_scopeMenu.SetScreenPosition(MainWindow(), point);
    m_scopeMenu.Track();
}

// The text is dropped silently while there is no main frame or its status bar has no window.
void CVexloraDoc::ShowCursorPaneText(const std::u16string& text) {
    CVexloraApp* app = GetVexloraApp();
    CMainFrame* main = app ? app->GetMainFrame() : nullptr;
    if (main && main->m_wndStatusBar.m_hWnd)
        main->m_wndStatusBar.SetCursorText(text);
}

void CVexloraDoc::UpdateScopeBars() {
    CVexloraApp* app = GetVexloraApp();
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr)
        main->GetScopeFrame().UpdateBars();
}

// --- the Notes view --------------------------------------------------------------------------

void CVexloraDoc::OpenLink(const std::u16string& address) {
    // The main window opens it through its command, which opens web and mail addresses
    // only: a link in a document someone else wrote must not start a program.
    CVexloraApp* app = GetVexloraApp();
    CWnd* main = MainWindow();
    if (!app || !main || !main->m_hWnd)
        return;
    // PostMessage only queues the command, so the address travels in the application object and
    // must be stored there first.
    app->ApplicationUrl = address;
    main->PostMessage(WM_COMMAND, ID_APP_LAUNCH_URL, 0);
}

void CVexloraDoc::RecalcMainLayout() {
    CVexloraApp* app = GetVexloraApp();
    if (CMainFrame* main = app ? app->GetMainFrame() : nullptr; main && main->m_hWnd)
        main->RecalcLayout();
}

bool CVexloraDoc::LoadChannelMenu(CaaPopupMenu& menu) {
    return menu.LoadFromResource(IDR_CHANNEL_MENU) != FALSE;
}

// Replaces the entries of menu with those of m_drawMenu, ids included. New ones are appended
// before old ones go: with 1 old and 3 new entries the menu grows to 4, then loses its first. An
// empty m_drawMenu leaves menu empty.
void CVexloraDoc::CopyFormulaMenuInto(CMenu& menu) {
    const int old = static_cast<int>(menu.GetMenuItemCount());
    const int count = static_cast<int>(m_drawMenu.GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        const UINT id = m_drawMenu.GetMenuItemID(i);
        if (id == 0) {
            menu.AppendMenu(MF_SEPARATOR);
            continue;
        }
        std::u16string text = m_drawMenu.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION);
        if (text.size() > 1024)
            text.resize(1024);
        menu.AppendMenu(MF_STRING, id, text.c_str());
    }
    // Each deletion moves the rest up, so position 0 is the next old entry; the count taken before
    // appending spares the new ones.
    for (int i = 0; i < old; ++i)
        menu.DeleteMenu(0, MF_BYPOSITION);
}
