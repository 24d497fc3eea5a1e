/*
 * Builds the frame's docking panels, tool bars and status bars out of Qt's dock, tool bar and
 * status bar widgets. CreateBar registers the widget factories, creates the window and enters the
 * bar in its frame's list; the frame's docking calls then work through that list and the dock
 * around each bar's content. Tool and status bars keep their own button and pane records and make
 * their widgets from them, so the records must change first and the widgets after. Idle updates
 * run from the owning frame back into those records, and dock states and sizes are read from the
 * docks and applied to them.
 */
#include "platform/docview/CControlBar.h"

#include "platform/controls/Controls.h"
#include "platform/docview/CDockState.h"
#include "platform/windows/CWinApp.h"
#include "platform/qt/AlphaImage.h"
#include "platform/qt/GdiObjectData.h"
#include "platform/qt/QtWindow.h"
#include "platform/base/WinCtrls.h"
#include "platform/system/Resources.h"

#include <QAction>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionDockWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

using namespace winqt;

namespace {

const char16_t kDockBarClass[] = u"UpexDockBar";
const char16_t kToolBarClass[] = u"UpexToolBar";
const char16_t kStatusBarClass[] = u"UpexStatusBar";

// Null for a null frame, a window without a record or one whose widget is no main window. Callers
// take null to mean that there are no dock areas to work with.
QMainWindow* MainOf(const CWnd* frame) {
    WindowRecord* r = frame ? RecordOf(frame) : nullptr;
    return r ? qobject_cast<QMainWindow*>(r->widget.data()) : nullptr;
}

// A bar's own widget is the content of its dock, so the dock is that widget's parent. A status
// bar, or a bar embedded in another window, has some other parent and gives null.
QDockWidget* DockOf(const CWnd* bar) {
    QWidget* w = bar ? WidgetOf(bar->m_hWnd) : nullptr;
    return w ? qobject_cast<QDockWidget*>(w->parentWidget()) : nullptr;
}

// The floating dock bar and unknown ids have no side; callers stop or skip when they get
// NoDockWidgetArea.
Qt::DockWidgetArea AreaOfDockBar(UINT id) {
    switch (id) {
    case AFX_IDW_DOCKBAR_TOP:
        return Qt::TopDockWidgetArea;
    case AFX_IDW_DOCKBAR_LEFT:
        return Qt::LeftDockWidgetArea;
    case AFX_IDW_DOCKBAR_RIGHT:
        return Qt::RightDockWidgetArea;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return Qt::BottomDockWidgetArea;
    default:
        return Qt::NoDockWidgetArea;
    }
}

// The reverse of AreaOfDockBar. It answers 0 where there is no side, which callers use as "no dock
// bar".
UINT DockBarOfArea(Qt::DockWidgetArea area) {
    switch (area) {
    case Qt::TopDockWidgetArea:
        return AFX_IDW_DOCKBAR_TOP;
    case Qt::LeftDockWidgetArea:
        return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightDockWidgetArea:
        return AFX_IDW_DOCKBAR_RIGHT;
    case Qt::BottomDockWidgetArea:
        return AFX_IDW_DOCKBAR_BOTTOM;
    default:
        return 0;
    }
}

DWORD AlignOfDockBar(UINT id) {
    switch (id) {
    case AFX_IDW_DOCKBAR_TOP:
        return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_LEFT:
        return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT:
        return CBRS_ALIGN_RIGHT;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return CBRS_ALIGN_BOTTOM;
    default:
        return 0;
    }
}

// Picks a single side when several bits are set, testing top, bottom, left and right in that
// order: left and right together give left. A style without an alignment goes to the top.
UINT DockBarOfAlign(DWORD style) {
    if (style & CBRS_ALIGN_TOP)
        return AFX_IDW_DOCKBAR_TOP;
    if (style & CBRS_ALIGN_BOTTOM)
        return AFX_IDW_DOCKBAR_BOTTOM;
    if (style & CBRS_ALIGN_LEFT)
        return AFX_IDW_DOCKBAR_LEFT;
    if (style & CBRS_ALIGN_RIGHT)
        return AFX_IDW_DOCKBAR_RIGHT;
    return AFX_IDW_DOCKBAR_TOP;
}

// Here all the set bits count, unlike in DockBarOfAlign: the result is the set of sides the user
// may drag the dock to.
Qt::DockWidgetAreas AreasOfStyle(DWORD style) {
    Qt::DockWidgetAreas areas;
    if (style & CBRS_ALIGN_TOP)
        areas |= Qt::TopDockWidgetArea;
    if (style & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomDockWidgetArea;
    if (style & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftDockWidgetArea;
    if (style & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightDockWidgetArea;
    return areas;
}

bool Horizontal(Qt::DockWidgetArea area) {
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

// Docked bars show no caption of their own (as bars on a frame's edge do); floating ones
// show the toolkit's, in their small frame.
void FitTitleBar(QDockWidget* dock, bool hideWhenDocked) {
    // Panels pass false and keep the toolkit's caption in both states; the switching below is for
    // tool bars.
    if (!hideWhenDocked)
        return;
    if (dock->isFloating()) {
        if (QWidget* custom = dock->titleBarWidget()) {
            // Taking the custom widget away brings the toolkit's caption back. The widget is
            // deleted later because this also runs from the dock's own signal.
            dock->setTitleBarWidget(nullptr);
            custom->deleteLater();
        }
    } else if (!dock->titleBarWidget()) {
        // An empty widget in the title bar's place hides the caption. The test before it keeps
        // repeated calls from making a second one.
        dock->setTitleBarWidget(new QWidget(dock));
    }
}

// A dock whose caption reads in full: the toolkit lets a side of the frame squeeze a dock
// down to a caption of one letter and an ellipsis (the Bars bar read "B..." while the scope's
// panels stood beside it). The frame's layout asks a dock's content how narrow it may get, so
// the content is kept wide enough for the whole caption beside the dock's buttons.
class CaptionDock : public QDockWidget {
public:
    CaptionDock(const QString& title, QWidget* parent) : QDockWidget(title, parent) {
        // Floating and docking follow different rules in KeepCaptionWhole, so the minimum is
        // worked out again at each change.
        connect(this, &QDockWidget::topLevelChanged, this, [this] { KeepCaptionWhole(); });
    }

    // Where the toolkit writes the caption now; empty while the dock shows another title
    // bar or none.
    QRect CaptionRect() const {
        if (titleBarWidget() || width() <= 0)
            return QRect();
        QStyleOptionDockWidget option;
        initStyleOption(&option);
        if (option.rect.isEmpty())
            return QRect();
        return style()->subElementRect(QStyle::SE_DockWidgetTitleBarText, &option, this);
    }
    int CaptionWidth() const { return fontMetrics().horizontalAdvance(windowTitle()); }

protected:
    // The base class handles the event first, so the caption is measured with the new size, title,
    // font or style already in force. The cases are those that change either the caption's room or
    // the width of its text.
    bool event(QEvent* e) override {
        const bool done = QDockWidget::event(e);
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::WindowTitleChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            KeepCaptionWhole();
            break;
        default:
            break;
        }
        return done;
    }

private:
    void KeepCaptionWhole() {
        QWidget* content = widget();
        if (!content)
            return;
        // A minimum the bar set for its own content stands.
        if (content->minimumWidth() != 0 && content->minimumWidth() != m_captionMinimum)
            return;
        // A floating bar is as wide as the user made it or as its place was stored: only a
        // side of the frame squeezes a dock, and a minimum kept from a side would widen it.
        if (isFloating()) {
            // The test above let through only no minimum or the one kept here, so this cannot
            // remove a minimum the bar set itself.
            if (m_captionMinimum != 0)
                content->setMinimumWidth(0);
            m_captionMinimum = 0;
            return;
        }
        const QRect caption = CaptionRect();
        if (!caption.isValid() || windowTitle().isEmpty())
            return;
        // The caption's room grows one for one with the content's width.
        const int need = content->width() - caption.width() + CaptionWidth();
        // A new minimum can resize the dock, which leads back here through event(); an unchanged
        // need ends that round.
        if (need == m_captionMinimum)
            return;
        // Noted before it is set, so that a nested call recognises the minimum as its own and not
        // as the bar's.
        m_captionMinimum = need;
        content->setMinimumWidth(need);
    }

    // The minimum width last put on the content for the caption's sake, 0 while there is none.
    int m_captionMinimum = 0;
};

// Makes the widget for a tool bar or a panel. In a main window it returns the content and not the
// dock built around it, which is why DockOf looks at the parent.
QWidget* MakeDock(WindowRecord& r, const CREATESTRUCT& cs, QWidget* parent, bool tool) {
    auto* main = qobject_cast<QMainWindow*>(parent);
    if (!main) {
        // A bar inside a window without dock areas (a child frame, another bar) is a plain
        // child that its parent places.
        if (!parent)
            return nullptr;
        if (!tool)
            return new PlatformWidget(parent);
        auto* bar = new QToolBar(parent);
        bar->setMovable(false);
        bar->setFloatable(false);
        r.selfPainting = true;
        return bar;
    }
    QDockWidget* dock = tool ? new QDockWidget(ToQString(cs.lpszName ? cs.lpszName : u""), main)
                             : new CaptionDock(ToQString(cs.lpszName ? cs.lpszName : u""), main);
    // The dock cannot be moved, floated or closed by the user until CControlBar::EnableDocking
    // gives it those features.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // For a child window hMenu carries the control id, so a bar with id 200 has a dock named
    // "bar200".
    dock->setObjectName(QString("bar%1").arg(static_cast<UINT>(cs.hMenu)));
    QWidget* content;
    if (tool) {
        auto* bar = new QToolBar(dock);
        bar->setMovable(false);
        bar->setFloatable(false);
        content = bar;
        r.selfPainting = true;
    } else {
        content = new PlatformWidget(dock);
    }
    dock->setWidget(content);
    // Sets the caption for the state the dock starts in; the connection below repeats it each time
    // the dock floats or is set down.
    FitTitleBar(dock, tool);
    QObject::connect(dock, &QDockWidget::topLevelChanged, dock, [dock, tool](bool floating) {
        FitTitleBar(dock, tool);
        if (auto* bar = qobject_cast<QToolBar*>(dock->widget()); bar && floating)
            bar->setOrientation(Qt::Horizontal);
    });
    if (tool) {
        // A tool bar on the left or right side stands upright.
        QObject::connect(dock, &QDockWidget::dockLocationChanged, dock, [dock](Qt::DockWidgetArea area) {
            // The condition groups as (top or bottom, or floating): a floating tool bar lies flat
            // whatever side it last stood on.
            if (auto* bar = qobject_cast<QToolBar*>(dock->widget()))
                bar->setOrientation(Horizontal(area) || dock->isFloating() ? Qt::Horizontal : Qt::Vertical);
        });
    }
    return content;
}

// CreateBar calls this before it creates a window, since the class names must have their factories
// by then. The flag lets the registration happen once per process.
void RegisterBarClasses() {
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterWidgetFactory(kDockBarClass, [](WindowRecord& r, const CREATESTRUCT& cs, QWidget* parent) {
        return MakeDock(r, cs, parent, false);
    });
    RegisterWidgetFactory(kToolBarClass, [](WindowRecord& r, const CREATESTRUCT& cs, QWidget* parent) {
        return MakeDock(r, cs, parent, true);
    });
    // A status bar exists only in a main window; any other parent gets no widget, in line with the
    // check in CreateBar.
    RegisterWidgetFactory(kStatusBarClass,
                          [](WindowRecord& r, const CREATESTRUCT&, QWidget* parent) -> QWidget* {
                              auto* main = qobject_cast<QMainWindow*>(parent);
                              if (!main)
                                  return nullptr;
                              auto* bar = new QStatusBar(main);
                              bar->setSizeGripEnabled(true);
                              // The main window takes ownership of the status bar and places it
                              // along its lower edge.
                              main->setStatusBar(bar);
                              r.selfPainting = true;
                              return bar;
                          });
}

// What the frame remembers of the dock state it was last given, and how the bars stood
// right after: while they still stand so, the frame hands that state back as it was, so a
// state read from a document is written back unchanged even where the toolkit laid the
// bars out in its own way.
struct DockMemo {
    using Signature = std::vector<std::tuple<UINT, bool, bool, UINT, int, int>>;
    CDockState state;
    // For each dockable bar: its id, whether it floats, whether it is hidden, the dock bar it
    // stands in (0 when floating) and the place of a floating dock.
    Signature signature;
};

// Bars without a dock or a dock context are left out. The entries follow the order of the frame's
// list, so two signatures match only when the same bars stand in the same order.
DockMemo::Signature SignatureOf(const std::vector<CControlBar*>& bars) {
    DockMemo::Signature s;
    for (CControlBar* bar : bars) {
        QDockWidget* dock = DockOf(bar);
        if (!dock || !bar->m_pDockContext)
            continue;
        auto* main = qobject_cast<QMainWindow*>(dock->parentWidget());
        const bool floating = dock->isFloating();
        // A docked bar gets the place 0, 0: its position shifts with the frame's layout, and
        // comparing it would make the memo stale after a mere resize of the window.
        const QPoint at = floating ? dock->pos() : QPoint();
        s.emplace_back(bar->GetDlgCtrlID(), floating, dock->isHidden(),
                       main && !floating ? DockBarOfArea(main->dockWidgetArea(dock)) : 0, at.x(), at.y());
    }
    return s;
}

// Stored dock states do not keep the dock-bar flag: dock bars are known by their ids.
bool IsDockBarRecord(const CControlBarInfo& info) {
    // The range test relies on the ids of the four sides and of the floating dock bar lying
    // between TOP and FLOAT, with no ordinary bar using an id in that range.
    return info.m_bDockBar ||
           (info.m_nBarID >= AFX_IDW_DOCKBAR_TOP && info.m_nBarID <= AFX_IDW_DOCKBAR_FLOAT);
}

// The target is cleared before the source is read, so the two must be different objects. Records
// are copied by value into new ones, and later changes to one state do not reach the other.
void CopyState(const CDockState& from, CDockState& to) {
    to.Clear();
    to.SetScreenSize(from.GetScreenSize());
    for (const auto& info : from.m_arrBarInfo)
        *to.Add() = *info;
}

} // namespace

// --- the frame's side of docking ---------------------------------------------------------

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    // The sides are looked at in a fixed order, so one call that enables several ranks them top,
    // left, bottom, right. Later calls add to the end and never list a side twice, which keeps the
    // earliest sides first. The order is recorded even when there is no main window yet.
    for (UINT id :
         {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_RIGHT}) {
        if ((dwDockStyle & AlignOfDockBar(id)) &&
            std::find(m_dockBarOrder.begin(), m_dockBarOrder.end(), id) == m_dockBarOrder.end())
            m_dockBarOrder.push_back(id);
    }
    QMainWindow* main = MainOf(this);
    if (!main)
        return;
    main->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // Of two sides that meet in a corner, the one enabled first takes the corner, as the
    // dock bars made first take the full length of their side.
    auto first = [this](UINT a, UINT b) {
        const auto pa = std::find(m_dockBarOrder.begin(), m_dockBarOrder.end(), a);
        const auto pb = std::find(m_dockBarOrder.begin(), m_dockBarOrder.end(), b);
        // A side that was not enabled is found at the end of the list and so loses to one that
        // was; when neither is there, the first argument wins. With the order left, top the call
        // for top and left compares 1 with 0 and gives the corner to left.
        return AreaOfDockBar(pa <= pb ? a : b);
    };
    main->setCorner(Qt::TopLeftCorner, first(AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT));
    main->setCorner(Qt::TopRightCorner, first(AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_RIGHT));
    main->setCorner(Qt::BottomLeftCorner, first(AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT));
    main->setCorner(Qt::BottomRightCorner, first(AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_RIGHT));
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    for (CControlBar* bar : m_listControlBars)
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, const RECT* lpRect) {
    QMainWindow* main = MainOf(this);
    QDockWidget* dock = DockOf(pBar);
    if (!main || !dock)
        return;
    // No dock bar named: the bar goes to the first side, in the order the frame enabled them, that
    // its own style allows. With top and left enabled and a bar that allows left and right, that
    // is left. Without a match the id stays 0 and the call ends with nothing changed.
    if (nDockBarID == 0) {
        for (UINT id : m_dockBarOrder)
            if (pBar->m_dwDockStyle & AlignOfDockBar(id)) {
                nDockBarID = id;
                break;
            }
    }
    const Qt::DockWidgetArea area = AreaOfDockBar(nDockBarID);
    if (area == Qt::NoDockWidgetArea)
        return;
    // The dock is set down before it is given its side, so the bar does not stay in a floating
    // window of its own.
    dock->setFloating(false);
    main->addDockWidget(area, dock, Horizontal(area) ? Qt::Horizontal : Qt::Vertical);
    if (pBar->m_pDockContext) {
        pBar->m_pDockContext->m_uMRUDockID = nDockBarID;
        // The rectangle is only remembered for the dock state; it does not place the bar.
        if (lpRect)
            pBar->m_pDockContext->m_rectMRUDockPos = *lpRect;
    }
    // The old side's bit must go before the new one is set, or the style would name two sides.
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | AlignOfDockBar(nDockBarID);
    // Comes after the docking, since ApplySizes asks the main window for the dock's side to choose
    // between height and width.
    if (auto* sizing = dynamic_cast<CSizingControlBar*>(pBar))
        sizing->ApplySizes();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
    QDockWidget* dock = DockOf(pBar);
    if (!dock)
        return;
    // Floating comes first: the dock is a window of its own from then on, and the point is taken
    // in screen coordinates.
    dock->setFloating(true);
    dock->move(point.x, point.y);
    if (auto* sizing = dynamic_cast<CSizingControlBar*>(pBar))
        dock->resize(sizing->m_szFloat.cx, sizing->m_szFloat.cy);
    if (pBar->m_pDockContext) {
        pBar->m_pDockContext->m_ptMRUFloatPos = point;
        // Only the alignment bits of the style are kept for the stored state.
        pBar->m_pDockContext->m_dwMRUFloatStyle = dwStyle & CBRS_ALIGN_ANY;
    }
}

// Shows or hides the whole dock where there is one, since hiding the content alone would leave an
// empty dock. A status bar or an embedded bar is switched itself. The last argument has no effect
// here.
void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
    if (QDockWidget* dock = DockOf(pBar))
        dock->setVisible(bShow != FALSE);
    else if (QWidget* w = pBar ? WidgetOf(pBar->m_hWnd) : nullptr)
        w->setVisible(bShow != FALSE);
}

void CFrameWnd::GetDockState(CDockState& state) const {
    // While the bars still stand as SetDockState left them, the state given then is returned and
    // nothing is measured. A bar moved to another side, floated, hidden or shown changes the
    // signature and leads to the reading below.
    if (auto memo = std::static_pointer_cast<DockMemo>(m_dockMemo);
        memo && memo->signature == SignatureOf(m_listControlBars)) {
        CopyState(memo->state, state);
        return;
    }
    state.Clear();
    QMainWindow* main = MainOf(this);
    if (!main)
        return;
    // A frame that never enabled docking still reports its four sides, in the order EnableDocking
    // would give them.
    const std::vector<UINT> order = m_dockBarOrder.empty()
                                        ? std::vector<UINT>{AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT,
                                                            AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_RIGHT}
                                        : m_dockBarOrder;
    // One record per dock bar with the bars it holds, row by row, each row ended by 0.
    for (UINT dockBar : order) {
        const Qt::DockWidgetArea area = AreaOfDockBar(dockBar);
        // A bar's place within one side: across counts away from the edge and tells the rows
        // apart, along runs with the edge. On the top side these are the dock's top and left, on
        // the left side its left and top.
        struct Placed {
            int across, along;
            UINT id;
        };
        std::vector<Placed> placed;
        for (CControlBar* bar : m_listControlBars) {
            QDockWidget* dock = DockOf(bar);
            if (!dock || !bar->m_pDockContext || dock->isFloating() || main->dockWidgetArea(dock) != area)
                continue;
            const QRect g = dock->geometry();
            placed.push_back(Horizontal(area)
                                 ? Placed{g.top(), g.left(), static_cast<UINT>(bar->GetDlgCtrlID())}
                                 : Placed{g.left(), g.top(), static_cast<UINT>(bar->GetDlgCtrlID())});
        }
        // Sorting by row and then by place in the row gives the order in which the ids are
        // written.
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return std::tie(a.across, a.along) < std::tie(b.across, b.along);
        });
        CControlBarInfo& info = *state.Add();
        info.m_nBarID = dockBar;
        info.m_bDockBar = TRUE;
        info.m_bVisible = TRUE;
        info.m_bHorz = Horizontal(area);
        // Bars 10 and 11 with the same across value and bar 12 further in are written as 10, 11,
        // 0, 12, 0. A change of the across value ends a row, and the last row is closed after the
        // loop; a side without bars keeps an empty list.
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (i > 0 && placed[i].across != placed[i - 1].across)
                info.m_arrBarID.push_back(0);
            info.m_arrBarID.push_back(static_cast<int>(placed[i].id));
        }
        if (!placed.empty())
            info.m_arrBarID.push_back(0);
    }
    for (CControlBar* bar : m_listControlBars) {
        QDockWidget* dock = DockOf(bar);
        if (!dock || !bar->m_pDockContext)
            continue;
        // The dock bar records come first and the bars' own records follow, each with the place it
        // has now and the places it remembers.
        CControlBarInfo& info = *state.Add();
        info.m_nBarID = static_cast<UINT>(bar->GetDlgCtrlID());
        info.m_bVisible = !dock->isHidden();
        info.m_bFloating = dock->isFloating();
        // A floating dock is measured with its window frame, a docked one by its place inside the
        // main window.
        const QRect g = dock->isFloating() ? dock->frameGeometry() : dock->geometry();
        // A floating bar counts as horizontal when it is at least as wide as high, so a square one
        // does too.
        info.m_bHorz = dock->isFloating() ? g.width() >= g.height() : Horizontal(main->dockWidgetArea(dock));
        info.m_pointPos = POINT{g.left(), g.top()};
        info.m_bDocking = TRUE;
        const CControlBar::DockContext& mru = *bar->m_pDockContext;
        // The docked place is read from the toolkit while the bar is docked; for a floating bar
        // the remembered one is kept. The rectangle adds 1 to right and bottom because QRect's
        // edges lie on the last pixel: left 10 and width 100 give right() 109 and a stored 110.
        info.m_uMRUDockID = dock->isFloating() ? mru.m_uMRUDockID : DockBarOfArea(main->dockWidgetArea(dock));
        info.m_rectMRUDockPos = dock->isFloating() ? mru.m_rectMRUDockPos
                                                   : CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
        info.m_dwMRUFloatStyle = mru.m_dwMRUFloatStyle;
        // The other way round: a floating bar's place is its current one, a docked bar gives the
        // place where it last floated.
        info.m_ptMRUFloatPos = dock->isFloating() ? CPoint(g.left(), g.top()) : mru.m_ptMRUFloatPos;
    }
}

