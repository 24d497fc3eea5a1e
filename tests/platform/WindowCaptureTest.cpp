#include "platform/windows/WindowCapture.h"

#include "platform/controls/Controls.h"
#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/qt/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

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

} // namespace

// A window that draws nothing of its own shows its class colour without a picture of its
// own; one that erases or draws anything itself, or whose brush is a pattern, has one.
TEST(WindowCapture, AWindowThatOnlyShowsItsBackgroundKeepsNoPicture) {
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
        bool picture;
        COLORREF atCorner, inside;
    } cases[] = {
        {"plain", [] { return std::make_unique<CWnd>(); }, solid, false, teal, teal},
        {"own erase", [] { return std::make_unique<BandEraseWnd>(); }, solid, true, RGB(255, 0, 0), teal},
        {"own paint", [] { return std::make_unique<SolidWnd>(RGB(0, 0, 200)); }, solid, true, RGB(0, 0, 200),
         RGB(0, 0, 200)},
        {"pattern", [] { return std::make_unique<CWnd>(); }, patterned, true, CLR_INVALID, CLR_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CWnd> wnd = c.make();
        ASSERT_TRUE(MakeTopLevel(*wnd, 80, 60, AfxRegisterWndClass(0, nullptr, c.brush)));
        wnd->Invalidate(TRUE);
        wnd->UpdateWindow();
        const winqt::WindowRecord* record = winqt::Record(wnd->m_hWnd);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->backing != nullptr, c.picture);
        if (c.atCorner != CLR_INVALID) {
            EXPECT_EQ(ShownAt(*wnd, 2, 2), c.atCorner);
            EXPECT_EQ(ShownAt(*wnd, 50, 40), c.inside);
        }
        if (!c.picture) {
            // Drawing into it makes the picture, on its background.
            {
                CClientDC dc(wnd.get());
                dc.SetPixel(5, 5, RGB(255, 255, 0));
            }
            EXPECT_NE(winqt::Record(wnd->m_hWnd)->backing, nullptr);
            EXPECT_EQ(ShownAt(*wnd, 5, 5), RGB(255, 255, 0));
            EXPECT_EQ(ShownAt(*wnd, 50, 40), teal);
        }
        wnd->DestroyWindow();
    }
    DeleteObject(solid);
    DeleteObject(patterned);
}

namespace {

// Runs what the toolkit has queued, and what that queues in turn: paint events, updates asked
// during them, pictures given up after them.
void SettlePaints() {
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Paints itself blue with a red band in the corner, and counts its paints.
class BandWnd : public CWnd {
public:
    int paints = 0;
    void OnPaint() override {
        CPaintDC dc(this);
        ++paints;
        RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(0, 0, 200));
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
    }
};

} // namespace

// Once the toolkit has shown a window whose paint is cheap, the window keeps no picture and
// paints again whatever the toolkit asks for later; a window whose paint is dear keeps its
// picture, and so does one drawn into outside its paint, over what the screen showed.
TEST(WindowCapture, AShownWindowKeepsItsPictureOnlyWhenItsPaintIsDearOrItWasDrawnInto) {
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 200), yellow = RGB(255, 255, 0);
    struct Case {
        const char* name;
        double dearSeconds;
        bool drawOutsidePaint;
        bool keepsPicture;
    } cases[] = {
        {"cheap", 60, false, false},
        {"dear", 0, false, true},
        {"drawn into", 60, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = winqt::SetDearPaintSeconds(c.dearSeconds);
        BandWnd wnd;
        ASSERT_TRUE(MakeTopLevel(wnd, 80, 60, AfxRegisterWndClass(0)));
        for (int paint = 0; paint < 2; ++paint) {
            wnd.Invalidate();
            wnd.UpdateWindow();
        }
        WidgetOfWnd(wnd)->repaint();
        if (c.drawOutsidePaint) {
            {
                CClientDC dc(&wnd);
                dc.SetPixel(30, 30, yellow);
            }
            WidgetOfWnd(wnd)->repaint();
        }
        EXPECT_EQ(winqt::Record(wnd.m_hWnd)->backing != nullptr, c.keepsPicture);
        // Asked again, the window shows what it showed: painted anew when it kept no picture.
        const int paints = wnd.paints;
        EXPECT_EQ(ShownAt(wnd, 5, 5), red);
        EXPECT_EQ(ShownAt(wnd, 20, 40), blue);
        EXPECT_EQ(ShownAt(wnd, 30, 30), c.drawOutsidePaint ? yellow : blue);
        EXPECT_EQ(wnd.paints > paints, !c.keepsPicture);
        winqt::SetDearPaintSeconds(before);
        wnd.DestroyWindow();
    }
}

