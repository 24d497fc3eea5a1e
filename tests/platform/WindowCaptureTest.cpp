#include "platform/windows/WindowCapture.h"

#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/qt/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Paints its client area in one colour.
class SolidWnd : public CWnd {
public:
    explicit SolidWnd(COLORREF colour) : m_colour(colour) {}
    void OnPaint() override {
        CPaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, m_colour);
    }

private:
    COLORREF m_colour;
};

} // namespace

TEST(WindowCapture, APictureOfAWindowHoldsItsChildren) {
    SolidWnd top(RGB(200, 0, 0));
    SolidWnd child(RGB(0, 0, 200));
    ASSERT_TRUE(MakeTopLevel(top, 120, 80, AfxRegisterWndClass(0)));
    ASSERT_TRUE(
        child.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(60, 10, 100, 50), &top, 1));
    top.UpdateWindow();
    child.UpdateWindow();

    RECT client;
    top.GetClientRect(&client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 200;
    info.bmiHeader.biHeight = -200;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = mem.SelectObject(shot);
    ASSERT_TRUE(PrintWindow(top.m_hWnd, mem.GetSafeHdc(), PW_CLIENTONLY));
    EXPECT_EQ(mem.GetPixel(10, 10), RGB(200, 0, 0));
    EXPECT_EQ(mem.GetPixel(80, 30), RGB(0, 0, 200));
    EXPECT_FALSE(PrintWindow(nullptr, mem.GetSafeHdc(), 0));
    mem.SelectObject(old);
    DeleteObject(shot);
    child.DestroyWindow();
    top.DestroyWindow();
}

namespace {

// A 32-bit top-down picture of a given size, first filled with a colour no window uses.
class Shot {
public:
    static constexpr DWORD kUnpainted = 0x010203;
    Shot(int width, int height) : w(width), h(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* raw = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
        bits = static_cast<DWORD*>(raw);
        std::fill(bits, bits + w * h, kUnpainted);
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(bitmap);
    }
    ~Shot() {
        dc.SelectObject(old);
        DeleteObject(bitmap);
    }
    DWORD At(int x, int y) {
        GdiFlush();
        return bits[y * w + x] & 0xFFFFFF;
    }
    int w, h;
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    DWORD* bits = nullptr;
};

} // namespace

// The whole window is the size of its window rectangle, the client where the screen shows
// it inside the frame; PW_CLIENTONLY is the client area alone.
TEST(WindowCapture, TheWholeWindowHoldsItsFrameAndTheClientOnlyFlagLeavesItOut) {
    SolidWnd top(RGB(200, 0, 0));
    ASSERT_TRUE(MakeTopLevel(top, 160, 100, AfxRegisterWndClass(0)));
    top.SetWindowText(u"Captured");
    top.UpdateWindow();
    RECT window, client;
    top.GetWindowRect(&window);
    top.GetClientRect(&client);
    POINT origin{0, 0};
    top.ClientToScreen(&origin);
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    const int w = window.right - window.left, h = window.bottom - window.top;
    constexpr DWORD kRed = 0xC80000;

    Shot whole(w, h);
    ASSERT_TRUE(PrintWindow(top.m_hWnd, whole.dc.GetSafeHdc(), 0));
    EXPECT_EQ(whole.At(dx, dy), kRed);
    EXPECT_EQ(whole.At(dx + client.right - 1, dy + client.bottom - 1), kRed);
    // Nothing of the picture is left unpainted: no strip where the frame is.
    int unpainted = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            unpainted += whole.At(x, y) == Shot::kUnpainted;
    EXPECT_EQ(unpainted, 0);
    if (dx > 0 && dy > 0) {
        EXPECT_NE(whole.At(dx - 1, dy), kRed);
        EXPECT_NE(whole.At(dx, dy - 1), kRed);
        EXPECT_NE(whole.At(w - 1, h - 1), kRed);
    }

    Shot inside(w, h);
    ASSERT_TRUE(PrintWindow(top.m_hWnd, inside.dc.GetSafeHdc(), PW_CLIENTONLY));
    EXPECT_EQ(inside.At(0, 0), kRed);
    EXPECT_EQ(inside.At(client.right - 1, client.bottom - 1), kRed);
    if (client.right < w) {
        EXPECT_EQ(inside.At(client.right, 0), Shot::kUnpainted);
    }
    if (client.bottom < h) {
        EXPECT_EQ(inside.At(0, client.bottom), Shot::kUnpainted);
    }
    top.DestroyWindow();
}