// Applies a state in three passes: floating bars and remembered places, then the rows of each
// side, then visibility. At the end it notes how the bars stand, so that GetDockState can return
// the same state while nothing moves.
void CFrameWnd::SetDockState(const CDockState& state) {
    QMainWindow* main = MainOf(this);
    if (!main)
        return;
    // Bars first: where they float and whether they show, and their remembered places.
    for (const auto& info : state.m_arrBarInfo) {
        if (IsDockBarRecord(*info))
            continue;
        CControlBar* bar = GetControlBar(info->m_nBarID);
        QDockWidget* dock = DockOf(bar);
        // An unknown id gives a null bar and with it a null dock, so this test also guards the use
        // of bar.
        if (!dock || !bar->m_pDockContext)
            continue;
        // A record without docking data leaves the bar's remembered places as they are.
        if (info->m_bDocking) {
            bar->m_pDockContext->m_uMRUDockID = info->m_uMRUDockID;
            bar->m_pDockContext->m_rectMRUDockPos = info->m_rectMRUDockPos;
            bar->m_pDockContext->m_dwMRUFloatStyle = info->m_dwMRUFloatStyle;
            bar->m_pDockContext->m_ptMRUFloatPos = info->m_ptMRUFloatPos;
        }
        if (info->m_bFloating)
            FloatControlBar(bar, CPoint(info->m_pointPos.x, info->m_pointPos.y),
                            info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    }
    // Then each dock bar takes its bars in order: along the side within a row, a new row
    // beside the previous one.
    for (const auto& info : state.m_arrBarInfo) {
        if (!IsDockBarRecord(*info))
            continue;
        const Qt::DockWidgetArea area = AreaOfDockBar(info->m_nBarID);
        if (area == Qt::NoDockWidgetArea)
            continue;
        // Qt's split direction says where the second dock goes: along the edge for bars in one
        // row, across it to open the next row.
        const Qt::Orientation along = Horizontal(area) ? Qt::Horizontal : Qt::Vertical;
        const Qt::Orientation across = Horizontal(area) ? Qt::Vertical : Qt::Horizontal;
        QDockWidget* previous = nullptr;
        QDockWidget* rowFirst = nullptr;
        bool newRow = false;
        // For 10, 11, 0, 12, 0 the first bar is added to the side, 11 is split off 10 along the
        // edge, and 12 is split off 10, the first of its row, across it. The last 0 only sets
        // newRow, and no bar follows to use it.
        for (int id : info->m_arrBarID) {
            if (id == 0) {
                newRow = true;
                continue;
            }
            CControlBar* bar = GetControlBar(static_cast<UINT>(id));
            QDockWidget* dock = DockOf(bar);
            if (!dock)
                continue;
            // The bar's own record decides whether it floats: a dock bar may still list a bar that
            // floats now, and docking it here would undo the first pass.
            const CControlBarInfo* own = nullptr;
            for (const auto& other : state.m_arrBarInfo)
                if (!IsDockBarRecord(*other) && other->m_nBarID == static_cast<UINT>(id))
                    own = other.get();
            if (own && own->m_bFloating)
                continue;
            // A docked bar is left as it is: the toolkit hides and shows a dock told to dock
            // again, which laid the main window out and painted the bar anew on every open.
            if (dock->isFloating())
                dock->setFloating(false);
            // Tested before newRow, so a 0 in front of the first bar opens no empty row.
            if (!previous) {
                main->addDockWidget(area, dock, along);
                rowFirst = dock;
            } else if (newRow) {
                main->splitDockWidget(rowFirst, dock, across);
                rowFirst = dock;
            } else {
                main->splitDockWidget(previous, dock, along);
            }
            // Reached only for bars that were placed. A bar skipped above is no neighbour for the
            // next one and does not use up a pending row break.
            previous = dock;
            newRow = false;
            bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | AlignOfDockBar(info->m_nBarID);
            if (auto* sizing = dynamic_cast<CSizingControlBar*>(bar))
                sizing->ApplySizes();
        }
    }
    // Visibility comes last, because floating and docking above can show or hide a dock on their
    // own.
    for (const auto& info : state.m_arrBarInfo) {
        if (IsDockBarRecord(*info))
            continue;
        if (CControlBar* bar = GetControlBar(info->m_nBarID); bar && bar->m_pDockContext)
            ShowControlBar(bar, info->m_bVisible, FALSE);
    }
    auto memo = std::make_shared<DockMemo>();
    CopyState(state, memo->state);
    // The places were applied as this screen's, scaled already from the screen they were
    // stored for: handed back as that screen's, they would be scaled again at every open.
    memo->state.SetScreenSize(SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    // Taken once all passes are done, so it describes what the toolkit made of the state and not
    // what the state asked for.
    memo->signature = SignatureOf(m_listControlBars);
    m_dockMemo = memo;
}

// --- bars ------------------------------------------------------------------------------

CControlBar::CControlBar() = default;

// Covers a bar that goes without OnDestroy having run; OnDestroy clears m_pDockSite, and then
// there is nothing left to do here.
CControlBar::~CControlBar() {
    if (m_pDockSite)
        std::erase(m_pDockSite->m_listControlBars, this);
}

// Creates the bar's window and, in a frame with dock areas, docks it on the side its style names.
// It fails without a created parent, for a status bar outside a main window, and when no frame is
// found above the bar.
BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, Kind kind, const char16_t* title) {
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* main = MainOf(frame);
    // Without dock areas the bar is a plain child: a child frame lays its bars out around
    // its view, and a bar inside another bar is placed by that bar. Its commands still go
    // to the frame it sits in.
    const bool embedded = !main;
    if (!pParentWnd || !pParentWnd->m_hWnd || (embedded && kind == Kind::Status))
        return FALSE;
    // The site is the parent if that is a frame, else the nearest frame above it. Idle updates and
    // a tool bar's commands go there.
    CFrameWnd* site = frame;
    for (CWnd* w = pParentWnd->GetParent(); w && !site; w = w->GetParent())
        site = dynamic_cast<CFrameWnd*>(w);
    if (!site)
        return FALSE;
    RegisterBarClasses();
    // Only the bar's own style bits are kept. From the window styles just WS_VISIBLE is passed on
    // below, and the size starts at zero because a layout or the parent gives the bar its place.
    m_dwStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_FLOAT_MULTI |
                           CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED | CBRS_GRIPPER);
    m_pDockSite = site;
    const char16_t* cls = kind == Kind::Tool     ? kToolBarClass
                          : kind == Kind::Status ? kStatusBarClass
                                                 : kDockBarClass;
    if (!CWnd::CreateEx(0, cls, title, WS_CHILD | (dwStyle & WS_VISIBLE), 0, 0, 0, 0, pParentWnd->m_hWnd,
                        nID))
        return FALSE;
    // Only a frame's own bars are its control bars: two tool bars inside one bar may share
    // an id, and the frame must not find either by it.
    if (frame)
        frame->m_listControlBars.push_back(this);
    if (embedded)
        return TRUE;
    // A status bar has no dock and is already in place through its factory.
    if (QDockWidget* dock = DockOf(this)) {
        const Qt::DockWidgetArea area = AreaOfDockBar(DockBarOfAlign(m_dwStyle));
        main->addDockWidget(area, dock, Horizontal(area) ? Qt::Horizontal : Qt::Vertical);
        // Set after the dock has joined the layout, so that a bar created without WS_VISIBLE stays
        // hidden.
        dock->setVisible((dwStyle & WS_VISIBLE) != 0);
    }
    return TRUE;
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
    QDockWidget* dock = DockOf(this);
    if (!dock)
        return;
    // With no side allowed the dock is fixed where it stands.
    if (!m_dwDockStyle) {
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        return;
    }
    // A dock context marks the bar as dockable: dock states and signatures pass over bars that
    // have none.
    m_pDockContext = &m_dockContext;
    dock->setAllowedAreas(AreasOfStyle(m_dwDockStyle));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                      QDockWidget::DockWidgetClosable);
    // The connection holds the handle and not the object, since the dock is deleted later than the
    // bar's window. The bar is looked up anew at each signal, and the cast drops anything that is
    // not a control bar.
    const HWND self = m_hWnd;
    QObject::connect(dock, &QDockWidget::dockLocationChanged, dock, [self](Qt::DockWidgetArea area) {
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(self));
        // A signal without a real side gives id 0 and leaves the last remembered side in place.
        if (UINT id = DockBarOfArea(area); bar && id)
            bar->m_dockContext.m_uMRUDockID = id;
    });
}

