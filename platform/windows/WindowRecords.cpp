// The records behind window handles, the plain window's widget, painting into the backing
// image and the window's own scroll bars.
#include "platform/qt/QtWindow.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"
#include "platform/qt/ClipByRect.h"
#include "platform/qt/QtDrawing.h"
#include "platform/system/Utf.h"

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/mman.h>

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
    // Off the user-interface thread no window is found: whatever a driver's thread asks of
    // one fails as for a window that is gone, instead of reaching a widget of another thread.
    if (!hWnd || !MayUseWindows())
        return nullptr;
    auto& records = Reg().records;
    auto it = records.find(Key(hWnd));
    return it == records.end() ? nullptr : it->second.get();
}

WindowRecord* RecordOf(const CWnd* wnd) {
    return wnd ? Record(wnd->m_hWnd) : nullptr;
}

WindowRecord* RecordOfWidget(const QWidget* widget) {
    if (!widget || !MayUseWindows())
        return nullptr;
    auto& byWidget = Reg().byWidget;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = byWidget.find(w);
        if (it != byWidget.end())
            return Record(it->second);
    }
    return nullptr;
}

WindowRecord* RecordOfWidgetExact(const QWidget* widget) {
    if (!widget || !MayUseWindows())
        return nullptr;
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
    if (!MayUseWindows())
        return {};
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
    if (!MayUseWindows())
        return handles;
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

namespace {

// The widget whose paint event is painting its window again, and the area that event shows.
const QWidget* g_showing = nullptr;
QRegion g_showingRegion;

// While a paint event of the widget runs, what it paints of its window is shown by that event:
// the updates its painting asks for cover only the rest. (An update asked during a paint event
// comes back as one more paint event, which a window that gave its picture up once shown
// answers by painting everything again.)
class ShowingInPaintEvent {
public:
    ShowingInPaintEvent(const QWidget* widget, const QRegion& region)
        : m_outer(std::exchange(g_showing, widget)), m_outerRegion(std::exchange(g_showingRegion, region)) {}
    ~ShowingInPaintEvent() {
        g_showing = m_outer;
        g_showingRegion = m_outerRegion;
    }
    ShowingInPaintEvent(const ShowingInPaintEvent&) = delete;
    ShowingInPaintEvent& operator=(const ShowingInPaintEvent&) = delete;

private:
    const QWidget* m_outer;
    QRegion m_outerRegion;
};

// Paints the toolkit asked of a window without its picture, after which it keeps one.
constexpr int kRepaintsAskedToKeep = 8;

// Gives a picture up once the paints the toolkit has queued have run.
const QEvent::Type kGiveUpPicture = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

PlatformWidget::PlatformWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

bool PlatformWidget::event(QEvent* event) {
    if (event->type() != kGiveUpPicture)
        return QWidget::event(event);
    if (WindowRecord* record = RecordOfWidgetExact(this))
        GiveUpPictureIfCheap(*record);
    return true;
}

namespace {
// How deep this thread is in painting: a toolkit paint of one of our windows, or a WM_PAINT.
thread_local int t_paintDepth = 0;
struct PaintDepth {
    PaintDepth() { ++t_paintDepth; }
    ~PaintDepth() { --t_paintDepth; }
    PaintDepth(const PaintDepth&) = delete;
    PaintDepth& operator=(const PaintDepth&) = delete;
};
} // namespace

bool PaintingOnThisThread() {
    return t_paintDepth > 0;
}

void PlatformWidget::paintEvent(QPaintEvent* event) {
    const PaintDepth depth;
    WindowRecord* record = RecordOfWidgetExact(this);
    if (!record)
        return;
    // What is about to be shown must be current: pending painting runs first.
    if (!record->invalid.isEmpty() && !record->painting && !record->redrawOff) {
        const ShowingInPaintEvent showing(this, event->region());
        PaintNow(*record);
    }
    record = RecordOfWidgetExact(this);
    if (!record)
        return;
    const QRect client = record->ClientRectInWidget();
    bool repainted = false;
    // A picture given up is painted again where the toolkit asks for what it no longer holds.
    if (record->pictureDropped && !record->painting && !record->redrawOff && !client.isEmpty()) {
        const QRegion asked = (event->region() & client).translated(-client.topLeft());
        const QRegion missing = record->backing ? asked.subtracted(record->pictureHeld) : asked;
        if (!missing.isEmpty()) {
            record->invalid += missing;
            record->eraseNeeded = true;
            {
                const ShowingInPaintEvent showing(this, event->region());
                PaintNow(*record);
            }
            repainted = true;
            record = RecordOfWidgetExact(this);
            if (!record)
                return;
            // A window the toolkit asks for again and again (its paint touches something
            // that has the toolkit repaint it) keeps its picture, which answers that at once.
            if (++record->repaintsAsked >= kRepaintsAskedToKeep && record->backing)
                record->keepsPicture = true;
        }
    }
    QPainter painter(this);
    COLORREF plain;
    if (record->backing) {
        const QImage& picture = *record->backing;
        DrawRectByRect(painter, event->region(), [&] { painter.drawImage(client.topLeft(), picture); });
    } else if (PlainColourOf(*record, plain)) {
        const QColor colour(GetRValue(plain), GetGValue(plain), GetBValue(plain));
        DrawRectByRect(painter, event->region(), [&] { painter.fillRect(client, colour); });
    }
    // Borders (WS_BORDER, client edge) are drawn in the frame around the client area.
    if (client.topLeft() != QPoint(0, 0)) {
        painter.setPen(palette().color(QPalette::Dark));
        DrawRectByRect(painter, event->region().subtracted(QRegion(client)), [&] {
            painter.fillRect(rect(), palette().color(QPalette::Window));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        });
    }
    // A paint of the window may have asked the toolkit for more (a native child it touched
    // repaints what lies under it): the picture answers that, and is given up after it.
    if (!repainted)
        GiveUpPictureIfCheap(*record);
    else
        QCoreApplication::postEvent(this, new QEvent(kGiveUpPicture), Qt::LowEventPriority - 1);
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

namespace {

// A paint at least this long is dear enough that its window keeps its picture; so does a
// window whose paints after giving its picture up have cost this much in all.
std::chrono::duration<double> g_dearPaint{0.008};

// The processor time this thread has used: a paint's cost, which on a busy machine the
// wall clock would count with the time other programs took.
double ThreadProcessorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor time spent making windows' pictures (user-interface thread): a paint that
// has to make its window's picture again (fresh pages of the window's size, filled) is not
// dearer for it, and keeping the picture for that would hold its memory for good.
double g_pictureMaking = 0;

constexpr double kRepaintBudget = 2;

struct PictureMapping {
    void* pixels;
    std::size_t bytes;
};

void UnmapPicture(void* info) {
    auto* mapping = static_cast<PictureMapping*>(info);
    ::munmap(mapping->pixels, mapping->bytes);
    delete mapping;
}

// A picture's pixels are mapped for it alone: pictures come and go as windows are resized
// and given up, and pixels from the heap would stay with the process once freed (the heap
// keeps what it cannot trim) instead of going back to the system. Its pages come with the
// mapping, in one call: the picture is filled at once, and a fault for each page of it cost
// three times as much (a millisecond or more for a Table window on a virtual machine).
std::shared_ptr<QImage> NewPicture(const QSize& size) {
    const auto line = static_cast<qsizetype>(size.width()) * static_cast<qsizetype>(sizeof(QRgb));
    const auto bytes = static_cast<std::size_t>(line) * static_cast<std::size_t>(std::max(size.height(), 0));
    void* pixels = bytes ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
                         : MAP_FAILED;
    if (pixels == MAP_FAILED)
        return std::make_shared<QImage>(size, QImage::Format_RGB32);
    return std::make_shared<QImage>(static_cast<uchar*>(pixels), size.width(), size.height(), line,
                                    QImage::Format_RGB32, UnmapPicture, new PictureMapping{pixels, bytes});
}

} // namespace

double SetDearPaintSeconds(double seconds) {
    return std::exchange(g_dearPaint, std::chrono::duration<double>(seconds)).count();
}

void GiveUpPictureIfCheap(WindowRecord& record) {
    // A DC still drawing into the picture, or an area still to paint, keeps it for now; so
    // does a window out of sight, whose picture is all there is of it (the toolkit holds no
    // pixels of a hidden window to draw over).
    if (record.keepsPicture || record.pictureOnTrial || !record.backing || record.painting ||
        !record.invalid.isEmpty() || record.backing.use_count() != 1 || record.redrawOff || !record.widget ||
        !record.widget->isVisible())
        return;
    record.backing.reset();
    record.pictureDropped = true;
    record.pictureHeld = QRegion();
}

std::shared_ptr<QImage> ScreenUnderWindow(WindowRecord& record, QRegion& shown) {
    QWidget* widget = record.widget;
    if (!widget || record.selfPainting || !widget->isVisible() || record.redrawOff)
        return nullptr;
    QWidget* top = widget->window();
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    const auto* screen = static_cast<const QImage*>(device);
    if ((screen->format() != QImage::Format_RGB32 &&
         screen->format() != QImage::Format_ARGB32_Premultiplied) ||
        screen->devicePixelRatio() != 1.0)
        return nullptr;
    const QRect client = record.ClientRectInWidget();
    const QRect area = QRect(widget->mapTo(top, client.topLeft()), client.size()) & screen->rect();
    if (area.isEmpty())
        return nullptr;
    // What the screen shows of the window: not under its child windows or anything else.
    shown = widget->visibleRegion() & client;
    for (const QObject* child : widget->children())
        if (const auto* w = qobject_cast<const QWidget*>(child); w && w->isVisible() && !w->isWindow())
            shown -= w->geometry();
    shown = shown.translated(-client.topLeft()) & QRect(QPoint(0, 0), area.size());
    // Through the constant bits: writable ones would give the backing store a copy of its own
    // should the image be shared, and the screen would not get what is drawn. An opaque
    // window's premultiplied pixels are laid out as plain ones with a full alpha.
    auto* bits = const_cast<uchar*>(screen->constBits()) + area.top() * screen->bytesPerLine() +
                 area.left() * static_cast<qsizetype>(sizeof(QRgb));
    return std::make_shared<QImage>(bits, area.width(), area.height(), screen->bytesPerLine(),
                                    QImage::Format_RGB32);
}

void RestorePicture(WindowRecord& record) {
    if (!record.pictureDropped || record.selfPainting || !record.widget)
        return;
    EnsureBackingImage(record);
    if (!record.backing || record.backing->isNull())
        return;
    const QRegion missing = QRegion(record.backing->rect()).subtracted(record.pictureHeld);
    QRegion shown;
    const std::shared_ptr<QImage> screen = missing.isEmpty() ? nullptr : ScreenUnderWindow(record, shown);
    shown &= missing;
    if (screen && !shown.isEmpty()) {
        QPainter painter(record.backing.get());
        DrawRectByRect(painter, shown, [&] { painter.drawImage(QPoint(0, 0), *screen); });
        record.pictureHeld += shown;
    }
    // What the screen does not show is painted when the toolkit asks for it, as where the
    // picture was given up.
}

void EnsureBackingImage(WindowRecord& record) {
    if (record.selfPainting || !record.widget)
        return;
    QSize size = record.ClientRectInWidget().size().expandedTo(QSize(0, 0));
    if (record.backing && record.backing->size() == size)
        return;
    const double began = ThreadProcessorSeconds();
    struct Count {
        double began;
        ~Count() { g_pictureMaking += ThreadProcessorSeconds() - began; }
    } count{began};
    // A new image each time: DCs on the old one keep it until they are released.
    auto image = NewPicture(size);
    if (!image->isNull()) {
        COLORREF c = BrushPaintColour(record.background);
        if (c == CLR_INVALID)
            c = RGB(255, 255, 255);
        image->fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        if (record.backing && !record.backing->isNull()) {
            QPainter p(image.get());
            p.drawImage(0, 0, *record.backing);
        }
    }
    if (record.pictureDropped)
        record.pictureHeld = record.backing ? record.pictureHeld & QRegion(image->rect()) : QRegion();
    record.backing = image;
}

bool PlainColourOf(const WindowRecord& record, COLORREF& colour) {
    colour = RGB(255, 255, 255);
    if (!record.background)
        return true;
    if (reinterpret_cast<std::uintptr_t>(record.background) <= COLOR_MENUBAR + 1) {
        colour = BrushPaintColour(record.background);
        return true;
    }
    LOGBRUSH brush;
    if (GetObjectW(record.background, sizeof brush, &brush) != sizeof brush || brush.lbStyle != BS_SOLID)
        return false;
    colour = brush.lbColor;
    return true;
}

bool PaintPlainWindow(WindowRecord& record) {
    COLORREF colour;
    if (record.backing || record.selfPainting || !record.widget || !PlainColourOf(record, colour))
        return false;
    const HWND handle = record.handle;
    if (record.eraseNeeded) {
        // The erase is asked over a picture of one pixel: a window that handles it itself,
        // or draws anything while it does, gets its own picture painted after all.
        QImage probe(1, 1, QImage::Format_RGB32);
        HDC dc = CreateImageDC(&probe);
        if (!dc)
            return false;
        record.probingErase = true;
        record.erasedByDefault = false;
        SendMessage(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        const bool drew = ImageDCWasWritten(dc);
        DeleteDC(dc);
        WindowRecord* r = Record(handle);
        if (!r)
            return true;
        r->probingErase = false;
        if (!r->erasedByDefault || drew || r->backing)
            return false;
        r->eraseNeeded = false;
    }
    WindowRecord* r = Record(handle);
    if (!r)
        return true;
    const QRegion area = r->invalid;
    r->invalid = QRegion();
    r->validatedInPaint = r->validatedInPaint || r->painting;
    ShowBackingArea(*r, area);
    return true;
}

void ShowBackingArea(WindowRecord& record, const QRegion& area) {
    if (!record.widget || record.redrawOff)
        return;
    const QRegion inWidget = area.translated(record.ClientOrigin());
    if (record.widget == g_showing) {
        const QRegion rest = inWidget.subtracted(g_showingRegion);
        if (!rest.isEmpty())
            record.widget->update(rest);
        return;
    }
    record.widget->update(inWidget);
}

namespace {

// Whether the window's paint is dear enough to keep its picture: one paint that is, or the
// paints after the picture was given up, together. A window the toolkit keeps asking for
// again (a neighbour's change repaints what lies under it) keeps its picture too.
void JudgePaint(WindowRecord& record, std::chrono::duration<double> took) {
    const bool dear = took >= g_dearPaint;
    // A window's first paint pays for what is done once (fonts and glyphs loaded, pictures
    // read and scaled), so it alone does not keep the picture for good. But a dear one keeps
    // it until the window's next paint tells: given up once shown, the picture would be
    // painted again at the toolkit's next request (a neighbour laid out, the frame activated),
    // which for a Graph just opened costs as much as its first paint.
    if (!std::exchange(record.paintedOnce, true)) {
        record.pictureOnTrial = dear && record.backing;
        return;
    }
    record.pictureOnTrial = false;
    if (record.pictureDropped)
        record.repaintSpent += took.count();
    if (!record.backing)
        return;
    if (dear || record.repaintSpent >= kRepaintBudget * g_dearPaint.count())
        record.keepsPicture = true;
}

} // namespace

void PaintNow(WindowRecord& record) {
    if (record.selfPainting || record.painting || record.invalid.isEmpty() || record.destroying)
        return;
    HWND handle = record.handle;
    record.painting = true;
    record.validatedInPaint = false;
    const QRegion area = record.invalid;
    const double began = ThreadProcessorSeconds();
    const double pictureBefore = g_pictureMaking;
    {
        const PaintDepth depth;
        Deliver(record, WM_PAINT, 0, 0);
    }
    const std::chrono::duration<double> took{ThreadProcessorSeconds() - began -
                                             (g_pictureMaking - pictureBefore)};
    // A handler that never validated would be asked again and again, and so would one that
    // invalidates on every paint; what they left is shown. A handler that validated and then
    // asked for more (a palette remap, a pass that could not draw) gets one more paint.
    if (WindowRecord* r = Record(handle)) {
        r->painting = false;
        JudgePaint(*r, took);
        const bool again = !r->invalid.isEmpty() && r->validatedInPaint && !r->invalidatedInLastPaint;
        r->invalidatedInLastPaint = again;
        if (again) {
            SchedulePaint();
        } else if (!r->invalid.isEmpty()) {
            r->invalid = QRegion();
            r->eraseNeeded = false;
        }
        ShowBackingArea(*r, area);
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

void LayoutNonClient(WindowRecord& record, bool makePicture) {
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
    // Out of sight the picture waits for the next paint or drawing, which makes it anew; so
    // does the picture of a window that has none yet (nothing was drawn to keep).
    if (makePicture && record.widget->isVisible() && record.backing)
        EnsureBackingImage(record);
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
    const QSize was = record.ClientRectInWidget().size();
    LayoutNonClient(record);
    // What a bar that came now covers is no longer the client's: an invalid area there is not
    // painted, and left in the update region it would ask for one more paint of nothing.
    const QSize now = record.ClientRectInWidget().size();
    if (now.width() < was.width() || now.height() < was.height())
        record.invalid &= QRegion(QRect(QPoint(0, 0), now));
    if (redraw && s.bar)
        s.bar->update();
    return i.nPos;
}

} // namespace winqt
