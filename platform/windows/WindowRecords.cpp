// The records behind window handles, the plain window's widget, painting into the toolkit's
// backing store and the window's own scroll bars.
#include "platform/qt/QtWindow.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"
#include "platform/qt/QtDrawing.h"
#include "platform/system/Utf.h"

#include <QApplication>
#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace winqt {

namespace {

struct Registry {
    std::map<std::uintptr_t, std::unique_ptr<WindowRecord>> records; // by handle, in creation order
    std::unordered_map<const QWidget*, HWND> byWidget;
    std::vector<HWND> zOrder;      // top-level windows, the most recently raised first
    std::uintptr_t next = 0x10000; // handles never come back, and never look like HWND_TOP & co.
};

Registry& Reg() {
    // The records belong to the interface thread; other threads ask IsLiveHandle or post.
    assert(!QCoreApplication::instance() || OnUserInterfaceThread());
    static auto* registry = new Registry;
    return *registry;
}

// Handles that live, readable from any thread (IsWindow).
std::mutex g_liveLock;
std::unordered_set<std::uintptr_t>& Live() {
    static auto* live = new std::unordered_set<std::uintptr_t>;
    return *live;
}

std::uintptr_t Key(HWND h) {
    return reinterpret_cast<std::uintptr_t>(h);
}

} // namespace

WindowRecord* Record(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    auto& records = Reg().records;
    auto it = records.find(Key(hWnd));
    return it == records.end() ? nullptr : it->second.get();
}

WindowRecord* RecordOf(const CWnd* wnd) {
    return wnd ? Record(wnd->m_hWnd) : nullptr;
}

WindowRecord* RecordOfWidget(const QWidget* widget) {
    auto& byWidget = Reg().byWidget;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = byWidget.find(w);
        if (it != byWidget.end())
            return Record(it->second);
    }
    return nullptr;
}

WindowRecord* RecordOfWidgetExact(const QWidget* widget) {
    auto& byWidget = Reg().byWidget;
    auto it = byWidget.find(widget);
    return it == byWidget.end() ? nullptr : Record(it->second);
}

QWidget* WidgetOf(HWND hWnd) {
    WindowRecord* r = Record(hWnd);
    return r ? r->widget.data() : nullptr;
}

bool IsLiveHandle(HWND hWnd) {
    std::lock_guard<std::mutex> guard(g_liveLock);
    return Live().count(Key(hWnd)) != 0;
}

WindowRecord& NewRecord(CWnd* wnd) {
    Registry& reg = Reg();
    auto record = std::make_unique<WindowRecord>();
    record->handle = reinterpret_cast<HWND>(reg.next++);
    record->wnd = wnd;
    WindowRecord& r = *record;
    reg.records.emplace(Key(r.handle), std::move(record));
    {
        std::lock_guard<std::mutex> guard(g_liveLock);
        Live().insert(Key(r.handle));
    }
    return r;
}

void BindWidget(WindowRecord& record, QWidget* widget) {
    record.widget = widget;
    Reg().byWidget[widget] = record.handle;
}

void UnbindWidget(WindowRecord& record) {
    if (record.widget)
        Reg().byWidget.erase(record.widget.data());
}

namespace {

std::vector<HWND>& ZOrder() {
    return Reg().zOrder;
}

// Handles grow with creation, so a list kept sorted by handle is in creation order.
bool Earlier(HWND a, HWND b) {
    return Key(a) < Key(b);
}

void InsertInOrder(std::vector<HWND>& list, HWND h) {
    auto at = std::lower_bound(list.begin(), list.end(), h, Earlier);
    if (at == list.end() || *at != h)
        list.insert(at, h);
}

void EraseFrom(std::vector<HWND>& list, HWND h) {
    auto at = std::lower_bound(list.begin(), list.end(), h, Earlier);
    if (at != list.end() && *at == h)
        list.erase(at);
}

// A window's place in the family lists: moves it from the list of its old parent (or owner)
// to the new one's.
using FamilyList = std::vector<HWND> WindowRecord::*;
void Relink(WindowRecord& record, HWND WindowRecord::*link, FamilyList list, HWND to) {
    if (WindowRecord* old = Record(record.*link))
        EraseFrom(old->*list, record.handle);
    record.*link = to;
    if (WindowRecord* now = Record(to))
        InsertInOrder(now->*list, record.handle);
}

// The windows of a family list that live and still are (or still are not) child windows: a
// style change can take a window out of its family without a new parent or owner.
std::vector<HWND> LiveMembers(HWND family, FamilyList list, bool children) {
    std::vector<HWND> live;
    if (WindowRecord* f = Record(family)) {
        for (HWND h : f->*list)
            if (WindowRecord* r = Record(h); r && r->IsChild() == children)
                live.push_back(h);
    }
    return live;
}

} // namespace

