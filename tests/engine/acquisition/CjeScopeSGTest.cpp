/*
 * Tests the scope's signal generator from its settings to the picture and the sound. A
 * CjeScopeSGFunction computes the signal's value at a time in seconds; CjeScopeSG holds one,
 * archives it and turns it into tables of points to draw. CjeScopeWAV is bound to a scope host,
 * compares its own current settings with the generator's when it fills a block, and blends from
 * the old to the new. The host double owns the generator, so the tests change the sound by calling
 * SetFunction there.
 */
#include "engine/acquisition/CjeScopeSG.h"
#include "engine/acquisition/CjeScopeWAV.h"

#include "core/CxxArchiveMem.h"
#include "platform/controls/FileDialog.h"
#include "platform/system/Utf.h"
#include "platform/windows/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/acquisition/ScopeHostDouble.h"
#include "tests/engine/document/ChannelArchiveBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace cje_scope_sg_test {

namespace {
// Stands for a setting without a value, for a result that can't be computed and for an unused
// table slot.
constexpr double kMissing = -999999.0;
const double kPi = std::acos(-1.0);

// One hertz (a period of one second), amplitude 2 about 1: high 3, low -1.
CjeScopeSGFunction OneHertz(std::int32_t kind) {
    CjeScopeSGFunction f;
    f.kind = kind;
    // Period and frequency are separate fields and setting one does not update the other, so tests
    // that change the pitch set both.
    f.periodMs = 1000;
    f.frequency = 1;
    f.amplitude = 2;
    f.offset = 1;
    return f;
}

// A constant: the sine at frequency 0 holds sin(phase) x amplitude + offset.
CjeScopeSGFunction Constant(double value, std::int32_t volume) {
    CjeScopeSGFunction f;
    f.frequency = 0;
    // The sine of 90 degrees is 1, which makes the level equal to the amplitude.
    f.phase = 90;
    f.amplitude = value;
    f.volume = volume;
    return f;
}

// Writes with `write`, then reads back with `read`.
void RoundTrip(const std::function<void(CxxArchive&)>& write, const std::function<void(CxxArchive&)>& read) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    write(ar);
    // The same archive serves both ways: it is switched to loading and taken back to its first
    // byte before the reader runs.
    ar.m_storing = false;
    ar.Seek(0);
    read(ar);
}
} // namespace

