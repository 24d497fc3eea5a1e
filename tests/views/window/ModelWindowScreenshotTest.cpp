// The Model window as a person sees it: inputs, a variable, a constant, a caption, a rule,
// an open group joined to its members by lines with arrowheads and a closed one, a selection
// with its handles, and the same model at 50 % and fitted to the window. Each picture must
// show what it is about; with UPEX_SCREENSHOT_DIR set it is written there as a PNG.
#include "tests/views/window/ModelViewFixture.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/system/Utf.h"
#include "views/model/CvModelKinds.h"

#include <algorithm>

namespace {

class ModelWindowScreenshot : public ModelViewFixture {
protected:
    ModelWindowScreenshot() {
        auto named = [&](int kind, RECT r, const char16_t* name, const char16_t* symbol) {
            CvModelVOB* box = Box(kind, r);
            if (auto* channel = box ? dynamic_cast<CjeChannel*>(box->GetObject()) : nullptr) {
                channel->SetName(name);
                channel->SetSymbol(symbol);
            } else if (box && name) {
                box->GetObject()->SetTexts(name, u"", symbol);
            }
            return box;
        };
        named(5, RECT{20, 20, 104, 80}, u"Light", u"L");
        variable = named(10, RECT{140, 20, 224, 80}, u"Speed", u"v");
        named(14, RECT{260, 20, 344, 80}, u"Gravity", u"g");
        if (CvModelVOB* caption = Box(18, RECT{380, 20, 470, 80}))
            dynamic_cast<CjeCaption*>(caption->GetObject())->m_text = u"A falling ball";
        Box(23, RECT{20, 120, 120, 180});
        CvModelVOB* a = named(14, RECT{160, 300, 230, 350}, u"Mass", u"m");
        CvModelVOB* b = named(14, RECT{300, 300, 370, 350}, u"Drag", u"k");
        open = named(20, RECT{200, 140, 320, 230}, u"Open group", nullptr);
        auto* group = dynamic_cast<CjeGroup*>(open->GetObject());
        group->AddMember(a->GetObject());
        group->AddMember(b->GetObject());
        group->m_open = true;
        CvModelVOB* closed = named(20, RECT{380, 140, 470, 230}, u"Closed group", nullptr);
        dynamic_cast<CjeGroup*>(closed->GetObject())->m_open = false;
        view->UpdateScrollSizesForced();
    }
    CvModelVOB* variable = nullptr;
    CvModelVOB* open = nullptr;
};

// Pixels of the colour in a picture.
int CountColour(const std::vector<std::uint32_t>& bits, COLORREF colour) {
    const std::uint32_t want = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    int n = 0;
    for (std::uint32_t p : bits)
        n += (p & 0xFFFFFF) == want;
    return n;
}

int CountDark(const std::vector<std::uint32_t>& bits, const RECT& area, int width) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t p = bits[static_cast<std::size_t>(y) * width + x];
            n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 60;
        }
    return n;
}

} // namespace

TEST_F(ModelWindowScreenshot, BoxesLinesAndASelection) {
    view->SelectBox(variable, false);
    const auto shot = Screen();
    SaveShot("boxes", shot);
    EXPECT_GT(CountColour(shot, CvModelColour(kModelGroupColour)), 500) << "the groups";
    // The lines from the open group down to its members, with their arrowheads.
    EXPECT_GT(CountDark(shot, RECT{170, 232, 360, 298}, kWidth), 20);
    // The selected variable's handles stand just outside its box.
    EXPECT_GT(CountDark(shot, RECT{136, 16, 144, 24}, kWidth), 4);
}

TEST_F(ModelWindowScreenshot, HalfSizeAndFitted) {
    view->SetViewZoom(0.5);
    const auto half = Screen();
    SaveShot("zoom-50", half);
    EXPECT_EQ(CountDark(half, RECT{260, 200, kWidth, kHeight}, kWidth), 0)
        << "everything in the top-left quarter";
    Command(CvModel::kZoomToFitCommand);
    const auto fitted = Screen();
    SaveShot("fit", fitted);
    EXPECT_GT(Data().GetZoom(), 0.5);
    EXPECT_GT(CountDark(fitted, RECT{kWidth / 2, kHeight / 2, kWidth, kHeight}, kWidth), 0)
        << "the model fills the window";
}

TEST_F(ModelWindowScreenshot, APrintedModelTakesThePagesOfItsTiling) {
    UPEX_REQUIRE_PROGRAM(pdfinfo, "pdfinfo");
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    // Far to the right: at zoom 2 the model needs pages across.
    Box(14, RECT{1500, 300, 1580, 360});
    view->SetViewZoom(2.0);
    TempDir dir;
    const std::string pdf = dir.file("model.pdf");
    PrinterSettings settings;
    settings.outputFile = Utf8ToUtf16(pdf);
    settings.resolution = 300;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePrinterDC(settings)));
    CPrintInfo info;
    view->SetupPages(&dc);
    const CvModelTiling tiling = view->Tiling();
    EXPECT_GT(tiling.across, 1);
    ASSERT_GT(dc.StartDoc(u"Model"), 0);
    for (int page = 1; page <= tiling.count; ++page) {
        ASSERT_GT(dc.StartPage(), 0);
        info.m_nCurPage = static_cast<UINT>(page);
        const int saved = dc.SaveDC();
        view->OnPrepareDC(&dc, &info);
        view->OnPrint(&dc, &info);
        dc.RestoreDC(saved);
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
    std::string out;
    ASSERT_EQ(RunProgram({pdfinfo, pdf}, &out), 0);
    EXPECT_NE(out.find("Pages:           " + std::to_string(tiling.count)), std::string::npos) << out;

    // The first page shows boxes, and no handles of the selection.
    const std::string prefix = dir.file("page");
    ASSERT_EQ(RunProgram({pdftoppm, "-r", "50", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, prefix}),
              0);
    const auto png = ReadBytes(prefix + ".png");
    DibPixels page;
    ASSERT_TRUE(ImageCodecDecode(png.data(), png.size(), page));
    int coloured = 0;
    for (std::uint32_t p : page.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        coloured += std::max({r, g, b}) - std::min({r, g, b}) > 40;
    }
    EXPECT_GT(coloured, 100);
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR"))
        WriteBytes(std::string(keep) + "/model-window-printed-page1.png", png);
}