void LinkParent(WindowRecord& record, HWND parent) {
    Relink(record, &WindowRecord::parent, &WindowRecord::children, parent);
}

void LinkOwner(WindowRecord& record, HWND owner) {
    Relink(record, &WindowRecord::owner, &WindowRecord::owned, owner);
}

std::vector<HWND> ChildrenOf(HWND parent) {
    return LiveMembers(parent, &WindowRecord::children, true);
}

std::vector<HWND> OwnedBy(HWND owner) {
    return LiveMembers(owner, &WindowRecord::owned, false);
}

HWND ChildWithId(HWND parent, UINT id) {
    if (WindowRecord* p = Record(parent)) {
        for (HWND h : p->children)
            if (WindowRecord* r = Record(h); r && r->IsChild() && r->id == id)
                return h;
    }
    return nullptr;
}

HWND NextChild(HWND child, bool forward) {
    WindowRecord* r = Record(child);
    WindowRecord* p = r ? Record(r->parent) : nullptr;
    if (!p)
        return nullptr;
    const std::vector<HWND>& list = p->children;
    auto at = std::lower_bound(list.begin(), list.end(), child, Earlier);
    if (at == list.end() || *at != child)
        return nullptr;
    auto live = [](HWND h) {
        WindowRecord* s = Record(h);
        return s && s->IsChild();
    };
    if (forward) {
        for (auto k = at + 1; k != list.end(); ++k)
            if (live(*k))
                return *k;
    } else {
        for (auto k = at; k != list.begin();)
            if (live(*--k))
                return *k;
    }
    return nullptr;
}

void DeleteRecord(HWND hWnd) {
    Registry& reg = Reg();
    auto it = reg.records.find(Key(hWnd));
    if (it == reg.records.end())
        return;
    for (auto w = reg.byWidget.begin(); w != reg.byWidget.end();) {
        if (w->second == hWnd)
            w = reg.byWidget.erase(w);
        else
            ++w;
    }
    {
        std::lock_guard<std::mutex> guard(g_liveLock);
        Live().erase(Key(hWnd));
    }
    std::vector<HWND>& order = ZOrder();
    order.erase(std::remove(order.begin(), order.end(), hWnd), order.end());
    WindowRecord& r = *it->second;
    if (WindowRecord* p = Record(r.parent))
        EraseFrom(p->children, hWnd);
    if (WindowRecord* o = Record(r.owner))
        EraseFrom(o->owned, hWnd);
    reg.records.erase(it);
}

std::vector<HWND> TopLevelZOrder() {
    std::vector<HWND>& order = ZOrder();
    order.erase(std::remove_if(order.begin(), order.end(), [](HWND h) { return !Record(h); }), order.end());
    return order;
}

void RaiseTopLevel(HWND hWnd) {
    std::vector<HWND>& order = ZOrder();
    order.erase(std::remove(order.begin(), order.end(), hWnd), order.end());
    order.insert(order.begin(), hWnd);
}

void LowerTopLevel(HWND hWnd) {
    std::vector<HWND>& order = ZOrder();
    order.erase(std::remove(order.begin(), order.end(), hWnd), order.end());
    order.push_back(hWnd);
}

