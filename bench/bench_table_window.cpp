// The Table window as a user has it over a long recording: 1,000,000 items in eight columns
// (the time and seven typed-entry columns). The paint after a jump to the last row, a page
// down and the live append of one row as the document announces it while logging should each
// fit one 60 Hz frame on one core. The first full layout, which fits the columns to their
// texts, is set against what a good engineer would use instead: a QTableView over a plain
// model of the same numbers and decimals, its rows of one fixed height (so that the header
// lays out no row of its own), each column fitted to its heading and its widest texts: those
// of its smallest and largest value, which the model keeps as its numbers come.
// Times are the thread's processor time, taken around the measured work only.
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/channels/CjeItemData.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/parts/CjeTable.h"
#include "engine/document/parts/CjeTableColumn.h"
#include "engine/document/parts/CjeUpdate.h"
#include "engine/document/parts/CjeViewHint.h"
#include "framework/CaaApp.h"
#include "framework/CaaFramework.h"
#include "platform/docview/CDocument.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/windows/CWinApp.h"
#include "resources/UpexResources.h"
#include "core/CxxCore.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvTable.h"
#include "bench/BenchViewDoc.h"
#include "tests/common/DocDouble.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 700;
constexpr int kItems = 1000000;
constexpr int kValueColumns = 7;
constexpr double kFrame = 1.0 / 60;

using TableBenchDoc = upex_bench::ViewDoc;

CjeDocPartCreators TableBenchParts() {
    CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
    InstallAnalysisParts(creators);
    creators.table = [] { return std::make_unique<CjeTable>(); };
    return creators;
}

// One document of a million items, shared by every benchmark: making it costs far more than
// what is measured.
class TableBenchData {
public:
    TableBenchData() : doc(std::make_unique<TableBenchDoc>(TableBenchParts())) {
        doc->engine.InitNewDocument();
        SetItems(kItems);
        for (int c = 0; c < kValueColumns; ++c) {
            auto* column = dynamic_cast<CjeChannelVariable*>(doc->engine.AddColumn(CjeSOBKind::Variable));
            if (!column)
                continue;
            column->SetName(u"Channel");
            column->SetUnits(u"V");
            column->m_decimals = 2 + c % 3;
            for (int i = 0; i < kItems; ++i)
                column->SetValue(i, (c + 1) * 0.37 * i - 5000.0 * c);
            columns.push_back(column);
        }
    }
    void SetItems(int n) {
        CjeDoc& engine = doc->engine;
        auto* time = static_cast<CjeChannelTime*>(engine.GetSys()->GetTimeChannel());
        engine.SetItemCount(n);
        time->RecomputeValues();
        time->SetItemCount(n);
        engine.GetSys()->GetItemChannel()->SetItemCount(n);
    }
    CjeTable& Table() { return static_cast<CjeTable&>(doc->engine.GetTable()); }

    std::unique_ptr<TableBenchDoc> doc;
    std::vector<CjeChannelVariable*> columns;
};

TableBenchData& Data() {
    static TableBenchData* data = new TableBenchData;
    return *data;
}

class TableWindow {
public:
    TableWindow() : data(Data()) {
        data.Table().m_currentColumn = 1;
        data.Table().m_currentRow = 0;
        upex_bench::ShowMainFrame(app, main, kWidth, kHeight);
        view = std::make_unique<CvTable>();
        upex_bench::CreatePane(*view, main, kWidth, kHeight);
        data.doc->AddView(view.get());
        view->OnUpdate(nullptr, static_cast<LPARAM>(CjeHint::None), nullptr);
        Repaint();
    }
    ~TableWindow() {
        app.m_pMainWnd = nullptr;
        data.doc->RemoveView(view.get());
        view->DestroyWindow();
        view.reset();
        main.DestroyWindow();
    }
    void Repaint() {
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }
    int Rows() { return view->Drawing().GetRowCount(); }

    TableBenchData& data;
    CaaApp app{u"table window bench"};
    CFrameWnd main;
    std::unique_ptr<CvTable> view;
};

