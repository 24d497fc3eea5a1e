#include "engine/acquisition/CjeScopeSpectrum.h"

#include "core/CxxArchiveMem.h"
#include "core/CxxRuntime.h"
#include "core/CxxSID.h"
#include "tests/engine/acquisition/ScopeHostDouble.h"
#include "tests/engine/document/ChannelArchiveBytes.h"
#include "tests/engine/driver/HeldWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace cje_scope_spectrum_test {

namespace {
// Polls as the Scope view's timer does until the worker's result is published.
void Settle(CjeScopeSpectrum& spectrum) {
    while (spectrum.Update())
        std::this_thread::yield();
}

struct SpectrumFixture : testing::Test {
    SpectrumFixture() { spectrum.Bind(&scope); }
    void EnableAndSettle() {
        spectrum.SetEnabled(true);
        Settle(spectrum);
    }
    int PeakBin() const {
        int peak = 1;
        for (int k = 2; k < spectrum.magnitudeAxis.count; ++k)
            if (spectrum.magnitudeAxis.GetValue(k) > spectrum.magnitudeAxis.GetValue(peak))
                peak = k;
        return peak;
    }

    ScopeHostDouble scope;
    CjeScopeSpectrum spectrum;
};

// Every block request is recorded; those above the limit fail.
struct LimitedHeap {
    static inline std::size_t limit = 0;
    static inline std::vector<std::size_t> refused;
    static void* Allocate(std::size_t size) {
        if (size > limit) {
            refused.push_back(size);
            return nullptr;
        }
        return std::malloc(size ? size : 1);
    }
    static void Release(void* block) { std::free(block); }
};
} // namespace

TEST_F(SpectrumFixture, SweepLengthsChooseTheTransformAndItsSampling) {
    // 1001 points of 20 µs at resolution 11: all of them, padded to 2048; the last bin is
    // at half the sampling rate, 25 kHz, which the exact fit limits to 2 kHz.
    scope.SetSweep(1001, 20, 1.0, 1000);
    EnableAndSettle();
    EXPECT_EQ(spectrum.sampleCount, 1001);
    EXPECT_EQ(spectrum.decimation, 1);
    EXPECT_DOUBLE_EQ(spectrum.sampleInterval, 20e-6);
    ASSERT_EQ(spectrum.magnitudeAxis.count, 1025);
    EXPECT_EQ(spectrum.frequencyAxis.count, 1025);
    EXPECT_EQ(spectrum.order.GetItemCount(), 1025);
    EXPECT_DOUBLE_EQ(spectrum.frequencyAxis.GetValue(1), 1 / (20e-6 * 2048));
    EXPECT_DOUBLE_EQ(spectrum.frequencyAxis.GetValue(1024), 25000);
    EXPECT_EQ(spectrum.frequencyAxis.GetValue(1025), -999999);
    EXPECT_EQ(spectrum.frequencyAxis.GetVisibleRange(), CaaGraphScaleMinMax(0, 2000));
    EXPECT_EQ(spectrum.frequencyAxis.GetFullRange(), CaaGraphScaleMinMax(0, 2000));
    // The amplitude of 1 spread over the bins next to 1 kHz; the magnitude axis fits the
    // largest from bin 1 on.
    EXPECT_NEAR(spectrum.frequencyAxis.GetValue(PeakBin()), 1000, 1 / (20e-6 * 2048));
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(PeakBin()), 1.0, 0.1);
    EXPECT_DOUBLE_EQ(spectrum.magnitudeAxis.GetVisibleRange().m_max,
                     spectrum.magnitudeAxis.GetValue(PeakBin()));
    EXPECT_EQ(scope.wholeRedraws, 1);
    // The transform and its buffers are kept between results: the next sweep of the same
    // length runs in the same buffers, and the axes' old ones become its work buffers.
    EXPECT_EQ(spectrum.length, 2048);
    const double* kept = spectrum.transform.GetRe();
    ASSERT_NE(kept, nullptr);
    const double* shown = spectrum.shownMagnitudes;
    spectrum.OnNewData();
    Settle(spectrum);
    EXPECT_EQ(spectrum.transform.GetRe(), kept);
    EXPECT_EQ(spectrum.workMagnitudes, shown);
    EXPECT_EQ(spectrum.magnitudeAxis.count, 1025);
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(PeakBin()), 1.0, 0.1);

    // 10001 points: every fourth, four times the step apart.
    scope.SetSweep(10001, 20, 1.0, 1000);
    spectrum.OnNewData();
    Settle(spectrum);
    EXPECT_EQ(spectrum.sampleCount, 10001);
    EXPECT_EQ(spectrum.decimation, 4);
    EXPECT_DOUBLE_EQ(spectrum.sampleInterval, 80e-6);
    EXPECT_DOUBLE_EQ(spectrum.frequencyAxis.GetValue(1024), 6250);
}

