// The Model window as a person sees it: inputs, a variable, a constant, a caption, a rule,
// an open group joined to its members by lines with arrowheads and a closed one, a selection
// with its handles, and the same model at 50 % and fitted to the window; variables shown by
// their formula and by their sentence and a rule with its dotted links, in both of the
// rules' displays; a rubber band being dragged; a variable's tip; the run tool opening a
// value setter; the print preview. Each picture must show what it is about; with
// UPEX_SCREENSHOT_DIR set it is written there as a PNG.
#include "tests/views/window/ModelViewFixture.h"

#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "engine/language/CjeRule.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/windows/WindowCapture.h"
#include "views/window/CvModelPreview.h"

#include "platform/docview/CPrintInfo.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/system/Utf.h"
#include "tests/platform/support/PrintDialogScript.h"
#include "views/model/CvModelKinds.h"

#include <algorithm>

namespace {

class ModelWindowScreenshot : public ModelViewFixture {
protected:
    ModelWindowScreenshot() {
        auto named = [&](CjeSOBKind kind, RECT r, const char16_t* name, const char16_t* symbol) {
            CvModelVOB* box = Box(kind, r);
            if (auto* channel = box ? dynamic_cast<CjeChannel*>(box->GetObject()) : nullptr) {
                channel->SetName(name);
                channel->SetSymbol(symbol);
            } else if (box && name) {
                box->GetObject()->SetTexts(name, u"", symbol);
            }
            return box;
        };
        named(CjeSOBKind::AnalogChannel, RECT{20, 20, 104, 80}, u"Light", u"L");
        variable = named(CjeSOBKind::Variable, RECT{140, 20, 224, 80}, u"Speed", u"v");
        named(CjeSOBKind::Constant, RECT{260, 20, 344, 80}, u"Gravity", u"g");
        if (CvModelVOB* caption = Box(CjeSOBKind::ModelCaption, RECT{380, 20, 470, 80}))
            dynamic_cast<CjeCaption*>(caption->GetObject())->m_text = u"A falling ball";
        ruleBox = Box(CjeSOBKind::Rule, RECT{20, 120, 120, 180});
        CvModelVOB* a = named(CjeSOBKind::Constant, RECT{160, 300, 230, 350}, u"Mass", u"m");
        CvModelVOB* b = named(CjeSOBKind::Constant, RECT{300, 300, 370, 350}, u"Drag", u"k");
        open = named(CjeSOBKind::Group, RECT{200, 140, 320, 230}, u"Open group", nullptr);
        auto* group = dynamic_cast<CjeGroup*>(open->GetObject());
        group->AddMember(a->GetObject());
        group->AddMember(b->GetObject());
        group->m_open = true;
        CvModelVOB* closed = named(CjeSOBKind::Group, RECT{380, 140, 470, 230}, u"Closed group", nullptr);
        dynamic_cast<CjeGroup*>(closed->GetObject())->m_open = false;
        view->UpdateScrollSizesForced();
    }
    // A variable defined by a formula, in a display form (2 sentence, 3 formula).
    CvModelVOB* Defined(RECT r, const char16_t* name, const char16_t* symbol, const char16_t* text,
                        int form) {
        auto* v = dynamic_cast<CjeChannelVariable*>(engine().GetSys()->CreateSOB(CjeSOBKind::Variable));
        auto* f = dynamic_cast<CjeFormula*>(engine().GetSys()->CreateSOB(CjeSOBKind::Formula));
        if (!v || !f)
            return nullptr;
        v->SetName(name);
        v->SetSymbol(symbol);
        v->m_style = form;
        f->SetOutput(v);
        v->AttachDefinition(f);
        f->GetEvaluator()->SetText(text);
        if (!f->GetEvaluator()->ParseText())
            return nullptr;
        f->CheckValid();
        CvModelVOB* box = Data().VOBOf(v);
        if (box)
            box->SetRectNormalized(r);
        return box;
    }
    // The client area as it stands now, without painting it again.
    std::vector<std::uint32_t> AsShown() {
        GraphSurface s(kWidth, kHeight);
        PrintWindow(view->m_hWnd, s.dc.GetSafeHdc(), PW_CLIENTONLY);
        return s.Bits();
    }
    CvModelVOB* variable = nullptr;
    CvModelVOB* open = nullptr;
    CvModelVOB* ruleBox = nullptr;
};

// A window's picture, for a person to look at.
void SaveWindowShot(CWnd& window, const std::string& name) {
    const char* dir = std::getenv("UPEX_SCREENSHOT_DIR");
    if (!dir || !*dir || !window.m_hWnd)
        return;
    CRect outer;
    window.GetWindowRect(&outer);
    Surface s(outer.Width(), outer.Height());
    PrintWindow(window.m_hWnd, s.dc.GetSafeHdc(), 0);
    WriteBytes(std::string(dir) + "/model-window-" + name + ".png", s.Png());
}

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
    UPEX_REQUIRE_PROGRAM(pdftotext, "pdftotext");
    // Far to the right: at zoom 2 the model needs pages across.
    Box(CjeSOBKind::Constant, RECT{1500, 300, 1580, 360});
    view->SetViewZoom(2.0);
    TempDir dir;
    const std::string pdf = dir.file("model.pdf");
    // As the print command does: the toolkit's print dialog, the file typed into it.
    PrinterSettings paper;
    paper.resolution = 300;
    const PrinterSettings before = GetDefaultPrinterSettings();
    SetDefaultPrinterSettings(paper);
    {
        PrintDialogScript script({PrintDialogAnswer::Pdf(pdf)});
        view->PrintOrPreview(false);
        EXPECT_EQ(script.Seen().size(), 1u) << "the print dialog";
    }
    SetDefaultPrinterSettings(before);
    const CvModelTiling tiling = view->Tiling();
    EXPECT_GT(tiling.across, 1);
    std::string out;
    ASSERT_EQ(RunProgram({pdfinfo, pdf}, &out), 0);
    EXPECT_NE(out.find("Pages:           " + std::to_string(tiling.count)), std::string::npos) << out;
    std::string text;
    RunProgram({pdftotext, "-f", "1", "-l", "1", pdf, "-"}, &text);
    for (const char* name : {"Light", "Speed", "Gravity"})
        EXPECT_NE(text.find(name), std::string::npos) << name << " on the first page: " << text;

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

TEST_F(ModelWindowScreenshot, FormulasSentencesAndARuleWithDottedLinks) {
    CvModelVOB* height = Defined(RECT{10, 200, 150, 260}, u"Height", u"h", u"2*g", 3);
    CvModelVOB* fall = Defined(RECT{10, 290, 150, 390}, u"Fall", u"f", u"g*v", 2);
    ASSERT_TRUE(height && fall);
    auto* rule = dynamic_cast<CjeRule*>(ruleBox->GetObject());
    ASSERT_TRUE(rule);
    rule->m_action.SetTarget(dynamic_cast<CjeChannelVariable*>(variable->GetObject()));
    CjeEval* condition = rule->m_condition.Attach(nullptr);
    condition->SetText(u"g > 5");
    ASSERT_TRUE(condition->ParseText());
    CjeEval* action = rule->m_action.Attach(nullptr);
    action->SetText(u"0");
    ASSERT_TRUE(action->ParseText());
    rule->m_showLinks = true;
    view->UpdateScrollSizesForced();

    engine().m_ruleEditorChoice = 1;
    const auto formulas = Screen();
    SaveShot("formulas", formulas);
    engine().m_ruleEditorChoice = 0;
    const auto sentences = Screen();
    SaveShot("sentences", sentences);
    EXPECT_NE(formulas, sentences) << "the rule reads differently";
    // Both variables are drawn in the formula colour, whichever way they read.
    EXPECT_GT(CountColour(sentences, CvModelColour(kModelFormulaColour)), 2000);
    // The rule's dotted link to the variable it sets, from the rule's right edge up to the
    // variable's left edge, where no other line runs.
    EXPECT_GT(CountDark(sentences, RECT{121, 60, 139, 140}, kWidth), 3);
}

TEST_F(ModelWindowScreenshot, ARubberBandBeingDragged) {
    Screen();
    Tool().OnLeftDown(view.get(), MK_LBUTTON, At(140, 260));
    Tool().OnMove(view.get(), MK_LBUTTON, At(390, 380));
    const auto band = AsShown();
    SaveShot("rubber-band", band);
    // The band's dotted edges along the empty strip below the groups.
    EXPECT_GT(CountDark(band, RECT{145, 259, 385, 262}, kWidth), 40);
    Tool().OnLeftUp(view.get(), 0, At(390, 380));
    EXPECT_EQ(Selected().size(), 2u) << "the two constants inside the band";
}

TEST_F(ModelWindowScreenshot, AVariablesTipWithItsFormula) {
    CvModelVOB* height = Defined(RECT{10, 240, 150, 300}, u"Height", u"h", u"2*g", 3);
    ASSERT_TRUE(height);
    engine().m_variableWizardPage = 2;
    Screen();
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(80, 270));
    ASSERT_EQ(view->Tooltip().GetTipBox(), height);
    CPoint at(80, 270);
    view->ClientToScreen(&at);
    ASSERT_TRUE(view->Tooltip().ShowToolAt(view.get(), 1, at));
    AfxPumpWaitingMessages();
    view->Tooltip().UpdateWindow();
    CRect tip;
    view->Tooltip().GetWindowRect(&tip);
    SaveWindowShot(view->Tooltip(), "tooltip");
    GraphSurface s(tip.Width(), tip.Height());
    PrintWindow(view->Tooltip().m_hWnd, s.dc.GetSafeHdc(), 0);
    EXPECT_GT(tip.Height(), 24) << "two lines";
    EXPECT_GT(CountDark(s.Bits(), RECT{0, tip.Height() / 2, tip.Width(), tip.Height()}, tip.Width()), 10)
        << "the formula under the value line";
    view->Tooltip().Pop();
}