// Gives the content a fixed least size. CaptionDock treats a minimum it did not set as the bar's
// own and leaves it alone. Only a floating dock is fitted around the content here; a docked one is
// sized by the frame's layout.
void CControlBar::FitDockTo(CSize size) {
    QWidget* content = WidgetOf(m_hWnd);
    if (!content)
        return;
    content->setMinimumSize(size.cx, size.cy);
    content->resize(size.cx, size.cy);
    if (QDockWidget* dock = DockOf(this); dock && dock->isFloating())
        dock->adjustSize();
}

// Reports the room for the caption and the width its text needs. Both stay 0 for tool bars, for
// bars without a dock and while no caption can be measured.
void CControlBar::GetCaptionWidths(int& room, int& text) const {
    room = text = 0;
    auto* dock = dynamic_cast<CaptionDock*>(DockOf(this));
    if (!dock)
        return;
    // Pending layout work is done now, or the caption would be measured at its old size.
    if (QLayout* layout = dock->layout())
        layout->activate();
    const QRect caption = dock->CaptionRect();
    if (!caption.isValid())
        return;
    room = caption.width();
    text = dock->CaptionWidth();
}

BOOL CControlBar::IsFloating() const {
    QDockWidget* dock = DockOf(this);
    return dock && dock->isFloating();
}

