// How animated objects step: movements along their paths, frame sequences, events, inputs,
// rates and positions driven by inputs, the older events' derivations, and the clock.
#include "tests/views/movie/MovieFixture.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A movie with one object, started at time 0 on the injected clock.
struct OneObjectMovie {
    explicit OneObjectMovie(CjrMovieAnim* object) : anim(object) { movie.AddObject(anim); }
    void Start() { movie.Start(); }
    // The clock moves before the tick so that the tick sees the new time. The default of 100 ms is
    // one period of the runners used here, so a plain Tick() moves them by one station.
    void Tick(DWORD ms = 100) {
        clock.Advance(ms);
        movie.Tick();
    }
    void SetInput(int index, double value) { movie.GetInputs().GetInput(index)->Set(value); }

    TestClock clock;
    CjrMovie movie;
    CjrMovieAnim* anim;
};

// Lists the station after each tick; the station held before the first tick is not included.
std::vector<int> Stations(OneObjectMovie& m, int ticks) {
    std::vector<int> seen;
    for (int i = 0; i < ticks; ++i) {
        m.Tick();
        seen.push_back(m.anim->m_movement.m_index);
    }
    return seen;
}

// The frames step with time and stop at the end. The slots are held as bare pointers and are not
// entered as owned, so the caller still has to free the pictures.
CjrMovieAnim* NewFramer(std::vector<CaaMedia*> slots) {
    auto* anim = new CjrMovieAnim;
    anim->m_frames.m_media.m_media.assign(slots.begin(), slots.end());
    anim->m_frames.m_change.m_mode = 0;
    anim->m_frames.m_change.m_endBehaviour = 0;
    return anim;
}

} // namespace

TEST(MovieAnimation, ConstantRateMovementAtTheEnds) {
    struct Case {
        const char* what;
        int endBehaviour;
        std::vector<int> stations;
    };
    // Four steps make five stations, 0 to 4, and each list has one entry per 100 ms tick. Stop
    // stays at 4, bounce turns at both ends without showing an end twice, and loop goes from 4
    // straight to 0.
    const Case cases[] = {
        {"stop", 0, {1, 2, 3, 4, 4, 4}},
        {"bounce", 1, {1, 2, 3, 4, 3, 2, 1, 0, 1}},
        {"loop", 2, {1, 2, 3, 4, 0, 1}},
    };
    for (const Case& c : cases) {
        OneObjectMovie m(NewRunner(RECT{0, 0, 96, 96}, 4, c.endBehaviour));
        m.Start();
        EXPECT_EQ(m.anim->m_movement.m_index, 0) << c.what;
        EXPECT_EQ(Stations(m, static_cast<int>(c.stations.size())), c.stations) << c.what;
    }
    // Between periods nothing moves; the rectangle follows the station shown.
    OneObjectMovie m(NewRunner(RECT{0, 0, 96, 96}, 4, 0));
    m.Start();
    m.Tick(99);
    EXPECT_EQ(m.anim->m_movement.m_index, 0);
    m.Tick(1);
    EXPECT_EQ(m.anim->m_movement.m_index, 1);
    EXPECT_EQ(m.anim->m_rect.left, 100);
    // Stopping rewinds instead of freezing: the station and the rectangle both return to the
    // start.
    m.movie.Stop();
    EXPECT_EQ(m.anim->m_movement.m_index, 0);
    EXPECT_EQ(m.anim->m_rect.left, 0);
}

TEST(MovieAnimation, PositionFollowsTheInput) {
    auto positioned = [](int stepToTarget) {
        auto* anim = NewRunner(RECT{0, 0, 96, 96}, 4, 0);
        // Mode 1 takes the counter from the input as (input - lower) / scale, so 60 with a lower
        // end of 0 and a scale of 25 gives 2.4.
        anim->m_movement.m_change.m_mode = 1;
        anim->m_movement.m_change.m_lower = 0;
        anim->m_movement.m_change.m_scale = 25;
        anim->m_movement.m_change.m_stepToTarget = stepToTarget;
        return anim;
    };
    {
        OneObjectMovie m(positioned(0));
        m.Start();
        m.SetInput(0, 60);
        m.Tick();
        EXPECT_EQ(m.anim->m_movement.m_counter, 2); // trunc(2.4), at once
        m.SetInput(0, kMovieMissing);
        m.Tick();
        EXPECT_EQ(m.anim->m_movement.m_counter, 2); // a missing input holds it
        // NaN compares unequal to everything, the missing marker included, so it needs a check of
        // its own to hold the counter as well.
        m.SetInput(0, std::nan(""));
        m.Tick();
        EXPECT_EQ(m.anim->m_movement.m_counter, 2);
    }
    {
        // With stepToTarget set the counter closes in on the target 2 by one per tick and then
        // rests there. The ticks are only 1 ms apart, which shows that these steps do not wait for
        // the 100 ms period.
        OneObjectMovie m(positioned(1));
        m.Start();
        m.SetInput(0, 60);
        std::vector<int> counters;
        for (int i = 0; i < 3; ++i) {
            m.Tick(1);
            counters.push_back(m.anim->m_movement.m_counter);
        }
        EXPECT_EQ(counters, (std::vector<int>{1, 2, 2}));
    }
}

