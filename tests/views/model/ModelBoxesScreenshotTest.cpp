// Every kind of box as the Model window draws it, at zoom 1 and 2, selected with handles,
// an open and a closed group, a rule as a sentence, a bar and a graph. Each picture must
// show its boxes; with UPEX_SCREENSHOT_DIR set it is also written there as a PNG for a
// person to look at (scripts/screenshots.sh).
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeGroup.h"
#include "tests/views/model/ModelFixture.h"
#include "views/model/CvModelBoxes.h"
#include "views/model/CvModelKinds.h"

#include <cstdlib>
#include <fstream>

namespace {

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

struct Scene {
    explicit Scene(CjeDocPartCreators creators = ModelCreators()) : m(std::move(creators)) {
        auto* input = dynamic_cast<CjeChannel*>(m.Make(5));
        input->SetName(u"Light");
        input->SetSymbol(u"L");
        auto* calc = dynamic_cast<CjeChannel*>(m.Make(6));
        calc->SetName(u"Ratio");
        calc->SetSymbol(u"R");
        calc->m_style = 2;
        auto* variable = dynamic_cast<CjeChannel*>(m.Make(10));
        variable->SetName(u"Speed");
        variable->SetSymbol(u"v");
        CjeSOB* constant = m.Make(14);
        constant->SetTexts(u"Gravity", u"m/s²", u"g");
        auto* caption = dynamic_cast<CjeCaption*>(m.Make(18));
        caption->m_text = u"A falling ball";
        open = dynamic_cast<CjeGroup*>(m.Make(20));
        open->SetName(u"Open group");
        closed = dynamic_cast<CjeGroup*>(m.Make(20));
        closed->SetName(u"Closed group");
        closed->m_open = false;
        CjeSOB* rule = m.Make(23);
        CjeSOB* formula = m.Make(15);
        bar = m.Make(25);
        auto* barBox = new CvModelBar();
        barBox->SetObject(bar);
        bar->SetVisual(std::unique_ptr<CjeVisualObject>(barBox));
        m.Data().Append(bar);
        graph = m.Make(24);
        auto* graphBox = new CvModelGraph();
        graphBox->SetObject(graph);
        graph->SetVisual(std::unique_ptr<CjeVisualObject>(graphBox));
        m.Data().Append(graph);
        const CjeSOB* order[] = {input,  calc, variable, constant, caption, open,
                                 closed, rule, formula,  bar,      graph};
        int i = 0;
        for (const CjeSOB* o : order) {
            CvModelVOB* box = ModelDoc::Box(const_cast<CjeSOB*>(o));
            const int x = 10 + (i % 4) * 100, y = 10 + (i / 4) * 80;
            box->SetRectNormalized(RECT{x, y, x + 84, y + 60});
            ++i;
        }
        ModelDoc::Box(variable)->SetSelected(true);
    }
    void Draw(Surface& s, double zoom) {
        s.dc.SetMapMode(MM_ANISOTROPIC);
        s.dc.SetWindowExt(1000, 1000);
        s.dc.SetViewportExt(static_cast<int>(1000 * zoom), static_cast<int>(1000 * zoom));
        for (CvModelVOB* box : m.Data().GetVOBs()) {
            box->DropFont();
            box->Draw(&s.dc);
            if (box->IsSelected())
                box->DrawHandles(&s.dc, 1, nullptr);
        }
        s.dc.SetMapMode(MM_TEXT);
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
        ModelSurface s(size, size * 3 / 4);
        scene.Draw(s, zoom);
        // Every box put ink in its own square.
        for (CvModelVOB* box : scene.m.Data().GetVOBs()) {
            if (!box->IsShown())
                continue;
            const RECT& r = box->Rect();
            const CRect area(static_cast<int>(r.left * zoom), static_cast<int>(r.top * zoom),
                             static_cast<int>(r.right * zoom), static_cast<int>(r.bottom * zoom));
            EXPECT_FALSE(s.InkBox(RGB(255, 255, 255), area).IsRectEmpty())
                << "kind " << box->GetObject()->GetKind() << " at zoom " << zoom;
        }
        WriteShot(s, zoom == 1.0 ? "model-boxes-zoom1.png" : "model-boxes-zoom2.png");
    }
}

TEST(ModelBoxesScreenshot, MonitorValuesInChannelBoxes) {
    CjeDocPartCreators creators = ModelCreators();
    creators.monitor = [] { return std::make_unique<LiveMonitor>(); };
    Scene scene(creators);
    for (CjeSOB* o : scene.m.doc.GetSys()->GetAll())
        if (auto* channel = dynamic_cast<CjeChannel*>(o))
            channel->GetMonitorSlot().reading.SetText(u"12.5");
    auto* input = dynamic_cast<CvModelChannel*>(scene.m.Data().GetVOB(0));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->ValueText(), CxxTString(u"12.5"));
    // With the data flag off the box shows its label again.
    scene.m.doc.ToggleModelData();
    EXPECT_EQ(input->ValueText(), CxxTString(u"Light")) << "the name in the first display form";
    scene.m.doc.ToggleModelData();
    ModelSurface s(420, 320);
    scene.Draw(s, 1.0);
    WriteShot(s, "model-boxes-monitor.png");
    EXPECT_GT(s.Count(CvModelColour(kModelInputColour)), 0);
}

TEST(ModelBoxesScreenshot, RulesAsSentencesAndFormulas) {
    for (bool formulas : {false, true}) {
        CvSetModelFormulaDisplay(formulas);
        Scene scene;
        ModelSurface s(420, 320);
        scene.Draw(s, 1.0);
        WriteShot(s, formulas ? "model-boxes-formulas.png" : "model-boxes-sentences.png");
        EXPECT_GT(s.Count(CvModelColour(kModelFormulaColour)), 0);
    }
    CvSetModelFormulaDisplay(false);
}