BOOL CControlBar::IsVisible() const {
    // isHidden asks whether the bar itself was hidden, so a bar in a frame that is not on screen
    // yet still counts as visible.
    if (QDockWidget* dock = DockOf(this))
        return !dock->isHidden();
    QWidget* w = WidgetOf(m_hWnd);
    return w && !w->isHidden();
}

// Answers the floating dock bar's id for a floating bar, its side's id for a docked one and 0 for
// a bar without a dock in a main window.
UINT CControlBar::GetDockBarID() const {
    QDockWidget* dock = DockOf(this);
    auto* main = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!dock || !main)
        return 0;
    if (dock->isFloating())
        return AFX_IDW_DOCKBAR_FLOAT;
    return DockBarOfArea(main->dockWidgetArea(dock));
}

BOOL CControlBar::GetFloatingRect(RECT* rect) const {
    QDockWidget* dock = DockOf(this);
    if (!dock || !dock->isFloating() || !rect)
        return FALSE;
    // The window frame is included, and the edges are turned into exclusive ones by adding 1.
    const QRect g = dock->frameGeometry();
    *rect = RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    return TRUE;
}

// A plain bar has no commands to update; tool bars and status bars override this.
void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IDLEUPDATECMDUI) {
        // Command states come from the frame that owns the bar, along the same route its
        // commands take: a main frame asks its active child (view, document, child frame)
        // and then itself and the application, as its menu does. Asking only the active
        // child would grey every button that the main frame or the application answers.
        if (CFrameWnd* frame = m_pDockSite; frame && IsVisible())
            OnUpdateCmdUI(frame, static_cast<BOOL>(wParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CControlBar::OnDestroy() {
    // The dock the bar stood in goes with it, or an empty dock would stay in the frame. It
    // leaves the frame's layout now: until it is deleted it would still hold its share of
    // the side it stood on.
    if (QDockWidget* dock = DockOf(this)) {
        if (auto* main = qobject_cast<QMainWindow*>(dock->parentWidget()))
            main->removeDockWidget(dock);
        // Deleted later, as this call may have started in one of the dock's own events.
        dock->deleteLater();
    }
    if (m_pDockSite)
        std::erase(m_pDockSite->m_listControlBars, this);
    // The frame may go before this object does.
    m_pDockSite = nullptr;
    CWnd::OnDestroy();
}

// --- tool bar ----------------------------------------------------------------------------

namespace {

// Null until the bar's window exists. The setters below then change only the records, and the
// widget is filled from them by a later Rebuild. The argument itself must not be null.
QToolBar* ToolBarOf(const CWnd* bar) {
    return qobject_cast<QToolBar*>(WidgetOf(bar->m_hWnd));
}

// Separators up to this width are drawn as the toolkit's line.
constexpr int kLineSeparatorWidth = 12;

// The buttons' prompts and tips come from the owner frame when they are wanted: hovering a
// button prompts its command, leaving it brings the idle prompt back, and a tip shows what
// the frame answers to TTN_NEEDTEXTW (nothing when it answers an empty text).
//
// The bar itself also hears the left button on its buttons, as a tool bar's window does (a
// bar that lets a button be dragged out needs the press and the moves); once the bar
// cancels the press (WM_CANCELMODE) the rest of it is swallowed, so no click follows.
class ToolButtonTips : public QObject {
public:
    // The tool bar is the parent, so the filter goes with it at the latest.
    ToolButtonTips(QObject* parent, HWND bar, HWND owner) : QObject(parent), m_bar(bar), m_owner(owner) {}

    // Reached through WM_CANCELMODE, often from inside a message that ForwardMouse is sending. It
    // lifts the button and marks it, and ForwardMouse reads the mark when the message returns.
    // Without a press it does nothing.
    void CancelPress() {
        if (m_pressed) {
            m_pressed->setDown(false);
            m_cancelled = m_pressed;
        }
    }

    // Watches the buttons that Rebuild installed it on. Returning true keeps an event from the
    // button; hover events are passed on so that the button still draws its hot look.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QToolButton*>(watched);
        QAction* action = button ? button->defaultAction() : nullptr;
        if (!action)
            return false;
        // Comes before the owner is checked: the bar hears the mouse even when its frame's window
        // is gone.
        if (bool swallow = false; ForwardMouse(button, event, swallow))
            return swallow;
        if (!IsWindow(m_owner))
            return false;
        const UINT id = action->data().toUInt();
        switch (event->type()) {
        case QEvent::Enter:
            if (id)
                SendMessage(m_owner, WM_SETMESSAGESTRING, id, 0);
            return false;
        case QEvent::Leave:
            SendMessage(m_owner, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
            AfxPopThreadTip(m_bar);
            return false;
        case QEvent::ToolTip: {
            // The owner answers either by pointing lpszText at a string or by writing into szText;
            // the pointer is read first.
            NMTTDISPINFOW info;
            info.hdr.hwndFrom = m_bar;
            info.hdr.idFrom = id;
            info.hdr.code = TTN_NEEDTEXTW;
            SendMessage(m_owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&info));
            const char16_t* text = info.lpszText ? info.lpszText : info.szText;
            const auto* help = static_cast<QHelpEvent*>(event);
            if (text && *text) {
                // Through the thread's tooltip when the program has one, else the toolkit's.
                const QPoint at = button->mapTo(WidgetOf(m_bar), QPoint(0, 0));
                // The button's rectangle in the bar's coordinates, since the tip belongs to the
                // bar's window.
                const RECT rect{at.x(), at.y(), at.x() + button->width(), at.y() + button->height()};
                if (!AfxShowThreadTip(m_bar, id, rect, text,
                                      POINT{help->globalPos().x(), help->globalPos().y()}))
                    QToolTip::showText(help->globalPos(), ToQString(text), button);
                event->accept();
            } else {
                QToolTip::hideText();
                event->ignore();
            }
            // True with or without a text, or the button would go on to show the toolkit's own
            // tip.
            return true;
        }
        default:
            return false;
        }
    }

private:
    // True for the left button's events, which go to the bar first; swallow says whether
    // the button must not see the event.
    bool ForwardMouse(QToolButton* button, QEvent* event, bool& swallow) {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        // A move event names no button of its own, so the held buttons are asked; a press or
        // release names the one that changed.
        const bool left =
            type == QEvent::MouseMove ? (e->buttons() & Qt::LeftButton) != 0 : e->button() == Qt::LeftButton;
        if (!left)
            return false;
        QWidget* barWidget = WidgetOf(m_bar);
        if (!barWidget)
            return false;
        const QPoint at = button->mapTo(barWidget, e->position().toPoint());
        // Each coordinate goes in as a signed 16-bit value, because a drag can leave the bar: -5
        // is packed as 0xFFFB and reads as -5 again when the receiver extends the sign.
        const LPARAM point = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(at.x())),
                                        static_cast<WORD>(static_cast<SHORT>(at.y())));
        if (type == QEvent::MouseButtonPress) {
            // Set before the message goes out, so that a cancel sent from its handler finds the
            // button. The mark of an earlier press is cleared at the same time.
            m_pressed = button;
            m_cancelled = nullptr;
            SendMessage(m_bar, WM_LBUTTONDOWN, MK_LBUTTON, point);
            // The bar may have cancelled the press while it handled the message; then the button
            // never sees it.
            swallow = m_cancelled == button;
            return true;
        }
        // Read before anything is sent. Moves after a cancel are not forwarded, while a move whose
        // own message cancels the press is swallowed too.
        const bool cancelled = m_cancelled == button;
        if (type == QEvent::MouseMove) {
            if (!cancelled)
                SendMessage(m_bar, WM_MOUSEMOVE, MK_LBUTTON, point);
            swallow = m_cancelled == button;
            return true;
        }
        // The press is over before the release is sent, so a cancel from that handler finds no
        // button. The local copy still tells whether the release must be swallowed.
        m_pressed = nullptr;
        m_cancelled = nullptr;
        if (!cancelled)
            SendMessage(m_bar, WM_LBUTTONUP, 0, point);
        swallow = cancelled;
        return true;
    }

    HWND m_bar;
    HWND m_owner;
    // Guarded pointers: a handler may rebuild the bar during a press, and the pointer to a deleted
    // button then becomes null.
    QPointer<QToolButton> m_pressed;
    QPointer<QToolButton> m_cancelled;
};

// Finds the bar's current filter by name. Rebuild takes the name from the old filter, so one that
// still waits for deletion is not found.
ToolButtonTips* TipsOf(QToolBar* bar) {
    return bar ? bar->findChild<ToolButtonTips*>(QStringLiteral("upexToolButtonTips"),
                                                 Qt::FindDirectChildrenOnly)
               : nullptr;
}

// Puts a command handler's answers on the button's action at once and keeps them, so that
// OnUpdateCmdUI can write them into the button record.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        if (m_action)
            m_action->setEnabled(bOn != FALSE);
        m_enabled = bOn;
    }
    void SetCheck(int nCheck) override {
        if (m_action) {
            m_action->setCheckable(true);
            m_action->setChecked(nCheck != 0);
        }
        m_check = nCheck;
    }
    void SetText(const char16_t* text) override {
        if (m_action)
            m_action->setText(ToQString(text ? text : u""));
    }
    QAction* m_action = nullptr;
    BOOL m_enabled = TRUE;
    // Stays -1 when the handler said nothing about a check mark, which leaves the recorded one
    // alone.
    int m_check = -1;
};

