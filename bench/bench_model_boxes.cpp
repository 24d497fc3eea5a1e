// The Model window's boxes: drawing 500 boxes of mixed kinds into a backing image (a whole
// paint of a large model, fonts fitted as an idle paint fits them), and one run refresh of
// 500 channel boxes whose monitor texts all changed. Both must fit in one 60 Hz frame.
// The drawing is set against a plain QPainter painting the same picture into a QImage of the
// same size (bench/peers/ModelScenePeer.h).
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/language/CjeLanguage.h"
#include "bench/peers/ModelScenePeer.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "tests/common/DocDouble.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelVOB.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A shared fixture builds a document without a window, fills its system with boxes on a grid and
// hands out the model data that lists them. One benchmark draws that list into a memory bitmap on
// each pass. Its peer draws the same list through a recording context once, then times painting
// the recording alone. The third swaps the monitor texts with the clock stopped and times the
// refresh of the model data.
constexpr int kBoxes = 500;

// Channel boxes show the monitor's live texts, as during a run.
class LiveMonitor : public CjeMonitorPart {
public:
    int GetSource() override { return 1; }
};

// Stands in for the document's window: a hint sent to all views goes straight back to the
// document's own dispatch, while the save requests are declined.
class QuietOwner : public CjeDocOwner {
public:
    explicit QuietOwner(CjeDoc& doc) : m_doc(doc) {}
    void UpdateAllViews(const CjeHintNote& note) override { m_doc.DispatchHint(note); }
    void UpdateViews(const CjeHintNote&) override {}
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    bool PassToModelView(CjeVisualObject*) override {
        ++repaints;
        return true;
    }
    // Nothing resets this count, so the reported figure is a total over the building of the model
    // and all passes.
    int repaints = 0;

private:
    CjeDoc& m_doc;
};

CjeDocPartCreators Creators() {
    // Each Model calls Creators(), but the static initialiser runs once per process, so the
    // classes are registered a single time.
    static const bool registered = [] {
        RegisterEngineDocumentClasses();
        RegisterEngineLanguageClasses();
        CvRegisterModelClasses();
        return true;
    }();
    (void)registered;
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    creators.modelData = [] { return std::make_unique<CvModelDataSymbol>(); };
    creators.monitor = [] { return std::make_unique<LiveMonitor>(); };
    return creators;
}

struct Model {
    // Kinds are dealt out in rotation, so kindCount must be at least 1 for the remainder to be
    // defined.
    explicit Model(const CjeSOBKind* kinds, int kindCount) : seams(Creators()) {
        doc.SetOwner(&owner);
        for (int i = 0; i < kBoxes; ++i) {
            CjeSOB* object = doc.GetSys()->CreateSOB(kinds[i % kindCount]);
            if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
                channel->SetName(std::u16string(u"Channel ") + std::u16string(1, u'A' + i % 26));
                channel->GetMonitorSlot().reading.SetText(u"0.0");
            }
            // A kind that yields no object, or whose visual is not a model box, is passed over and
            // leaves its grid cell empty.
            if (auto* box = object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr) {
                // Box 499 lands in column 24, row 19, at x 1920 and y 1216, and ends at 1992 by
                // 1272, inside the 2000 by 1280 bitmap.
                const int x = (i % 25) * 80, y = (i / 25) * 64;
                box->SetRectNormalized(RECT{x, y, x + 72, y + 56});
            }
        }
    }
    // The owner is declared last and so destroyed first; detaching it keeps the document from
    // holding a dangling pointer while it is torn down.
    ~Model() { doc.SetOwner(nullptr); }
    CvModelDataSymbol& Data() { return static_cast<CvModelDataSymbol&>(doc.GetModelData()); }

    // Order matters: the document is constructed from the seams' services and dialogs, so they
    // must be built before it and outlive it.
    DocDouble seams;
    CjeDoc doc{seams.services, seams.dialogs};
    QuietOwner owner{doc};
};

