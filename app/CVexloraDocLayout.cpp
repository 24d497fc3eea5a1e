// The document's data windows: finding and opening them through the templates, and the
// layout record that follows them on screen, is stored with the document and brings them
// back when the document opens.
#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "app/CVexloraPlate.h"
#include "app/CVexloraWindows.h"
#include "app/CcfBase.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "platform/docview/CControlBar.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "views/movie/CjeMovie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The Key bar among the main frame's bars.
constexpr UINT kKeyBarId = 9;

// A window placed from a file is never smaller than this.
constexpr int kMinRestoredWidth = 80;
constexpr int kMinRestoredHeight = 40;
constexpr int kFrameOverhang = 32;

bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

bool ViewIsOfClass(CView* view, CRuntimeClass* rc) {
    if (!view || !rc)
        return false;
    if (rc == CvGraph::RuntimeClass())
        return dynamic_cast<CvGraph*>(view) != nullptr;
    if (rc == CvTable::RuntimeClass())
        return dynamic_cast<CvTable*>(view) != nullptr;
    if (rc == CvChart::RuntimeClass())
        return dynamic_cast<CvChart*>(view) != nullptr;
    if (rc == CvModel::RuntimeClass())
        return dynamic_cast<CvModel*>(view) != nullptr;
    if (rc == CvNotes::RuntimeClass())
        return dynamic_cast<CvNotes*>(view) != nullptr;
    if (rc == CvMovie::RuntimeClass())
        return dynamic_cast<CvMovie*>(view) != nullptr;
    if (rc == CvScope::RuntimeClass())
        return dynamic_cast<CvScope*>(view) != nullptr;
    if (rc == CvJSM::RuntimeClass())
        return dynamic_cast<CvJSM*>(view) != nullptr;
    return false;
}

CMainFrame* MainFrame() {
    CVexloraApp* app = GetVexloraApp();
    return app ? app->GetMainFrame() : nullptr;
}

// The MDI client area in screen coordinates; empty without a main frame.
RECT MdiClientOnScreen() {
    RECT r{};
    CMainFrame* main = MainFrame();
    if (!main || !main->m_hWndMDIClient)
        return r;
    main->GetMDIClientRect(&r);
    main->GetMDIClient()->ClientToScreen(&r);
    return r;
}

RECT FullScreenArea() {
    return RECT{0, 0, GetFullScreenWidth(), GetFullScreenHeight()};
}

// The area a layout was taken on, from its stored screen extents.
RECT StoredScreenArea(const CaaWins& layout) {
    return RECT{0, 0, layout.m_workWidth, layout.m_workHeight};
}

} // namespace

RECT MapLayoutRect(const RECT& rect, const RECT& source, const RECT& target) {
    const std::int64_t sw = std::int64_t(source.right) - source.left;
    const std::int64_t sh = std::int64_t(source.bottom) - source.top;
    if (sw == 0 || sh == 0)
        return rect;
    const std::int64_t tw = std::int64_t(target.right) - target.left;
    const std::int64_t th = std::int64_t(target.bottom) - target.top;
    // floor(origin + 0.5 + d * extent / sourceExtent) in integers: the doubled numerator
    // keeps the half exact.
    auto map = [](std::int64_t v, std::int64_t from, std::int64_t to, std::int64_t t, std::int64_t s) {
        const long double value =
            (long double)to + 0.5L + (long double)(v - from) * (long double)t / (long double)s;
        const long double floored = std::floor(value);
        if (floored > 2147483647.0L)
            return 2147483647;
        if (floored < -2147483647.0L)
            return -2147483647;
        return static_cast<int>(floored);
    };
    return RECT{
        map(rect.left, source.left, target.left, tw, sw), map(rect.top, source.top, target.top, th, sh),
        map(rect.right, source.left, target.left, tw, sw), map(rect.bottom, source.top, target.top, th, sh)};
}