TEST_F(SpectrumFixture, ASineOnABinShowsItsAmplitude) {
    // 2048 points fill the transform exactly: a cosine on bin 100 shows its amplitude there
    // and the constant shows as the mean in bin 0.
    const int bin = 100;
    scope.SetSweep(2048, 10, 2.5, bin / (2048 * 10e-6), 0.5);
    EnableAndSettle();
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(bin), 2.5, 1e-9);
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(0), 0.5, 1e-9);
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(bin + 3), 0, 1e-9);
    EXPECT_EQ(PeakBin(), bin);
}

TEST_F(SpectrumFixture, AResetWhileTheWorkerRunsDropsThatResult) {
    scope.SetSweep(1001, 20, 1.0, 1000);
    {
        HeldWorker held;
        spectrum.SetEnabled(true);
        EXPECT_TRUE(spectrum.transform.IsRunning());
        EXPECT_TRUE(spectrum.Update());
        spectrum.RequestReset();
        EXPECT_TRUE(spectrum.resetPending);
        EXPECT_TRUE(spectrum.pendingInput);
        // The sweep changes before the old result arrives; only the new one may show.
        scope.SetSweep(1001, 20, 3.0, 1000);
        held.Release();
        while (!spectrum.transform.IsFinished())
            std::this_thread::yield();
        EXPECT_EQ(spectrum.magnitudeAxis.count, 0);
        spectrum.OnIdle(); // drops the old result and starts anew
        EXPECT_FALSE(spectrum.resetPending);
        EXPECT_FALSE(spectrum.pendingInput);
        EXPECT_EQ(spectrum.magnitudeAxis.count, 0);
        Settle(spectrum);
    }
    ASSERT_EQ(spectrum.magnitudeAxis.count, 1025);
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(PeakBin()), 3.0, 0.3);
}

TEST_F(SpectrumFixture, ASweepArrivingWhileTheWorkerRunsIsTakenAtTheNextStep) {
    scope.SetSweep(1001, 20, 1.0, 1000);
    HeldWorker held;
    spectrum.SetEnabled(true);
    scope.SetSweep(1001, 20, 2.0, 1000);
    spectrum.OnNewData();
    EXPECT_TRUE(spectrum.pendingInput);
    held.Release();
    Settle(spectrum); // the first sweep's result
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(PeakBin()), 1.0, 0.1);
    EXPECT_TRUE(spectrum.pendingInput);
    spectrum.OnIdle();
    EXPECT_FALSE(spectrum.pendingInput);
    Settle(spectrum);
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(PeakBin()), 2.0, 0.2);
    spectrum.OnIdle();
    EXPECT_FALSE(spectrum.transform.IsRunning()) << "nothing new, nothing started";
}

TEST_F(SpectrumFixture, AStartThatFailsIsTriedAgainAtTheNextTimerStep) {
    scope.SetSweep(1001, 20, 1.0, 1000);
    {
        FailingWorker failing;
        spectrum.SetEnabled(true);
        EXPECT_FALSE(spectrum.transform.IsRunning());
        EXPECT_TRUE(spectrum.pendingInput);
        EXPECT_FALSE(spectrum.Update());
        // Switching off must not wait for a worker that never came.
        spectrum.Clear();
        spectrum.AfterSettings();
        EXPECT_TRUE(spectrum.pendingInput);
    }
    spectrum.OnIdle();
    Settle(spectrum);
    EXPECT_FALSE(spectrum.pendingInput);
    EXPECT_EQ(spectrum.magnitudeAxis.count, 1025);
}