TEST(MovieAnimation, InactiveMovementReturnsAsItsBehaviourSays) {
    struct Case {
        int inactiveBehaviour;
        std::vector<int> after;
    };
    // All three start from station 3 when the input drops. Behaviour 2 walks back one station per
    // tick and rests at 0, behaviour 1 is at 0 on the next tick, and behaviour 0 stays where it
    // was.
    const Case cases[] = {{2, {2, 1, 0, 0}}, {1, {0, 0, 0, 0}}, {0, {3, 3, 3, 3}}};
    for (const Case& c : cases) {
        auto* anim = NewRunner(RECT{0, 0, 96, 96}, 4, 0);
        // Mode 2 ties activity to the input's range: 60 is above the lower bound of 50 and the
        // movement runs, 10 is below it and the movement goes inactive.
        anim->m_movement.m_event.m_mode = 2;
        anim->m_movement.m_event.m_range.m_lower = 50;
        anim->m_movement.m_change.m_inactiveBehaviour = c.inactiveBehaviour;
        OneObjectMovie m(anim);
        m.SetInput(0, 60);
        m.Start();
        EXPECT_EQ(Stations(m, 3), (std::vector<int>{1, 2, 3}));
        m.SetInput(0, 10);
        EXPECT_EQ(Stations(m, 4), c.after) << c.inactiveBehaviour;
    }
}

TEST(MovieAnimation, FramesRestAndBounceThroughTheirSlots) {
    CaaPicDIB* still = NewMoviePicture(4, 4);
    CaaPicDIB* a = NewMoviePicture(4, 4, 1);
    CaaPicDIB* b = NewMoviePicture(4, 4, 2);
    CaaPicDIB* c = NewMoviePicture(4, 4, 3);
    {
        OneObjectMovie m(NewFramer({still, nullptr, a}));
        m.Start();
        EXPECT_EQ(m.anim->m_frames.m_frame, 0); // a still in slot 0 is the rest frame
    }
    {
        // Slots 0 and 1 are empty, so there is no still to rest on and the object starts on slot
        // 2, the first of its sequence.
        auto* anim = NewFramer({nullptr, nullptr, a, b, c});
        anim->m_frames.m_media.m_bounce = 1;
        OneObjectMovie m(anim);
        EXPECT_EQ(anim->m_frames.m_media.GetPositionCount(), 5);
        m.Start();
        // The frame is a position in the run and not a slot number; once the sequence has turned
        // back the two differ, hence the mapping through SlotForFrame.
        std::vector<int> slots{anim->m_frames.m_media.SlotForFrame(anim->m_frames.m_frame)};
        for (int i = 0; i < 5; ++i) {
            m.Tick();
            slots.push_back(anim->m_frames.m_media.SlotForFrame(anim->m_frames.m_frame));
        }
        // The first entry is the slot shown at the start, the others follow one per tick: up to 4,
        // back to 3, and there the run ends without showing slot 2 again.
        EXPECT_EQ(slots, (std::vector<int>{2, 3, 4, 3, 3, 3}));
        // Leaves the movie without pictures when it is destroyed at the end of this block; the
        // test frees all four itself below.
        anim->m_frames.m_media.m_media.clear();
    }
    for (CaaPicDIB* p : {still, a, b, c})
        delete p;
}

TEST(MovieAnimation, NegativeCountersShowTheFirstStationAndFrame) {
    for (int endBehaviour : {0, 1, 2}) {
        CjrMovieMovement movement;
        movement.m_path.m_stations.assign(4, RECT{0, 0, 10, 10});
        movement.m_change.m_endBehaviour = endBehaviour;
        CjrMovieFrames frames;
        frames.m_media.m_media.assign(6, nullptr);
        frames.m_change.m_endBehaviour = endBehaviour;
        // A C++ remainder keeps the sign of the dividend, so -7 % 4 is -3 and would index before
        // the list if looping or bouncing used it unguarded. INT_MIN adds the value that cannot be
        // negated. The first frame is 2 because the sequence starts after slots 0 and 1.
        for (int counter : {-1, -7, INT_MIN}) {
            EXPECT_EQ(movement.IndexForCounter(counter), 0) << endBehaviour << " " << counter;
            EXPECT_EQ(frames.FrameForCounter(counter), 2) << endBehaviour << " " << counter;
        }
    }
}

