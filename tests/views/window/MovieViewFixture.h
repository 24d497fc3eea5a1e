// A Movie window over a real engine document with the analysis parts (monitor, cursor,
// graph), the media list and the movie part, in a main window. The document's movie: a
// 320 x 240 backdrop of sky over grass, a red ball that runs along a path of three stations
// at one station a tick, and a lamp, grey while the movie is still, whose three frames
// (yellow, orange, purple) follow the first input, fed by a channel whose shown range is
// 0 ... 30.
#pragma once

#include "engine/analysis/CjeMonitor.h"
#include "platform/gdi/ImageCodec.h"
#include "tests/common/OpaquePng.h"
#include "tests/common/TestSupport.h"
#include "tests/views/movie/MovieFixture.h"
#include "tests/views/window/GraphViewFixture.h"
#include "views/movie/CjeMovie.h"
#include "views/window/CvMovie.h"

#include <cstdlib>
#include <string>

inline CjeDocPartCreators MovieWindowCreators() {
    RegisterMovieClassesOnce();
    CjeDocPartCreators creators = AnalysisCreators();
    CjeInstallMovieParts(creators);
    return creators;
}

// A 24-bit picture of `top` over `bottom`, the bottom colour from row `split` down, at 96
// dots per inch.
inline CaaPicDIB* NewBandedPicture(int w, int h, int split, COLORREF top, COLORREF bottom) {
    Bytes bmp = SolidBmp(w, h, 3780, GetRValue(top), GetGValue(top), GetBValue(top));
    const std::size_t stride = ((static_cast<std::size_t>(w) * 24 + 31) / 32) * 4;
    // Rows are stored bottom-up after the 54 bytes of headers.
    for (int row = 0; row < h - split; ++row)
        for (int x = 0; x < w; ++x) {
            unsigned char* p =
                &bmp[54 + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * 3];
            p[0] = GetBValue(bottom);
            p[1] = GetGValue(bottom);
            p[2] = GetRValue(bottom);
        }
    auto* pic = new CaaPicDIB;
    EXPECT_TRUE(LoadBytes(*pic, bmp));
    pic->m_storage = kStorageInDocument;
    return pic;
}