TEST_F(SpectrumFixture, ShortMemoryHalvesTheLengthDownToSixteen) {
    scope.SetSweep(10001, 20, 1.0, 1000);
    spectrum.SetResolution(20);
    LimitedHeap::refused.clear();
    LimitedHeap::limit = 0; // nothing at all
    BlockAllocator previous = SetBlockAllocator({LimitedHeap::Allocate, LimitedHeap::Release});
    spectrum.SetEnabled(true);
    std::vector<std::size_t> workSizes;
    for (std::size_t size : LimitedHeap::refused) {
        // The first block of each length tried holds N/2 + 1 doubles.
        const std::size_t half = size / sizeof(double) - 1;
        if (size % sizeof(double) == 0 && half > 0 && (half & (half - 1)) == 0)
            workSizes.push_back(half);
    }
    // A failed block is asked for once more after the reserve is let go.
    workSizes.erase(std::unique(workSizes.begin(), workSizes.end()), workSizes.end());
    EXPECT_FALSE(spectrum.transform.IsRunning());
    EXPECT_TRUE(spectrum.pendingInput);
    EXPECT_EQ(spectrum.length, 0);

    // Room for 2^16 doubles and the two more of the transform's last bin, with the slack that
    // puts the transform's blocks on a cache line: the longest that fits is used.
    LimitedHeap::limit = ((std::size_t{1} << 16) + 2) * sizeof(double) + 64;
    spectrum.OnIdle();
    Settle(spectrum);
    EXPECT_EQ(spectrum.magnitudeAxis.count, (1 << 15) + 1);
    spectrum.SetEnabled(false); // blocks go back to the heap that made them
    SetBlockAllocator(previous);

    std::vector<std::size_t> halves;
    for (std::size_t n = std::size_t{1} << 19; n >= 8; n /= 2)
        halves.push_back(n);
    EXPECT_EQ(workSizes, halves) << "2^20 down to 16, and no shorter";
}

TEST_F(SpectrumFixture, AFrameWithoutInputZeroPublishesNoMagnitudes) {
    scope.SetSweep(1001, 20, 1.0, 1000);
    scope.frame->inputCount = 0;
    EnableAndSettle();
    ASSERT_EQ(spectrum.magnitudeAxis.count, 1025);
    for (int k : {0, 1, 512, 1024})
        EXPECT_EQ(spectrum.magnitudeAxis.GetValue(k), -999999) << k;
    EXPECT_EQ(spectrum.magnitudeAxis.GetVisibleRange(), CaaGraphScaleMinMax(0, 100));
}

TEST_F(SpectrumFixture, TheGeneratorsWaveAndTheAxesTexts) {
    scope.SetSweep(1001, 20, 1.0, 1000);
    EnableAndSettle();
    CxxTString text;
    spectrum.magnitudeAxis.GetName(text);
    EXPECT_EQ(text, u"Amplitude for Voltage");
    EXPECT_EQ(spectrum.magnitudeAxis.GetColour(), 0x0000FFu);

    // The generator at 2441.40625 Hz (bin 100 of 2048 samples of 20 µs), on and chosen.
    CjeScopeSGFunction wave = scope.generator.Function();
    wave.on = true;
    wave.frequency = 100 / (2048 * 20e-6);
    wave.periodMs = 1000 / wave.frequency;
    wave.amplitude = 4;
    scope.generator.SetFunction(wave);
    scope.timespan.SetByDuration(-1000000, 2048 * 20, 2049); // 2049 items of 20 µs
    spectrum.ofGenerator = true;
    spectrum.RequestReset();
    Settle(spectrum);
    EXPECT_EQ(spectrum.sampleCount, 2048);
    EXPECT_DOUBLE_EQ(spectrum.sampleInterval, 20e-6);
    EXPECT_EQ(PeakBin(), 100);
    EXPECT_NEAR(spectrum.magnitudeAxis.GetValue(100), 4, 1e-6);
    spectrum.magnitudeAxis.GetName(text);
    EXPECT_EQ(text, u"Amplitude");
    EXPECT_EQ(spectrum.magnitudeAxis.GetColour(), 0x2000000u);

    // A new sweep does not replace the generator's spectrum.
    scope.SetSweep(1001, 20, 1.0, 1000);
    spectrum.OnNewData();
    EXPECT_FALSE(spectrum.transform.IsRunning());
    EXPECT_EQ(PeakBin(), 100);
}

