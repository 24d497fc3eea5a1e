// A picture of every button kind in its states, classic and themed, drawn offscreen. The
// test checks that each state draws and differs where it must; with UPEX_SCREENSHOT_DIR set
// it also writes the picture there as button-strip.bmp, for a person to look at.
#include "framework/CaaMappedBitmapButton.h"
#include "framework/CaaPopupButton.h"
#include "framework/CwacBitmapButton.h"
#include "framework/CwactButton.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/SysColors.h"
#include "tests/framework/ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLabelWidth = 180;
// A button of 84 by 26 sits centred in a cell of 96 by 34, which leaves 6 pixels at each side and
// 4 above and below.
constexpr int kCellWidth = 96;
constexpr int kCellHeight = 34;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 26;
constexpr UINT kKeyUp = 21250;
constexpr UINT kKeyDown = 21251;
// The order is that of the state numbers in the drawing loop, where 1 and 2 get mouse messages and
// 3 is disabled. A change here must be made there too.
const char16_t* const kStates[] = {u"normal", u"hot", u"pressed", u"disabled"};

// Goes through DibPixels because the canvas is read one colour at a time and EncodePackedDib32
// turns the whole image into header and pixel bytes. If the file cannot be opened, the writes do
// nothing and the test result stays as it is.
void SaveBmp(const Canvas& canvas, const std::string& path) {
    DibPixels image;
    image.width = canvas.width;
    image.height = canvas.height;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const COLORREF c = canvas.At(x, y);
            // A COLORREF keeps red in its lowest byte, the image keeps blue there, so the channels
            // are swapped and the alpha is set to opaque. RGB(0, 128, 255) is 0x00FF8000 as a
            // COLORREF and becomes 0xFF0080FF.
            image.pixels.push_back(0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    const std::vector<BYTE> packed = EncodePackedDib32(image);
    BITMAPFILEHEADER header;
    header.bfType = kBitmapFileType;
    header.bfSize = static_cast<DWORD>(sizeof header + packed.size());
    // The pixels begin after the file header and the 40-byte info header that opens the packed
    // data; a 32-bit picture has no colour table between them.
    header.bfOffBits = static_cast<DWORD>(sizeof header + 40);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
}

} // namespace