// A window is painted once as it is first shown (a Graph just opened used to be painted
// twice), and a paint run by the toolkit's paint event is shown by that event, not asked for
// again. However often the toolkit asks for it then, a window whose first paint was dear
// answers from its picture, and its next paint judges it: a cheap one gives the picture up
// after all, a dear one keeps it. A cheap window gives it up at once.
TEST(WindowCapture, AWindowIsPaintedOnceAsItIsFirstShown) {
    struct Case {
        const char* name;
        double firstPaintDearSeconds;
        double nextPaintDearSeconds;
        bool keepsPicture;
    } cases[] = {
        {"cheap", 60, 60, false},
        {"dear, then dear again", 0, 0, true},
        {"dear, then cheap", 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool dearFirst = c.firstPaintDearSeconds == 0;
        const double before = winqt::SetDearPaintSeconds(c.firstPaintDearSeconds);
        BandWnd wnd;
        ASSERT_TRUE(MakeTopLevel(wnd, 80, 60, AfxRegisterWndClass(0)));
        SettlePaints();
        EXPECT_EQ(wnd.paints, 1);
        QWidget* widget = WidgetOfWnd(wnd);
        widget->repaint();
        widget->update();
        SettlePaints();
        EXPECT_EQ(wnd.paints, dearFirst ? 1 : 2);
        EXPECT_EQ(ShownAt(wnd, 5, 5), RGB(255, 0, 0));

        winqt::SetDearPaintSeconds(c.nextPaintDearSeconds);
        const int paints = wnd.paints;
        wnd.Invalidate();
        wnd.UpdateWindow();
        widget->repaint();
        ASSERT_EQ(wnd.paints, paints + 1);
        EXPECT_EQ(winqt::Record(wnd.m_hWnd)->backing != nullptr, c.keepsPicture);
        widget->repaint();
        EXPECT_EQ(wnd.paints, c.keepsPicture ? paints + 1 : paints + 2);
        EXPECT_EQ(ShownAt(wnd, 20, 40), RGB(0, 0, 200));

        // An area the toolkit shows before the window's own paint pass came to it is painted
        // once, by the toolkit's paint event.
        const int shown = wnd.paints;
        wnd.Invalidate();
        widget->repaint();
        SettlePaints();
        EXPECT_EQ(wnd.paints, shown + 1);
        EXPECT_EQ(ShownAt(wnd, 5, 5), RGB(255, 0, 0));
        winqt::SetDearPaintSeconds(before);
        wnd.DestroyWindow();
    }
}

// Push buttons are drawn by the toolkit over their parent, so a button that repaints has the
// toolkit ask its parent for the area under it. Two buttons far apart ask for two areas, no
// rectangle: a parent that gave its picture up paints them once and shows that much. Showing
// the box around them had the toolkit ask again for the rest of the box, then for the two
// areas again, paint after paint, until the parent kept its picture after all.
TEST(WindowCapture, AWindowAskedForTheAreasUnderItsButtonsPaintsThemOnceAndKeepsNoPicture) {
    const double before = winqt::SetDearPaintSeconds(60);
    BandWnd wnd;
    ASSERT_TRUE(MakeTopLevel(wnd, 80, 60, AfxRegisterWndClass(0)));
    CButton left, right;
    ASSERT_TRUE(left.Create(u"A", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{2, 40, 22, 58}, &wnd, 7));
    ASSERT_TRUE(right.Create(u"B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{56, 2, 78, 20}, &wnd, 8));
    SettlePaints();
    EXPECT_EQ(winqt::Record(wnd.m_hWnd)->backing, nullptr);

    const int paints = wnd.paints;
    WidgetOfWnd(left)->update();
    WidgetOfWnd(right)->update();
    SettlePaints();
    EXPECT_EQ(wnd.paints - paints, 1);
    EXPECT_EQ(winqt::Record(wnd.m_hWnd)->backing, nullptr);
    EXPECT_EQ(ShownAt(wnd, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(ShownAt(wnd, 40, 30), RGB(0, 0, 200));
    winqt::SetDearPaintSeconds(before);
    wnd.DestroyWindow();
}

namespace {

// The toolkit's worker threads now in the process (it names them so).
int PooledThreads() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name == "Thread (pooled)";
    }
    return n;
}

} // namespace

// A tall window whose children cut holes in what it paints, and a tall child with a border:
// painted on the user-interface thread alone (the toolkit would start its worker threads, and
// keep them, for a blend of a picture or a fill under a clip of many rectangles), with every
// part where it belongs.
TEST(WindowCapture, ATallWindowWithChildrenIsPaintedWithoutWorkerThreads) {
    SolidWnd top(RGB(200, 0, 0));
    SolidWnd left(RGB(0, 0, 200));
    SolidWnd right(RGB(0, 200, 0));
    ASSERT_TRUE(MakeTopLevel(top, 240, 320, AfxRegisterWndClass(0)));
    ASSERT_TRUE(
        left.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 60, 300), &top, 1));
    ASSERT_TRUE(right.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE | WS_BORDER,
                             CRect(100, 20, 220, 300), &top, 2));
    top.UpdateWindow();
    left.UpdateWindow();
    right.UpdateWindow();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_EQ(PooledThreads(), 0);

    Shot shot(240, 320);
    ASSERT_TRUE(PrintWindow(top.m_hWnd, shot.dc.GetSafeHdc(), PW_CLIENTONLY));
    EXPECT_EQ(PooledThreads(), 0);
    const struct {
        int x, y;
        DWORD colour;
    } expected[] = {
        {5, 5, 0xC80000},    {80, 160, 0xC80000},  {230, 310, 0xC80000},
        {40, 160, 0x0000C8}, {101, 150, 0x00C800}, {150, 297, 0x00C800},
    };
    for (const auto& e : expected)
        EXPECT_EQ(shot.At(e.x, e.y), e.colour) << e.x << "," << e.y;
    EXPECT_NE(shot.At(100, 150), 0x00C800u); // the border
    EXPECT_EQ(shot.At(218, 150), 0x00C800u);
    right.DestroyWindow();
    left.DestroyWindow();
    top.DestroyWindow();

    // A tall tab control whose page fills its inside: only the frame around the page is its.
    SolidWnd holder(RGB(200, 0, 0));
    ASSERT_TRUE(MakeTopLevel(holder, 200, 320, AfxRegisterWndClass(0)));
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 320}, &holder, 3));
    tabs.InsertItem(0, u"One");
    RECT inside{0, 0, 200, 320};
    tabs.AdjustRect(FALSE, &inside);
    SolidWnd page(RGB(0, 0, 200));
    ASSERT_TRUE(page.Create(AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, CRect(inside), &tabs, 4));
    page.UpdateWindow();
    QThreadPool::globalInstance()->waitForDone();
    Shot tabShot(200, 320);
    ASSERT_TRUE(PrintWindow(holder.m_hWnd, tabShot.dc.GetSafeHdc(), PW_CLIENTONLY));
    EXPECT_EQ(PooledThreads(), 0);
    EXPECT_EQ(tabShot.At(100, 200), 0x0000C8u);
    EXPECT_NE(tabShot.At(inside.left - 1, 200), 0x0000C8u);
    page.DestroyWindow();
    tabs.DestroyWindow();
    holder.DestroyWindow();
}