TEST_F(SpectrumFixture, SpectrumTableHasFrequencyAndAmplitudeColumns) {
    scope.SetSweep(2048, 10, 2.5, 100 / (2048 * 10e-6));
    EnableAndSettle();
    CxxSID table;
    table.m_title = u"old";
    spectrum.FillSID(table);
    EXPECT_TRUE(table.m_title.empty());
    ASSERT_EQ(table.GetColumnCount(), 2);
    ASSERT_EQ(table.GetRowCount(), 1025);
    EXPECT_EQ(table.m_columns[0].m_name, u"Frequency");
    EXPECT_EQ(table.m_columns[0].m_units, u"Hz");
    EXPECT_EQ(table.m_columns[1].m_name, u"Amplitude for Voltage");
    EXPECT_TRUE(table.m_columns[1].m_units.empty());
    // Steps of 48.828125 Hz need no decimals by their size, and one more.
    EXPECT_EQ(table.m_columns[0].m_values[2], u"97.7");
    EXPECT_EQ(table.m_columns[0].m_values[0], u"0.0");
    // Amplitudes up to 2.5 shown on a range of that width: three decimals.
    EXPECT_EQ(table.m_columns[1].m_values[100], u"2.500");

    // Without a published spectrum the table has its two columns and no rows.
    spectrum.SetEnabled(false);
    spectrum.FillSID(table);
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(table.GetRowCount(), 0);
}

TEST_F(SpectrumFixture, ExpansionWidensAndNeverShrinksBelowAThird) {
    scope.SetSweep(2048, 10, 2.0, 100 / (2048 * 10e-6));
    EnableAndSettle();
    EXPECT_NEAR(spectrum.magnitudeAxis.GetVisibleRange().m_max, 2.0, 1e-9);
    // Larger data widens to 1.25 times its maximum.
    scope.SetSweep(2048, 10, 4.0, 100 / (2048 * 10e-6));
    spectrum.OnNewData();
    Settle(spectrum);
    EXPECT_DOUBLE_EQ(spectrum.magnitudeAxis.GetVisibleRange().m_max, 5.0);
    // Somewhat smaller data keeps the range; far smaller data pulls it in.
    scope.SetSweep(2048, 10, 3.0, 100 / (2048 * 10e-6));
    spectrum.OnNewData();
    Settle(spectrum);
    EXPECT_DOUBLE_EQ(spectrum.magnitudeAxis.GetVisibleRange().m_max, 5.0);
    scope.SetSweep(2048, 10, 1.0, 100 / (2048 * 10e-6));
    spectrum.OnNewData();
    Settle(spectrum);
    EXPECT_DOUBLE_EQ(spectrum.magnitudeAxis.GetVisibleRange().m_max, 1.25);
    EXPECT_EQ(spectrum.magnitudeAxis.GetVisibleRange().m_min, 0);
    const int whole = scope.wholeRedraws;
    spectrum.OnNewData();
    Settle(spectrum);
    EXPECT_EQ(scope.wholeRedraws, whole) << "an unchanged axis redraws only the pane";
    EXPECT_GT(scope.paneRedraws, 0);
}