TEST(MovieAnimation, RatesAndPositionsFromInputsStayFinite) {
    CjrMovieInputs inputs;
    CjrMovieChange change;
    change.m_mode = 2;
    change.m_periodAtLowerMs = 100;
    change.m_periodAtUpperMs = 10;
    struct Case {
        const char* what;
        double input;
        std::uint32_t interval;
    };
    // The rate is interpolated, not the period: 100 ms and 10 ms are 10 and 100 steps a second,
    // half way is 55, and 1000 / 55 = 18.18 gives 18. Averaging the periods would give 55 instead.
    // Without a usable input there is no step at all.
    const Case cases[] = {
        {"half way", 50, 18},
        {"at the lower end", 0, 100},
        {"missing", kMovieMissing, kMovieNever},
        {"not a number", std::nan(""), kMovieNever},
    };
    for (const Case& c : cases) {
        // Written straight to m_current, because Set alone does not change it until the inputs are
        // started or stepped, and nothing steps them here.
        inputs.GetInput(0)->m_current = c.input;
        EXPECT_EQ(change.GetInterval(inputs), c.interval) << c.what;
    }
    inputs.GetInput(0)->m_current = 50;
    // A period of 0 has no finite rate, so the interpolation cannot be applied to it; the interval
    // has to come out as 0.
    change.m_periodAtLowerMs = change.m_periodAtUpperMs = 0; // every tick
    EXPECT_EQ(change.GetInterval(inputs), 0u);
    // With both ends equal, working out how far along the range the input lies would divide by
    // zero.
    change.m_upper = change.m_lower;
    EXPECT_EQ(change.GetInterval(inputs), 0u);

    struct Target {
        double input, lower, scale;
        std::int32_t expected;
    };
    // The 7 passed in below is the present counter, so an expected 7 means it was kept. 1e300 /
    // 1e-300 overflows to infinity. 1e12 does not fit in 32 bits, and converting such a double to
    // an integer is undefined, hence the clamp first. -30 / 25 is -1.2 and gives -1, where
    // rounding down would give -2.
    const Target targets[] = {
        {60, 0, 25, 2},          {60, 0, 0, 7},         // no scale: the counter stays
        {std::nan(""), 0, 1, 7}, {1e300, 0, 1e-300, 7}, // an infinite quotient
        {1e12, 0, 1, INT_MAX},                          // clamped before truncation
        {-1e12, 0, 1, INT_MIN},  {-30, 0, 25, -1},      // towards zero
    };
    for (const Target& t : targets) {
        CjrMovieChange position;
        position.m_lower = t.lower;
        position.m_scale = t.scale;
        EXPECT_EQ(position.PositionTarget(t.input, 7), t.expected) << t.input << " / " << t.scale;
    }

    CjrMovieMedia media;
    media.m_media.assign(10, nullptr);
    // Several frames repeated INT_MAX times exceed 32 bits, so the count has to saturate instead
    // of wrapping to a negative number. Bounce lengthens the run further and must hit the same
    // limit.
    media.m_repeats = INT_MAX;
    EXPECT_EQ(media.GetPositionCount(), INT_MAX);
    media.m_bounce = 1;
    EXPECT_EQ(media.GetPositionCount(), INT_MAX);
}

TEST(MovieAnimation, RangesEventsAndInputs) {
    CjrMovieInputs inputs;
    CjrMovieRange range;
    range.m_lower = 40;
    range.m_upper = 60;
    // With this at 0 a value enters the range only from below, so the test depends on the previous
    // value as well as the current one. The second argument of Test says whether the range is
    // already active, and then only leaving it matters.
    range.m_enterFromAbove = 0;
    auto set = [&](double previous, double current) {
        inputs.GetInput(0)->m_previous = previous;
        inputs.GetInput(0)->m_current = current;
    };
    set(30, 50);
    EXPECT_TRUE(range.Test(inputs, false)); // rising into it
    set(70, 50);
    EXPECT_FALSE(range.Test(inputs, false)); // falling into it
    EXPECT_TRUE(range.Test(inputs, true));   // already in it stays
    set(50, 61);
    EXPECT_FALSE(range.Test(inputs, true));

    // The difference of inputs 0 and 1.
    inputs.GetInput(0)->Set(80);
    inputs.GetInput(1)->Set(20);
    inputs.Start(2);
    // The difference of two inputs from 0 to 100 is mapped back onto 0 to 100 as (first + 100 -
    // second) / 2: (80 + 100 - 20) / 2 = 80. Equal inputs would give 50.
    EXPECT_EQ(inputs.m_difference.m_current, 80);

    // Inputs beyond the movie's count are never started or stepped.
    CjrMovie movie;
    for (int i = 0; i < 4; ++i)
        movie.GetInputs().GetInput(i)->Set(50);
    // A new movie has one input, so only input 0 takes over the value set above; the other three
    // keep the missing marker as their current value.
    movie.Start();
    movie.Tick();
    EXPECT_EQ(movie.GetInputs().GetInput(0)->m_current, 50);
    CjrMovieState rises;
    rises.m_test = 2;
    rises.m_value = 10;
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(movie.GetInputs().GetInput(i)->m_current, kMovieMissing) << i;
        rises.m_inputIndex = i;
        EXPECT_FALSE(rises.Test(movie.GetInputs())) << i;
    }
    // Test 1 holds whatever the input is, even a missing one, unlike test 2 above.
    rises.m_test = 1;
    EXPECT_TRUE(rises.Test(movie.GetInputs()));
    EXPECT_EQ(movie.GetInputs().m_difference.m_current, (50 + 100 - kMovieMissing) * 0.5);
}