// A child's borders and scroll bars are part of the window, not of its client area.
TEST(WindowCapture, AChildsClientAreaLeavesOutItsBorderAndScrollBar) {
    SolidWnd top(RGB(200, 0, 0));
    SolidWnd child(RGB(0, 0, 200));
    ASSERT_TRUE(MakeTopLevel(top, 160, 120, AfxRegisterWndClass(0)));
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL,
                             CRect(10, 10, 110, 90), &top, 1));
    child.UpdateWindow();
    RECT client;
    child.GetClientRect(&client);
    ASSERT_LT(client.right, 99);
    constexpr DWORD kBlue = 0x0000C8;

    Shot whole(100, 80);
    ASSERT_TRUE(PrintWindow(child.m_hWnd, whole.dc.GetSafeHdc(), 0));
    EXPECT_NE(whole.At(0, 0), kBlue);   // the border
    EXPECT_NE(whole.At(98, 40), kBlue); // the scroll bar
    EXPECT_EQ(whole.At(1, 1), kBlue);

    Shot inside(100, 80);
    ASSERT_TRUE(PrintWindow(child.m_hWnd, inside.dc.GetSafeHdc(), PW_CLIENTONLY));
    EXPECT_EQ(inside.At(0, 0), kBlue);
    EXPECT_EQ(inside.At(client.right - 1, client.bottom - 1), kBlue);
    EXPECT_EQ(inside.At(client.right, 0), Shot::kUnpainted);
    child.DestroyWindow();
    top.DestroyWindow();
}

namespace {

// Erases with a red band of its own over the class background.
class BandEraseWnd : public CWnd {
public:
    BOOL OnEraseBkgnd(CDC* dc) override {
        CWnd::OnEraseBkgnd(dc);
        dc->FillSolidRect(0, 0, 20, 10, RGB(255, 0, 0));
        return TRUE;
    }
};

COLORREF ShownAt(CWnd& wnd, int x, int y) {
    CDC shot;
    shot.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(80, 60, 1, 32, nullptr);
    shot.SelectObject(&bitmap);
    PrintWindow(wnd.m_hWnd, shot.GetSafeHdc(), PW_CLIENTONLY);
    return shot.GetPixel(x, y);
}

// The pixel the toolkit's backing store of the window's top-level window holds at a point of
// the window's client area: what the screen shows.
COLORREF OnScreenAt(CWnd& wnd, int x, int y) {
    QWidget* widget = WidgetOfWnd(wnd);
    const winqt::WindowRecord* record = winqt::Record(wnd.m_hWnd);
    QBackingStore* store = widget ? widget->window()->backingStore() : nullptr;
    if (!store || !record || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image)
        return CLR_INVALID;
    const auto* image = static_cast<const QImage*>(store->paintDevice());
    const QPoint at = widget->mapTo(widget->window(), record->ClientOrigin() + QPoint(x, y));
    if (!image->rect().contains(at))
        return CLR_INVALID;
    const QRgb p = image->pixel(at);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

} // namespace

// What a window erases and paints is what its picture shows, whether the toolkit paints it
// into the top-level window's backing store or renders it for a capture.
TEST(WindowCapture, AWindowShowsItsEraseAndPaint) {
    const COLORREF teal = RGB(0, 128, 128);
    const HBRUSH solid = CreateSolidBrush(teal);
    const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 1, rows);
    const HBRUSH patterned = CreatePatternBrush(static_cast<HBITMAP>(pattern.m_hObject));
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CWnd>()> make;
        HBRUSH brush;
        COLORREF atCorner, inside; // CLR_INVALID: the pattern's two colours side by side
    } cases[] = {
        {"plain", [] { return std::make_unique<CWnd>(); }, solid, teal, teal},
        {"own erase", [] { return std::make_unique<BandEraseWnd>(); }, solid, RGB(255, 0, 0), teal},
        {"own paint", [] { return std::make_unique<SolidWnd>(RGB(0, 0, 200)); }, solid, RGB(0, 0, 200),
         RGB(0, 0, 200)},
        {"pattern", [] { return std::make_unique<CWnd>(); }, patterned, CLR_INVALID, CLR_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CWnd> wnd = c.make();
        ASSERT_TRUE(MakeTopLevel(*wnd, 80, 60, AfxRegisterWndClass(0, nullptr, c.brush)));
        wnd->Invalidate(TRUE);
        wnd->UpdateWindow();
        if (c.atCorner != CLR_INVALID) {
            EXPECT_EQ(ShownAt(*wnd, 2, 2), c.atCorner);
            EXPECT_EQ(ShownAt(*wnd, 50, 40), c.inside);
            EXPECT_EQ(OnScreenAt(*wnd, 2, 2), c.atCorner);
            EXPECT_EQ(OnScreenAt(*wnd, 50, 40), c.inside);
        } else {
            // A one-pixel checkerboard: neighbours differ, every other pixel repeats.
            EXPECT_NE(OnScreenAt(*wnd, 4, 4), OnScreenAt(*wnd, 5, 4));
            EXPECT_EQ(OnScreenAt(*wnd, 4, 4), OnScreenAt(*wnd, 6, 4));
            EXPECT_EQ(OnScreenAt(*wnd, 4, 4), ShownAt(*wnd, 4, 4));
        }
        wnd->DestroyWindow();
    }
    DeleteObject(solid);
    DeleteObject(patterned);
}

