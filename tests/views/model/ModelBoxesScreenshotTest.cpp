// Every kind of box as the Model window draws it, at zoom 1 and 2, selected with handles,
// an open and a closed group, a rule as a sentence, a bar and a graph. Each picture must
// show its boxes; with UPEX_SCREENSHOT_DIR set it is also written there as a PNG for a
// person to look at (scripts/screenshots.sh). The same boxes printed into a PDF and
// recorded into an EMF are rendered by independent readers (poppler's pdftoppm, emf2svg and
// librsvg), and every box must stand where our own image has it.
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeGroup.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/metafile/MetaFile.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/views/model/ModelFixture.h"
#include "views/model/CvModelBoxes.h"
#include "views/model/CvModelKinds.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <fstream>

namespace {

// Does nothing when the variable is unset or empty, so an ordinary run leaves no pictures behind.
// The write itself is not checked: a missing directory loses the picture but does not fail the
// test.
void WriteShot(const Surface& s, const char* name) {
    const char* dir = std::getenv("UPEX_SCREENSHOT_DIR");
    if (!dir || !*dir)
        return;
    const auto png = s.Png();
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// A model of every kind, laid out in rows.
// The monitor's live values, as a run shows them in channel boxes.
class LiveMonitor : public CjeMonitorPart {
public:
    int GetSource() override { return 1; }
};

// The constructor makes the objects, gives the bar and the graph their boxes by hand, and then
// places the boxes on a fixed grid. Since each Scene gets the same layout, two of them can be
// drawn into different outputs and compared by position.
struct Scene {
    explicit Scene(CjeDocPartCreators creators = ModelCreators()) : m(std::move(creators)) {
        auto* input = dynamic_cast<CjeChannel*>(m.Make(CjeSOBKind::AnalogChannel));
        input->SetName(u"Light");
        input->SetSymbol(u"L");
        auto* calc = dynamic_cast<CjeChannel*>(m.Make(CjeSOBKind::CalcChannel));
        calc->SetName(u"Ratio");
        calc->SetSymbol(u"R");
        calc->m_style = 2;
        auto* variable = dynamic_cast<CjeChannel*>(m.Make(CjeSOBKind::Variable));
        variable->SetName(u"Speed");
        variable->SetSymbol(u"v");
        CjeSOB* constant = m.Make(CjeSOBKind::Constant);
        constant->SetTexts(u"Gravity", u"m/s²", u"g");
        auto* caption = dynamic_cast<CjeCaption*>(m.Make(CjeSOBKind::ModelCaption));
        caption->m_text = u"A falling ball";
        open = dynamic_cast<CjeGroup*>(m.Make(CjeSOBKind::Group));
        open->SetName(u"Open group");
        closed = dynamic_cast<CjeGroup*>(m.Make(CjeSOBKind::Group));
        closed->SetName(u"Closed group");
        closed->m_open = false;
        CjeSOB* rule = m.Make(CjeSOBKind::Rule);
        CjeSOB* formula = m.Make(CjeSOBKind::Formula);
        bar = m.Make(CjeSOBKind::ModelBar);
        auto* barBox = new CvModelBar();
        barBox->SetObject(bar);
        // The unique_ptr hands the box over to the object; barBox is only a borrowed pointer after
        // this. The box learns its object before that, and both happen before the object is
        // appended to the model data.
        bar->SetVisual(std::unique_ptr<CjeVisualObject>(barBox));
        m.Data().Append(bar);
        graph = m.Make(CjeSOBKind::ModelGraph);
        auto* graphBox = new CvModelGraph();
        graphBox->SetObject(graph);
        graph->SetVisual(std::unique_ptr<CjeVisualObject>(graphBox));
        m.Data().Append(graph);
        // The place in this list, not the order of making, decides the grid cell.
        const CjeSOB* order[] = {input,  calc, variable, constant, caption, open,
                                 closed, rule, formula,  bar,      graph};
        int i = 0;
        for (const CjeSOB* o : order) {
            CvModelVOB* box = ModelDoc::Box(const_cast<CjeSOB*>(o));
            // Four boxes to a row, 100 apart and 84 wide, with rows 80 apart and boxes 60 high.
            // The closed group, index 6, gets x = 10 + 2 * 100 = 210 and y = 10 + 1 * 80 = 90. The
            // gaps of 16 and 20 leave room for handles and for the search margin in
            // ExpectSameBoxes.
            const int x = 10 + (i % 4) * 100, y = 10 + (i / 4) * 80;
            box->SetRectNormalized(RECT{x, y, x + 84, y + 60});
            ++i;
        }
        // One selected box is enough to have handles in the picture.
        ModelDoc::Box(variable)->SetSelected(true);
    }
    void Draw(Surface& s, double zoom) { Draw(s.dc, zoom); }
    void Draw(CDC& dc, double zoom) {
        // The map mode comes first, because GDI ignores new extents while MM_TEXT is set. The
        // ratio of the extents is then the zoom: at 2.0, 1000 logical units cover 2000 device
        // units.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1000, 1000);
        dc.SetViewportExt(static_cast<int>(1000 * zoom), static_cast<int>(1000 * zoom));
        for (CvModelVOB* box : m.Data().GetVOBs()) {
            box->DropFont();
            box->Draw(&dc);
            // Handles are painted straight after their own box, so a later box lying over them
            // would hide them; the grid's gaps prevent that.
            if (box->IsSelected())
                box->DrawHandles(&dc, 1, nullptr);
        }
        // Back to one unit per pixel, so that whatever uses the DC next does not inherit the zoom.
        dc.SetMapMode(MM_TEXT);
    }
    ModelDoc m;
    CjeGroup* open = nullptr;
    CjeGroup* closed = nullptr;
    CjeSOB* bar = nullptr;
    CjeSOB* graph = nullptr;
};

} // namespace

TEST(ModelBoxesScreenshot, EveryKindAtZoomOneAndTwo) {
    for (double zoom : {1.0, 2.0}) {
        Scene scene;
        const int size = static_cast<int>(420 * zoom);
        // 420 by 315 pixels at zoom 1 and 840 by 630 at zoom 2. The lowest row ends at 230 logical
        // units, so the whole grid fits.
        ModelSurface s(size, size * 3 / 4);
        scene.Draw(s, zoom);
        // Every box put ink in its own square.
        for (CvModelVOB* box : scene.m.Data().GetVOBs()) {
            if (!box->IsShown())
                continue;
            const RECT& r = box->Rect();
            // Box rectangles are logical while the surface is read in pixels: the first box, 10,
            // 10, 94, 70, is looked for at 20, 20, 188, 140 when the zoom is 2.
            const CRect area(static_cast<int>(r.left * zoom), static_cast<int>(r.top * zoom),
                             static_cast<int>(r.right * zoom), static_cast<int>(r.bottom * zoom));
            EXPECT_FALSE(s.InkBox(RGB(255, 255, 255), area).IsRectEmpty())
                << "kind " << StoredSOBKind(box->GetObject()->GetKind()) << " at zoom " << zoom;
        }
        WriteShot(s, zoom == 1.0 ? "model-boxes-zoom1.png" : "model-boxes-zoom2.png");
    }
}

TEST(ModelBoxesScreenshot, MonitorValuesInChannelBoxes) {
    CjeDocPartCreators creators = ModelCreators();
    // The creator has to be replaced before the Scene is built, because the constructor passes the
    // creators on to the document.
    creators.monitor = [] { return std::make_unique<LiveMonitor>(); };
    Scene scene(creators);
    for (CjeSOB* o : scene.m.doc.GetSys()->GetAll())
        if (auto* channel = dynamic_cast<CjeChannel*>(o))
            channel->GetMonitorSlot().reading.SetText(u"12.5");
    // Box 0 is that of the input channel, the first object the Scene makes.
    auto* input = dynamic_cast<CvModelChannel*>(scene.m.Data().GetVOB(0));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->ValueText(), CxxTString(u"12.5"));
    // With the data flag off the box shows its label again.
    scene.m.doc.ToggleModelData();
    EXPECT_EQ(input->ValueText(), CxxTString(u"Light")) << "the name in the first display form";
    // The second toggle turns the data back on, so the picture below shows the values and not the
    // labels.
    scene.m.doc.ToggleModelData();
    ModelSurface s(420, 320);
    scene.Draw(s, 1.0);
    WriteShot(s, "model-boxes-monitor.png");
    EXPECT_GT(s.Count(CvModelColour(kModelInputColour)), 0);
}

