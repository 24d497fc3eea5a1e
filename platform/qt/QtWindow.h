// The window layer's own view of a window: the record behind a window handle, the Qt widget
// that shows it, and the services the other parts of platform/ use to build windows of their
// own kinds (controls, frames, dialogs) on it. Nothing outside platform/ includes this.
#pragma once

#include "platform/windows/CWnd.h"
#include "platform/base/WinGdi.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QScrollBar;
class QObject;

namespace winqt {

struct ScrollBarState {
    QScrollBar* bar = nullptr; // created when the style first asks for it
    SCROLLINFO info;           // the range, page and position as the program set them
    bool shown = false;
    bool enabled = true;
    bool tracking = false; // the thumb is being dragged
};

struct TimerEntry {
    int qtId = 0;
    TIMERPROC proc = nullptr;
};

// A native control's own handling of messages that the program sends it (WM_SETTEXT,
// BM_SETCHECK, ...). It answers true when it handled the message and sets the result.
using NativeProc = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)>;

struct WindowRecord {
    HWND handle = nullptr;
    CWnd* wnd = nullptr;
    QPointer<QWidget> widget;
    bool ownsWidget = true;
    // A toolkit control: Default() lets the toolkit handle the event that made the message.
    bool native = false;
    // The toolkit paints the widget (controls, frames): no backing image.
    bool selfPainting = false;
    // Every event is also given to the toolkit after the message (frames, whose toolkit
    // widget manages bars and splitters with the same events).
    bool passAll = false;
    // Where the client area lies in the widget when it is not the whole widget less borders
    // and scroll bars (a frame's menu bar).
    std::function<QRect()> clientRect;
    NativeProc nativeProc;

    std::u16string className;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    HBRUSH background = nullptr; // the class brush; null paints no background
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    // Set through LinkParent and LinkOwner, which keep the lists below.
    HWND parent = nullptr; // child windows
    HWND owner = nullptr;  // top-level windows
    // The windows whose parent or owner this is, in creation order: GetWindow, GetDlgItem,
    // the dialog's tab walk and destruction go by these instead of every window there is.
    std::vector<HWND> children;
    std::vector<HWND> owned;
    HMENU menu = nullptr; // top-level windows with a menu bar
    std::u16string text;
    bool enabled = true;
    int destroying = 0;
    bool created = false; // WM_CREATE has been answered

    // Painting.
    // Shared with the device contexts drawing into it, so that a DC released after its window
    // went (or after a resize made a new image) never draws into freed memory.
    std::shared_ptr<QImage> backing;
    // A window whose paint is cheap gives its picture up once the toolkit has shown it (the
    // toolkit's backing store holds the same pixels) and paints again what the toolkit asks
    // for later; one whose paint is dear, or that was drawn into outside its paint, keeps it.
    bool keepsPicture = false;
    // The picture was given up: a new one holds only `pictureHeld` (client coordinates).
    bool pictureDropped = false;
    QRegion pictureHeld;
    double repaintSpent = 0;  // seconds spent painting again since the picture was given up
    int repaintsAsked = 0;    // paints the toolkit asked for since then
    bool paintedOnce = false; // the first paint, which alone keeps no picture for good, has run
    // The first paint was dear: the picture stays until the next paint judges the window.
    bool pictureOnTrial = false;
    QRegion invalid;
    // The area the paint under way was given, from BeginPaint to EndPaint.
    QRegion paintArea;
    bool eraseNeeded = false;
    bool redrawOff = false;
    bool painting = false;
    // A paint that asks whether the window erases with its class background alone: the
    // default erase notes that it ran and draws nothing.
    bool probingErase = false;
    bool erasedByDefault = false;
    // BeginPaint ran inside the current WM_PAINT; the previous WM_PAINT left a new invalid area.
    bool validatedInPaint = false;
    bool invalidatedInLastPaint = false;

    // Placement as last reported through WM_MOVE / WM_SIZE.
    QPoint reportedPos{-99999, -99999};
    QSize reportedSize{-1, -1};

    ScrollBarState vert, horz;
    std::map<UINT_PTR, TimerEntry> timers;
    QObject* timerHost = nullptr;
    bool trackLeave = false;
    bool trackHover = false;

