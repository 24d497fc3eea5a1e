// Small hosts for the bars' tests: a frame that counts its bar layouts, a window that counts
// what is sent to it, dialog templates made in code, and a memory canvas to read pixels from.
#pragma once

#include "app/bars/CbarDocumentSite.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/system/Resources.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/WindowCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The document a bar shows, as the test gives it; none until it does.
class TestDocumentSite : public CbarDocumentSite {
public:
    CjeDoc* CurrentDocument() override { return doc; }
    CjeDoc* doc = nullptr;
};

class CountingFrame : public CFrameWnd {
public:
    CountingFrame() { EXPECT_TRUE(Create(nullptr, u"Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700))); }
    ~CountingFrame() override {
        if (m_hWnd)
            DestroyWindow();
    }
    void RecalcLayout(BOOL notify = TRUE) override {
        ++layouts;
        CFrameWnd::RecalcLayout(notify);
    }
    void PostNcDestroy() override {} // a member of the test, not deleted by its window
    int layouts = 0;
};

// Counts the messages a control gets that change it.
class SpyWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        ++sent[message];
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int Count(UINT message) const {
        auto it = sent.find(message);
        return it == sent.end() ? 0 : it->second;
    }
    int Changes() const { return Count(WM_SETTEXT) + Count(WM_SHOWWINDOW) + Count(WM_ENABLE); }
    void Reset() { sent.clear(); }
    std::map<UINT, int> sent;
};

// A dialog template built in code, for bars that need only a few controls.
struct TemplateInCode {
    std::vector<ResDialogItem> items;
    ResDialog dialog{};

    TemplateInCode(short cx, short cy) {
        dialog.cx = cx;
        dialog.cy = cy;
        dialog.style = WS_CHILD;
        dialog.pointSize = 8;
        dialog.face = u"MS Shell Dlg";
        dialog.caption = u"";
    }
    void Add(const char16_t* cls, const char16_t* text, UINT id, short x, short y, short cx, short cy,
             DWORD style = WS_VISIBLE) {
        items.push_back(ResDialogItem{cls, text, 0, false, id, x, y, cx, cy, style | WS_CHILD, 0, 0});
    }
    const ResDialog* Get() {
        dialog.items = items.data();
        dialog.count = items.size();
        return &dialog;
    }
};

// A colour bitmap in a memory DC, filled with one colour.
struct BarCanvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    int width;
    int height;

    BarCanvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        RECT all{0, 0, w, h};
        dc.FillSolidRect(&all, fill);
    }
    ~BarCanvas() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y) & 0xFFFFFF; }
    int Count(const RECT& r, COLORREF colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == colour;
        return n;
    }
};

inline CRect ChildRect(const CWnd& parent, const CWnd& child) {
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

// With UPEX_SCREENSHOT_DIR set, a picture of the window (children and all) as a PNG file
// there, for a person to look at.
inline void SaveBarScreenshot(CWnd& wnd, const std::string& name) {
    const char* folder = std::getenv("UPEX_SCREENSHOT_DIR");
    if (!folder || !wnd.m_hWnd)
        return;
    CRect rect;
    wnd.GetWindowRect(&rect);
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    BarCanvas canvas(rect.Width(), rect.Height());
    PrintWindow(wnd.m_hWnd, canvas.dc.GetSafeHdc(), 0);
    DibPixels image;
    image.width = rect.Width();
    image.height = rect.Height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const COLORREF c = canvas.At(x, y);
            image.pixels[static_cast<std::size_t>(y) * image.width + x] =
                0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    std::vector<unsigned char> png;
    if (!ImageCodecEncodePng(image, png))
        return;
    std::ofstream out(std::string(folder) + "/" + name + ".png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}