RECT ClampLayoutRect(const RECT& rect, const RECT& area, int minWidth, int minHeight) {
    const std::int64_t areaW = std::int64_t(area.right) - area.left;
    const std::int64_t areaH = std::int64_t(area.bottom) - area.top;
    std::int64_t w = std::int64_t(rect.right) - rect.left;
    std::int64_t h = std::int64_t(rect.bottom) - rect.top;
    w = std::max<std::int64_t>(w, minWidth);
    h = std::max<std::int64_t>(h, minHeight);
    if (areaW > 0)
        w = std::min(w, std::max<std::int64_t>(areaW, 1));
    if (areaH > 0)
        h = std::min(h, std::max<std::int64_t>(areaH, 1));
    std::int64_t left = rect.left;
    std::int64_t top = rect.top;
    if (areaW > 0)
        left = std::clamp<std::int64_t>(left, area.left, std::int64_t(area.right) - w);
    if (areaH > 0)
        top = std::clamp<std::int64_t>(top, area.top, std::int64_t(area.bottom) - h);
    return RECT{int(left), int(top), int(left + w), int(top + h)};
}

// --- finding windows -----------------------------------------------------------------------

CView* CVexloraDoc::FindViewByClass(CRuntimeClass* viewClass) const {
    for (CView* view : m_views)
        if (ViewIsOfClass(view, viewClass))
            return view;
    return nullptr;
}

CFrameWnd* CVexloraDoc::FindFrameByClass(CRuntimeClass* viewClass) const {
    CView* view = FindViewByClass(viewClass);
    return view ? view->GetParentFrame() : nullptr;
}

CView* CVexloraDoc::FindViewOfKind(WindowKind kind) const {
    CDocTemplate* t = GetTemplateOfKind(kind);
    return t ? FindViewByClass(t->m_pViewClass) : nullptr;
}

CFrameWnd* CVexloraDoc::FindFrameOfKind(WindowKind kind) const {
    CView* view = FindViewOfKind(kind);
    return view ? view->GetParentFrame() : nullptr;
}

WindowKind CVexloraDoc::GetKindOfFrame(CWnd* frame) const {
    if (!frame)
        return WindowKind::None;
    for (const DataWindowRow& row : DataWindowRows())
        if (FindFrameOfKind(row.kind) == frame)
            return row.kind;
    return WindowKind::None;
}

WindowKind CVexloraDoc::GetKindOfTemplate(CDocTemplate* pTemplate) {
    if (!pTemplate)
        return WindowKind::None;
    for (const DataWindowRow& row : DataWindowRows())
        if (GetTemplateOfKind(row.kind) == pTemplate)
            return row.kind;
    return WindowKind::None;
}

CWnd* CVexloraDoc::GetWindowOfKind(WindowKind kind) const {
    if (kind == WindowKind::MainFrame)
        return MainFrame();
    if (IsLayoutWindowKind(kind))
        return FindFrameOfKind(kind);
    // The bars join the main frame later; the MDI client area has no window of its own.
    return nullptr;
}

WindowKind CVexloraDoc::GetActiveWindowKind() const {
    CMainFrame* main = MainFrame();
    return main ? GetKindOfFrame(main->MDIGetActive()) : WindowKind::None;
}

bool CVexloraDoc::IsKindVisible(WindowKind kind) const {
    CView* view = FindViewOfKind(kind);
    return view && view->m_hWnd && view->IsWindowVisible();
}

// --- opening and closing -------------------------------------------------------------------

bool CVexloraDoc::OpenWindowOfTemplate(CDocTemplate* pTemplate) {
    if (!pTemplate)
        return false;
    if (CFrameWnd* frame = FindFrameByClass(pTemplate->m_pViewClass)) {
        frame->ActivateFrame(-1);
        return true;
    }
    RECT remembered{};
    const bool haveRect = GetRememberedRect(GetKindOfTemplate(pTemplate), remembered);
    CFrameWnd* frame = pTemplate->CreateNewFrame(this, nullptr);
    if (!frame)
        return false;
    if (haveRect)
        frame->SetWindowPos(nullptr, remembered.left, remembered.top, remembered.right - remembered.left,
                            remembered.bottom - remembered.top,
                            SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER);
    pTemplate->InitialUpdateFrame(frame, this, TRUE);
    return true;
}