class MovieViewFixture : public testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr COLORREF kSky = RGB(150, 200, 250);
    static constexpr COLORREF kGrass = RGB(60, 160, 60);
    static constexpr COLORREF kBall = RGB(220, 0, 0);
    static constexpr COLORREF kLampOff = RGB(128, 128, 128);
    static constexpr COLORREF kLampFrames[3] = {RGB(250, 230, 0), RGB(250, 140, 0), RGB(130, 0, 160)};
    static constexpr RECT kBallHome{20, 150, 60, 190};
    static constexpr RECT kLampRect{240, 30, 290, 80};

    MovieViewFixture() {
        doc = std::make_unique<GraphTestDoc>(MovieWindowCreators());
        item = new CjeMMovie;
        item->m_storage = kStorageInDocument;
        item->m_movie.m_backdrop.SetPicture(NewBandedPicture(kWidth, kHeight, 140, kSky, kGrass));

        ball = NewRunner(kBallHome, 2, 0);
        // The same picture still and running.
        CaaPicDIB* red = NewMoviePicture(40, 40, GetRValue(kBall), GetGValue(kBall), GetBValue(kBall));
        ball->m_frames.m_media.m_media.assign({red, nullptr, red});
        ball->m_frames.m_media.m_owned = {red};
        item->m_movie.AddObject(ball);

        // Position mode over the first input: 0 ... 33 the first frame, 34 ... 67 the second,
        // 68 and above the third.
        lamp = new CjrMovieAnim;
        lamp->SetHomeRect(kLampRect);
        lamp->m_movement.m_path.m_pathRect = kLampRect;
        // Grey while the movie is still.
        CaaPicDIB* off =
            NewMoviePicture(50, 50, GetRValue(kLampOff), GetGValue(kLampOff), GetBValue(kLampOff));
        lamp->m_frames.m_media.m_media.assign({off, nullptr});
        lamp->m_frames.m_media.m_owned = {off};
        for (COLORREF c : kLampFrames) {
            CaaPicDIB* frame = NewMoviePicture(50, 50, GetRValue(c), GetGValue(c), GetBValue(c));
            lamp->m_frames.m_media.m_media.push_back(frame);
            lamp->m_frames.m_media.m_owned.push_back(frame);
        }
        lamp->m_frames.m_change.m_mode = 1;
        lamp->m_frames.m_change.m_lower = 0;
        lamp->m_frames.m_change.m_scale = 34;
        lamp->m_frames.m_change.m_stepToTarget = 0;
        item->m_movie.AddObject(lamp);
        item->m_movie.SetObjectsContext(&item->m_movieMedia);
        Media().Add(item);
        Part().SetMovie(item);

        std::fill(std::begin(Part().m_channels), std::end(Part().m_channels), nullptr);
        channel = dynamic_cast<CjeChannel*>(engine().GetSys()->CreateSOB(CjeSOBKind::CalcChannel));
        channel->GetScale().SetRange(CjeMinMaxReal(0, 30));
        Part().m_channels[0] = channel;

        main.Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth + 40, kHeight + 60));
        app.m_pMainWnd = &main;
        main.ShowWindow(SW_SHOW);
        view = std::make_unique<CvMovie>();
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &main,
                     AFX_IDW_PANE_FIRST);
        doc->AddView(view.get());
        view->OnInitialUpdate();
        view->FitToWindow();
        Repaint();
    }
    ~MovieViewFixture() override {
        Part().StopPlaying();
        app.m_pMainWnd = nullptr;
        if (view->m_hWnd)
            view->DestroyWindow();
        view.reset();
        main.DestroyWindow();
        doc.reset();
    }

    CjeDoc& engine() { return doc->engine; }
    CjeMedia& Media() { return static_cast<CjeMedia&>(engine().GetMedia()); }
    CjeMovie& Part() { return static_cast<CjeMovie&>(engine().GetMovie()); }
    CjeMonitor& Monitor() { return static_cast<CjeMonitor&>(engine().GetMonitor()); }

    // Delivers a hint to the view as the document does.
    void Hint(CjeHint hint, CjeHintPayload payload = {}) {
        const CjeHintNote note{hint, nullptr, payload};
        CjeViewHint wrapped(note);
        view->OnUpdate(nullptr, HintNumber(hint), &wrapped);
    }
    // The channel's live reading, which the movie part turns into input 0.
    void Read(double value) { channel->GetMonitorSlot().reading.value = value; }
    // One timer message's work, a tick of the injected clock later.
    void Tick(DWORD ms = 100) {
        clock.Advance(ms);
        view->OnMovieTimer();
    }
    // Paints whatever is invalid now.
    void Repaint() {
        view->UpdateWindow();
        AfxPumpWaitingMessages();
    }
    bool HasInvalidArea() { return view->GetUpdateRect(nullptr); }
    // The client area as the screen shows it, painted now.
    std::vector<std::uint32_t> Screen() {
        view->Invalidate(FALSE);
        Repaint();
        GraphSurface s(kWidth, kHeight);
        PrintWindow(view->m_hWnd, s.dc.GetSafeHdc(), PW_CLIENTONLY);
        return s.Bits();
    }
    static COLORREF At(const std::vector<std::uint32_t>& bits, int x, int y) {
        const std::uint32_t p = bits[static_cast<std::size_t>(y) * kWidth + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // With UPEX_SCREENSHOT_DIR set, a picture for a person to look at.
    static void SaveShot(const std::string& name, const std::vector<std::uint32_t>& bits) {
        const char* dir = std::getenv("UPEX_SCREENSHOT_DIR");
        if (!dir || !*dir)
            return;
        WriteOpaquePng(std::string(dir) + "/movie-window-" + name + ".png", kWidth, kHeight, bits);
    }

    FactoryDoubles factory;
    TestClock clock;
    CWinApp app{u"movie view tests"};
    RecordingMain main;
    std::unique_ptr<GraphTestDoc> doc;
    std::unique_ptr<CvMovie> view;
    CjeMMovie* item = nullptr;
    CjrMovieAnim* ball = nullptr;
    CjrMovieAnim* lamp = nullptr;
    CjeChannel* channel = nullptr;
};