TEST(ModelBoxesScreenshot, RulesAsSentencesAndFormulas) {
    for (bool formulas : {false, true}) {
        // The display form is a setting outside the Scene and outlives it. The checks in this loop
        // are EXPECTs, which do not leave the function, so a failed one still reaches the reset
        // after the loop.
        CvSetModelFormulaDisplay(formulas);
        Scene scene;
        ModelSurface s(420, 320);
        scene.Draw(s, 1.0);
        WriteShot(s, formulas ? "model-boxes-formulas.png" : "model-boxes-sentences.png");
        EXPECT_GT(s.Count(CvModelColour(kModelFormulaColour)), 0);
    }
    CvSetModelFormulaDisplay(false);
}

namespace {

// Our own surface, the crop of the PDF page and the EMF frame share this size, which lets pixels
// be compared at equal coordinates.
constexpr int kPrintWidth = 420, kPrintHeight = 320;

struct Rendered {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // Rows follow each other from the top: with a width of 420, the pixel (2, 1) is at index 422.
    // The top byte is masked off, leaving the colour alone. There is no range check, so callers
    // must stay inside the picture.
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
    }
};

// Returns false for an empty or undecodable file and leaves out as it was.
bool LoadRendered(const std::string& path, Rendered& out) {
    const auto bytes = ReadBytes(path);
    DibPixels dib;
    if (bytes.empty() || !ImageCodecDecode(bytes.data(), bytes.size(), dib))
        return false;
    out.width = dib.width;
    out.height = dib.height;
    out.pixels = std::move(dib.pixels);
    return true;
}