TEST(CjeScopeSpectrumArchive, RoundTripAndOlderVersions) {
    CjeScopeSpectrum written;
    written.enabled = true;
    written.SetResolution(14);
    written.ofGenerator = true;
    SetAllRanges(written.magnitudeAxis, 0, 7);
    written.magnitudeAxis.storedWord = 0x1234;
    CxxArchiveMem ar;
    ar.m_storing = true;
    written.Serialize(ar);
    ar.m_storing = false;
    ar.Seek(0);
    CjeScopeSpectrum read;
    read.Serialize(ar);
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.resolution, 14);
    EXPECT_TRUE(read.ofGenerator);
    EXPECT_EQ(read.magnitudeAxis.GetVisibleRange(), CaaGraphScaleMinMax(0, 7));
    EXPECT_EQ(read.magnitudeAxis.storedWord, 0x1234);
    EXPECT_EQ(read.frequencyAxis.GetVisibleRange(), CaaGraphScaleMinMax(0, 2000));

    // Version 1 carried a second magnitude axis and no "Wave" choice; resolutions outside
    // 5..20 come from damaged files and are clamped.
    using namespace channel_bytes;
    struct Case {
        int stored, resolution;
    } cases[] = {{30, 20}, {-3, 5}, {12, 12}};
    for (const auto& c : cases) {
        CjeScopeSpectrumY y;
        CjeScopeSpectrumX x;
        CxxArchiveMem axes;
        axes.m_storing = true;
        y.Serialize(axes);
        y.Serialize(axes);
        x.Serialize(axes);
        Bytes bytes;
        Header(bytes, 1, "CjeScopeSpectrum");
        const Bytes axisBytes = Stored(axes);
        bytes.insert(bytes.end(), axisBytes.begin(), axisBytes.end());
        bytes.push_back(1);
        Put32(bytes, static_cast<std::uint32_t>(c.stored));
        CxxArchiveMem old;
        LoadInto(old, bytes);
        CjeScopeSpectrum fromOld;
        fromOld.ofGenerator = true;
        fromOld.Serialize(old);
        EXPECT_TRUE(fromOld.enabled);
        EXPECT_FALSE(fromOld.ofGenerator);
        EXPECT_EQ(fromOld.resolution, c.resolution) << c.stored;
        EXPECT_EQ(old.GetPosition(), old.GetSize());
    }
}

TEST_F(SpectrumFixture, AmplitudesAndFrequenciesAreThoseOfEachSweepAsTheBuffersTakeTurns) {
    // Sweeps of one length take turns with two pairs of buffers, and their frequencies are
    // divided out again only when the sampling changed: whatever the order of the steps,
    // each published sweep shows its own frequencies and, bit for bit, the amplitudes of
    // its bins (once over N at both ends, times 2/m for m samples between), whichever of
    // the amplitude pass's versions the processor runs.
    struct Step {
        int points;
        int stepUs;
        double amplitude;
    };
    const Step steps[] = {{1001, 20, 1.0}, {1001, 40, 2.0}, {1001, 40, 0.5}, {1001, 20, 3.0},
                          {1001, 20, 1.5}, {2048, 10, 1.0}, {1001, 20, 2.5}, {0, 20, 1.0}};
    scope.SetSweep(1001, 40, 1.0, 1000);
    EnableAndSettle();
    for (const Step& step : steps) {
        scope.SetSweep(step.points, step.stepUs, step.amplitude, 1000, 0.25);
        spectrum.OnNewData();
        Settle(spectrum);
        const int N = spectrum.length;
        ASSERT_EQ(spectrum.magnitudeAxis.count, N / 2 + 1) << step.stepUs;
        const double interval = spectrum.sampleInterval;
        EXPECT_DOUBLE_EQ(interval, step.stepUs * 1e-6);
        for (int k : {0, 1, 7, N / 4, N / 2})
            EXPECT_EQ(spectrum.frequencyAxis.GetValue(k), k / (interval * N)) << step.stepUs << " bin " << k;
        // The transform's own whole result, against which each amplitude is worked out as
        // it was bin by bin.
        const double* re = spectrum.transform.GetRe();
        const double* im = spectrum.transform.GetIm();
        for (int k = 0; k <= N / 2; ++k) {
            const double size = std::sqrt(re[k] * re[k] + im[k] * im[k]);
            const double want = step.points == 0       ? -999999.0
                                : k == 0 || k == N / 2 ? size / N
                                                       : size * (2.0 / step.points);
            ASSERT_EQ(spectrum.magnitudeAxis.GetValue(k), want) << step.points << " bin " << k;
        }
    }
}

} // namespace cje_scope_spectrum_test
