#include "platform/docview/CMDIFrameWnd.h"

#include "platform/docview/CControlBar.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CView.h"
#include "platform/windows/CWinApp.h"
#include "platform/qt/QtWindow.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QStackedWidget>
#include <QToolBar>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QIcon>
#include <QLayout>

#include <algorithm>

using namespace winqt;

namespace {

const char16_t kMDIChildClass[] = u"UpexMDIChild";

QMdiArea* AreaOf(HWND client) {
    return qobject_cast<QMdiArea*>(WidgetOf(client));
}

// How wide (on the left and right) or high (at the top and bottom) each docked bar stood
// when a preview took the frame over.
struct DockExtent {
    QPointer<QDockWidget> dock;
    Qt::DockWidgetArea area;
    int extent;
};
struct DockExtents {
    std::vector<DockExtent> docks;
};

bool Upright(Qt::DockWidgetArea area) {
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

DockExtents RecordDockExtents(QMainWindow* main) {
    DockExtents record;
    for (QDockWidget* dock : main->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        const Qt::DockWidgetArea area = main->dockWidgetArea(dock);
        if (dock->isFloating() || dock->isHidden() || area == Qt::NoDockWidgetArea ||
            qobject_cast<QToolBar*>(dock->widget()))
            continue;
        record.docks.push_back({dock, area, Upright(area) ? dock->width() : dock->height()});
    }
    return record;
}

void RestoreDockExtents(QMainWindow* main, const DockExtents& record) {
    QList<QDockWidget*> wide, high;
    QList<int> widths, heights;
    for (const DockExtent& d : record.docks) {
        if (!d.dock || d.dock->isFloating() || d.dock->isHidden() || main->dockWidgetArea(d.dock) != d.area)
            continue;
        (Upright(d.area) ? wide : high).append(d.dock);
        (Upright(d.area) ? widths : heights).append(d.extent);
    }
    if (!wide.isEmpty())
        main->resizeDocks(wide, widths, Qt::Horizontal);
    if (!high.isEmpty())
        main->resizeDocks(high, heights, Qt::Vertical);
    if (QLayout* layout = main->layout())
        layout->activate();
}

QMdiSubWindow* SubOf(const CWnd* child) {
    WindowRecord* r = child ? RecordOf(child) : nullptr;
    return r ? qobject_cast<QMdiSubWindow*>(r->widget.data()) : nullptr;
}

// Child frames are the MDI area's own sub-windows, so the area tiles, cascades, maximises
// and activates them its way; the frame's client area is the sub-window's content.
void RegisterChildClass() {
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterWidgetFactory(kMDIChildClass,
                          [](WindowRecord& r, const CREATESTRUCT& cs, QWidget* parent) -> QWidget* {
                              auto* area = qobject_cast<QMdiArea*>(parent);
                              if (!area)
                                  return nullptr;
                              auto* sub = new QMdiSubWindow;
                              sub->setAttribute(Qt::WA_DeleteOnClose, false);
                              sub->setWindowTitle(ToQString(cs.lpszName ? cs.lpszName : u""));
                              // Document windows carry no toolkit icon of their own.
                              QPixmap blank(16, 16);
                              blank.fill(Qt::transparent);
                              sub->setWindowIcon(QIcon(blank));
                              area->addSubWindow(sub);
                              r.selfPainting = true;
                              r.passAll = true;
                              r.classStyle = CS_DBLCLKS;
                              QPointer<QMdiSubWindow> guard(sub);
                              r.clientRect = [guard] {
                                  if (!guard)
                                      return QRect();
                                  if (QWidget* content = guard->widget())
                                      return content->geometry();
                                  return guard->contentsRect();
                              };
                              return sub;
                          });
}

} // namespace

// --- the main frame ----------------------------------------------------------------------

CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext) {
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    return CreateClient() ? 0 : -1;
}