std::vector<HWND> AllHandles() {
    std::vector<HWND> handles;
    for (const auto& [key, record] : Reg().records)
        handles.push_back(record->handle);
    return handles;
}

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString ToQString(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

std::u16string FromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

// ---- Plain windows -------------------------------------------------------------------

PlatformWidget::PlatformWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

namespace {

// Toolkit paint events running now: a synchronous repaint asked inside one would recurse.
int g_paintEvents = 0;

// The pixels of `whole` under `area`, shared, with the area's top-left corner at (0, 0); null
// when the area does not start inside the image or the image is not of 32-bit pixels at one
// pixel a unit. The part past the image's right or bottom edge is left out. An opaque
// window's premultiplied pixels are laid out as plain ones with a full alpha, which is all
// the device contexts write.
std::shared_ptr<QImage> SharedPart(const QImage& whole, const QRect& area) {
    if ((whole.format() != QImage::Format_RGB32 && whole.format() != QImage::Format_ARGB32_Premultiplied) ||
        whole.devicePixelRatio() != 1.0 || !whole.rect().contains(area.topLeft()))
        return nullptr;
    const QRect part = area & whole.rect();
    // Through the constant bits: a writable pointer would give the backing store a copy of
    // its own should the image be shared, and the screen would no longer show what is drawn.
    auto* bits = const_cast<uchar*>(whole.constBits()) + part.top() * whole.bytesPerLine() +
                 part.left() * static_cast<qsizetype>(sizeof(QRgb));
    return std::make_shared<QImage>(bits, part.width(), part.height(), whole.bytesPerLine(),
                                    QImage::Format_RGB32);
}

QColor ClassColour(const WindowRecord& record) {
    COLORREF c = BrushPaintColour(record.background);
    if (c == CLR_INVALID)
        c = RGB(255, 255, 255);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// WM_PAINT for the area the surface shows. A handler that never validated would be asked
// again and again, and so would one that invalidates on every paint: what they left is
// dropped. A handler that validated and then asked for more (a palette remap, a pass that
// could not draw) gets one more paint.
void DeliverPaint(WindowRecord& record) {
    const HWND handle = record.handle;
    const QRegion paintable = record.paintable;
    record.painting = true;
    record.validatedInPaint = false;
    Deliver(record, WM_PAINT, 0, 0);
    if (WindowRecord* r = Record(handle)) {
        r->painting = false;
        const bool again = !r->invalid.isEmpty() && r->validatedInPaint && !r->invalidatedInLastPaint;
        r->invalidatedInLastPaint = again;
        if (!again)
            r->invalid -= paintable;
        if (r->invalid.isEmpty())
            r->eraseNeeded = false;
        else
            RequestPaint(*r, r->invalid);
    }
}

} // namespace

void PlatformWidget::paintEvent(QPaintEvent* event) {
    WindowRecord* record = RecordOfWidgetExact(this);
    if (!record)
        return;
    const HWND handle = record->handle;
    const QRect client = record->ClientRectInWidget();
    ++g_paintEvents;
    QPainter painter(this);
    // The paint lands in the backing store of the top-level window when the toolkit paints
    // there (its device is then an image, with this widget at -offset); rendered elsewhere (a
    // grab, a print of the widget) it goes through a scratch image of the client area.
    QPoint offset;
    const QPaintDevice* device = redirected(&offset);
    QRegion asked = event->region() & client;
    std::shared_ptr<QImage> surface;
    if (device && device->devType() == QInternal::Image) {
        surface = SharedPart(*static_cast<const QImage*>(device), client.translated(-offset));
        // The toolkit leaves out what opaque children cover; drawn pixels bypass its clip.
        if (surface && painter.paintEngine()) {
            const QRegion system = painter.paintEngine()->systemClip();
            if (!system.isEmpty())
                asked &= system.translated(offset);
        }
    }
    const bool scratch = !surface && !client.isEmpty();
    if (scratch) {
        surface = std::make_shared<QImage>(client.size(), QImage::Format_RGB32);
        surface->fill(ClassColour(*record));
    }
    if (surface && !asked.isEmpty()) {
        const QRegion area = asked.translated(-client.topLeft());
        // What the toolkit asks beyond the window's own invalid area (shown, uncovered,
        // captured) has lost its pixels, background and all.
        if (!area.subtracted(record->invalid).isEmpty())
            record->eraseNeeded = true;
        record->invalid += area;
        record->paintSurface = surface;
        record->paintable = area;
        DeliverPaint(*record);
        record = Record(handle);
        if (record) {
            record->paintSurface.reset();
            record->paintable = QRegion();
        }
    }
    if (record && scratch) {
        painter.setClipRegion(asked);
        painter.drawImage(client.topLeft(), *surface);
    }
    // Borders (WS_BORDER, client edge) are drawn in the frame around the client area.
    if (record && client.topLeft() != QPoint(0, 0)) {
        painter.setClipRegion(event->region().subtracted(QRegion(client)));
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    --g_paintEvents;
}

QRect WindowRecord::ClientRectInWidget() const {
    if (!widget)
        return {};
    if (clientRect)
        return clientRect();
    QRect r = widget->rect();
    if (!native) {
        int border = (style & WS_BORDER) || (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) ? 1 : 0;
        if (exStyle & WS_EX_CLIENTEDGE)
            border = 2;
        r.adjust(border, border, -border, -border);
    }
    int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (vert.shown)
        r.setRight(r.right() - extent);
    if (horz.shown)
        r.setBottom(r.bottom() - extent);
    if (r.width() < 0)
        r.setWidth(0);
    if (r.height() < 0)
        r.setHeight(0);
    return r;
}

void RequestPaint(WindowRecord& record, const QRegion& area) {
    if (record.widget && !record.selfPainting && !area.isEmpty())
        record.widget->update(area.translated(record.ClientOrigin()));
}

void PaintNow(WindowRecord& record) {
    if (record.selfPainting || record.painting || record.invalid.isEmpty() || record.destroying ||
        !record.widget)
        return;
    const QWindow* top = record.widget->window()->windowHandle();
    if (record.widget->isVisible() && top && top->isExposed()) {
        if (record.redrawOff)
            return;
        const QRegion area = record.invalid.translated(record.ClientOrigin());
        if (g_paintEvents > 0)
            record.widget->repaint(area);
        else
            record.widget->repaint(area);
        return;
    }
    // Out of sight (or not yet on the screen) the window paints at once all the same, into
    // nothing that shows, so that what waits on its paint (a layout made there, a pressed
    // button's step, the invalid area emptied) happens as it would on screen; the screen
    // gets its own paint when it shows the window.
    // A handler that asks for one more paint gets it at once, as in sight it would next.
    const HWND handle = record.handle;
    for (WindowRecord* r = &record; r && !r->invalid.isEmpty();) {
        r->paintable = r->invalid;
        DeliverPaint(*r);
        r = Record(handle);
        if (!r)
            break;
        r->paintable = QRegion();
        if (!r->invalidatedInLastPaint)
            break;
    }
}

bool OpenScreenSurface(WindowRecord& record, ScreenSurface& surface) {
    QWidget* widget = record.widget;
    if (!widget || record.selfPainting || !widget->isVisible() || record.redrawOff)
        return false;
    QWidget* top = widget->window();
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || !top->windowHandle())
        return false;
    const QRect client = record.ClientRectInWidget();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    auto image = SharedPart(*static_cast<QImage*>(device), client.translated(at));
    if (!image)
        return false;
    // What shows of the client area: covered neither by other windows nor by its children.
    QRegion visible = widget->visibleRegion() & client;
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible())
            visible -= w->geometry();
    }
    surface.image = std::move(image);
    surface.visible = visible.translated(-client.topLeft());
    surface.top = top;
    surface.topRegion = visible.translated(at);
    store->beginPaint(surface.topRegion);
    return true;
}

