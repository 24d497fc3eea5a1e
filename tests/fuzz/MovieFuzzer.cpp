// A movie file as a document's movie item reads it: any bytes are read as a movie; a movie
// that reads is given its pictures' manager, played for a few ticks with inputs from both
// ends of their range and beyond, and saved back. A movie that fails is emptied, as the
// item does.
// Seeds: movies the movie's own writer made (fuzz_seeds).
#include "core/CxxArchiveMem.h"
#include "platform/system/Clock.h"
#include "tests/fuzz/FuzzSupport.h"
#include "views/movie/CjeMovie.h"

#include <cmath>
#include <limits>

namespace {

DWORD g_now = 0;
DWORD FuzzClock() {
    return g_now;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStartOnce();
    static const bool registered = [] {
        CjrRegisterMovieClasses();
        CjeMMovie::Creator();
        // The movie's clock is the fuzzer's, so that every input plays the same.
        SetMillisecondClock(&FuzzClock);
        return true;
    }();
    (void)registered;

    CjeMMovie item;
    bool ok = false;
    try {
        CxxArchiveMem in;
        in.m_storing = true;
        in.RawWrite(data, 1, size);
        in.Seek(0);
        in.m_storing = false;
        item.m_movie.Serialize(in);
        ok = true;
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        item.Unload();
        return 0;
    }
    item.m_movie.SetObjectsContext(&item.m_movieMedia);

    g_now = 0;
    item.m_movie.Start();
    const double inputs[] = {0, 100, 50, -999999, std::numeric_limits<double>::quiet_NaN(), 1e300};
    for (double x : inputs) {
        for (int i = 0; i < 4; ++i)
            if (CjrMovieInput* input = item.m_movie.GetInputs().GetInput(i))
                input->Set(x);
        g_now += 97;
        item.m_movie.Tick();
    }
    item.m_movie.Stop();

    try {
        CxxArchiveMem out;
        out.m_storing = true;
        item.m_movie.Serialize(out);
    } catch (...) {
    }
    return 0;
}