TEST(MovieAnimation, OlderEventsDeriveTheirModeAndRange) {
    struct Case {
        const char* what;
        int startTest;
        double startValue;
        int stopTest;
        double stopValue;
        int mode;
        double lower, upper;
    };
    // A start test of 0 gives mode 0. Mode 1 comes from a start that always holds, or from a range
    // that turns out to be the full 0 to 100. A narrower range gives mode 2. In the mode 3 case
    // the bounds are still filled in from the two values.
    const Case cases[] = {
        {"start always, never stop", 1, 0, 0, 0, 1, 0, 100},
        {"a range in between", 3, 20, 3, 80, 2, 20, 80},
        {"exactly 0 to 100, every flag", 3, 0, 2, 100, 1, 0, 100},
        {"a failing derivation keeps mode 3", 4, 10, 2, 50, 3, 10, 50},
        {"never starting", 0, 0, 2, 50, 0, 0, 50},
    };
    for (const Case& c : cases) {
        CjrMovieEvent event;
        event.m_start.m_test = c.startTest;
        event.m_start.m_value = c.startValue;
        event.m_stop.m_test = c.stopTest;
        event.m_stop.m_value = c.stopValue;
        event.DeriveFromStates();
        EXPECT_EQ(event.m_mode, c.mode) << c.what;
        EXPECT_EQ(event.m_range.m_lower, c.lower) << c.what;
        EXPECT_EQ(event.m_range.m_upper, c.upper) << c.what;
    }

    // A schema 2 event as stored: the two states and the initial activity.
    RegisterMovieClassesOnce();
    std::vector<unsigned char> bytes;
    auto put = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    auto putClass = [&](const char* name, std::uint16_t schema) {
        const auto length = static_cast<std::uint16_t>(std::strlen(name));
        put(&schema, 2);
        put(&length, 2);
        put(name, length);
    };
    auto putState = [&](std::int32_t input, std::int32_t test, double value) {
        put(&input, 4);
        put(&test, 4);
        put(&value, 8);
    };
    putClass("CjrMovieEvent", 2);
    // The state's class is named only before the first of the two states; the second follows as
    // bare fields.
    putClass("CjrMovieState", 1);
    putState(2, 1, 0);
    putState(0, 0, 0);
    bytes.push_back(1);
    CjrMovieEvent read;
    VectorArchive in(bytes);
    read.Serialize(in);
    EXPECT_EQ(read.m_mode, 1);
    EXPECT_EQ(read.m_initiallyActive, 1);
    // The stop state was stored with input 0 and reads back with 2: the stop state and the range
    // both take over the input of the start state.
    EXPECT_EQ(read.m_stop.m_inputIndex, 2);
    EXPECT_EQ(read.m_range.m_inputIndex, 2);
}

TEST(MovieAnimation, TheClockRunsAcrossTheWrapOfTheMillisecondCounter) {
    OneObjectMovie m(NewRunner(RECT{0, 0, 96, 96}, 4, 0));
    // This is 96 ms before the 32-bit counter wraps. The first tick of 48 ms stays below the wrap
    // and short of one period; the second takes the counter to 0x10, where only an unsigned
    // difference still gives 0x40.
    m.clock.Set(0xFFFFFFA0u);
    m.Start();
    m.Tick(0x30);
    EXPECT_EQ(m.movie.m_clock.total, 0x30u);
    EXPECT_EQ(m.anim->m_movement.m_index, 0);
    m.Tick(0x40); // past the wrap: 112 ms in all
    EXPECT_EQ(m.movie.m_clock.total, 0x70u);
    EXPECT_EQ(m.anim->m_movement.m_index, 1);
}