// A memory DC of the given size with the Model view's font; `context` stands in for the DC's
// own memory context when given (the DC then owns it).
struct Backing {
    Backing(int w, int h, DeviceContext* context = nullptr) {
        if (context)
            dc.Attach(context);
        else
            dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        LOGFONTW lf{};
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
        const char16_t face[] = u"Arial";
        // Six units are the five letters and the terminator.
        std::copy(face, face + 6, lf.lfFaceName);
        font.CreateFontIndirect(&lf);
        oldFont = dc.SelectObject(&font);
    }
    // The font and bitmap are destroyed before the DC, so the old objects are selected back first
    // and neither dies while still selected.
    ~Backing() {
        dc.SelectObject(oldFont);
        dc.SelectObject(old);
    }
    CDC dc;
    CBitmap bitmap;
    CFont font;
    CBitmap* old = nullptr;
    CFont* oldFont = nullptr;
};

// Eight kinds over 500 boxes give the first four 63 boxes each and the last four 62.
constexpr CjeSOBKind kMixedKinds[] = {
    CjeSOBKind::AnalogChannel, CjeSOBKind::CalcChannel, CjeSOBKind::Constant,  CjeSOBKind::ModelCaption,
    CjeSOBKind::Group,         CjeSOBKind::Rule,        CjeSOBKind::RangeMean, CjeSOBKind::ItemChannel};
constexpr int kWidth = 2000, kHeight = 1280;

void BM_DrawMixedBoxes(benchmark::State& state) {
    Model model(kMixedKinds, static_cast<int>(std::size(kMixedKinds)));
    Backing backing(kWidth, kHeight);
    int drawn = 0;
    for (auto _ : state) {
        backing.dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
        for (CvModelVOB* box : model.Data().GetVOBs())
            box->Draw(&backing.dc);
        drawn = static_cast<int>(model.Data().GetVOBs().size());
    }
    state.counters["boxes"] = drawn;
    state.counters["goal_seconds"] = 1.0 / 60;
}
BENCHMARK(BM_DrawMixedBoxes)->Name("ModelDraw500Boxes/project")->Unit(benchmark::kMillisecond);

void BM_DrawMixedBoxesPeer(benchmark::State& state) {
    // The scene of one whole paint, once its fits are done.
    Model model(kMixedKinds, static_cast<int>(std::size(kMixedKinds)));
    Backing fitting(kWidth, kHeight);
    for (CvModelVOB* box : model.Data().GetVOBs())
        box->Draw(&fitting.dc);
    upex_bench::ModelScenePeer peer(kWidth, kHeight);
    {
        // The inner scope destroys the DC, and the taker it owns, before the peer's results are
        // read.
        Backing taking(kWidth, kHeight, peer.NewTaker());
        for (CvModelVOB* box : model.Data().GetVOBs())
            box->Draw(&taking.dc);
    }
    // A scene with pieces missing would make the peer's time too short to compare, so the
    // benchmark reports an error instead.
    if (peer.Others() > 0) {
        state.SkipWithError("the boxes drew something the peer does not paint");
        return;
    }
    for (auto _ : state)
        peer.Paint();
    benchmark::DoNotOptimize(peer.Bits());
    state.counters["lines"] = peer.TextLines();
}
BENCHMARK(BM_DrawMixedBoxesPeer)->Name("ModelDraw500Boxes/peer")->Unit(benchmark::kMillisecond);

void BM_RefreshChannelBoxes(benchmark::State& state) {
    const CjeSOBKind kinds[] = {CjeSOBKind::AnalogChannel};
    Model model(kinds, 1);
    model.doc.UpdateAllViews(nullptr, CjeHint::LoggerStarted);
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++tick;
        // The last digit follows the tick, 1.1, 1.2 up to 1.9 and then 1.0, so each pass sets a
        // text unlike the one before.
        const std::u16string text = u"1." + std::u16string(1, u'0' + tick % 10);
        for (CjeSOB* object : model.doc.GetSys()->GetAll())
            if (auto* channel = dynamic_cast<CjeChannel*>(object))
                channel->GetMonitorSlot().reading.SetText(text);
        state.ResumeTiming();
        model.Data().RunRefresh();
    }
    state.counters["repaints"] = model.owner.repaints;
    state.counters["goal_seconds"] = 1.0 / 60;
}
BENCHMARK(BM_RefreshChannelBoxes)->Name("ModelRefresh500Channels/project")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