void CloseScreenSurface(ScreenSurface& surface, bool drawn) {
    QWidget* top = surface.top;
    if (!top || !surface.image)
        return;
    surface.image.reset();
    if (QBackingStore* store = top->backingStore()) {
        store->endPaint();
        if (drawn && top->windowHandle())
            store->flush(surface.topRegion, top->windowHandle());
    }
}

// ---- Scroll bars ---------------------------------------------------------------------

void SendScroll(HWND handle, bool vertical, UINT code, int pos);

namespace {

void ApplyScrollState(ScrollBarState& s) {
    if (!s.bar)
        return;
    const SCROLLINFO& i = s.info;
    int page = static_cast<int>(i.nPage);
    int maxPos = i.nMax - std::max(page - 1, 0);
    QSignalBlocker block(s.bar);
    s.bar->setRange(i.nMin, std::max(i.nMin, maxPos));
    s.bar->setPageStep(std::max(page, 1));
    s.bar->setSingleStep(1);
    if (!s.tracking)
        s.bar->setSliderPosition(i.nPos);
    s.bar->setValue(i.nPos);
    s.bar->setEnabled(s.enabled && maxPos > i.nMin);
    s.bar->setVisible(s.shown);
}

} // namespace

UINT ScrollCodeOfSliderAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

ScrollBarState& ScrollState(WindowRecord& record, bool vertical) {
    return vertical ? record.vert : record.horz;
}

