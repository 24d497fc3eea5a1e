// Movies built through the object model (no editor makes them), their bytes, pictures of
// one colour, and an injected millisecond clock.
#pragma once

#include "core/CxxArchive.h"
#include "core/CxxArchiveMem.h"
#include "media/CaaPicDIB.h"
#include "platform/system/Clock.h"
#include "tests/core/VectorArchive.h"
#include "tests/media/MediaFixtures.h"
#include "views/movie/CjrMovie.h"

#include <gtest/gtest.h>

#include <vector>

inline void RegisterMovieClassesOnce() {
    static const bool registered = [] {
        CjrRegisterMovieClasses();
        CaaPicDIB::Creator();
        return true;
    }();
    (void)registered;
}

// A picture of one colour, about w x h units at 96 dots per inch, its bytes in documents.
inline CaaPicDIB* NewMoviePicture(int w, int h, std::uint8_t red = 255, std::uint8_t green = 0,
                                  std::uint8_t blue = 0) {
    auto* pic = new CaaPicDIB;
    EXPECT_TRUE(LoadBytes(*pic, SolidBmp(w, h, 3780, red, green, blue)));
    pic->m_storage = kStorageInDocument;
    return pic;
}

inline std::vector<unsigned char> StoreMovie(CjrMovie& movie) {
    VectorArchive out(true);
    movie.Serialize(out);
    return out.bytes;
}

// Read through the program's memory archive, which raises the framework's exceptions.
inline void LoadMovie(CjrMovie& movie, const std::vector<unsigned char>& bytes) {
    CxxArchiveMem in;
    if (!bytes.empty())
        in.RawWrite(bytes.data(), 1, bytes.size());
    in.Seek(0);
    in.m_storing = false;
    movie.Serialize(in);
}

// An animated object at `rect` whose movement runs over the stations at a constant rate.
inline CjrMovieAnim* NewRunner(const RECT& rect, int stations, int endBehaviour, int periodMs = 100) {
    auto* anim = new CjrMovieAnim;
    anim->SetHomeRect(rect);
    anim->m_movement.m_path.m_pathRect = rect;
    for (int i = 1; i <= stations; ++i)
        anim->m_movement.m_path.m_stations.push_back(
            RECT{rect.left + 100 * i, rect.top, rect.right + 100 * i, rect.bottom});
    anim->m_movement.m_change.m_mode = 0;
    anim->m_movement.m_change.m_endBehaviour = endBehaviour;
    anim->m_movement.m_change.m_periodMs = periodMs;
    return anim;
}

// The platform's millisecond clock, set by the test; restored when the test ends.
class TestClock {
public:
    TestClock() {
        s_now = 0;
        m_previous = SetMillisecondClock(&Now);
    }
    ~TestClock() { SetMillisecondClock(m_previous); }
    void Set(DWORD now) { s_now = now; }
    void Advance(DWORD ms) { s_now += ms; }

private:
    static DWORD Now() { return s_now; }
    static inline DWORD s_now = 0;
    MillisecondClock m_previous = nullptr;
};

inline std::size_t CountOccurrences(const std::vector<unsigned char>& bytes, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + text.size() <= bytes.size(); ++i)
        if (std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                       [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; }))
            ++n;
    return n;
}