    // The client area inside the widget (borders, scroll bars and menu bars are outside).
    QRect ClientRectInWidget() const;
    QPoint ClientOrigin() const { return ClientRectInWidget().topLeft(); }
    QSize BackingSize() const { return backing ? backing->size() : QSize(0, 0); }
    HFONT font = nullptr; // WM_SETFONT
    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

// The record of a live handle (user-interface thread only), or null.
WindowRecord* Record(HWND hWnd);
WindowRecord* RecordOf(const CWnd* wnd);
// The window whose widget is this one or contains it, or null.
WindowRecord* RecordOfWidget(const QWidget* widget);
QWidget* WidgetOf(HWND hWnd);

// Window kinds other than plain windows: a factory makes the widget for a class name (the
// standard controls, frames), and may set the record's native flag and procedure. Names are
// compared without regard to case.
using WidgetFactory = std::function<QWidget*(WindowRecord& record, const CREATESTRUCT& cs, QWidget* parent)>;
void RegisterWidgetFactory(const std::u16string& className, WidgetFactory factory);

// Makes a window of an existing widget (for example a toolkit control in a dialog) and gives
// it to the object; the widget keeps its owner unless ownsWidget is set.
HWND AttachWidget(CWnd* wnd, QWidget* widget, DWORD style, UINT id, const std::u16string& className,
                  bool native, bool ownsWidget);

// The plain window's widget: it shows the backing image and its scroll bars.
class PlatformWidget : public QWidget {
public:
    explicit PlatformWidget(QWidget* parent, Qt::WindowFlags flags = {});

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Brings the backing image to the client size (keeping what fits).
void EnsureBackingImage(WindowRecord& record);
// Gives up the picture of a window whose paint is cheap once nothing waits on it.
void GiveUpPictureIfCheap(WindowRecord& record);
// The pixels of the toolkit's backing store under the window's client area, shared (client
// origin at (0, 0)), and the part of the client area the screen shows; null where the window
// is out of sight or the backing store holds no plain pixels.
std::shared_ptr<QImage> ScreenUnderWindow(WindowRecord& record, QRegion& shown);
// Gives a picture that was given up what the screen shows of the window, before a client
// DC draws into it or reads it; what is out of sight is painted when it shows.
void RestorePicture(WindowRecord& record);
// A paint that takes at least this long marks its window's paint as dear, and its picture as
// kept; answers the length it replaces.
double SetDearPaintSeconds(double seconds);
// Shows an area of the backing image (client coordinates) on screen: what was painted, not
// its bounding box, or the toolkit would ask the window again for what lies between.
void ShowBackingArea(WindowRecord& record, const QRegion& area);
// Sends WM_PAINT now when part of the window is invalid.
void PaintNow(WindowRecord& record);
// The default paint of a window that has no picture yet and draws nothing of its own (its
// erase, if any, is the default one with a solid class brush): the area is validated and
// the widget shows the class colour, so no picture is made until something draws into the
// window. False when the window needs its picture painted.
bool PaintPlainWindow(WindowRecord& record);
// The colour a window without a picture shows: its class brush's solid colour, white
// without a brush (as a new picture is filled); false for a brush of a pattern.
bool PlainColourOf(const WindowRecord& record, COLORREF& colour);

// Delivers a message to a window the way the message loop does: WindowProc, with the
// message recorded as the current one.
LRESULT Deliver(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam);
// The queue's handling of a message taken from it: pre-translation, dispatch, the idle
// bookkeeping of the application.
void DispatchQueued(MSG& msg);

// Re-lays out the scroll bars and client area after a style or size change.
// `makePicture` false leaves the client picture to the next paint, for a caller that
// invalidates the client when its size changed (a placement report does).
void LayoutNonClient(WindowRecord& record, bool makePicture = true);

// The registry of records (user-interface thread only; debug builds assert it).
WindowRecord* RecordOfWidgetExact(const QWidget* widget);
WindowRecord& NewRecord(CWnd* wnd);
void BindWidget(WindowRecord& record, QWidget* widget);
void UnbindWidget(WindowRecord& record);
void DeleteRecord(HWND hWnd);
std::vector<HWND> AllHandles();
// The family of windows. A child's place among its siblings is its place in creation order,
// whatever its parent was then.
void LinkParent(WindowRecord& record, HWND parent);
void LinkOwner(WindowRecord& record, HWND owner);
// The live child windows of a window, in creation order.
std::vector<HWND> ChildrenOf(HWND parent);
// The live top-level windows a window owns, in creation order.
std::vector<HWND> OwnedBy(HWND owner);
// The first child window with the id (GetDlgItem), or null.
HWND ChildWithId(HWND parent, UINT id);
// The next (or previous) live sibling of a child window, or null.
HWND NextChild(HWND child, bool forward);
// Readable from any thread.
bool IsLiveHandle(HWND hWnd);
ScrollBarState& ScrollState(WindowRecord& record, bool vertical);
BOOL SetScrollInfoOf(WindowRecord& record, bool vertical, const SCROLLINFO& info, BOOL redraw);
// The scroll code a toolkit slider action stands for (window scroll bars, scroll-bar controls
// and sliders all send the same codes).
UINT ScrollCodeOfSliderAction(int action);
// Sends WM_VSCROLL or WM_HSCROLL for the window's own scroll bar.
void SendScroll(HWND handle, bool vertical, UINT code, int pos);
// Reports a changed place or size (WM_WINDOWPOSCHANGED, then WM_MOVE and WM_SIZE).
void ReportPlacement(WindowRecord& record);
// Top-level windows, most recently activated or raised first.
std::vector<HWND> TopLevelZOrder();
void RaiseTopLevel(HWND hWnd);
void LowerTopLevel(HWND hWnd);
// Installs the message translation on a window's widget.
void InstallTranslator(QWidget* widget);
// Schedules the painting of invalid windows before the queue waits again.
void SchedulePaint();
// Default() for the message being handled: true when the toolkit should handle the event
// that made it (native controls).
bool RequestToolkitDefault(HWND hWnd);
// Capture, focus and timer bookkeeping of a window that goes away.
void ForgetWindow(WindowRecord& record);
// Ends capture and similar modes before a modal run takes over the input.
void CancelModes();
// While the modal window `over` lies wholly over the top-level window `under`, the one under
// it gives up its surface (the toolkit's backing store) and paints again, whole, as soon as any
// part of it may show. The watch ends with `over`.
void GiveUpSurfaceUnderModal(QWidget* over, QWidget* under);
// A failure that escaped a handler into the message loop: told to the user, the loop goes on.
void ReportEscapedException();
// A modal run may take such failures itself (the innermost first): the sink is called inside
// the handler of the failure and answers true when it took it.
void PushEscapeSink(std::function<bool()> sink);
void PopEscapeSink();

// The menu bar of a top-level window, rebuilt from its menu (frames on the toolkit's main
// window show it; other windows only keep it).
void ApplyMenuBar(WindowRecord& record);
// A close asked for while a popup menu's loop runs ends the popups and comes again (posted)
// once the popup has returned to its caller: true when the close was put off so.
bool DeferCloseWhilePopupTracks(HWND hWnd);
// The toolkit's menu showing a popup (made on first use, kept with the menu).
class QMenu* ToolkitMenu(HMENU hMenu, HWND owner);

// The exit code of the quit message, ending the quit state.
int TakeQuitCode();

// Rectangles: the platform's right and bottom edges lie outside, the toolkit's inside.
inline QRect ToQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}
inline RECT ToRECT(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Conversion of texts.
QString ToQString(const std::u16string& text);
QString ToQString(const char16_t* text);
std::u16string FromQString(const QString& text);

// The picture of a cursor or icon (icons share the cursors' handles); null for none.
class QPixmap CursorPixmap(HCURSOR hCursor);
// A new icon handle of the picture (its hot spot in the middle); null for a null image.
HCURSOR IconFromImage(const QImage& image);
bool IsIconHandle(HCURSOR hCursor);

// The thread that runs the windows (the one that made the application object).
bool OnUserInterfaceThread();
// Whether this thread may touch windows, timers and the message loop: the user-interface
// thread, or before there is one the process's first thread. Every other thread (a driver
// library's own, a worker) finds no window there, and what would make or run one is
// refused; messages it posts, sends or boxes it shows are handed to the user-interface
// thread.
bool MayUseWindows();
// True while this thread paints a window (a toolkit paint of ours, or a WM_PAINT): the
// toolkit's painting cannot be entered again, and nothing may take a window's surface or the
// window away under it, so no events are served until the paint is over.
bool PaintingOnThisThread();
// Makes sure the Qt application object exists (created with an empty command line when the
// program did not make one).
void EnsureApplication();

} // namespace winqt
