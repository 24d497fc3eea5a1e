// The Model window's boxes: drawing 500 boxes of mixed kinds into a backing image (a whole
// paint of a large model, fonts fitted as an idle paint fits them), and one run refresh of
// 500 channel boxes whose monitor texts all changed. Both must fit in one 60 Hz frame.
// The drawing is set against a plain QPainter painting the same picture into a QImage of the
// same size: the same rectangles in the same colours, and the same lines of text in the same
// fonts at the same places, laid out once as a Qt program keeps a scene that did not change.
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/language/CjeLanguage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "tests/common/DocDouble.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelVOB.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>

#include <string>
#include <vector>

namespace {

constexpr int kBoxes = 500;

// Channel boxes show the monitor's live texts, as during a run.
class LiveMonitor : public CjeMonitorPart {
public:
    int GetSource() override { return 1; }
};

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
    int repaints = 0;

private:
    CjeDoc& m_doc;
};

CjeDocPartCreators Creators() {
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
    explicit Model(const int* kinds, int kindCount) : seams(Creators()) {
        doc.SetOwner(&owner);
        for (int i = 0; i < kBoxes; ++i) {
            CjeSOB* object = doc.GetSys()->CreateSOB(kinds[i % kindCount]);
            if (auto* channel = dynamic_cast<CjeChannel*>(object)) {
                channel->SetName(std::u16string(u"Channel ") + std::u16string(1, u'A' + i % 26));
                channel->GetMonitorSlot().reading.SetText(u"0.0");
            }
            if (auto* box = object ? dynamic_cast<CvModelVOB*>(object->GetVisual()) : nullptr) {
                const int x = (i % 25) * 80, y = (i / 25) * 64;
                box->SetRectNormalized(RECT{x, y, x + 72, y + 56});
            }
        }
    }
    ~Model() { doc.SetOwner(nullptr); }
    CvModelDataSymbol& Data() { return static_cast<CvModelDataSymbol&>(doc.GetModelData()); }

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
        std::copy(face, face + 6, lf.lfFaceName);
        font.CreateFontIndirect(&lf);
        oldFont = dc.SelectObject(&font);
    }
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

constexpr int kMixedKinds[] = {5, 6, 14, 18, 20, 23, 16, 2};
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

QColor ColourOf(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRect RectOf(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

// What the boxes draw, taken down as they draw it: the filled rectangles and each line of
// text with its font, colour and place. Anything else they might draw is counted, so that
// the picture the peer paints is never silently less than the boxes'.
class SceneTaker : public DeviceContext {
public:
    struct Item {
        QRect fill;
        QColor colour;
        int text = -1; // index into `texts`, or a fill
        QPoint at;
    };
    struct Text {
        QStaticText text;
        QFont font;
    };

    SceneTaker() : DeviceContext(Kind::Memory) {}

    BOOL ExtTextOutW(int x, int y, UINT options, const RECT* rect, const char16_t* text, UINT count,
                     const INT* dx) override {
        if ((options & ETO_OPAQUE) && rect)
            items.push_back(Item{RectOf(*rect), ColourOf(GetBkColor()), -1, {}});
        if (count > 0) {
            if (dx || GetBkMode() != TRANSPARENT || (GetTextAlign() & (TA_BASELINE | TA_BOTTOM | TA_RIGHT)))
                ++others;
            TEXTMETRICW metrics{};
            GetTextMetricsW(&metrics);
            LOGFONTW lf{};
            ::GetObjectW(GetCurrentObject(OBJ_FONT), sizeof lf, &lf);
            QFont font(QString::fromUtf16(lf.lfFaceName));
            font.setPixelSize(std::max<int>(metrics.tmHeight - metrics.tmInternalLeading, 1));
            font.setWeight(static_cast<QFont::Weight>(lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight));
            font.setItalic(lf.lfItalic != 0);
            QStaticText line(QString::fromUtf16(text, static_cast<qsizetype>(count)));
            line.setTextFormat(Qt::PlainText);
            line.setPerformanceHint(QStaticText::AggressiveCaching);
            line.prepare(QTransform(), font);
            items.push_back(Item{{}, ColourOf(GetTextColor()), static_cast<int>(texts.size()), QPoint(x, y)});
            texts.push_back(Text{std::move(line), font});
        }
        return DeviceContext::ExtTextOutW(x, y, options, rect, text, count, dx);
    }
    BOOL LineTo(int x, int y) override {
        ++others;
        return DeviceContext::LineTo(x, y);
    }
    BOOL Polyline(const POINT* points, int count) override {
        ++others;
        return DeviceContext::Polyline(points, count);
    }
    BOOL Polygon(const POINT* points, int count) override {
        ++others;
        return DeviceContext::Polygon(points, count);
    }
    BOOL Rectangle(int l, int t, int r, int b) override {
        ++others;
        return DeviceContext::Rectangle(l, t, r, b);
    }
    BOOL Ellipse(int l, int t, int r, int b) override {
        ++others;
        return DeviceContext::Ellipse(l, t, r, b);
    }
    BOOL FillRect(const RECT* rect, HBRUSH brush) override {
        ++others;
        return DeviceContext::FillRect(rect, brush);
    }
    BOOL InvertRect(const RECT* rect) override {
        ++others;
        return DeviceContext::InvertRect(rect);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) override {
        ++others;
        return DeviceContext::PatBlt(x, y, w, h, rop);
    }
    BOOL BitBlt(int x, int y, int w, int h, HDC source, int xs, int ys, DWORD rop) override {
        ++others;
        return DeviceContext::BitBlt(x, y, w, h, source, xs, ys, rop);
    }
    COLORREF SetPixel(int x, int y, COLORREF colour) override {
        ++others;
        return DeviceContext::SetPixel(x, y, colour);
    }

    std::vector<Item> items;
    std::vector<Text> texts;
    int others = 0;
};

void BM_DrawMixedBoxesPeer(benchmark::State& state) {
    // The scene of one whole paint, once its fits are done.
    Model model(kMixedKinds, static_cast<int>(std::size(kMixedKinds)));
    Backing fitting(kWidth, kHeight);
    for (CvModelVOB* box : model.Data().GetVOBs())
        box->Draw(&fitting.dc);
    auto* taker = new SceneTaker;
    Backing taking(kWidth, kHeight, taker);
    for (CvModelVOB* box : model.Data().GetVOBs())
        box->Draw(&taking.dc);
    if (taker->others > 0) {
        state.SkipWithError("the boxes drew something the peer does not paint");
        return;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    int lines = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        const QFont* font = nullptr;
        for (const SceneTaker::Item& item : taker->items) {
            if (item.text < 0) {
                painter.fillRect(item.fill, item.colour);
                continue;
            }
            const SceneTaker::Text& text = taker->texts[static_cast<std::size_t>(item.text)];
            if (font != &text.font && (!font || *font != text.font))
                painter.setFont(text.font);
            font = &text.font;
            painter.setPen(item.colour);
            painter.drawStaticText(item.at, text.text);
        }
        lines = static_cast<int>(taker->texts.size());
    }
    benchmark::DoNotOptimize(image.constBits());
    state.counters["lines"] = lines;
}
BENCHMARK(BM_DrawMixedBoxesPeer)->Name("ModelDraw500Boxes/peer")->Unit(benchmark::kMillisecond);

void BM_RefreshChannelBoxes(benchmark::State& state) {
    const int kinds[] = {5};
    Model model(kinds, 1);
    model.doc.UpdateAllViews(nullptr, CjeHint::LoggerStarted);
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++tick;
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