// The image of a list as a picture with its transparency.
QPixmap PixmapOf(HIMAGELIST list, int image) {
    QImage picture = ImageListPicture(list, image);
    return picture.isNull() ? QPixmap() : QPixmap::fromImage(std::move(picture));
}

// A button's picture whose disabled and hot looks are made the first time it is shown so: most
// buttons are never shown disabled, and none hot until the pointer comes. Each look, once
// made, is that of the picture the lists' pictures make.
class BarIconEngine : public QIconEngine {
public:
    BarIconEngine(QIcon normal, std::function<QImage()> disabled, std::function<QImage()> hot)
        : m_icon(std::move(normal)), m_disabled(std::move(disabled)), m_hot(std::move(hot)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return For(mode).pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        For(mode).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return For(mode).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return For(mode).availableSizes(mode, state);
    }
    // A copy takes over the makers that have not run yet and makes those looks for itself.
    QIconEngine* clone() const override { return new BarIconEngine(*this); }

private:
    BarIconEngine(const BarIconEngine&) = default;

    // Adds the asked look to the icon before it is used, once for each mode.
    QIcon& For(QIcon::Mode mode) {
        // For the other modes this refers to the hot maker, but the test below keeps it from
        // running.
        std::function<QImage()>& make = mode == QIcon::Disabled ? m_disabled : m_hot;
        if ((mode == QIcon::Disabled || mode == QIcon::Active) && make) {
            const QImage picture = make();
            // Cleared whether or not a picture came out, so a failed look is not tried at every
            // paint. QIcon then derives that look from the normal picture.
            make = nullptr;
            if (!picture.isNull())
                m_icon.addPixmap(QPixmap::fromImage(picture), mode);
        }
        return m_icon;
    }