// Readers smooth edges, so ink is anything clearly off white.
RECT InkIn(const std::function<std::uint32_t(int, int)>& at, int width, int height, const RECT& area) {
    // Starts inside out, so the first ink pixel sets all four edges. An area without ink keeps
    // left greater than right, which is how callers recognise it.
    RECT box{100000, 100000, -1, -1};
    for (int y = std::max<int>(0, area.top); y < std::min<int>(height, area.bottom); ++y)
        for (int x = std::max<int>(0, area.left); x < std::min<int>(width, area.right); ++x) {
            const std::uint32_t p = at(x, y);
            // The three channels together must stay below 705: a grey of 234 sums to 702 and is
            // ink, a grey of 235 is not.
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 235) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are exclusive, as in other RECTs: a single pixel at x = 10
                // gives left 10 and right 11.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    return box;
}

// Every shown box's ink in the other picture stands within a few pixels of ours, in the
// box's square and a margin for its handles. That EMF reader draws no opaque rectangles of
// empty text records (our solid fills), so there only the texts and lines must stand
// inside the box's ink, and the boxes without any are passed over.
void ExpectSameBoxes(Scene& scene, const Rendered& theirs, bool fills = true) {
    ModelSurface ours(kPrintWidth, kPrintHeight);
    scene.Draw(ours, 1.0);
    for (CvModelVOB* box : scene.m.Data().GetVOBs()) {
        if (!box->IsShown())
            continue;
        const RECT& r = box->Rect();
        // Neighbouring areas do not overlap: the first box is searched up to 98 and the next one
        // from 106, so ink of one is not taken for the other's.
        const RECT area{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4};
        const RECT a = InkIn([&](int x, int y) { return ours.At(x, y); }, kPrintWidth, kPrintHeight, area);
        const RECT b =
            InkIn([&](int x, int y) { return theirs.At(x, y); }, theirs.width, theirs.height, area);
        // Needed because two empty areas would give the same inside-out rectangle and pass the
        // comparison of edges below.
        EXPECT_LT(a.left, a.right);
        if (!fills) {
            const CjeSOBKind kind = box->GetObject()->GetKind();
            if (kind == CjeSOBKind::ModelGraph || kind == CjeSOBKind::ModelBar)
                continue;
            // Only the outer limits count here, as missing fills may leave their ink smaller. The
            // test of left against right is essential: an empty result, 100000 to -1, would
            // satisfy the four limits.
            EXPECT_TRUE(b.left < b.right && b.left >= a.left - 3 && b.top >= a.top - 3 &&
                        b.right <= a.right + 3 && b.bottom <= a.bottom + 3)
                << "kind " << StoredSOBKind(kind) << ": ours " << a.left << "," << a.top << "," << a.right
                << "," << a.bottom << ", theirs " << b.left << "," << b.top << "," << b.right << ","
                << b.bottom;
            continue;
        }
        // With fills drawn, each edge must agree in both directions: for our left edge at 10,
        // theirs may be anywhere from 7 to 13.
        EXPECT_TRUE(std::abs(a.left - b.left) <= 3 && std::abs(a.top - b.top) <= 3 &&
                    std::abs(a.right - b.right) <= 3 && std::abs(a.bottom - b.bottom) <= 3)
            << "kind " << StoredSOBKind(box->GetObject()->GetKind()) << ": ours " << a.left << "," << a.top
            << "," << a.right << "," << a.bottom << ", theirs " << b.left << "," << b.top << "," << b.right
            << "," << b.bottom;
    }
}

} // namespace

