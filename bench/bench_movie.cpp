// One tick of a playing movie as the Movie window has it: 200 animated objects over a
// 640 x 480 backdrop, each moving one station along its path and showing its next frame
// every tick. The project's tick is the window's timer work: the movie part applies its
// inputs and steps the animation, every changed object marks its old and new rectangles
// through the document's hints, and the window paints what was marked. It should fit one
// 60 Hz frame on one core.
// The peer is the same scene drawn by hand with the toolkit's painter into an image: the
// sprites' old and new rectangles make the region to repaint, the backdrop's part of it is
// copied and every sprite drawn clipped to it. Times are the thread's processor time.
#include "bench/BenchViewDoc.h"
#include "core/CxxCore.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeEngine.h"
#include "engine/document/settings/CjeGlobal.h"
#include "framework/CaaApp.h"
#include "framework/CaaFramework.h"
#include "media/CaaPicDIB.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/system/Clock.h"
#include "platform/windows/CWinApp.h"
#include "resources/UpexResources.h"
#include "tests/media/MediaFixtures.h"
#include "views/movie/CjeMovie.h"
#include "views/window/CvMovie.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <array>
#include <clocale>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kObjects = 200;
constexpr int kSize = 24;
constexpr int kStations = 4;
constexpr int kStep = 8;
constexpr double kFrame = 1.0 / 60;

// The monitor on the cursor: the window paints every tick at once.
class CursorMonitor : public CjeMonitorPart {
public:
    int GetSource() override { return 2; }
};

// Where object i stands at home: 20 columns by 10 rows, room below for its path.
QPoint Home(int i) {
    return QPoint(8 + (i % 20) * 32, 8 + (i / 20) * 46);
}

const std::array<std::array<std::uint8_t, 3>, 3> kFrameColours = {
    {{220, 0, 0}, {0, 120, 220}, {240, 200, 0}}};

CaaPicDIB* Picture(int w, int h, const std::array<std::uint8_t, 3>& c) {
    auto* pic = new CaaPicDIB;
    const Bytes bmp = SolidBmp(w, h, 3780, c[0], c[1], c[2]);
    CxxMemFile mem;
    mem.Write(bmp.data(), static_cast<UINT>(bmp.size()));
    mem.Seek(0);
    pic->LoadFromMemFile(mem);
    pic->m_storage = kStorageInDocument;
    return pic;
}

class MovieWindow {
public:
    MovieWindow() {
        CjeDocPartCreators creators = CjeDocPartCreators::StandIns();
        InstallAnalysisParts(creators);
        CjeInstallMovieParts(creators);
        creators.monitor = [] { return std::make_unique<CursorMonitor>(); };
        doc = std::make_unique<upex_bench::ViewDoc>(creators);

        auto* item = new CjeMMovie;
        item->m_storage = kStorageInDocument;
        CaaPicDIB* backdrop = Picture(kWidth, kHeight, {150, 200, 250});
        item->m_movieMedia.Add(backdrop);
        item->m_movie.m_backdrop.SetPicture(backdrop);
        std::vector<CaaMedia*> frames{nullptr, nullptr};
        for (const auto& c : kFrameColours) {
            CaaPicDIB* frame = Picture(kSize, kSize, c);
            item->m_movieMedia.Add(frame);
            frames.push_back(frame);
        }
        for (int i = 0; i < kObjects; ++i) {
            const QPoint at = Home(i);
            const RECT home{at.x(), at.y(), at.x() + kSize, at.y() + kSize};
            auto* anim = new CjrMovieAnim;
            anim->SetHomeRect(home);
            anim->m_movement.m_path.m_pathRect = home;
            for (int s = 1; s < kStations; ++s)
                anim->m_movement.m_path.m_stations.push_back(
                    RECT{home.left, home.top + kStep * s, home.right, home.bottom + kStep * s});
            anim->m_movement.m_change.m_mode = 0;
            anim->m_movement.m_change.m_endBehaviour = 1;
            anim->m_movement.m_change.m_periodMs = 100;
            anim->m_frames.m_media.m_media.assign(frames.begin(), frames.end());
            anim->m_frames.m_change.m_mode = 0;
            anim->m_frames.m_change.m_endBehaviour = 2;
            anim->m_frames.m_change.m_periodMs = 100;
            item->m_movie.AddObject(anim);
        }
        item->m_movie.SetObjectsContext(&item->m_movieMedia);
        Media().Add(item);
        Part().SetMovie(item);

        scene = std::make_unique<upex_bench::ViewScene<CvMovie>>(app, *doc, kWidth, kHeight);
        view = scene->view.get();
        view->FitToWindow();
        Part().StartPlaying();
        // The timer's state without its messages: the benchmark calls the timer's work itself.
        view->StartTimer();
        view->KillTimer(CvMovie::kTimerId);
        Repaint();
    }
    ~MovieWindow() {
        Part().StopPlaying();
        scene.reset();
        doc.reset();
    }
    CjeMedia& Media() { return static_cast<CjeMedia&>(doc->engine.GetMedia()); }
    CjeMovie& Part() { return static_cast<CjeMovie&>(doc->engine.GetMovie()); }
    void Repaint() { scene->Repaint(); }