    QIcon m_icon;
    std::function<QImage()> m_disabled;
    std::function<QImage()> m_hot;
};

// Takes the normal, disabled and hot lists in that order. Without a normal picture the icon stays
// empty, whatever the other lists hold.
QIcon IconOf(HIMAGELIST const* lists, int image) {
    QIcon normal;
    const QPixmap picture = PixmapOf(lists[0], image);
    if (picture.isNull())
        return normal;
    normal.addPixmap(picture, QIcon::Normal);
    auto later = [image](HIMAGELIST list) {
        // A missing list gives an empty maker, which the engine takes as nothing to make.
        return list ? ImageListPictureLater(list, image) : std::function<QImage()>();
    };
    return QIcon(new BarIconEngine(normal, later(lists[1]), later(lists[2])));
}

} // namespace

CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID, Kind::Tool);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID, Kind::Tool);
}

// Replaces all the buttons. Pictures are counted over the real buttons only: a button, a separator
// and a button get the images 0, -1 and 1.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button b;
        b.id = lpIDArray ? lpIDArray[i] : 0;
        b.style = b.id == ID_SEPARATOR ? TBBS_SEPARATOR : TBBS_BUTTON;
        b.image = b.id == ID_SEPARATOR ? -1 : image++;
        m_buttons.push_back(b);
    }
    Rebuild();
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    m_sizeButton = CSize(sizeButton.cx, sizeButton.cy);
    m_sizeImage = CSize(sizeImage.cx, sizeImage.cy);
    // Set here as well as in Rebuild, since a held layout puts the rebuild off.
    if (QToolBar* bar = ToolBarOf(this))
        bar->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    Rebuild();
}

BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell) {
    CBitmap* bitmap = CBitmap::FromHandle(hbmImageWell);
    BITMAP bm{};
    // The image width cuts the strip into pictures, so the sizes must be set before the bitmap.
    if (!bitmap || !bitmap->GetBitmap(&bm) || m_sizeImage.cx <= 0)
        return FALSE;
    // The strip's top-left pixel is its background, as the common controls take it.
    COLORREF background = CLR_INVALID;
    if (auto data = GdiLookupBitmap(hbmImageWell); data && !data->image.isNull())
        background = RgbToColor(data->image.pixel(0, 0));
    if (!m_ownImages.Create(m_sizeImage.cx, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 0) ||
        m_ownImages.Add(bitmap, background) < 0)
        return FALSE;
    // The handle still belongs to m_ownImages. Only the normal list is replaced; the disabled and
    // hot lists stay as they were given.
    m_lists[0] = m_ownImages.GetSafeHandle();
    RefreshIcons();
    return TRUE;
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) {
    CBitmap bitmap;
    HBITMAP h = LoadBitmapW(nullptr, MAKEINTRESOURCE(nIDResource));
    if (!h)
        return FALSE;
    // The local object now owns the bitmap and deletes it on return. That is in order because the
    // image list keeps its own copy of the pictures.
    bitmap.Attach(h);
    return SetBitmap(h);
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const ResToolBar* res = FindToolBarResource(nullptr, nIDResource);
    if (!res)
        return FALSE;
    // Each resource item is a command id or a separator, in the form SetButtons takes.
    std::vector<UINT> ids(res->items, res->items + res->count);
    if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
        return FALSE;
    // A button is 7 larger than its picture each way, so a 16 by 15 picture gives 23 by 22, the
    // sizes ResetToInitialState sets.
    SetSizes(CSize(res->width + 7, res->height + 7), CSize(res->width, res->height));
    return TRUE;
}

UINT CToolBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].id : 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<std::size_t>(i)].id == nIDFind)
            return i;
    return -1;
}

// Rebuild adds exactly one action per record, separators included, so a button's index is its
// action's index too. The rectangle stays empty for a bad index, without a widget, and while a
// held layout leaves the bar with fewer actions than records.
void CToolBar::GetItemRect(int nIndex, RECT* lpRect) const {
    *lpRect = RECT{};
    QToolBar* bar = ToolBarOf(this);
    if (!bar || nIndex < 0 || nIndex >= GetCount())
        return;
    const QList<QAction*> actions = bar->actions();
    if (nIndex >= actions.size())
        return;
    if (QWidget* w = bar->widgetForAction(actions[nIndex])) {
        const QRect g = w->geometry();
        *lpRect = RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    }
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].style : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // The record is changed even when the bar has no widget yet; Rebuild reads it later.
    m_buttons[static_cast<std::size_t>(nIndex)].style = nStyle;
    QToolBar* bar = ToolBarOf(this);
    if (!bar || nIndex >= bar->actions().size())
        return;
    QAction* action = bar->actions()[nIndex];
    action->setEnabled(!(nStyle & TBBS_DISABLED));
    if (nStyle & (TBBS_CHECKBOX | TBBS_CHECKED)) {
        action->setCheckable(true);
        action->setChecked((nStyle & TBBS_CHECKED) != 0);
    }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    nID = GetItemID(nIndex);
    nStyle = GetButtonStyle(nIndex);
    iImage = nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].image : -1;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Button& b = m_buttons[static_cast<std::size_t>(nIndex)];
    // A new picture or state of the same button changes that button only; a new command or
    // a separator's width needs the bar made again.
    const bool inPlace = b.id == nID && !(b.style & TBBS_SEPARATOR) && !(nStyle & TBBS_SEPARATOR);
    b.id = nID;
    b.style = nStyle;
    // For a separator this number is the width of the gap and not a picture.
    b.image = iImage;
    // While the layout is held, even a small change goes to Rebuild, which only notes that one is
    // due.
    if (inPlace && !m_holdLayout)
        RefreshButton(nIndex);
    else
        Rebuild();
}

// Brings one action into step with its record and leaves the rest of the bar as it is, so no
// layout is lost for a new picture or state.
void CToolBar::RefreshButton(int nIndex) {
    QToolBar* bar = ToolBarOf(this);
    if (!bar || nIndex < 0 || nIndex >= GetCount() || nIndex >= bar->actions().size())
        return;
    const Button& b = m_buttons[static_cast<std::size_t>(nIndex)];
    QAction* action = bar->actions()[nIndex];
    action->setIcon(IconOf(m_lists, b.image));
    action->setEnabled(!(b.style & TBBS_DISABLED));
    if (b.style & (TBBS_CHECKBOX | TBBS_CHECKED)) {
        action->setCheckable(true);
        action->setChecked((b.style & TBBS_CHECKED) != 0);
    }
}