namespace {

// Paints one colour, and keeps the areas it was asked to paint.
class CountingWnd : public SolidWnd {
public:
    explicit CountingWnd(COLORREF colour) : SolidWnd(colour) {}
    std::vector<CRect> painted;
    void OnPaint() override {
        CPaintDC dc(this);
        painted.push_back(dc.m_ps.rcPaint);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0, 0, 200));
    }
};

// Paints rows of a colour that follows the row's place in a longer page scrolled by `top`.
class RowsWnd : public CWnd {
public:
    int top = 0;
    std::vector<CRect> painted;
    static COLORREF RowColour(int row) { return RGB(row % 256, 0, 255 - row % 256); }
    void OnPaint() override {
        CPaintDC dc(this);
        painted.push_back(dc.m_ps.rcPaint);
        for (int y = dc.m_ps.rcPaint.top; y < dc.m_ps.rcPaint.bottom; ++y)
            dc.FillSolidRect(0, y, 200, 1, RowColour(y + top));
    }
};

} // namespace

// Drawing outside the paint event reaches the screen when the DC is released, only where the
// window is in sight: its child keeps its own pixels, and a pen that inverts restores what
// was there when drawn twice. A hidden window's DC draws nowhere.
TEST(WindowCapture, DrawingOutsideThePaintShowsInTheVisiblePartOfTheWindow) {
    SolidWnd top(RGB(200, 0, 0));
    CountingWnd child(RGB(0, 0, 200));
    SolidWnd covering(RGB(0, 200, 0));
    ASSERT_TRUE(MakeTopLevel(top, 120, 90, AfxRegisterWndClass(0)));
    ASSERT_TRUE(
        child.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(20, 10, 100, 70), &top, 1));
    ASSERT_TRUE(
        covering.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &child, 2));
    top.UpdateWindow();
    child.UpdateWindow();
    covering.UpdateWindow();
    ASSERT_EQ(OnScreenAt(top, 25, 15), RGB(0, 200, 0));
    ASSERT_EQ(OnScreenAt(top, 50, 40), RGB(0, 0, 200));
    const std::size_t paints = child.painted.size();
    {
        CClientDC dc(&child);
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 0));
    }
    EXPECT_EQ(OnScreenAt(top, 25, 15), RGB(0, 200, 0)); // the covering child's
    EXPECT_EQ(OnScreenAt(top, 35, 15), RGB(255, 255, 0));
    EXPECT_EQ(OnScreenAt(top, 59, 39), RGB(255, 255, 0));
    EXPECT_EQ(OnScreenAt(top, 60, 40), RGB(0, 0, 200));
    EXPECT_EQ(OnScreenAt(top, 10, 5), RGB(200, 0, 0)); // outside the child
    for (int pass = 0; pass < 2; ++pass) {
        CClientDC dc(&child);
        dc.SetROP2(R2_NOT);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(30, 30, 50, 50);
        EXPECT_EQ(OnScreenAt(top, 50, 40), pass == 0 ? RGB(255, 255, 55) : RGB(0, 0, 200));
    }
    EXPECT_EQ(child.painted.size(), paints); // nothing was repainted for it

    child.ShowWindow(SW_HIDE);
    {
        CClientDC dc(&child);
        dc.FillSolidRect(0, 0, 80, 60, RGB(255, 255, 255));
    }
    EXPECT_EQ(OnScreenAt(top, 35, 15), RGB(255, 255, 0)); // the top-level's area is not repainted yet
    covering.DestroyWindow();
    child.DestroyWindow();
    top.DestroyWindow();
}

// Scrolling moves the pixels on screen and paints only the rows it uncovered.
TEST(WindowCapture, ScrollingMovesThePixelsAndPaintsWhatItUncovered) {
    SolidWnd top(RGB(200, 0, 0));
    RowsWnd rows;
    ASSERT_TRUE(MakeTopLevel(top, 120, 90, AfxRegisterWndClass(0)));
    ASSERT_TRUE(
        rows.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 70), &top, 1));
    top.UpdateWindow();
    rows.UpdateWindow();
    // Whatever the toolkit still had to paint is painted: it moves no pixels over a stale area.
    QCoreApplication::sendPostedEvents();
    WidgetOfWnd(top)->repaint();
    ASSERT_EQ(OnScreenAt(top, 20, 10 + 45), RowsWnd::RowColour(45));
    rows.painted.clear();
    rows.top = 15;
    rows.ScrollWindow(0, -15);
    rows.UpdateWindow();
    ASSERT_TRUE(RunUntil([&] { return !rows.painted.empty(); }));
    const CRect& uncovered = rows.painted.front();
    EXPECT_EQ(std::vector<LONG>({uncovered.left, uncovered.top, uncovered.right, uncovered.bottom}),
              std::vector<LONG>({0, 45, 80, 60}));
    for (int y : {0, 29, 44, 45, 59})
        EXPECT_EQ(OnScreenAt(top, 20, 10 + y), RowsWnd::RowColour(y + 15)) << y;
    EXPECT_EQ(ShownAt(rows, 20, 59), RowsWnd::RowColour(59 + 15));
    rows.DestroyWindow();
    top.DestroyWindow();
}