TEST(ModelBoxesScreenshot, APdfShowsTheBoxesWhereOurImageDoes) {
    UPEX_REQUIRE_PROGRAM(pdftoppm, "pdftoppm");
    TempDir dir;
    const std::string pdf = dir.file("model.pdf");
    PrinterSettings settings;
    settings.outputFile = Utf8ToUtf16(pdf);
    settings.resolution = 600;
    CDC dc;
    ASSERT_TRUE(dc.Attach(CreatePrinterDC(settings)));
    // The DC's origin is the corner of the printable area, but the rendered page starts at the
    // paper's edge. These offsets, in dots, tell the crop below where our origin lies: 150 dots
    // would be 24 pixels.
    const int offX = dc.GetDeviceCaps(PHYSICALOFFSETX), offY = dc.GetDeviceCaps(PHYSICALOFFSETY);
    ASSERT_GT(dc.StartDoc(u"Model"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    Scene printed;
    // The mapping takes logical units to the printer's dots: the font is the screen's.
    CFont font;
    MakeFont(font, 13);
    CFont* previous = dc.SelectObject(&font);
    // 600 dots for every 96 pixels of the screen picture.
    printed.Draw(dc, 600.0 / 96.0);
    // The font is declared after the DC and so is destroyed first; it must not still be selected
    // then.
    dc.SelectObject(previous);
    ASSERT_GT(dc.EndPage(), 0);
    // The document is ended before pdftoppm opens the file.
    ASSERT_GT(dc.EndDoc(), 0);

    const std::string prefix = dir.file("page");
    // At 96 dots per inch one pixel of the page is one pixel of our picture. With -singlefile the
    // output has no page number in its name, which is why prefix + ".png" finds it.
    ASSERT_EQ(RunProgram({pdftoppm, "-r", "96", "-x", std::to_string(offX * 96 / 600), "-y",
                          std::to_string(offY * 96 / 600), "-W", std::to_string(kPrintWidth), "-H",
                          std::to_string(kPrintHeight), "-png", "-singlefile", pdf, prefix}),
              0);
    Rendered theirs;
    ASSERT_TRUE(LoadRendered(prefix + ".png", theirs));
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR"))
        WriteBytes(std::string(keep) + "/model-boxes-pdf.png", ReadBytes(prefix + ".png"));
    Scene scene;
    ExpectSameBoxes(scene, theirs);
}

TEST(ModelBoxesScreenshot, AnEmfShowsTheBoxesWhereOurImageDoes) {
    UPEX_REQUIRE_PROGRAM(emf2svg, "emf2svg-conv");
    UPEX_REQUIRE_PROGRAM(rsvg, "rsvg-convert");
    ModelSurface reference(10, 10);
    // An EMF frame is given in hundredths of a millimetre, 2540 to the inch. At 96 pixels per inch
    // a pixel is about 26.46 units, and the height of 320 becomes 8467.
    const double himetricPerPixel = 2540.0 / reference.dc.GetDeviceCaps(LOGPIXELSX);
    const RECT frame{0, 0, static_cast<LONG>(std::lround(kPrintWidth * himetricPerPixel)),
                     static_cast<LONG>(std::lround(kPrintHeight * himetricPerPixel))};
    CMetaFileDC mf;
    // The description is two strings, each ended by a null, and one more null to end the list; the
    // literal's own terminator supplies that last one.
    ASSERT_TRUE(mf.CreateEnhanced(&reference.dc, nullptr, &frame, u"uPEXa\0Model\0"));
    mf.FillSolidRect(0, 0, kPrintWidth, kPrintHeight, RGB(255, 255, 255));
    CFont font;
    MakeFont(font, 13);
    CFont* previous = mf.SelectObject(&font);
    Scene recorded;
    recorded.Draw(mf, 1.0);
    mf.SelectObject(previous);
    HENHMETAFILE emf = mf.CloseEnhanced();
    ASSERT_NE(emf, nullptr);
    // The first call, without a buffer, only returns the size; the second fills the vector.
    std::vector<unsigned char> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data());
    ENHMETAHEADER header;
    GetEnhMetaFileHeader(emf, sizeof header, &header);
    // The bytes and the header are copies by now, so the handle can go while both are still used
    // below.
    DeleteEnhMetaFile(emf);

    TempDir dir;
    const std::string emfPath = dir.file("model.emf"), svg = dir.file("model.svg"),
                      png = dir.file("model.png");
    WriteBytes(emfPath, bytes);
    ASSERT_EQ(RunProgram({emf2svg, "-i", emfPath, "-o", svg}), 0);
    // The white ground has to be asked for here, since the fills are missing from the SVG.
    // Unpainted pixels would otherwise be transparent, and At ignores alpha.
    ASSERT_EQ(RunProgram({rsvg, "-b", "white", "-o", png, svg}), 0);
    Rendered rendered;
    ASSERT_TRUE(LoadRendered(png, rendered));
    if (const char* keep = std::getenv("UPEX_SCREENSHOT_DIR"))
        WriteBytes(std::string(keep) + "/model-boxes-emf2svg.png", ReadBytes(png));
    // That reader's pixel (0, 0) is the top-left corner of the header's bounds.
    Rendered theirs{
        kPrintWidth, kPrintHeight,
        std::vector<std::uint32_t>(static_cast<std::size_t>(kPrintWidth) * kPrintHeight, 0xFFFFFF)};
    for (int y = 0; y < rendered.height; ++y)
        for (int x = 0; x < rendered.width; ++x) {
            // With bounds starting at (5, 8), the reader's pixel (0, 0) lands on (5, 8) of our
            // picture. Pixels falling outside are dropped, and places the reader did not cover
            // stay white.
            const int tx = x + header.rclBounds.left, ty = y + header.rclBounds.top;
            if (tx >= 0 && ty >= 0 && tx < kPrintWidth && ty < kPrintHeight)
                theirs.pixels[static_cast<std::size_t>(ty) * kPrintWidth + tx] = rendered.At(x, y);
        }
    Scene scene;
    ExpectSameBoxes(scene, theirs, false);
}