// Both arguments are ignored: the toolkit's own size hint for the current buttons is the answer.
CSize CToolBar::CalcFixedLayout(BOOL, BOOL) {
    QToolBar* bar = ToolBarOf(this);
    if (!bar)
        return CSize(0, 0);
    const QSize size = bar->sizeHint();
    return CSize(size.width(), size.height());
}

int CToolBar::HitTest(CPoint point) const {
    for (int i = 0; i < GetCount(); ++i) {
        RECT r;
        GetItemRect(i, &r);
        // Right and bottom are outside: with buttons at 0 to 23 and 23 to 46, x = 23 belongs to
        // the second. An item without a rectangle is never hit.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return i;
    }
    return -1;
}

// Lets a caller change many buttons for the price of one rebuild: the requests made while holding
// are gathered in m_layoutPending and served at the release. A release with nothing pending does
// nothing.
void CToolBar::HoldButtonLayout(bool hold) {
    m_holdLayout = hold;
    if (!hold && m_layoutPending)
        Rebuild();
}

void CToolBar::ResetToInitialState() {
    m_buttons.clear();
    m_sizeButton = CSize(23, 22);
    m_sizeImage = CSize(16, 15);
    m_ownImages.DeleteImageList();
    // All three handles are dropped; the first may belong to the list just deleted.
    for (HIMAGELIST& list : m_lists)
        list = nullptr;
    // Cleared before Rebuild, which would otherwise only note the request.
    m_holdLayout = false;
    m_layoutPending = false;
    Rebuild();
}

void CToolBar::SetButtonText(int nIndex, const char16_t* lpszText) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // Kept in the record so that the next Rebuild gives the new action the same text.
    m_buttons[static_cast<std::size_t>(nIndex)].text = lpszText ? lpszText : u"";
    QToolBar* bar = ToolBarOf(this);
    if (bar && nIndex < bar->actions().size())
        bar->actions()[nIndex]->setText(ToQString(m_buttons[static_cast<std::size_t>(nIndex)].text));
}

// Empties the tool bar and makes it again from the button records, with a new event filter.
// Everything that reaches an action by index relies on the one action per record made here.
void CToolBar::Rebuild() {
    if (m_holdLayout) {
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    QToolBar* bar = ToolBarOf(this);
    if (!bar)
        return;
    // Counts the rebuilds that really touched the widget, not those put off or made without one.
    ++m_rebuildCount;
    bar->clear();
    bar->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    const HWND owner = m_pDockSite ? m_pDockSite->m_hWnd : nullptr;
    // The old filter may be the one whose event led here: it goes when control is back in
    // the loop.
    if (ToolButtonTips* old = TipsOf(bar)) {
        // Without its name TipsOf no longer finds the old filter while it waits to be deleted.
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto* tips = new ToolButtonTips(bar, m_hWnd, owner);
    tips->setObjectName(QStringLiteral("upexToolButtonTips"));
    for (const Button& b : m_buttons) {
        if (b.style & TBBS_SEPARATOR) {
            // A wide separator or one that holds a control's place is a gap of its width;
            // the others are the toolkit's line.
            if (b.image > kLineSeparatorWidth || b.id != ID_SEPARATOR) {
                auto* gap = new QWidget(bar);
                // A separator's image is its width: 20 makes a gap of 20 and 8 the toolkit's line.
                // A separator with a command id is a gap at any width, and a negative one counts
                // as 0.
                gap->setFixedSize(std::max(b.image, 0), 1);
                // The gap takes an action like a button does, which keeps actions and records in
                // step, and carries the id of the control it makes room for.
                bar->addWidget(gap)->setData(static_cast<uint>(b.id));
            } else {
                bar->addSeparator();
            }
            continue;
        }
        QAction* action = bar->addAction(ToQString(b.text));
        action->setData(static_cast<uint>(b.id));
        if (QWidget* button = bar->widgetForAction(action))
            button->installEventFilter(tips);
        // Copied because the record may be changed or gone by the time of the click.
        const UINT id = b.id;
        QObject::connect(action, &QAction::triggered, bar, [owner, id] {
            // The command is posted, so its handler runs after the click has been dealt with and
            // may rebuild the bar. The frame is looked up by handle, as it may have gone.
            if (CWnd* frame = CWnd::FromHandle(owner))
                frame->PostMessage(WM_COMMAND, id, 0);
        });
        if (b.style & TBBS_DISABLED)
            action->setEnabled(false);
    }
    RefreshIcons();
}

void CToolBar::RefreshIcons() {
    QToolBar* bar = ToolBarOf(this);
    if (!bar)
        return;
    // Without a normal image list the buttons show their texts, so they are not left blank.
    bar->setToolButtonStyle(m_lists[0] ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    const QList<QAction*> actions = bar->actions();
    for (int i = 0; i < GetCount() && i < actions.size(); ++i) {
        const Button& b = m_buttons[static_cast<std::size_t>(i)];
        if (!(b.style & TBBS_SEPARATOR))
            actions[i]->setIcon(IconOf(m_lists, b.image));
    }
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    QToolBar* bar = ToolBarOf(this);
    if (!bar || !pTarget)
        return;
    const QList<QAction*> actions = bar->actions();
    for (int i = 0; i < GetCount() && i < actions.size(); ++i) {
        Button& b = m_buttons[static_cast<std::size_t>(i)];
        if (b.style & TBBS_SEPARATOR)
            continue;
        // A fresh object for each button, so one command's answers do not carry over to the next.
        CToolCmdUI state;
        state.m_nID = b.id;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(GetCount());
        state.m_pOther = this;
        state.m_action = actions[i];
        state.DoUpdate(pTarget, bDisableIfNoHndler);
        // The answers go back into the record, where GetButtonStyle and a later Rebuild read them.
        // The check mark is written only if the handler set one.
        b.style = (b.style & ~TBBS_DISABLED) | (state.m_enabled ? 0 : TBBS_DISABLED);
        if (state.m_check >= 0)
            b.style = (b.style & ~TBBS_CHECKED) | (state.m_check ? TBBS_CHECKED : 0);
    }
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Index of the list to replace: 0 normal, 1 disabled, 2 hot. The cases that set no index
    // return on their own.
    int which = -1;
    switch (message) {
    case TB_SETIMAGELIST:
        which = 0;
        break;
    case TB_SETDISABLEDIMAGELIST:
        which = 1;
        break;
    case TB_SETHOTIMAGELIST:
        which = 2;
        break;
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(m_lists[0]);
    case TB_GETDISABLEDIMAGELIST:
        return reinterpret_cast<LRESULT>(m_lists[1]);
    case WM_CANCELMODE:
        // Only marks the press; the message still goes on to the base class.
        if (ToolButtonTips* tips = TipsOf(ToolBarOf(this)))
            tips->CancelPress();
        return CControlBar::WindowProc(message, wParam, lParam);
    default:
        return CControlBar::WindowProc(message, wParam, lParam);
    }
    // The old list is handed back to the sender, as the message promises. The bar just keeps the
    // handle it was given.
    HIMAGELIST previous = m_lists[which];
    m_lists[which] = reinterpret_cast<HIMAGELIST>(lParam);
    RefreshIcons();
    return reinterpret_cast<LRESULT>(previous);
}

// --- status bar --------------------------------------------------------------------------

namespace {

QStatusBar* StatusOf(const CWnd* bar) {
    return qobject_cast<QStatusBar*>(WidgetOf(bar->m_hWnd));
}

// Turns a handler's answers into pane styles and text. The bar must be set before DoUpdate runs,
// since each answer goes through it.
class CStatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        UINT style = m_bar->GetPaneStyle(static_cast<int>(m_nIndex));
        m_bar->SetPaneStyle(static_cast<int>(m_nIndex), bOn ? style & ~SBPS_DISABLED : style | SBPS_DISABLED);
    }
    void SetText(const char16_t* text) override { m_bar->SetPaneText(static_cast<int>(m_nIndex), text); }
    // A status pane has no check mark, so a checked one is drawn raised.
    void SetCheck(int nCheck) override {
        UINT style = m_bar->GetPaneStyle(static_cast<int>(m_nIndex));
        m_bar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? style | SBPS_POPOUT : style & ~SBPS_POPOUT);
    }
    CStatusBar* m_bar = nullptr;
};

} // namespace

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID, Kind::Status);
}