// Each row builds one button, puts it through four states, draws each state on a canvas of its
// own, copies that into the strip and keeps its pixels for comparison. Only one button exists at a
// time.
TEST(ButtonStrip, EveryKindDrawsEachOfItsStates) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"strip", WS_POPUP, 0, 0, 200, 60, nullptr, 0));
    // The pressed state ends with a button-up inside the button, which is a complete click. Should
    // a button answer it with the colour dialog, the hook cancels at once and the test does not
    // wait for a person.
    auto previousHook = SetColorDialogHook([](CHOOSECOLORW&) -> INT_PTR { return IDCANCEL; });
    HIMAGELIST arrows = nullptr;
    CBitmap arrowStrip;
    // The test owns both image lists. The buttons only get their handles, so the lists must stay
    // until the last button is gone.
    ASSERT_TRUE(LoadImageListFromBitmap(arrows, arrowStrip, kKeyUp, 1, RGB(192, 192, 192), 96));
    HIMAGELIST downs = nullptr;
    CBitmap downStrip;
    ASSERT_TRUE(LoadImageListFromBitmap(downs, downStrip, kKeyDown, 1, RGB(192, 192, 192), 96));

    struct Row {
        std::u16string label;
        // A maker rather than a finished button, because the window has to be created while the
        // visual styles are present or absent as its row asks.
        std::function<std::unique_ptr<CaaOwnerDrawButton>()> make;
        bool themed;
        // Pictures of image lists and of the one-picture buttons look the same disabled,
        // only a themed frame can tell.
        bool disabledLooksDifferent = true;
    };
    const DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    const RECT place{0, 0, kButtonWidth, kButtonHeight};
    // All these buttons share the number 300, which works because each is destroyed before the
    // next one is made.
    auto create = [&](CaaOwnerDrawButton& b, const char16_t* text) {
        b.Create(text, style, place, &parent, 300);
    };
    std::vector<Row> rows;
    // The makers run after this loop has ended. They may refer to create, arrows and downs, but
    // not to themed or how, which is why the row carries the flag and the label.
    for (bool themed : {false, true}) {
        const std::u16string how = themed ? u" themed" : u" classic";
        rows.push_back({u"Text" + how,
                        [&] {
                            auto b = std::make_unique<CwactButton>();
                            create(*b, u"Apply");
                            return b;
                        },
                        themed});
        rows.push_back({u"Picture" + how,
                        [&] {
                            auto b = std::make_unique<CwactButtonBMP>();
                            create(*b, u"");
                            b->LoadBitmap(kKeyUp, true, 96);
                            return b;
                        },
                        themed});
        // The second themed fills disabledLooksDifferent: the classic row skips the comparison
        // with the disabled picture, the themed row makes it.
        rows.push_back({u"Image" + how,
                        [&] {
                            auto b = std::make_unique<CwactButtonIMG>();
                            create(*b, u"");
                            b->SetImageList(arrows, 0);
                            return b;
                        },
                        themed, themed});
        rows.push_back({u"Image, text" + how,
                        [&] {
                            auto b = std::make_unique<CwactButtonIMGText>();
                            create(*b, u"Up");
                            b->SetImage(arrows, 0);
                            return b;
                        },
                        themed});
        rows.push_back({u"Two images" + how,
                        [&] {
                            auto b = std::make_unique<CwactButtonIMGIMG>();
                            create(*b, u"");
                            b->SetImages(arrows, downs, 0, 0);
                            return b;
                        },
                        themed, themed});
        rows.push_back({u"Drop-down" + how,
                        [&] {
                            auto b = std::make_unique<CwactButtonPopup>();
                            create(*b, u"Options");
                            return b;
                        },
                        themed});
        rows.push_back({u"Picture menu" + how,
                        [&] {
                            auto b = std::make_unique<CwactButtonPopupBMP>();
                            create(*b, u"");
                            b->LoadBitmap(kKeyDown, true, 96);
                            return b;
                        },
                        themed});
    }
    rows.push_back({u"Bitmap button",
                    [&] {
                        auto b = std::make_unique<CwacBitmapButton>();
                        create(*b, u"");
                        b->m_arrow = true;
                        b->m_mappedColours = true;
                        b->m_focusMark = true;
                        b->LoadAndBuild(kKeyUp, false);
                        return b;
                    },
                    false});
    rows.push_back({u"Popup button",
                    [&] {
                        auto b = std::make_unique<CaaPopupButton>();
                        create(*b, u"Range");
                        return b;
                    },
                    false});
    rows.push_back({u"Colour button",
                    [&] {
                        auto b = std::make_unique<CaaColorButton>();
                        create(*b, u"");
                        b->SetColour(RGB(0, 128, 255));
                        return b;
                    },
                    false});
    rows.push_back({u"Hot repeat button",
                    [&] {
                        auto b = std::make_unique<CaaHotRepeatButton>();
                        // Created at 20 by 20 through its own Create, without the owner-draw style
                        // in the arguments. The drawing loop therefore takes sizes from the client
                        // area, never from kButtonWidth.
                        b->Create(u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, &parent, 301);
                        b->LoadMappedBitmaps(kKeyUp);
                        return b;
                    },
                    false, false});

    const int width = kLabelWidth + 4 * kCellWidth;
    // One line more than there are rows, for the headings. Seven kinds drawn twice and four drawn
    // once make 18 rows, so the strip is 19 * 34 = 646 pixels high and 180 + 4 * 96 = 564 wide.
    const int height = kCellHeight * static_cast<int>(rows.size() + 1);
    Canvas strip(width, height, GetSysColor(COLOR_BTNFACE));
    strip.dc.SetBkMode(TRANSPARENT);
    for (int s = 0; s < 4; ++s) {
        RECT r{kLabelWidth + s * kCellWidth, 0, kLabelWidth + (s + 1) * kCellWidth, kCellHeight};
        strip.dc.DrawText(kStates[s], -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Copies each UTF-16 unit into one char, which is correct only while the labels stay plain
        // ASCII.
        SCOPED_TRACE(std::string(row.label.begin(), row.label.end()));
        // Declared before the button so that it is destroyed after it: the button lives wholly
        // without visual styles, and they return for the next row even when an assertion leaves
        // the test early.
        std::unique_ptr<NoVisualStyles> off;
        if (!row.themed)
            off = std::make_unique<NoVisualStyles>();
        auto button = row.make();
        ASSERT_NE(button->GetSafeHwnd(), nullptr);
        const int top = kCellHeight * static_cast<int>(i + 1);
        RECT label{4, top, kLabelWidth, top + kCellHeight};
        strip.dc.DrawText(row.label, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        RECT client;
        button->GetClientRect(&client);
        std::vector<std::vector<COLORREF>> cells;
        for (int s = 0; s < 4; ++s) {
            // Also enables the button again for the first three states, so each state is set here
            // and not inherited.
            button->EnableWindow(s != 3);
            // Pressed needs the move as well as the button-down, as a real pointer would give
            // both. The messages go straight to the window and the system's pointer stays where it
            // is.
            if (s == 1 || s == 2)
                button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
            if (s == 2)
                button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            // A fresh canvas in the button-face colour, so that anything of another colour was
            // drawn by this state. More than 10 such pixels are asked for below.
            Canvas cell(client.right, client.bottom, GetSysColor(COLOR_BTNFACE));
            button->DrawNow(&cell.dc);
            // The button is held down until the picture is taken; released earlier, the drawing
            // would show the hot state. The leave message then clears the hot state before the
            // next round.
            if (s == 2)
                button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
            button->SendMessage(WM_MOUSELEAVE);
            // The 20-pixel button gets (96 - 20) / 2 = 38 pixels at each side, the others 6.
            const int x = kLabelWidth + s * kCellWidth + (kCellWidth - client.right) / 2;
            const int y = top + (kCellHeight - client.bottom) / 2;
            strip.dc.BitBlt(x, y, client.right, client.bottom, &cell.dc, 0, 0, SRCCOPY);
            std::vector<COLORREF> pixels;
            for (int yy = 0; yy < client.bottom; ++yy)
                for (int xx = 0; xx < client.right; ++xx)
                    pixels.push_back(cell.At(xx, yy));
            EXPECT_GT(cell.CountOther(client, GetSysColor(COLOR_BTNFACE)), 10) << "state " << s << " draws";
            cells.push_back(std::move(pixels));
        }
        // The hot picture is not compared, so a kind that looks the same hot and normal still
        // passes.
        EXPECT_NE(cells[0], cells[2]) << "pressed differs from normal";
        if (row.disabledLooksDifferent) {
            EXPECT_NE(cells[0], cells[3]) << "disabled differs from normal";
        }
        button->DestroyWindow();
    }
    // Without the variable the strip is drawn but not written; the checks above run either way.
    if (const char* folder = std::getenv("UPEX_SCREENSHOT_DIR"))
        SaveBmp(strip, std::string(folder) + "/button-strip.bmp");

    ImageList_Destroy(arrows);
    ImageList_Destroy(downs);
    SetColorDialogHook(previousHook);
    parent.DestroyWindow();
}