    CjeEngineGlobal global;
    CaaApp app{u"movie bench"};
    std::unique_ptr<upex_bench::ViewDoc> doc;
    std::unique_ptr<upex_bench::ViewScene<CvMovie>> scene;
    CvMovie* view = nullptr;
};

void BM_MovieTick(benchmark::State& state) {
    MovieWindow w;
    for (auto _ : state) {
        upex_bench::CpuTimed(state, [&] {
            upex_bench::HandClock::now += 100;
            w.view->OnMovieTimer();
        });
    }
    state.counters["repaints"] = w.view->m_repaints;
    state.counters["goal_seconds"] = kFrame;
}
BENCHMARK(BM_MovieTick)->Name("MovieTick200Objects/project")->UseManualTime()->Unit(benchmark::kMillisecond);

// The same scene and the same steps, drawn by hand.
class PainterScene {
public:
    PainterScene()
        : target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied),
          backdrop(kWidth, kHeight, QImage::Format_RGB32) {
        backdrop.fill(QColor(150, 200, 250));
        for (std::size_t f = 0; f < frames.size(); ++f) {
            frames[f] = QImage(kSize, kSize, QImage::Format_RGB32);
            frames[f].fill(QColor(kFrameColours[f][0], kFrameColours[f][1], kFrameColours[f][2]));
        }
        for (int i = 0; i < kObjects; ++i)
            sprites.push_back(Sprite{Home(i), 0, 1, 0});
        QPainter p(&target);
        p.drawImage(0, 0, backdrop);
        for (const Sprite& s : sprites)
            p.drawImage(Rect(s), frames[static_cast<std::size_t>(s.frame)]);
    }
    void Tick() {
        QRegion dirty;
        for (Sprite& s : sprites) {
            dirty += Rect(s);
            if (s.station + s.direction < 0 || s.station + s.direction >= kStations)
                s.direction = -s.direction;
            s.station += s.direction;
            s.frame = (s.frame + 1) % static_cast<int>(frames.size());
            dirty += Rect(s);
        }
        QPainter p(&target);
        p.setClipRegion(dirty);
        for (const QRect& r : dirty)
            p.drawImage(r.topLeft(), backdrop, r);
        for (const Sprite& s : sprites)
            p.drawImage(Rect(s), frames[static_cast<std::size_t>(s.frame)]);
    }

private:
    struct Sprite {
        QPoint home;
        int station;
        int direction;
        int frame;
    };
    static QRect Rect(const Sprite& s) {
        return QRect(s.home.x(), s.home.y() + kStep * s.station, kSize, kSize);
    }

    QImage target;
    QImage backdrop;
    std::array<QImage, 3> frames;
    std::vector<Sprite> sprites;
};

void BM_MovieTickPeer(benchmark::State& state) {
    PainterScene scene;
    for (auto _ : state) {
        upex_bench::CpuTimed(state, [&] { scene.Tick(); });
    }
}
BENCHMARK(BM_MovieTickPeer)->Name("MovieTick200Objects/peer")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return upex_bench::RunWindowBenchmarks(argc, argv, &upex_bench::HandClock::Now, &CjrRegisterMovieClasses);
}