// Replaces all the panes. An indicator takes its text from the string of the same id and is made
// as wide as that text; a separator has neither.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    m_panes.clear();
    QStatusBar* bar = StatusOf(this);
    // Before the window exists the widths are measured in the default font.
    const QFontMetrics metrics(bar ? bar->font() : QFont());
    for (int i = 0; i < nIDCount; ++i) {
        Pane p;
        p.id = lpIDArray ? lpIDArray[i] : 0;
        if (p.id != ID_SEPARATOR) {
            char16_t text[256];
            if (LoadStringW(nullptr, p.id, text, 256) <= 0)
                return FALSE;
            p.text = text;
            p.width = metrics.horizontalAdvance(ToQString(p.text));
        } else if (i == 0) {
            // A separator in first place becomes the borderless pane that takes the free width;
            // one further on keeps the plain pane defaults.
            p.style = SBPS_NOBORDERS | SBPS_STRETCH;
        }
        m_panes.push_back(p);
    }
    Rebuild();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<std::size_t>(i)].id == nIDFind)
            return i;
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].id : 0;
}

void CStatusBar::GetItemRect(int nIndex, RECT* lpRect) const {
    *lpRect = RECT{};
    QStatusBar* bar = StatusOf(this);
    if (!bar || nIndex < 0 || nIndex >= GetCount())
        return;
    const auto labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // Labels are known by the index Rebuild gave them. The loop runs to the end and the last match
    // counts, as labels already replaced can still be children until the event loop deletes them.
    for (QLabel* label : labels)
        if (label->property("pane").toInt() == nIndex) {
            const QRect g = label->geometry();
            *lpRect = RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
        }
}

BOOL CStatusBar::SetPaneText(int nIndex, const char16_t* lpszNewText, BOOL) {
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    // The text is kept even when the pane is disabled and shows none, so it is there again once
    // the pane is enabled.
    m_panes[static_cast<std::size_t>(nIndex)].text = lpszNewText ? lpszNewText : u"";
    Show(nIndex);
    return TRUE;
}

std::u16string CStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].text
                                              : std::u16string();
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& p = m_panes[static_cast<std::size_t>(nIndex)];
    p.id = nID;
    p.style = nStyle;
    p.width = cxWidth;
    Show(nIndex);
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    nID = GetItemID(nIndex);
    nStyle = GetPaneStyle(nIndex);
    cxWidth = nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].width : 0;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    // Idle updates come here over and over; an unchanged style returns before any label is
    // touched.
    if (nIndex < 0 || nIndex >= GetCount() || m_panes[static_cast<std::size_t>(nIndex)].style == nStyle)
        return;
    m_panes[static_cast<std::size_t>(nIndex)].style = nStyle;
    Show(nIndex);
}

// Drops the old labels and makes one per pane, tagged with its index so that Show and GetItemRect
// can find it.
void CStatusBar::Rebuild() {
    QStatusBar* bar = StatusOf(this);
    if (!bar)
        return;
    for (QLabel* label : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        bar->removeWidget(label);
        label->deleteLater();
    }
    for (int i = 0; i < GetCount(); ++i) {
        auto* label = new QLabel(bar);
        label->setProperty("pane", i);
        const bool stretch = (m_panes[static_cast<std::size_t>(i)].style & SBPS_STRETCH) != 0;
        // Stretching panes fill the left part, where the toolkit's temporary messages may cover
        // them; the others are permanent widgets at the right.
        if (stretch)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
        Show(i);
    }
}

// Brings the label of one pane into step with its record. The index must be valid, as it is not
// checked here.
void CStatusBar::Show(int index) {
    QStatusBar* bar = StatusOf(this);
    if (!bar)
        return;
    const Pane& p = m_panes[static_cast<std::size_t>(index)];
    // All matches are updated, not just the first: a label that Rebuild has replaced may still be
    // among the children with the same index.
    for (QLabel* label : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->property("pane").toInt() != index)
            continue;
        // A disabled pane shows no text, as the platform's status bar does.
        label->setText((p.style & SBPS_DISABLED) ? QString() : ToQString(p.text));
        // A fixed pane gets 8 pixels beyond its text or set width, so a width of 40 gives at least
        // 48. The stretching pane takes whatever is left.
        if (!(p.style & SBPS_STRETCH))
            label->setMinimumWidth(p.width + 8);
        label->setFrameShape((p.style & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel);
        label->setFrameShadow((p.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken);
    }
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = m_panes[static_cast<std::size_t>(i)].id;
        // Separators carry no command, so no handler is asked about them.
        if (id == ID_SEPARATOR)
            continue;
        CStatusCmdUI state;
        state.m_bar = this;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(GetCount());
        state.m_pOther = this;
        // Panes are shown by default: no handler does not mean disabled.
        state.DoUpdate(pTarget, FALSE);
    }
    (void)bDisableIfNoHndler;
}

// --- resizable docking bar -----------------------------------------------------------------

CSizingControlBar::~CSizingControlBar() = default;

BOOL CSizingControlBar::Create(const char16_t* lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL,
                               UINT nID, DWORD dwStyle) {
    // The sizes are in place before the window is made, and all three start the same until
    // LoadState reads others.
    m_szHorz = m_szVert = m_szFloat = sizeDefault;
    if (!CreateBar(pParentWnd, dwStyle, nID, Kind::Docking, lpszWindowName))
        return FALSE;
    // Needs the dock that CreateBar has just made; without one it does nothing.
    ApplySizes();
    return TRUE;
}

namespace {

// One section per bar: the profile name "Main" and id 150 give "Main-SCBar-150". The suffix is
// plain ASCII, so widening it character by character is exact.
std::u16string SizingSection(const char16_t* profileName, int id) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "-SCBar-%d", id);
    std::u16string section = profileName ? profileName : u"";
    for (const char* c = buffer; *c; ++c)
        section.push_back(static_cast<char16_t>(*c));
    return section;
}

} // namespace

// Meant for after Create, since the control id is part of the section name. The current sizes
// serve as fallbacks, so an entry that was never stored changes nothing.
BOOL CSizingControlBar::LoadState(const char16_t* lpszProfileName) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    const std::u16string section = SizingSection(lpszProfileName, GetDlgCtrlID());
    auto get = [&](const char16_t* entry, LONG fallback) {
        // Passing through int first keeps a stored negative number negative where LONG is wider
        // than int.
        return static_cast<LONG>(static_cast<int>(app->GetProfileInt(section.c_str(), entry, fallback)));
    };
    m_szHorz = CSize(get(u"sizeHorzCX", m_szHorz.cx), get(u"sizeHorzCY", m_szHorz.cy));
    m_szVert = CSize(get(u"sizeVertCX", m_szVert.cx), get(u"sizeVertCY", m_szVert.cy));
    m_szFloat = CSize(get(u"sizeFloatCX", m_szFloat.cx), get(u"sizeFloatCY", m_szFloat.cy));
    ApplySizes();
    return TRUE;
}

BOOL CSizingControlBar::SaveState(const char16_t* lpszProfileName) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    const std::u16string section = SizingSection(lpszProfileName, GetDlgCtrlID());
    const std::pair<const char16_t*, LONG> values[] = {
        {u"sizeHorzCX", m_szHorz.cx}, {u"sizeHorzCY", m_szHorz.cy},   {u"sizeVertCX", m_szVert.cx},
        {u"sizeVertCY", m_szVert.cy}, {u"sizeFloatCX", m_szFloat.cx}, {u"sizeFloatCY", m_szFloat.cy}};
    bool ok = true;
    for (const auto& [entry, value] : values)
        ok = app->WriteProfileInt(section.c_str(), entry, value) && ok;
    return ok;
}

// Gives the dock the size kept for its present state: the floating size, or one measure of the
// docked size. A bar without a dock in a main window is left alone.
void CSizingControlBar::ApplySizes() {
    QDockWidget* dock = DockOf(this);
    auto* main = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!dock || !main)
        return;
    if (dock->isFloating()) {
        dock->resize(m_szFloat.cx, m_szFloat.cy);
        return;
    }
    const Qt::DockWidgetArea area = main->dockWidgetArea(dock);
    // On the top or bottom side only the height is the bar's to choose, on the left or right only
    // the width; the other measure comes from the side. A horizontal size of 300 by 120 therefore
    // asks for a height of 120.
    if (Horizontal(area))
        main->resizeDocks({dock}, {m_szHorz.cy}, Qt::Vertical);
    else
        main->resizeDocks({dock}, {m_szVert.cx}, Qt::Horizontal);
}