TEST(CjeScopeSGFunction, Waveforms) {
    const CjeScopeSGFunction defaults;
    EXPECT_FALSE(defaults.on);
    EXPECT_EQ(defaults.kind, CjeScopeSGFunction::kSine);
    EXPECT_EQ(defaults.frequency, 440);
    EXPECT_DOUBLE_EQ(defaults.periodMs, 1000.0 / 440);
    EXPECT_EQ(defaults.Evaluate(0), 0);
    // 1/1760 s is a quarter of a 440 Hz period, where the sine peaks; 3/1760 s is three quarters,
    // its trough.
    EXPECT_NEAR(defaults.Evaluate(1.0 / 1760), 1, 1e-12);
    EXPECT_NEAR(defaults.Evaluate(3.0 / 1760), -1, 1e-12);

    // With high 3 and low -1, a square gives the middle value 1 exactly on its edges at 0 and 0.5.
    // Negative times wrap into the period: -0.25 is the same as 0.75 and gives -1. The sawtooth
    // climbs from 1 at the start to 3 at half a period, drops to -1 and climbs again, passing 0 at
    // 0.75.
    struct Case {
        std::int32_t kind;
        double t, want;
    } cases[] = {
        {CjeScopeSGFunction::kSquare, 0, 1},       {CjeScopeSGFunction::kSquare, 0.25, 3},
        {CjeScopeSGFunction::kSquare, 0.5, 1},     {CjeScopeSGFunction::kSquare, 0.75, -1},
        {CjeScopeSGFunction::kSquare, -0.25, -1},  {CjeScopeSGFunction::kSquare, -0.75, 3},
        {CjeScopeSGFunction::kTriangle, 0, 1},     {CjeScopeSGFunction::kTriangle, 0.125, 2},
        {CjeScopeSGFunction::kTriangle, 0.25, 3},  {CjeScopeSGFunction::kTriangle, 0.5, 1},
        {CjeScopeSGFunction::kTriangle, 0.75, -1}, {CjeScopeSGFunction::kTriangle, -0.125, 0},
        {CjeScopeSGFunction::kSawtooth, 0, 1},     {CjeScopeSGFunction::kSawtooth, 0.25, 2},
        {CjeScopeSGFunction::kSawtooth, 0.5, 3},   {CjeScopeSGFunction::kSawtooth, 0.75, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(OneHertz(c.kind).Evaluate(c.t), c.want, 1e-12) << c.kind << " at " << c.t;

    // A quarter period of phase moves the square's rise to a quarter period earlier.
    CjeScopeSGFunction shifted = OneHertz(CjeScopeSGFunction::kSquare);
    shifted.phase = 90;
    EXPECT_EQ(shifted.Evaluate(0), 3);
    EXPECT_EQ(shifted.Evaluate(0.5), -1);

    // A sawtooth whose period is known only from its frequency still repeats every period.
    CjeScopeSGFunction byFrequency = OneHertz(CjeScopeSGFunction::kSawtooth);
    byFrequency.periodMs = kMissing;
    EXPECT_NEAR(byFrequency.Evaluate(0.75), 0, 1e-12);
    EXPECT_NEAR(byFrequency.Evaluate(1.25), 2, 1e-12);

    // Sine of 30 degrees is 0.5, times the amplitude 2 gives 1 at whatever time is asked. The
    // volume of 50 plays no part in Evaluate; it matters when samples are made.
    CjeScopeSGFunction constant = Constant(2, 50);
    constant.phase = 30;
    EXPECT_NEAR(constant.Evaluate(123.4), 1, 1e-12);
}

TEST(CjeScopeSGFunction, SettingsWithoutAValue) {
    // Applies one change to a fresh square that would give 3 at 0.25 s, so a missing result comes
    // from that change alone.
    auto with = [](auto change) {
        CjeScopeSGFunction f = OneHertz(CjeScopeSGFunction::kSquare);
        change(f);
        return f.Evaluate(0.25);
    };
    EXPECT_EQ(with([](CjeScopeSGFunction& f) { f.kind = 0; }), kMissing);
    EXPECT_EQ(with([](CjeScopeSGFunction& f) { f.kind = 7; }), kMissing);
    // A value slightly beyond the marker counts as missing too, so comparing for equality with
    // -999999 would not be enough.
    EXPECT_EQ(with([](CjeScopeSGFunction& f) { f.amplitude = -999999.9; }), kMissing);
    EXPECT_EQ(with([](CjeScopeSGFunction& f) { f.phase = kMissing; }), kMissing);
    // Frequency 0 has no value for a square, while for a sine it means a constant level.
    EXPECT_EQ(with([](CjeScopeSGFunction& f) { f.frequency = 0; }), kMissing);
    EXPECT_EQ(with([](CjeScopeSGFunction& f) { f.periodMs = 0; }), kMissing);
    // A missing period alone can be replaced by one worked out from the frequency; with both gone
    // there is nothing to fall back on.
    EXPECT_EQ(with([](CjeScopeSGFunction& f) { f.periodMs = kMissing, f.frequency = kMissing; }), kMissing);
    EXPECT_EQ(OneHertz(CjeScopeSGFunction::kSquare).Evaluate(kMissing), kMissing);
    EXPECT_EQ(OneHertz(CjeScopeSGFunction::kSquare).Evaluate(-999999.9), kMissing);
    CjeScopeSGFunction sine;
    // A period of 0 is not treated like a missing one: the valid default frequency does not stand
    // in for it.
    sine.periodMs = 0;
    EXPECT_EQ(sine.Evaluate(0.1), kMissing);
}

TEST(CjeScopeSGFunction, ArchivedFormsOfEveryVersion) {
    CjeScopeSGFunction written = OneHertz(CjeScopeSGFunction::kTriangle);
    written.on = true;
    written.sound = true;
    written.volume = 80;
    written.waveMax = 5;
    written.waveMin = -3;
    written.phase = 45;
    CjeScopeSGFunction read;
    RoundTrip([&](CxxArchive& a) { written.Serialize(a); }, [&](CxxArchive& a) { read.Serialize(a); });
    EXPECT_TRUE(read.Equals(written));

    using namespace channel_bytes;
    // Builds an old archive byte by byte and loads it. Version 1 has no on/off byte, so `on` is
    // ignored for it; the five doubles carry the same settings as OneHertz.
    auto old = [](int version, bool on, std::int32_t kind) {
        Bytes b;
        Header(b, version, "CjeScopeSGFunction");
        if (version == 2)
            b.push_back(on ? 1 : 0);
        Put32(b, static_cast<std::uint32_t>(kind));
        for (double v : {1000.0, 1.0, 0.0, 2.0, 1.0})
            PutDouble(b, v);
        CxxArchiveMem a;
        LoadInto(a, b);
        CjeScopeSGFunction f;
        // Sound, volume and wave maximum start away from their defaults, so the checks below fail
        // if loading an old form leaves them untouched.
        f.sound = true;
        f.volume = 10;
        f.waveMax = 9;
        f.Serialize(a);
        return f;
    };
    // The oldest files said "off" with kind 0.
    CjeScopeSGFunction v1off = old(1, false, 0);
    EXPECT_FALSE(v1off.on);
    EXPECT_EQ(v1off.kind, CjeScopeSGFunction::kSine);
    // In version 1 the kind also decides the switch: kind 2 loads as a square that is on, kind 0
    // as a sine that is off.
    CjeScopeSGFunction v1square = old(1, false, 2);
    EXPECT_TRUE(v1square.on);
    EXPECT_EQ(v1square.kind, CjeScopeSGFunction::kSquare);
    CjeScopeSGFunction v2 = old(2, true, 4);
    EXPECT_TRUE(v2.on);
    EXPECT_EQ(v2.kind, CjeScopeSGFunction::kSawtooth);
    EXPECT_EQ(v2.amplitude, 2);
    for (const auto& f : {v1off, v1square, v2}) {
        EXPECT_FALSE(f.sound);
        EXPECT_EQ(f.volume, 50);
        EXPECT_EQ(f.waveMax, 1);
        EXPECT_EQ(f.waveMin, -1);
    }
}

TEST(CjeScopeSG, ArchivedGenerator) {
    CjeScopeSG written;
    CjeScopeSGFunction settings = OneHertz(CjeScopeSGFunction::kSquare);
    settings.on = true;
    written.SetFunction(settings);
    written.samples = 7;
    CjeScopeSG read;
    // The sample count is not carried over: 7 is written, 3 is preset in the reader, and loading
    // leaves 1.
    read.samples = 3;
    RoundTrip([&](CxxArchive& a) { written.Serialize(a); }, [&](CxxArchive& a) { read.Serialize(a); });
    EXPECT_TRUE(read.Function().Equals(settings));
    EXPECT_EQ(read.samples, 1);

    // Version 2 held the settings inline, without sound, volume or wave range.
    using namespace channel_bytes;
    Bytes b;
    Header(b, 2, "CjeScopeSG");
    b.push_back(1);
    Put32(b, 3);
    for (double v : {1000.0, 1.0, 0.0, 2.0, 1.0})
        PutDouble(b, v);
    CxxArchiveMem a;
    LoadInto(a, b);
    CjeScopeSG fromOld;
    // These presets tell reset fields from kept ones. Loading version 2 puts sound and volume back
    // to false and 50 but keeps the wave maximum of 4, unlike the function's own old forms, which
    // reset it to 1.
    CjeScopeSGFunction before;
    before.sound = true;
    before.volume = 90;
    before.waveMax = 4;
    fromOld.SetFunction(before);
    fromOld.Serialize(a);
    EXPECT_TRUE(fromOld.Function().on);
    EXPECT_EQ(fromOld.Function().kind, CjeScopeSGFunction::kTriangle);
    EXPECT_FALSE(fromOld.Function().sound);
    EXPECT_EQ(fromOld.Function().volume, 50);
    EXPECT_EQ(fromOld.Function().waveMax, 4) << "the wave range follows the axis, not the file";
    // The load must stop exactly at the end, or whatever follows the generator in a larger archive
    // would be read from the wrong place.
    EXPECT_EQ(a.GetPosition(), a.GetSize());
}

TEST(CjeScopeSG, DrawingTables) {
    ScopeHostDouble scope;
    scope.timespan.m_block.axisUnit = -1000; // the time axis in milliseconds
    CjeScopeSG& sg = scope.generator;

    // SetWave returns true when the tables were rebuilt and false when nothing changed, so each
    // call here must differ from the one before it in settings, span or width.
    auto settle = [&](CjeScopeSGFunction f, double start, double end, int width) {
        sg.SetFunction(f);
        EXPECT_TRUE(sg.SetWave(start, end, width));
    };
    // Slots past tableCount must hold the missing marker in both tables, so that no points of a
    // longer earlier wave remain.
    auto restIsEmpty = [&] {
        for (int i = sg.tableCount; i < CjeScopeSG::kTableSize; ++i)
            if (sg.tableX[i] != kMissing || sg.tableY[i] != kMissing)
                return false;
        return true;
    };

    // No generator: nothing to draw.
    CjeScopeSGFunction none;
    none.kind = 0;
    settle(none, 0, 20, 200);
    EXPECT_EQ(sg.tableCount, 0);
    EXPECT_TRUE(restIsEmpty());
    EXPECT_FALSE(sg.SetWave(0, 20, 200)) << "unchanged";

    // A 440 Hz sine over 20 ms at 200 pixels: 100 slots, its peaks and troughs among them.
    settle(CjeScopeSGFunction(), 0, 20, 200);
    ASSERT_EQ(sg.tableCount, 100);
    EXPECT_EQ(sg.tableX[0], 0);
    EXPECT_EQ(sg.tableX[99], 20);
    EXPECT_TRUE(restIsEmpty());
    int peaks = 0, troughs = 0;
    for (int i = 0; i < sg.tableCount; ++i) {
        if (i > 0) {
            EXPECT_GT(sg.tableX[i], sg.tableX[i - 1]) << i;
        }
        // The table's x values are in the axis unit, milliseconds, and are divided by 1000 to get
        // seconds.
        EXPECT_NEAR(sg.tableY[i], std::sin(2 * kPi * 440 * sg.tableX[i] / 1000), 1e-9);
        // The tolerance is tight enough that just the points placed on an extreme count. Over 8.8
        // periods the peaks lie at 0.25 to 8.25 and the troughs at 0.75 to 8.75 periods, nine of
        // each.
        peaks += std::fabs(sg.tableY[i] - 1) < 1e-9;
        troughs += std::fabs(sg.tableY[i] + 1) < 1e-9;
    }
    EXPECT_EQ(peaks, 9); // 8.8 periods
    EXPECT_EQ(troughs, 9);

    // A 1 kHz square over 2.5 ms: both ends and a point 1 µs either side of its 4 edges.
    CjeScopeSGFunction square = OneHertz(CjeScopeSGFunction::kSquare);
    square.frequency = 1000;
    square.periodMs = 1;
    settle(square, 0, 2.5, 200);
    // The edges inside the span are at 0.5, 1, 1.5 and 2 ms, giving 2 ends + 2 x 4 points = 10.
    // The edge at 2.5 ms coincides with the end and adds no points.
    ASSERT_EQ(sg.tableCount, 10);
    EXPECT_NEAR(sg.tableX[1], 0.499, 1e-9);
    EXPECT_NEAR(sg.tableX[2], 0.501, 1e-9);
    EXPECT_EQ(sg.tableY[1], 3);
    EXPECT_EQ(sg.tableY[2], -1);
    EXPECT_EQ(sg.tableX[9], 2.5);

    // A triangle's corners.
    CjeScopeSGFunction triangle = square;
    triangle.kind = CjeScopeSGFunction::kTriangle;
    settle(triangle, 0, 2, 200);
    // Two ends and the corners at 0.25, 0.75, 1.25 and 1.75 ms. Straight lines between them give
    // the exact shape, so no further points are needed.
    ASSERT_EQ(sg.tableCount, 6);
    const double wantY[] = {1, 3, -1, 3, -1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(sg.tableY[i], wantY[i], 1e-9) << i;

    // A thousand sawtooth periods cannot be drawn jump by jump: 1001 even points.
    CjeScopeSGFunction saw = square;
    saw.kind = CjeScopeSGFunction::kSawtooth;
    settle(saw, 0, 1000, 200);
    ASSERT_EQ(sg.tableCount, 1001);
    EXPECT_EQ(sg.tableX[1], 1);
    EXPECT_EQ(sg.tableX[1000], 1000);
    // A few periods are: ends and both sides of every jump.
    settle(saw, 0, 3, 200);
    // Over 3 ms the jumps are at 0.5, 1.5 and 2.5 ms, so there are 8 points.
    EXPECT_EQ(sg.tableCount, 2 + 2 * 3);

    // A constant is a line from end to end.
    settle(Constant(2, 50), 0, 20, 200);
    ASSERT_EQ(sg.tableCount, 2);
    EXPECT_EQ(sg.tableY[0], 2);
    EXPECT_EQ(sg.tableY[1], 2);

    // Very many periods on a wide pane stay at 1001 slots and are built quickly.
    CjeScopeSGFunction fast;
    // A period of 1e-6 ms over a span of 1e6 ms makes 1e12 periods, far too many to visit one by
    // one. Half of the 4000 pixels would be 2000 slots, hence the limit of 1001.
    fast.frequency = 1e9;
    fast.periodMs = 1e-6;
    settle(fast, 0, 1e6, 4000);
    EXPECT_EQ(sg.tableCount, 1001);
}

TEST(CjeScopeWAV, SamplesFollowVolumeAndWaveRange) {
    // The value is limited to the wave range, here -1 to 1, and the volume to 0 to 100. The result
    // is scaled to 32767 and cut toward zero: 0.5 at full volume is 16383.5 and becomes 16383. The
    // negative end is -32767, not -32768, so both sides are equally loud.
    struct Case {
        double value;
        std::int32_t volume;
        double want;
    } cases[] = {
        {1, 100, 32767}, {-1, 100, -32767}, {0.5, 100, 16383}, {2, 100, 32767}, {-5, 100, -32767},
        {1, 50, 16383},  {1, 0, 0},         {1, 150, 32767},   {1, -20, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CjeScopeWAV::SampleOf(Constant(c.value, c.volume), 0.3), c.want)
            << c.value << " " << c.volume;
    // A range of no width maps everything to the negative end.
    CjeScopeSGFunction flat = Constant(0.7, 100);
    flat.waveMin = flat.waveMax = 1;
    EXPECT_EQ(CjeScopeWAV::SampleOf(flat, 0), -32767);
    CjeScopeSGFunction missing = OneHertz(CjeScopeSGFunction::kSquare);
    missing.frequency = 0;
    // A signal without a value becomes silence, not the negative end that an empty wave range
    // gives.
    EXPECT_EQ(CjeScopeWAV::SampleOf(missing, 0), 0);

    // Volume 0 is silence while the counter runs on.
    ScopeHostDouble scope;
    scope.generator.SetFunction(Constant(1, 0));
    CjeScopeWAV wav;
    wav.Bind(&scope);
    // Taking over the generator's settings beforehand keeps the fill from blending out of the
    // default sine, which would not be silent.
    wav.current = scope.generator.GetFunction();
    wav.SetFormat(nullptr);
    // The block starts with 123 throughout, so the zeros must have been written by the fill.
    std::vector<std::int16_t> block(500, 123);
    wav.Fill16(&wav.player, block.data(), 500);
    EXPECT_EQ(block, std::vector<std::int16_t>(500, 0));
    EXPECT_EQ(wav.m_samplePosition, 500);
    wav.Rewind();
    EXPECT_EQ(wav.m_samplePosition, 0);
}

TEST(CjeScopeWAV, ASettingsChangeBlendsOverTenMilliseconds) {
    ScopeHostDouble scope;
    CjeScopeWAV wav;
    wav.Bind(&scope);
    wav.SetFormat(nullptr);
    // From the default 440 Hz sine at volume 50 to a constant full level.
    const CjeScopeSGFunction old = wav.current;
    scope.generator.SetFunction(Constant(1, 100));
    std::vector<std::int16_t> block(1000);
    wav.Fill16(&wav.player, block.data(), 1000);
    EXPECT_TRUE(wav.current.Equals(scope.generator.GetFunction()));
    EXPECT_EQ(block[0], 0);
    for (int i : {1, 100, 220, 439}) {
        const double from = CjeScopeWAV::SampleOf(old, i / 44100.0);
        // The new level's weight grows by 1/440 per sample: sample 0 is all old, sample 220 is
        // half of each and sample 440 is the first that is all new. The mix is cut toward zero,
        // not rounded, and at 44100 samples a second it lasts just under 10 ms.
        EXPECT_EQ(block[i], static_cast<std::int16_t>(std::trunc(((440 - i) * from + i * 32767.0) / 440)))
            << i;
    }
    for (int i = 440; i < 1000; ++i)
        ASSERT_EQ(block[i], 32767) << i;

    // No change, no blend; a change met by a one-sample block takes the new value at once.
    wav.Fill16(&wav.player, block.data(), 10);
    EXPECT_EQ(block[0], 32767);
    scope.generator.SetFunction(Constant(-1, 100));
    // A single sample leaves no room for a blend, so the level jumps from 32767 straight to
    // -32767.
    wav.Fill16(&wav.player, block.data(), 1);
    EXPECT_EQ(block[0], -32767);
}

TEST(CjeScopeWAV, OutputAndFormat) {
    ScopeHostDouble scope;
    CjeScopeWAV wav;
    wav.Bind(&scope);
    CjeScopeSGFunction settings = OneHertz(CjeScopeSGFunction::kSquare);
    settings.sound = true;
    scope.generator.SetFunction(settings);
    EXPECT_FALSE(wav.SetOutput(true, nullptr)) << "there is no sound device to open";
    // The settings are taken over even though opening the output failed.
    EXPECT_TRUE(wav.current.Equals(settings));
    EXPECT_TRUE(wav.SetOutput(false, nullptr));
    EXPECT_EQ(wav.player.m_format.channels, 1);
    EXPECT_EQ(wav.player.m_format.samplesPerSec, 44100u);
    EXPECT_EQ(wav.player.m_format.bitsPerSample, 16);
    EXPECT_EQ(wav.player.m_format.blockAlign, 2);
    // 44100 samples of 2 bytes make 88200 bytes a second. Three segments of 14700 samples together
    // hold one second of sound.
    EXPECT_EQ(wav.player.m_format.avgBytesPerSec, 88200u);
    EXPECT_EQ(wav.player.m_segmentCount, 3);
    EXPECT_EQ(wav.player.m_samplesPerSegment, 14700);
    // The player keeps a pointer back to this object as the source of its samples, so the object
    // has to outlive any playing.
    EXPECT_EQ(wav.player.m_filler, &wav);
    wav.LoadFunction(CjeScopeSGFunction());
    EXPECT_TRUE(wav.current.Equals(CjeScopeSGFunction()));
}

TEST(CjeScopeWAV, SoundFillsWhileTheSettingsChange) {
    ScopeHostDouble scope;
    CjeScopeWAV wav;
    wav.Bind(&scope);
    wav.SetFormat(nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> fills{0};
    // Plays the part of the sound output: it fills blocks without pause while the main thread
    // changes the settings, so both sides use the generator at the same time.
    std::thread output([&] {
        std::vector<std::int16_t> block(256);
        while (!done.load()) {
            wav.Fill16(&wav.player, block.data(), 256);
            ++fills;
        }
    });
    // Waits for the first finished fill, so that the changes below really overlap with running
    // fills.
    while (fills.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
        CjeScopeSGFunction f = scope.generator.Function();
        f.frequency = 100 + i;
        f.periodMs = 1000 / f.frequency;
        scope.generator.SetFunction(f);
    }
    const int seen = fills.load();
    // One more fill is not enough: it may have started before the last change and read the older
    // settings. The second one after the count was read must have started later and sees the final
    // settings.
    while (fills.load() < seen + 2)
        std::this_thread::yield();
    done = true;
    // The thread must have ended before wav.current is read, since Fill16 writes it.
    output.join();
    EXPECT_TRUE(wav.current.Equals(scope.generator.GetFunction())) << "the last change reached the sound";
}

TEST(CjeScopeWAV, SaveWaveSoundWritesOneSecond) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    ScopeHostDouble scope;
    CjeScopeSGFunction square = OneHertz(CjeScopeSGFunction::kSquare);
    square.on = true;
    square.frequency = 100;
    square.periodMs = 10;
    square.amplitude = 1;
    square.offset = 0;
    square.volume = 100;
    scope.generator.SetFunction(square);

    TempDir dir;
    std::u16string chosen = Utf8ToUtf16(dir.file("wave.wav"));
    std::u16string filter;
    // Answers the file dialog in place of a user. It holds `chosen` by reference, so clearing that
    // string later turns the same hook into a cancelled dialog. The previous hook is put back
    // before these locals go out of scope.
    FileDialogHook previous = SetFileDialogHook([&](FileDialogRequest& request) -> INT_PTR {
        filter = request.filter;
        request.result = chosen;
        return chosen.empty() ? IDCANCEL : IDOK;
    });
    {
        CjeScopeWAV wav;
        EXPECT_TRUE(wav.SaveWaveSound(scope));
    }
    chosen.clear();
    {
        // A new object for the second save, independent of the settings the first one took over.
        CjeScopeWAV wav;
        EXPECT_FALSE(wav.SaveWaveSound(scope)) << "cancelled";
    }
    SetFileDialogHook(previous);

    // Python's wave module reads the file independently of the code that wrote it. The script
    // prints the header values and samples 0 to 5, skips 434 more, since 6 + 434 = 440, and prints
    // samples 440 and 441, the first two after the blend.
    const std::string script = "import sys, wave, struct\n"
                               "w = wave.open(sys.argv[1], 'rb')\n"
                               "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())\n"
                               "print(*struct.unpack('<6h', w.readframes(6)))\n"
                               "w.readframes(434)\n"
                               "print(*struct.unpack('<2h', w.readframes(2)))\n";
    std::string out;
    ASSERT_EQ(RunProgram({python, "-c", script, dir.file("wave.wav")}, &out), 0);
    // The blend starts from the default sine (0 at first) and is the square alone from
    // sample 440 on.
    const CjeScopeSGFunction defaults;
    std::string want = "1 44100 2 44100\n";
    // Builds the text just as Python prints it, with spaces between the numbers and a line end
    // after the sixth. The values repeat the blend formula, including the cut toward zero.
    for (int i = 0; i < 6; ++i) {
        const double from = CjeScopeWAV::SampleOf(defaults, i / 44100.0);
        const double to = CjeScopeWAV::SampleOf(square, i / 44100.0);
        want += std::to_string(static_cast<int>(std::trunc(((440 - i) * from + i * to) / 440)));
        want += i < 5 ? " " : "\n";
    }
    want += std::to_string(static_cast<int>(CjeScopeWAV::SampleOf(square, 440 / 44100.0))) + " " +
            std::to_string(static_cast<int>(CjeScopeWAV::SampleOf(square, 441 / 44100.0))) + "\n";
    EXPECT_EQ(out, want);

    // A second reader for the file's header, used if it is installed; without it the Python check
    // stands alone.
    const std::string soxi = FindProgram({"soxi"});
    if (!soxi.empty()) {
        std::string info;
        ASSERT_EQ(RunProgram({soxi, dir.file("wave.wav")}, &info), 0);
        EXPECT_NE(info.find("Channels       : 1"), std::string::npos) << info;
        EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
        EXPECT_NE(info.find("44100 samples"), std::string::npos) << info;
    }
}

} // namespace cje_scope_sg_test