bool CVexloraDoc::OpenKindAt(WindowKind kind, bool atRightEdge) {
    if (FindFrameOfKind(kind))
        return true;
    CDocTemplate* t = GetTemplateOfKind(kind);
    CFrameWnd* frame = t ? t->CreateNewFrame(this, nullptr) : nullptr;
    if (!frame)
        return false;
    CMainFrame* main = MainFrame();
    if (atRightEdge && main) {
        RECT client{};
        main->GetMDIClientRect(&client);
        frame->SetWindowPos(nullptr, client.right, client.top, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    t->InitialUpdateFrame(frame, this, TRUE);
    return true;
}

bool CVexloraDoc::CloseWindowOfTemplate(CDocTemplate* pTemplate) {
    CFrameWnd* frame = pTemplate ? FindFrameByClass(pTemplate->m_pViewClass) : nullptr;
    if (!frame)
        return false;
    frame->DestroyWindow();
    return true;
}

bool CVexloraDoc::CloseWindowOfKind(WindowKind kind) {
    return CloseWindowOfTemplate(GetTemplateOfKind(kind));
}

bool CVexloraDoc::OpenOrCloseTemplate(CDocTemplate* pTemplate, bool open) {
    return open ? OpenWindowOfTemplate(pTemplate) : CloseWindowOfTemplate(pTemplate);
}

bool CVexloraDoc::ShowWindowKind(WindowKind kind, bool open, bool atRightEdge) {
    if (!open)
        return CloseWindowOfKind(kind);
    return OpenKindAt(kind, atRightEdge);
}

bool CVexloraDoc::OpenModelWindow() {
    if (!OpenWindowOfTemplate(GetTemplateOfKind(WindowKind::Model)))
        return false;
    if (CMainFrame* main = MainFrame())
        main->TileUnlessZoomed();
    return FindFrameOfKind(WindowKind::Model) != nullptr;
}

bool CVexloraDoc::PlaceKindRelative(CDocTemplate* pTemplate, const float* f) {
    CFrameWnd* frame = pTemplate ? FindFrameByClass(pTemplate->m_pViewClass) : nullptr;
    CMainFrame* main = MainFrame();
    if (!frame || !main)
        return false;
    if (!f)
        return true;
    RECT client{};
    main->GetClientRect(&client);
    const float w = float(client.right - client.left);
    const float h = float(client.bottom - client.top);
    const int left = int(client.left + f[0] * w);
    const int top = int(client.top + f[1] * h);
    const int right = int(client.left + f[2] * w);
    const int bottom = int(client.top + f[3] * h);
    frame->SetWindowPos(nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool CVexloraDoc::OpenGraphAt(bool open, const float* fractions) {
    CDocTemplate* t = GetTemplateOfKind(WindowKind::Graph);
    OpenOrCloseTemplate(t, open);
    return open ? PlaceKindRelative(t, fractions) : true;
}

bool CVexloraDoc::OpenTableAt(bool open, const float* fractions) {
    CDocTemplate* t = GetTemplateOfKind(WindowKind::Table);
    OpenOrCloseTemplate(t, open);
    if (open)
        FitTableFrame();
    return open ? PlaceKindRelative(t, fractions) : true;
}

void CVexloraDoc::FitTableFrame() {
    auto* view = dynamic_cast<CvTable*>(FindViewOfKind(WindowKind::Table));
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (frame && frame->m_hWnd && !frame->IsZoomed())
        view->FitFrameToTable();
}

bool CVexloraDoc::OpenChartAt(bool open, const float* fractions) {
    CDocTemplate* t = GetTemplateOfKind(WindowKind::Chart);
    OpenOrCloseTemplate(t, open);
    return open ? PlaceKindRelative(t, fractions) : true;
}

// --- layout --------------------------------------------------------------------------------

bool CVexloraDoc::GetRememberedRect(WindowKind kind, RECT& rect) const {
    RECT source = StoredScreenArea(m_currentLayout);
    RECT target = FullScreenArea();
    if (kind != WindowKind::MainFrame) {
        const int client = m_currentLayout.FindById(WindowKind::MdiClient);
        if (client >= 0) {
            source = m_currentLayout.m_wins[client].m_rectClient;
            target = MdiClientOnScreen();
        }
    }
    const int at = m_currentLayout.FindById(kind);
    if (at < 0 || IsEmpty(m_currentLayout.m_wins[at].m_rectWindow))
        return false;
    rect = MapLayoutRect(m_currentLayout.m_wins[at].m_rectWindow, source, target);
    if (kind != WindowKind::MainFrame) {
        rect = ClampLayoutRect(rect, target, kMinRestoredWidth, kMinRestoredHeight);
        if (CMainFrame* main = MainFrame())
            main->GetMDIClient()->ScreenToClient(&rect);
    }
    return true;
}

bool CVexloraDoc::ResetLayout(bool raiseErrors) {
    try {
        // The frame and its client area, then the data windows that have a record.
        std::vector<WindowKind> kinds = {WindowKind::MainFrame, WindowKind::MdiClient};
        for (const DataWindowRow& row : DataWindowRows())
            if (row.HasLayoutRecord())
                kinds.push_back(row.kind);
        std::vector<CaaWin>& wins = m_currentLayout.m_wins;
        wins.resize(kinds.size());
        for (std::size_t i = 0; i < wins.size(); ++i)
            wins[i].m_kind = kinds[i];
        CaptureLayout();
        m_loadedLayout = m_currentLayout;
        return true;
    } catch (...) {
        if (raiseErrors)
            throw;
        return false;
    }
}

void CVexloraDoc::RefreshRecord(WindowKind kind, CWnd* frame, CWnd* inner) {
    const int at = m_currentLayout.FindById(kind);
    if (at < 0)
        return;
    if (frame && !frame->m_hWnd)
        frame = nullptr;
    if (inner && !inner->m_hWnd)
        inner = nullptr;
    if (!frame)
        frame = inner;
    if (!inner)
        inner = frame;
    CaaWin& win = m_currentLayout.m_wins[at];
    win.m_kind = kind;
    win.m_visible = frame && frame->IsWindowVisible();
    if (frame) {
        win.m_maximised = frame->IsZoomed() != FALSE;
        win.m_minimised = frame->IsIconic() != FALSE;
        if (!win.m_maximised && !win.m_minimised) {
            win.m_placed = true;
            frame->GetWindowRect(&win.m_rectWindow);
        }
    }
    if (inner && !inner->IsZoomed() && !inner->IsIconic() &&
        !(frame && (frame->IsZoomed() || frame->IsIconic()))) {
        RECT r{};
        inner->GetClientRect(&r);
        inner->ClientToScreen(&r);
        win.m_rectClient = r;
    }
}

void CVexloraDoc::OrderRecordsByStacking() {
    CMainFrame* main = MainFrame();
    if (!main)
        return;
    // The records of the shown windows go to the end, bottom window first and the topmost
    // last; every other record keeps its place among the rest. A layout restored and taken
    // again is then the layout stored, record for record, and a document saved again
    // unchanged writes the same bytes.
    std::vector<WindowKind> stacked;
    for (CMDIChildWnd* child : main->GetMDIChildren()) {
        const WindowKind kind = GetKindOfFrame(child);
        if (kind != WindowKind::None && m_currentLayout.FindById(kind) >= 0 &&
            std::find(stacked.begin(), stacked.end(), kind) == stacked.end())
            stacked.insert(stacked.begin(), kind);
    }
    std::vector<CaaWin>& wins = m_currentLayout.m_wins;
    const auto shown = [&stacked](const CaaWin& win) {
        return std::find(stacked.begin(), stacked.end(), win.m_kind) != stacked.end();
    };
    const auto firstShown =
        std::stable_partition(wins.begin(), wins.end(), [&](const CaaWin& win) { return !shown(win); });
    std::stable_sort(firstShown, wins.end(), [&stacked](const CaaWin& a, const CaaWin& b) {
        return std::find(stacked.begin(), stacked.end(), a.m_kind) <
               std::find(stacked.begin(), stacked.end(), b.m_kind);
    });
}

void CVexloraDoc::AdoptStoredRecords(const CaaWins& stored, const RECT& source, const RECT& target) {
    if (stored.m_wins.empty())
        return;
    // The stored records in their stored order, each kept until its window is taken again:
    // a window that stays closed keeps its place, on this screen, for the day it is opened.
    // A kind the file has no record of keeps the record it has now, after them.
    std::vector<CaaWin> wins = stored.m_wins;
    for (CaaWin& win : wins) {
        if (!IsLayoutWindowKind(win.m_kind))
            continue;
        if (!IsEmpty(win.m_rectWindow))
            win.m_rectWindow = MapLayoutRect(win.m_rectWindow, source, target);
        if (!IsEmpty(win.m_rectClient))
            win.m_rectClient = MapLayoutRect(win.m_rectClient, source, target);
    }
    for (const CaaWin& win : m_currentLayout.m_wins)
        if (stored.FindById(win.m_kind) < 0)
            wins.push_back(win);
    m_currentLayout.m_wins = std::move(wins);
}

void CVexloraDoc::CaptureLayout() {
    CMainFrame* main = MainFrame();
    m_currentLayout.m_dpiX = 96;
    m_currentLayout.m_dpiY = 96;
    if (main && main->m_hWnd) {
        CClientDC dc(main);
        if (dc.GetSafeHdc()) {
            m_currentLayout.m_dpiX = dc.GetDeviceCaps(LOGPIXELSX);
            m_currentLayout.m_dpiY = dc.GetDeviceCaps(LOGPIXELSY);
        }
        main->SaveBarLayout(m_currentLayout);
    }
    m_currentLayout.m_screenWidth = GetScreenWidth();
    m_currentLayout.m_screenHeight = GetScreenHeight();
    m_currentLayout.m_workWidth = GetFullScreenWidth();
    m_currentLayout.m_workHeight = GetFullScreenHeight();
    RefreshRecord(WindowKind::MainFrame, main, main);
    RefreshRecord(WindowKind::MdiClient, main ? main->GetMDIClient() : nullptr,
                  main ? main->GetMDIClient() : nullptr);
    for (const DataWindowRow& row : DataWindowRows())
        if (row.HasLayoutRecord())
            RefreshRecord(row.kind, FindFrameOfKind(row.kind), FindViewOfKind(row.kind));
    OrderRecordsByStacking();
}

void CVexloraDoc::OnWindowPosChange(CWnd*, const WINDOWPOS* position) {
    CaptureLayout();
    if (!position)
        return;
    const bool movedOrSized = (position->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE);
    const bool shownOrHidden = (position->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
    if (movedOrSized || shownOrHidden)
        m_currentLayout.m_tiled = false;
}

void CVexloraDoc::CaptureLayoutAfterTile(CWnd* held) {
    CaptureLayout();
    m_currentLayout.m_tiled = true;
    m_currentLayout.m_tiledKind = GetKindOfFrame(held);
}

void CVexloraDoc::RestoreLayout(const CaaWins& stored) {
    // The layout may be the document's own loaded one, which the captures below refresh.
    const CaaWins layout = stored;
    CMainFrame* main = MainFrame();
    if (!main || !main->m_hWnd)
        return;
    RECT source = StoredScreenArea(layout);
    RECT target = FullScreenArea();

    if (main->IsZoomed() || main->IsIconic())
        main->ShowWindow(SW_RESTORE);
    main->ShowWindow(SW_SHOW);
    const int mainAt = layout.FindById(WindowKind::MainFrame);
    if (mainAt >= 0 && layout.m_wins[mainAt].m_placed) {
        const CaaWin& win = layout.m_wins[mainAt];
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (win.m_visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        RECT r = win.m_rectWindow;
        if (IsEmpty(r)) {
            flags |= SWP_NOSIZE | SWP_NOMOVE;
        } else {
            // The frame's borders may stand out of the work area, as they do for a window
            // that fills it; beyond that the frame is kept on screen.
            const RECT reach{target.left - kFrameOverhang, target.top - kFrameOverhang,
                             target.right + kFrameOverhang, target.bottom + kFrameOverhang};
            const RECT mapped = MapLayoutRect(r, source, target);
            r = ClampLayoutRect(mapped, reach, kMinRestoredWidth * 4, kMinRestoredHeight * 4);
            // A frame that does not fit goes where a new one would.
            if (r.left != mapped.left || r.top != mapped.top || r.right != mapped.right ||
                r.bottom != mapped.bottom)
                r = MainFrameScreenRect();
        }
        main->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
        if (win.m_visible && win.m_maximised)
            main->ShowWindow(SW_SHOWMAXIMIZED);
        else if (win.m_minimised)
            main->ShowWindow(SW_SHOWMINIMIZED);
    } else {
        const RECT r = MainFrameScreenRect();
        main->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    }
    main->RestoreBarLayout(layout);
    if (GetVersionClass() == kOlderVersionClass)
        main->ShowBar(23, true);

    const int clientAt = layout.FindById(WindowKind::MdiClient);
    if (clientAt >= 0) {
        source = layout.m_wins[clientAt].m_rectClient;
        target = MdiClientOnScreen();
    }
    AdoptStoredRecords(layout, source, target);
    CWnd* client = main->GetMDIClient();
    // A Movie window comes back with a document that carries a movie: no command opens it,
    // so a movie document brings its own.
    auto* moviePart = dynamic_cast<CjeMovie*>(&GetEngineDoc().GetMovie());
    const bool withMovie = moviePart && moviePart->m_currentMovie;
    // A model document likewise brings back the Model window it was saved with: a model is
    // built and run there, and a model sample opened from the chooser shows it at once.
    const bool modelling = IsModellingDocMode(GetEngineDoc().m_mode);
    auto restores = [withMovie, modelling](WindowKind kind) {
        const DataWindowRow* row = DataWindowRowOf(kind);
        switch (row ? row->layout : WindowLayoutRule::None) {
        case WindowLayoutRule::Restored:
            return true;
        case WindowLayoutRule::WithMovie:
            return withMovie;
        case WindowLayoutRule::WhenModelling:
            return modelling;
        case WindowLayoutRule::None:
            break;
        }
        return false;
    };
    for (const CaaWin& win : layout.m_wins) {
        if (!restores(win.m_kind))
            continue;
        auto* frame = dynamic_cast<CMDIChildWnd*>(FindFrameOfKind(win.m_kind));
        // A window stored closed ends closed. It is not made only to go again: placed on the
        // way, it would leave its record the place a new window takes instead of the one the
        // user left it at, which opening it later brings back.
        if (!win.m_visible) {
            if (frame)
                frame->DestroyWindow();
            continue;
        }
        if (!frame) {
            CDocTemplate* t = GetTemplateOfKind(win.m_kind);
            frame = t ? dynamic_cast<CMDIChildWnd*>(t->CreateNewFrame(this, nullptr)) : nullptr;
            if (!frame)
                continue;
            t->InitialUpdateFrame(frame, this, TRUE);
            // A Table the layout opens without a place of its own fits its table.
            if (win.m_kind == WindowKind::Table && IsEmpty(win.m_rectWindow))
                FitTableFrame();
        }
        if (frame->IsZoomed() || frame->IsIconic())
            frame->MDIRestore();
        UINT flags = SWP_NOACTIVATE | (win.m_visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        RECT r = win.m_rectWindow;
        if (IsEmpty(r)) {
            flags |= SWP_NOSIZE | SWP_NOMOVE;
        } else {
            r = ClampLayoutRect(MapLayoutRect(r, source, target), target, kMinRestoredWidth,
                                kMinRestoredHeight);
            client->ScreenToClient(&r);
        }
        // Placed first, then raised: the toolkit's sub-windows take a size given together
        // with a restacking as the size of their contents.
        if (!(flags & SWP_NOMOVE))
            frame->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                SWP_NOZORDER | SWP_NOACTIVATE);
        frame->SetWindowPos(&wndTop, 0, 0, 0, 0, (flags | SWP_NOMOVE | SWP_NOSIZE));
        if (win.m_minimised)
            frame->ShowWindow(SW_SHOWMINIMIZED);
    }
    if (layout.m_tiled) {
        CWnd* held = nullptr;
        if (IsLayoutWindowKind(layout.m_tiledKind))
            held = FindFrameOfKind(layout.m_tiledKind);
        main->TileViewWindows(held);
    }
    FitRestoredNotes(layout);
    for (const CaaWin& win : layout.m_wins) {
        if (!restores(win.m_kind))
            continue;
        if (!win.m_visible || !win.m_maximised)
            continue;
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(FindFrameOfKind(win.m_kind)))
            frame->MDIMaximize();
    }
    if (GetVersionClass() == kOlderVersionClass)
        main->TileUnlessZoomed();
    // The window placed last is on top; it becomes the active one, without which the main
    // frame's commands would find no document to go to.
    if (!main->MDIGetActive()) {
        CMDIChildWnd* top = nullptr;
        for (const CaaWin& win : layout.m_wins)
            if (win.m_visible && restores(win.m_kind))
                if (auto* frame = dynamic_cast<CMDIChildWnd*>(FindFrameOfKind(win.m_kind)))
                    top = frame;
        if (top)
            main->MDIActivate(top);
    }
}

void CVexloraDoc::FitRestoredNotes(const CaaWins& layout) {
    CMainFrame* main = MainFrame();
    auto* notes = dynamic_cast<CvNotes*>(FindViewOfKind(WindowKind::Notes));
    CFrameWnd* frame = notes && notes->m_hWnd ? notes->GetParentFrame() : nullptr;
    const int at = layout.FindById(WindowKind::Notes);
    if (!main || !frame || !frame->m_hWnd || frame->IsZoomed() || frame->IsIconic() || at < 0)
        return;
    CWnd* client = main->GetMDIClient();
    CRect area, placed, shown;
    client->GetClientRect(&area);
    frame->GetWindowRect(&placed);
    client->ScreenToClient(&placed);
    notes->GetClientRect(&shown);
    // Only a Notes window standing along the left edge at full height, at most 0.3 of the
    // width, is the program's own Notes column; any other placement is the user's.
    const bool column = placed.left == area.left && placed.top == area.top && placed.bottom == area.bottom &&
                        placed.Width() <= static_cast<int>(area.Width() * 0.3);
    const RECT& inner = layout.m_wins[static_cast<std::size_t>(at)].m_rectClient;
    const int width = inner.right > inner.left && inner.bottom > inner.top ? inner.right - inner.left : 0;
    if (!column || width <= 0 || width == shown.Width())
        return;
    notes->FitFrameWidth(width, layout.m_dpiX);
    main->TileViewWindows(frame);
}

void CVexloraDoc::FloatKeyBar(CWnd* window, POINT point) {
    CMainFrame* main = MainFrame();
    if (!main || !main->m_hWnd)
        return;
    if (window && window->m_hWnd)
        window->ClientToScreen(&point);
    if (CControlBar* bar = main->GetControlBar(kKeyBarId))
        main->FloatControlBar(bar, CPoint(point.x, point.y), CBRS_ALIGN_TOP);
    main->ShowBar(kKeyBarId, true);
    main->RecalcLayout();
}
