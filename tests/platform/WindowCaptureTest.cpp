#include "platform/windows/WindowCapture.h"

#include "platform/gdi/CDC.h"
#include "platform/windows/CPaintDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/qt/WindowTestSupport.h"

#include <gtest/gtest.h>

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