BOOL CMDIFrameWnd::CreateClient(CMenu*) {
    if (m_hWndMDIClient)
        return TRUE;
    WindowRecord* r = Record(m_hWnd);
    auto* main = r ? qobject_cast<QMainWindow*>(r->widget.data()) : nullptr;
    if (!main)
        return FALSE;
    // The client area stands in a stack, so that a full-frame view (a print preview, say)
    // can take its place while the document windows stay as they are behind it.
    auto* stack = new QStackedWidget(main);
    stack->setObjectName(QStringLiteral("upexFrameClientStack"));
    auto* area = new QMdiArea(stack);
    area->setFrameShape(QFrame::NoFrame);
    area->setActivationOrder(QMdiArea::StackingOrder);
    stack->addWidget(area);
    main->setCentralWidget(stack);
    m_hWndMDIClient = AttachWidget(&m_wndMDIClient, area, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST,
                                   u"MDICLIENT", true, false);
    // The area can outlive the frame object by a few events (widgets go later): the frame is
    // looked up by its handle each time, never kept.
    const HWND self = m_hWnd;
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [self](QMdiSubWindow* sub) {
        auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(self));
        if (!frame)
            return;
        WindowRecord* rec = sub ? RecordOfWidgetExact(sub) : nullptr;
        frame->OnChildActivated(rec ? dynamic_cast<CMDIChildWnd*>(rec->wnd) : nullptr);
    });
    return m_hWndMDIClient != nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
    QMdiArea* area = AreaOf(m_hWndMDIClient);
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    if (!sub && area && !area->subWindowList().isEmpty())
        sub = area->currentSubWindow();
    WindowRecord* rec = sub ? RecordOfWidgetExact(sub) : nullptr;
    auto* child = rec ? dynamic_cast<CMDIChildWnd*>(rec->wnd) : nullptr;
    if (pbMaximized)
        *pbMaximized = sub && sub->isMaximized();
    return child;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    QMdiArea* area = AreaOf(m_hWndMDIClient);
    if (QMdiSubWindow* sub = SubOf(pWndActivate); area && sub)
        area->setActiveSubWindow(sub);
}

void CMDIFrameWnd::MDINext() {
    if (QMdiArea* area = AreaOf(m_hWndMDIClient))
        area->activateNextSubWindow();
}

void CMDIFrameWnd::MDIPrev() {
    if (QMdiArea* area = AreaOf(m_hWndMDIClient))
        area->activatePreviousSubWindow();
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
    if (QMdiSubWindow* sub = SubOf(pWnd))
        sub->showMaximized();
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
    if (QMdiSubWindow* sub = SubOf(pWnd))
        sub->showNormal();
}

void CMDIFrameWnd::MDICascade() {
    if (QMdiArea* area = AreaOf(m_hWndMDIClient))
        area->cascadeSubWindows();
}