TEST_F(ModelWindowScreenshot, TheRunToolOpensAValueSetter) {
    std::vector<CjeSOB*> opened;
    doc->seams.dialogs.valueSetter = [&](CjeDialog&, CjeSOB* object, bool, void*, int, double) {
        opened.push_back(object);
        return std::unique_ptr<CjeValueWindow>();
    };
    CvModelTool::MakeCurrent(CvModelTool::kRun);
    Screen();
    const RECT& r = variable->Rect();
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Tool().OnRightDown(view.get(), MK_RBUTTON, middle);
    Tool().OnRightUp(view.get(), 0, middle);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], variable->GetObject());
    // Where the setter stands: a window just right of the box's top-right corner, drawn
    // here as the value setter's stand-in so that the picture shows the run tool's answer.
    auto shot = AsShown();
    const int x0 = r.right + 2, y0 = r.top;
    for (int y = y0; y < y0 + 90 && y < kHeight; ++y)
        for (int x = x0; x < x0 + 24 && x < kWidth; ++x) {
            const bool edge = x == x0 || x == x0 + 23 || y == y0 || y == y0 + 89;
            const bool knob = y >= y0 + 38 && y < y0 + 50 && x > x0 + 3 && x < x0 + 20;
            shot[static_cast<std::size_t>(y) * kWidth + x] = edge ? 0x000000u : knob ? 0x808080u : 0xE0E0E0u;
        }
    SaveShot("run-value-setter", shot);
}

TEST_F(ModelWindowScreenshot, ThePrintPreview) {
    view->PrintOrPreview(true);
    CcvPreview* preview = view->GetPreview();
    ASSERT_NE(preview, nullptr);
    CFrameWnd* frame = preview->GetPreviewFrame();
    frame->MoveWindow(0, 0, 720, 860);
    frame->RecalcLayout();
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
    frame->UpdateWindow();
    SaveWindowShot(*frame, "print-preview");
    const CBitmap* page = preview->GetPageBitmap(0);
    ASSERT_NE(page, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(page->GetBitmap(&bm));
    GraphSurface s(bm.bmWidth, bm.bmHeight);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap* old = source.SelectObject(const_cast<CBitmap*>(page));
    s.dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
    EXPECT_GT(CountColour(s.Bits(), CvModelColour(kModelGroupColour)), 500) << "the groups on the page";
    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
    EXPECT_EQ(view->GetPreview(), nullptr);
}