void BM_TablePaintAfterScrollToEnd(benchmark::State& state) {
    TableWindow w;
    for (auto _ : state) {
        w.view->ScrollTo(1, 0);
        w.Repaint();
        upex_bench::CpuTimed(state, [&] {
            w.view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
            w.Repaint();
        });
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_TablePaintAfterScrollToEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TablePageDown(benchmark::State& state) {
    TableWindow w;
    w.view->ScrollTo(1, kItems / 2);
    w.Repaint();
    for (auto _ : state) {
        if (w.data.Table().m_currentRow > w.Rows() - 200) {
            w.view->ScrollTo(1, kItems / 2);
            w.Repaint();
        }
        upex_bench::CpuTimed(state, [&] {
            w.view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
            w.Repaint();
        });
    }
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_TablePageDown)->UseManualTime()->Unit(benchmark::kMillisecond);

// A logger records one more item; the document announces it with its running tick and the
// window shows the new last row.
void BM_TableLiveAppend(benchmark::State& state) {
    TableWindow w;
    w.view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    w.Repaint();
    CjeUpdate& throttle = w.data.Table().GetUpdate();
    throttle.m_force = true;
    int items = kItems;
    for (auto _ : state) {
        ++items;
        w.data.SetItems(items);
        for (auto* column : w.data.columns)
            column->SetValue(items - 1, 0.37 * items);
        upex_bench::CpuTimed(state, [&] {
            w.view->OnUpdate(nullptr, static_cast<LPARAM>(CjeHint::RunningTick), nullptr);
            w.Repaint();
        });
    }
    throttle.m_force = false;
    w.data.SetItems(kItems);
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_TableLiveAppend)->UseManualTime()->Unit(benchmark::kMillisecond);

// A memory DC of the screen's kind, as the view's client DC measures.
struct TableBenchSurface {
    TableBenchSurface() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
    }
    CDC dc;
    CBitmap bitmap;
};

void BM_TableFirstLayout_project(benchmark::State& state) {
    TableBenchData& data = Data();
    TableBenchSurface surface;
    CjeTable& table = data.Table();
    const RECT area{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        CdwTable drawing;
        drawing.Bind(&table, table.GetItemData(), &table.GetColumns(), nullptr);
        upex_bench::CpuTimed(state,
                             [&] { benchmark::DoNotOptimize(drawing.MeasureOnScreen(&surface.dc, area)); });
    }
    state.counters["goal"] = 1.5;
}
BENCHMARK(BM_TableFirstLayout_project)
    ->Name("TableFirstLayout/project")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same columns as a plain model: the numbers in vectors, each column with its heading
// and decimals.
class PlainTableModel : public QAbstractTableModel {
public:
    explicit PlainTableModel(TableBenchData& data) {
        CjeTableColumns& columns = data.Table().GetColumns();
        for (int c = 0; c < columns.Count(); ++c) {
            const CjeTableColumn* column = columns.At(c);
            CjeChannel* channel = column ? column->GetChannel() : nullptr;
            if (!channel)
                continue;
            Column& plain = m_columns.emplace_back();
            plain.heading =
                QString::fromStdU16String(channel->GetName() + u" (" + channel->GetUnits() + u")");
            plain.decimals = channel->m_decimals;
            plain.values.resize(kItems);
            for (int i = 0; i < kItems; ++i)
                plain.values[static_cast<std::size_t>(i)] = channel->GetValue(i);
            const auto [least, most] = std::minmax_element(plain.values.begin(), plain.values.end());
            plain.least = *least;
            plain.most = *most;
        }
    }
    // The texts a column's width is fitted to: its numbers' with the most figures, at its
    // smallest and its largest value, in its decimals.
    std::pair<QString, QString> WidestTexts(int c) const {
        const Column& column = m_columns[static_cast<std::size_t>(c)];
        return {QString::number(column.least, 'f', column.decimals),
                QString::number(column.most, 'f', column.decimals)};
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kItems; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Column& column = m_columns[static_cast<std::size_t>(index.column())];
        return QString::number(column.values[static_cast<std::size_t>(index.row())], 'f', column.decimals);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return m_columns[static_cast<std::size_t>(section)].heading;
    }

private:
    struct Column {
        QString heading;
        int decimals = 0;
        std::vector<double> values;
        double least = 0;
        double most = 0;
    };
    std::vector<Column> m_columns;
};

void BM_TableFirstLayout_peer(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench_table_window";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    PlainTableModel model(Data());
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    view.resize(kWidth, kHeight);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        upex_bench::CpuTimed(state, [&] {
            view.setModel(&model);
            const QFontMetrics metrics = view.fontMetrics();
            // The cell's margins, as the view's own fitting adds them.
            const int margin =
                2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
            for (int c = 0; c < model.columnCount(); ++c) {
                const auto [least, most] = model.WidestTexts(c);
                const int cells =
                    std::max(metrics.horizontalAdvance(least), metrics.horizontalAdvance(most)) + margin;
                view.setColumnWidth(c, std::max(cells, view.horizontalHeader()->sectionSizeHint(c)));
            }
            benchmark::DoNotOptimize(view.columnWidth(1));
        });
        view.setModel(nullptr);
    }
}
BENCHMARK(BM_TableFirstLayout_peer)
    ->Name("TableFirstLayout/peer")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return upex_bench::RunWindowBenchmarks(argc, argv, nullptr, [] {
        CjeRegisterSOBKind(CjeSOBKind::Variable, [] { return std::make_unique<CjeChannelVariable>(); });
    });
}