void CMDIFrameWnd::MDITile() {
    if (QMdiArea* area = AreaOf(m_hWndMDIClient))
        area->tileSubWindows();
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetMDIChildren() const {
    std::vector<CMDIChildWnd*> children;
    QMdiArea* area = AreaOf(m_hWndMDIClient);
    if (!area)
        return children;
    const auto list = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        WindowRecord* rec = RecordOfWidgetExact(*it);
        if (auto* child = rec ? dynamic_cast<CMDIChildWnd*>(rec->wnd) : nullptr)
            children.push_back(child);
    }
    return children;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnClose() {
    std::vector<CDocument*> docs;
    for (CMDIChildWnd* child : GetMDIChildren())
        if (CDocument* doc = child->GetActiveDocument();
            doc && std::find(docs.begin(), docs.end(), doc) == docs.end())
            docs.push_back(doc);
    for (CDocument* doc : docs)
        if (doc->GetDocTemplate() && !doc->SaveModified())
            return;
    for (CDocument* doc : docs)
        if (doc->GetDocTemplate())
            doc->OnCloseDocument();
    DestroyWindow();
}

void CMDIFrameWnd::OnSetPreviewMode(BOOL bPreview) {
    auto* main = qobject_cast<QMainWindow*>(WidgetOf(m_hWnd));
    // The preview's view and panels take room from the bars while it holds the frame; the
    // bars get it back when it ends, as wide as they stood.
    if (bPreview && !m_bPreviewMode && main)
        m_previewDocks = std::make_shared<DockExtents>(RecordDockExtents(main));
    const bool leaving = !bPreview && m_bPreviewMode;
    CFrameWnd::OnSetPreviewMode(bPreview);
    // While a preview holds the frame the client area is not its pane: the view that takes
    // its place is.
    if (WindowRecord* client = Record(m_hWndMDIClient))
        client->id = bPreview ? AFX_IDW_PANE_LAST : AFX_IDW_PANE_FIRST;
    RecalcLayout(TRUE);
    if (leaving && main && m_previewDocks)
        RestoreDockExtents(main, *std::static_pointer_cast<DockExtents>(m_previewDocks));
    if (!bPreview)
        m_previewDocks.reset();
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify) {
    // The bars lay themselves out around the client stack; the stack shows the client area,
    // or during a preview the frame's own pane when it has one.
    (void)bNotify;
    QWidget* area = WidgetOf(m_hWndMDIClient);
    auto* stack = area ? qobject_cast<QStackedWidget*>(area->parentWidget()) : nullptr;
    if (!stack)
        return;
    QWidget* shown = area;
    if (m_bPreviewMode) {
        CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
        QWidget* view = pane && pane->m_hWnd != m_hWndMDIClient ? WidgetOf(pane->m_hWnd) : nullptr;
        if (view) {
            if (stack->indexOf(view) < 0)
                stack->addWidget(view);
            shown = view;
        }
    }
    if (stack->currentWidget() != shown)
        stack->setCurrentWidget(shown);
    if (shown != area && shown->isHidden())
        shown->show();
    // A pane no longer shown leaves the stack, so that its size no longer bounds the client
    // area's and with it the bars' room.
    for (int i = stack->count() - 1; i >= 0; --i)
        if (QWidget* page = stack->widget(i); page != shown && page != area)
            stack->removeWidget(page);
    // The frame is laid out now, not at the toolkit's next pass: whoever asked for the new
    // layout goes on to read the client area (to place windows inside it), and must find the
    // area the bars leave as they now stand.
    if (auto* main = qobject_cast<QMainWindow*>(WidgetOf(m_hWnd)))
        if (QLayout* layout = main->layout())
            layout->activate();
}

void CMDIFrameWnd::MDISetMenu(HMENU hMenu) {
    WindowRecord* r = Record(m_hWnd);
    if (!r)
        return;
    HMENU shown = hMenu ? hMenu : m_menu.m_hMenu;
    if (r->menu == shown)
        return;
    r->menu = shown;
    m_hMenuShown = shown;
    ApplyMenuBar(*r);
}

void CMDIFrameWnd::OnChildActivated(CMDIChildWnd* child) {
    MDISetMenu(child ? child->m_hMenuShared : nullptr);
    OnUpdateFrameTitle((GetStyle() & FWS_ADDTOTITLE) != 0);
    if (child && child->GetActiveView())
        child->GetActiveView()->OnActivateView(TRUE, child->GetActiveView(), nullptr);
}

// --- child frames --------------------------------------------------------------------------

CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::Create(const char16_t* lpszClassName, const char16_t* lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CMDIFrameWnd* pParentWnd, void* pContext) {
    if (!pParentWnd) {
        CWinApp* app = AfxGetApp();
        pParentWnd = app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
    }
    if (!pParentWnd || !pParentWnd->m_hWndMDIClient)
        return FALSE;
    RegisterChildClass();
    m_pMDIFrame = pParentWnd;
    const bool visible = (dwStyle & WS_VISIBLE) != 0;
    if (!CFrameWnd::Create(lpszClassName ? lpszClassName : kMDIChildClass, lpszWindowName,
                           (dwStyle | WS_CHILD) & ~WS_VISIBLE, rect, &pParentWnd->m_wndMDIClient, nullptr, 0,
                           pContext))
        return FALSE;
    if (visible) {
        ShowWindow((dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
        MDIActivate();
    }
    return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    return m_pMDIFrame;
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy() {
    DestroyWindow();
}

void CMDIChildWnd::MDIMaximize() {
    if (m_pMDIFrame)
        m_pMDIFrame->MDIMaximize(this);
}

void CMDIChildWnd::MDIRestore() {
    if (m_pMDIFrame)
        m_pMDIFrame->MDIRestore(this);
}

namespace {
void LayOutBarsAndView(QMdiSubWindow* sub, QWidget* view, const std::vector<CControlBar*>& bars);
} // namespace

void CMDIChildWnd::RecalcLayout(BOOL) {
    QMdiSubWindow* sub = SubOf(this);
    CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
    QWidget* view = pane ? WidgetOf(pane->m_hWnd) : nullptr;
    if (sub && !m_listControlBars.empty()) {
        LayOutBarsAndView(sub, view, m_listControlBars);
        return;
    }
    if (sub && view && sub->widget() != view) {
        const bool visible = !view->isHidden();
        sub->setWidget(view);
        view->setVisible(visible);
    }
}

// A child frame with bars stacks them around its view: above and below it (the Model
// window's run bar), or beside it (the Scope window's panel, docked at the left); hidden
// bars take no room. The bars and the view keep their window parent, the frame; only the
// toolkit's widgets are arranged.
namespace {

enum class ChildBarSide { Top, Left, Right, Bottom };

ChildBarSide SideOfChildBar(const CControlBar* bar) {
    const DWORD style = bar->GetBarStyle();
    if (style & CBRS_ALIGN_BOTTOM)
        return ChildBarSide::Bottom;
    if (style & CBRS_ALIGN_TOP)
        return ChildBarSide::Top;
    if (style & CBRS_ALIGN_LEFT)
        return ChildBarSide::Left;
    if (style & CBRS_ALIGN_RIGHT)
        return ChildBarSide::Right;
    return ChildBarSide::Top;
}

void LayOutBarsAndView(QMdiSubWindow* sub, QWidget* view, const std::vector<CControlBar*>& bars) {
    static const QString kContentName = QStringLiteral("upexChildFrameContent");
    QWidget* content = sub->widget();
    if (!content || content->objectName() != kContentName) {
        auto* made = new QWidget;
        made->setObjectName(kContentName);
        auto* layout = new QVBoxLayout(made);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (content && content == view) {
            const bool visible = !view->isHidden();
            layout->addWidget(view);
            view->setVisible(visible);
        }
        sub->setWidget(made);
        content = made;
    }
    auto* layout = qobject_cast<QVBoxLayout*>(content->layout());
    if (!layout)
        return;
    // Items only: the widgets stay children of the content and are placed again below.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto place = [](QBoxLayout* into, QWidget* w, int stretch) {
        if (!w)
            return;
        const bool visible = !w->isHidden();
        into->addWidget(w, stretch);
        w->setVisible(visible);
    };
    auto placeBars = [&](QBoxLayout* into, ChildBarSide side) {
        for (CControlBar* bar : bars) {
            if (SideOfChildBar(bar) != side)
                continue;
            if (QWidget* w = WidgetOf(bar->m_hWnd)) {
                const bool across = side == ChildBarSide::Top || side == ChildBarSide::Bottom;
                w->setSizePolicy(across ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                                 across ? QSizePolicy::Fixed : QSizePolicy::Preferred);
                place(into, w, 0);
            }
        }
    };
    placeBars(layout, ChildBarSide::Top);
    placeBars(row, ChildBarSide::Left);
    place(row, view, 1);
    placeBars(row, ChildBarSide::Right);
    layout->addLayout(row, 1);
    placeBars(layout, ChildBarSide::Bottom);
}

} // namespace

void CMDIChildWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CFrameWnd::SetActiveView(pViewNew, bNotify);
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1)
        nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    MDIActivate();
}

void CMDIChildWnd::OnDestroy() {
    CMDIFrameWnd* frame = m_pMDIFrame;
    CFrameWnd::OnDestroy();
    // The frame's own menu comes back when the last child goes.
    if (frame && frame->GetMDIChildren().size() <= 1 && frame->MDIGetActive() == this)
        frame->MDISetMenu(nullptr);
}