// Releasing the mouse over the bar ends a scroll, whatever part was pressed.
class ScrollEndFilter : public QObject {
public:
    ScrollEndFilter(HWND handle, bool vertical, QObject* parent)
        : QObject(parent), m_handle(handle), m_vertical(vertical) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // After the bar's own handling of the release (which reports a dragged thumb's end).
        if (event->type() == QEvent::MouseButtonRelease) {
            HWND handle = m_handle;
            bool vertical = m_vertical;
            QMetaObject::invokeMethod(
                this,
                [handle, vertical] {
                    if (Record(handle))
                        SendScroll(handle, vertical, SB_ENDSCROLL, 0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    HWND m_handle;
    bool m_vertical;
};

// The window owns the position: a click on an arrow asks for a new position with
// WM_VSCROLL/WM_HSCROLL and the thumb moves only when the program sets it.
void MakeScrollBar(WindowRecord& record, bool vertical) {
    ScrollBarState& s = ScrollState(record, vertical);
    if (s.bar || !record.widget)
        return;
    auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, record.widget);
    bar->setFocusPolicy(Qt::NoFocus);
    s.bar = bar;
    HWND handle = record.handle;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [handle, vertical, bar](int action) {
        WindowRecord* r = Record(handle);
        if (!r)
            return;
        ScrollBarState& st = ScrollState(*r, vertical);
        UINT code = ScrollCodeOfSliderAction(action);
        int pos = bar->sliderPosition();
        if (code == SB_THUMBTRACK) {
            st.tracking = true;
            st.info.nTrackPos = pos;
        } else {
            // Undo the toolkit's own step; the program decides.
            bar->setSliderPosition(st.info.nPos);
            pos = 0;
        }
        SendScroll(handle, vertical, code, pos);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [handle, vertical, bar] {
        WindowRecord* r = Record(handle);
        if (!r)
            return;
        ScrollBarState& st = ScrollState(*r, vertical);
        int pos = bar->sliderPosition();
        st.info.nTrackPos = pos;
        SendScroll(handle, vertical, SB_THUMBPOSITION, pos);
        if ((r = Record(handle))) {
            ScrollBarState& after = ScrollState(*r, vertical);
            after.tracking = false;
            ApplyScrollState(after);
        }
    });
    bar->installEventFilter(new ScrollEndFilter(handle, vertical, bar));
}

void LayoutNonClient(WindowRecord& record) {
    if (!record.widget || record.native)
        return;
    bool wantV = (record.style & WS_VSCROLL) != 0;
    bool wantH = (record.style & WS_HSCROLL) != 0;
    if (wantV)
        MakeScrollBar(record, true);
    if (wantH)
        MakeScrollBar(record, false);
    record.vert.shown = wantV;
    record.horz.shown = wantH;
    QRect client = record.ClientRectInWidget();
    // A client area that shrank (a scroll bar shown) leaves nothing to paint outside it.
    record.invalid &= QRegion(QRect(QPoint(0, 0), client.size()));
    int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (record.vert.bar) {
        record.vert.bar->setGeometry(client.right() + 1, client.top(), extent, client.height());
        ApplyScrollState(record.vert);
        record.vert.bar->raise();
    }
    if (record.horz.bar) {
        record.horz.bar->setGeometry(client.left(), client.bottom() + 1, client.width(), extent);
        ApplyScrollState(record.horz);
        record.horz.bar->raise();
    }
}

// SetScrollInfo: a bar that has nothing to scroll is hidden, or shown disabled with
// SIF_DISABLENOSCROLL, as the platform does; hiding or showing it changes the style bit.
BOOL SetScrollInfoOf(WindowRecord& record, bool vertical, const SCROLLINFO& in, BOOL redraw) {
    ScrollBarState& s = ScrollState(record, vertical);
    SCROLLINFO& i = s.info;
    if (in.fMask & SIF_RANGE) {
        i.nMin = in.nMin;
        i.nMax = std::max(in.nMin, in.nMax);
    }
    if (in.fMask & SIF_PAGE)
        i.nPage = std::min<UINT>(in.nPage, static_cast<UINT>(i.nMax - i.nMin + 1));
    if (in.fMask & SIF_POS)
        i.nPos = in.nPos;
    int maxPos = i.nMax - std::max(static_cast<int>(i.nPage) - 1, 0);
    i.nPos = std::clamp(i.nPos, i.nMin, std::max(i.nMin, maxPos));
    bool canScroll = maxPos > i.nMin;
    if (in.fMask & (SIF_RANGE | SIF_PAGE)) {
        DWORD bit = vertical ? WS_VSCROLL : WS_HSCROLL;
        if (canScroll || (in.fMask & SIF_DISABLENOSCROLL))
            record.style |= bit;
        else
            record.style &= ~bit;
    }
    LayoutNonClient(record);
    if (redraw && s.bar)
        s.bar->update();
    return i.nPos;
}

} // namespace winqt
