#include "engine/driver/CjdDFT.h"

#include "core/CxxRuntime.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/driver/HeldWorker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {
const double kPi = std::acos(-1.0);

std::vector<double> RandomSamples(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-5.0, 5.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = dist(gen);
    return v;
}

std::vector<std::complex<double>> Transformed(const std::vector<double>& x) {
    CjdDFT dft;
    EXPECT_TRUE(dft.SetSize(static_cast<int>(x.size())));
    dft.SetInput(x.data(), static_cast<int>(x.size()));
    dft.Transform();
    std::vector<std::complex<double>> out(dft.GetLength());
    for (int k = 0; k < dft.GetLength(); ++k)
        out[k] = {dft.GetRe()[k], dft.GetIm()[k]};
    return out;
}

// Largest difference over the largest magnitude of the reference: bins near zero have no
// meaningful relative error of their own.
double RelativeError(const std::vector<std::complex<double>>& got,
                     const std::vector<std::complex<double>>& want) {
    double worst = 0;
    double scale = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        worst = std::max(worst, std::abs(got[k] - want[k]));
        scale = std::max(scale, std::abs(want[k]));
    }
    return worst / scale;
}

std::vector<double> Cosine(int n, double amplitude, double cyclesPerSample, double phase, double offset) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = amplitude * std::cos(2 * kPi * cyclesPerSample * i + phase) + offset;
    return v;
}

} // namespace

TEST(CjdDFT, LargestPowerOfTwo) {
    const std::pair<int, int> cases[] = {{1, 1},      {2, 2},       {3, 2},
                                         {1000, 512}, {1024, 1024}, {1025, 1024},
                                         {0, 0},      {-5, 0},      {2147483647, 1073741824}};
    for (const auto& [n, want] : cases)
        EXPECT_EQ(CjdDFT::LargestPowerOfTwo(n), want) << n;
}

TEST(CjdDFT, SizingAndPlacingSamples) {
    CjdDFT dft;
    ASSERT_TRUE(dft.SetSize(10));
    EXPECT_EQ(dft.GetLength(), 8);
    EXPECT_EQ(dft.GetHalf(), 4);
    EXPECT_EQ(dft.GetBins(), 5);

    // Fewer samples than the length: pairs in re and im, the rest the mean (2.5).
    const double few[] = {1, 2, 3, 4};
    dft.SetInput(few, 4);
    EXPECT_EQ(dft.GetUsed(), 4);
    const double wantRe[] = {1, 3, 2.5, 2.5};
    const double wantIm[] = {2, 4, 2.5, 2.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dft.GetRe()[i], wantRe[i]) << i;
        EXPECT_EQ(dft.GetIm()[i], wantIm[i]) << i;
    }
    // More samples than the length: the first N only, no overrun.
    std::vector<double> many(20);
    for (int i = 0; i < 20; ++i)
        many[i] = i;
    dft.SetInput(many.data(), 20);
    EXPECT_EQ(dft.GetUsed(), 8);
    EXPECT_EQ(dft.GetRe()[3], 6);
    EXPECT_EQ(dft.GetIm()[3], 7);

    // Every third of 11 samples: pairs (0,3) and (6,9); the next pair would need sample 15.
    std::vector<double> ramp(11);
    for (int i = 0; i < 11; ++i)
        ramp[i] = i;
    dft.SetInputDecimated(ramp.data(), 11, 3);
    EXPECT_EQ(dft.GetUsed(), 4);
    const double decRe[] = {0, 6, 5, 5};
    const double decIm[] = {3, 9, 5, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dft.GetRe()[i], decRe[i]) << i;
        EXPECT_EQ(dft.GetIm()[i], decIm[i]) << i;
    }

    dft.Reset();
    EXPECT_EQ(dft.GetLength(), 0);
    EXPECT_EQ(dft.GetRe(), nullptr);
    EXPECT_FALSE(dft.SetSize(0));
}

TEST(CjdDFT, ThePaddingReachesEveryPlaceAfterTheSamples) {
    // The padding is written a few places at a time and then copied in doubling blocks:
    // whatever is left to pad (none, less than one block, a block and one more, most of a
    // long transform), every place after the samples holds their mean.
    struct Case {
        int length;
        int samples;
    };
    const Case cases[] = {{8, 8}, {8, 7}, {32, 17}, {32, 16}, {32, 15}, {64, 31}, {4096, 1}, {4096, 4000}};
    for (const Case& c : cases) {
        CjdDFT dft;
        ASSERT_TRUE(dft.SetSize(c.length));
        std::vector<double> x(static_cast<std::size_t>(c.samples));
        for (int i = 0; i < c.samples; ++i)
            x[i] = 0.5 * i - 3;
        double sum = 0;
        for (double v : x)
            sum += v;
        const double mean = sum / c.samples;
        dft.SetInput(x.data(), c.samples);
        for (int i = 0; i < c.length; ++i) {
            const double placed = i % 2 == 0 ? dft.GetRe()[i / 2] : dft.GetIm()[i / 2];
            ASSERT_EQ(placed, i < c.samples ? x[i] : mean)
                << c.length << " from " << c.samples << " at " << i;
        }
    }
}

TEST(CjdDFT, ConstantAndCosine) {
    const int N = 256;
    auto constant = Transformed(std::vector<double>(N, 1.5));
    EXPECT_NEAR(constant[0].real(), N * 1.5, 1e-9);
    for (int k = 1; k < N; ++k)
        EXPECT_NEAR(std::abs(constant[k]), 0, 1e-9) << k;

    for (int bin : {1, 17, N / 2 - 1}) {
        auto spectrum = Transformed(Cosine(N, 3.0, static_cast<double>(bin) / N, 0.4, 0));
        EXPECT_NEAR(std::abs(spectrum[bin]), 3.0 * N / 2, 1e-9) << bin;
        EXPECT_NEAR(std::abs(spectrum[N - bin]), 3.0 * N / 2, 1e-9) << bin;
        EXPECT_NEAR(std::arg(spectrum[bin]), 0.4, 1e-12) << bin;
        EXPECT_NEAR(std::abs(spectrum[bin + 1]), 0, 1e-9) << bin;
    }
}

std::vector<std::complex<double>> DirectSum(const std::vector<double>& x) {
    const int N = static_cast<int>(x.size());
    std::vector<std::complex<double>> direct(N);
    for (int k = 0; k < N; ++k)
        for (int n = 0; n < N; ++n)
            direct[k] += x[n] * std::polar(1.0, -2 * kPi * k * n / N);
    return direct;
}

TEST(CjdDFT, MatchesTheDirectSum) {
    for (int N : {2, 4, 8, 64}) {
        const auto x = RandomSamples(N, 11u + N);
        EXPECT_LT(RelativeError(Transformed(x), DirectSum(x)), 1e-12) << N;
    }
}

namespace {

// Holds every measurement of a better plan handed out while installed, for the test to run
// when and where it likes; what is left runs as it goes, so that no wait for one is left open.
class HeldMeasurements {
public:
    HeldMeasurements() {
        m_previous = CjdDFT::SetMeasurer([this](std::function<void()> measure) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_held.push_back(std::move(measure));
        });
    }
    ~HeldMeasurements() {
        CjdDFT::SetMeasurer(m_previous);
        RunAll();
    }
    HeldMeasurements(const HeldMeasurements&) = delete;
    HeldMeasurements& operator=(const HeldMeasurements&) = delete;

    std::size_t Count() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_held.size();
    }
    void RunAll() {
        std::vector<std::function<void()>> held;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            held.swap(m_held);
        }
        for (auto& measure : held)
            measure();
    }

private:
    std::mutex m_lock;
    std::vector<std::function<void()>> m_held;
    CjdDFT::Measurer m_previous;
};

std::vector<std::complex<double>> WholeResult(CjdDFT& dft) {
    std::vector<std::complex<double>> got(dft.GetLength());
    for (int k = 0; k < dft.GetLength(); ++k)
        got[k] = {dft.GetRe()[k], dft.GetIm()[k]};
    return got;
}

} // namespace

TEST(CjdDFT, ALengthTransformedAgainGetsAMeasuredPlanWithTheSameResults) {
    // A length no other test here transforms, so that its count starts with this test.
    const int N = 16;
    const std::int32_t previous = CjdDFT::SetMeasureAfter(2);
    const auto x = RandomSamples(N, 31u);
    const auto direct = DirectSum(x);
    HeldMeasurements held;
    // The estimates transform a length once each: however often they run, they ask for no
    // measurement.
    CjdDFT estimates;
    for (int i = 0; i < 4; ++i) {
        double amplitude, phase, frequency, mean, lower, upper;
        ASSERT_TRUE(estimates.Estimate(N, N, x.data(), amplitude, phase, frequency, mean, lower, upper));
    }
    EXPECT_EQ(held.Count(), 0u);
    // The sweeps: the third hands out the measurement; it and every sweep after it run on the
    // estimated plan until the measurement has been made, and give the direct sum.
    CjdDFT dft;
    ASSERT_TRUE(dft.SetSize(N));
    std::vector<std::complex<double>> quick;
    for (int use = 1; use <= 5; ++use) {
        dft.SetInput(x.data(), N);
        dft.Transform();
        EXPECT_EQ(held.Count(), use >= 3 ? 1u : 0u) << use;
        EXPECT_FALSE(CjdDFT::HasMeasuredPlan(N)) << use;
        quick = WholeResult(dft);
        EXPECT_LT(RelativeError(quick, direct), 1e-12) << use;
    }
    // Once measured, the next sweep runs the measured plan: the same numbers to rounding.
    held.RunAll();
    EXPECT_TRUE(CjdDFT::HasMeasuredPlan(N));
    CjdDFT::AwaitMeasurements();
    dft.SetInput(x.data(), N);
    dft.Transform();
    const auto measured = WholeResult(dft);
    EXPECT_LT(RelativeError(measured, quick), 1e-13);
    EXPECT_LT(RelativeError(measured, direct), 1e-12);
    EXPECT_LT(RelativeError(Transformed(x), direct), 1e-12);
    EXPECT_EQ(held.Count(), 0u) << "a length is measured once";
    CjdDFT::SetMeasureAfter(previous);

    // The measurement is kept for the next run, in the settings folder (the test's own),
    // and reads back. Files the library did not write, or damaged ones, are refused
    // without harm: the transforms give the direct sum afterwards.
    const std::string kept = CjdDFT::KeptPlansPath();
    const std::vector<unsigned char> wisdom = ReadBytes(kept);
    ASSERT_FALSE(wisdom.empty()) << kept;
    EXPECT_TRUE(CjdDFT::ImportPlans(kept));
    const std::string text(wisdom.begin(), wisdom.end());
    std::string otherPrecision = text;
    otherPrecision.replace(otherPrecision.find("fftw_wisdom"), 11, "fftwf_wisdom");
    std::string huge = text;
    huge.resize(3 << 20, ' ');
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"other text", "[Settings]\nWidth=3\n"},
        {"cut short", text.substr(0, text.size() / 2)},
        {"another precision", otherPrecision},
        {"a zero byte inside", text.substr(0, 20) + std::string(1, '\0') + text.substr(20)},
        {"far too large", huge},
    };
    TempDir dir;
    for (const auto& [name, bytes] : damaged) {
        const std::string path = dir.file("plans");
        WriteBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
        EXPECT_FALSE(CjdDFT::ImportPlans(path)) << name;
        EXPECT_LT(RelativeError(Transformed(x), direct), 1e-12) << name;
        const auto y = RandomSamples(64, 3u);
        EXPECT_LT(RelativeError(Transformed(y), DirectSum(y)), 1e-12) << name;
    }
    EXPECT_FALSE(CjdDFT::ImportPlans(dir.file("none"))) << "no file";
    EXPECT_FALSE(CjdDFT::ImportPlans(dir.path())) << "a folder";
}

// The half-length radix-2 transform with its separation and last stage, as the spectrum
// computed it before it ran on the library: its results are the ones to keep.
std::vector<std::complex<double>> RadixTwoReference(const std::vector<double>& x) {
    const std::size_t N = x.size();
    const std::size_t M = N / 2;
    std::vector<std::complex<double>> z(M);
    for (std::size_t i = 0; i < M; ++i)
        z[i] = {x[2 * i], x[2 * i + 1]};
    for (std::size_t i = 1, j = 0; i < M; ++i) {
        std::size_t bit = M >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(z[i], z[j]);
    }
    for (std::size_t h = 1; h < M; h *= 2)
        for (std::size_t start = 0; start < M; start += 2 * h)
            for (std::size_t j = 0; j < h; ++j) {
                const std::complex<double> u = std::polar(1.0, -kPi * j / h) * z[start + j + h];
                z[start + j + h] = z[start + j] - u;
                z[start + j] += u;
            }
    std::vector<std::complex<double>> out(N);
    for (std::size_t k = 0; k < M; ++k) {
        const std::complex<double> a = z[k];
        const std::complex<double> b = std::conj(z[(M - k) % M]);
        const std::complex<double> f = 0.5 * (a + b);
        const std::complex<double> g = std::complex<double>(0, -0.5) * (a - b);
        const std::complex<double> w = std::polar(1.0, -2 * kPi * k / N) * g;
        out[k] = f + w;
        out[k + M] = f - w;
    }
    return out;
}

TEST(CjdDFT, KeepsTheResultsOfTheRadixTwoTransformItReplaces) {
    // Every length the spectrum offers up to 2^16, and the shortest ones.
    for (int N : {2, 4, 8, 32, 1024, 4096, 1 << 16}) {
        const auto x = RandomSamples(N, 70u + N);
        EXPECT_LT(RelativeError(Transformed(x), RadixTwoReference(x)), 1e-12) << N;
    }
    // The same object, sized once, gives the same result sweep after sweep.
    CjdDFT dft;
    ASSERT_TRUE(dft.SetSize(512));
    const auto x = RandomSamples(512, 5u);
    const auto want = RadixTwoReference(x);
    for (int sweep = 0; sweep < 3; ++sweep) {
        ASSERT_TRUE(dft.SetSize(512));
        dft.SetInput(x.data(), 512);
        dft.Transform();
        std::vector<std::complex<double>> got(512);
        for (int k = 0; k < 512; ++k)
            got[k] = {dft.GetRe()[k], dft.GetIm()[k]};
        EXPECT_LT(RelativeError(got, want), 1e-12) << sweep;
    }
}

TEST(CjdDFT, TheSweepsOfALengthNeverWaitForItsMeasurement) {
    // A length no other test here transforms, measured on the process's own thread.
    const int N = 1 << 11;
    const auto x = RandomSamples(N, 41u);
    const std::int32_t measuredBefore = CjdDFT::PlansMeasuredOnThisThread();
    std::vector<std::complex<double>> quick;
    {
        CjdDFT dft;
        ASSERT_TRUE(dft.SetSize(N));
        for (int use = 1; use <= 5; ++use) {
            dft.SetInput(x.data(), N);
            dft.Transform();
        }
        quick = WholeResult(dft);
        EXPECT_EQ(CjdDFT::PlansMeasuredOnThisThread(), measuredBefore) << "a sweep measured its plan";
    }
    // The object that asked is gone; the sweeps of another one, beside the measurement, and
    // after it the measured plan's, give the same numbers.
    CjdDFT other;
    ASSERT_TRUE(other.SetSize(N));
    other.SetInput(x.data(), N);
    other.Transform();
    EXPECT_LT(RelativeError(WholeResult(other), quick), 1e-13);
    CjdDFT::AwaitMeasurements();
    EXPECT_TRUE(CjdDFT::HasMeasuredPlan(N));
    EXPECT_EQ(CjdDFT::PlansMeasuredOnThisThread(), measuredBefore);
    other.SetInput(x.data(), N);
    other.Transform();
    EXPECT_LT(RelativeError(WholeResult(other), quick), 1e-13);
    EXPECT_LT(RelativeError(quick, RadixTwoReference(x)), 1e-12);
}

// The planner cannot be interrupted: neither the object that asked for a measurement nor the
// program waits for it as they end, and the program ends cleanly (the sanitizers' build
// checks it for leaks) with the measurement on its thread.
TEST(CjdDFT, TheProgramEndsWithoutWaitingForAMeasurementUnderWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto measureThenEnd = [](bool holdPlanner) {
        // A wait for the measurement would hang the test run: the alarm makes it a failure.
        ::alarm(60);
        const int N = 1 << 16;
        const auto x = RandomSamples(N, 47u);
        {
            CjdDFT dft;
            if (!dft.SetSize(N))
                std::_Exit(8);
            dft.SetInput(x.data(), N);
            dft.Transform();
            // Held here, the planner keeps the measurement handed out next from ever ending;
            // unheld, the measurement is most likely still timing candidates at the end.
            std::unique_lock<std::mutex> planner;
            if (holdPlanner)
                planner = CjdDFT::HoldPlanner();
            for (int use = 2; use <= 5; ++use) {
                dft.SetInput(x.data(), N);
                dft.Transform();
            }
            if (CjdDFT::PlansMeasuredOnThisThread() != 0)
                std::_Exit(9);
            planner.release();
        }
        std::exit(0);
    };
    EXPECT_EXIT(measureThenEnd(true), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(measureThenEnd(false), testing::ExitedWithCode(0), "");
}

TEST(CjdDFT, MatchesNumpyAtTwoToTheSixteen) {
    UPEX_REQUIRE_PROGRAM(python, "python3");
    if (RunProgram({python, "-c", "import numpy"}) != 0) {
        if (UnderCi())
            FAIL() << "python3 lacks numpy under CI (scripts/install-deps.sh installs python3-numpy)";
        GTEST_SKIP() << "python3 lacks numpy (scripts/install-deps.sh installs python3-numpy)";
    }
    const int N = 1 << 16;
    const auto x = RandomSamples(N, 2026u);
    TempDir dir;
    std::vector<unsigned char> bytes(N * sizeof(double));
    std::memcpy(bytes.data(), x.data(), bytes.size());
    WriteBytes(dir.file("in.f64"), bytes);
    const std::string script = "import sys\n"
                               "import numpy as np\n"
                               "X = np.fft.fft(np.fromfile(sys.argv[1], dtype='<f8'))\n"
                               "np.stack([X.real, X.imag], 1).astype('<f8').tofile(sys.argv[2])\n";
    ASSERT_EQ(RunProgram({python, "-c", script, dir.file("in.f64"), dir.file("out.f64")}), 0);
    const auto out = ReadBytes(dir.file("out.f64"));
    ASSERT_EQ(out.size(), 2 * bytes.size());
    std::vector<std::complex<double>> numpy(N);
    std::memcpy(static_cast<void*>(numpy.data()), out.data(), out.size());
    EXPECT_LT(RelativeError(Transformed(x), numpy), 1e-9);
}

TEST(CjdDFT, EstimateFindsASinusoidOnABin) {
    CjdDFT dft;
    const int N = 128;
    const auto wave = Cosine(N, 2.5, 9.0 / N, 0, 0.75);
    double amplitude, phase, frequency, mean, lower, upper;
    ASSERT_TRUE(dft.Estimate(N, N, wave.data(), amplitude, phase, frequency, mean, lower, upper));
    EXPECT_NEAR(amplitude, 2.5, 1e-9);
    EXPECT_DOUBLE_EQ(frequency, 9.0 / N);
    EXPECT_DOUBLE_EQ(lower, 8.0 / N);
    EXPECT_DOUBLE_EQ(upper, 10.0 / N);
    EXPECT_NEAR(mean, 0.75, 1e-12);
    EXPECT_NEAR(phase, 0, 1e-9);
    EXPECT_NE(dft.GetMagnitude(), nullptr);

    // Twice as many samples as the length: every second one goes in, and the frequency is
    // per transformed sample.
    const auto longer = Cosine(2 * N, 2.5, 9.0 / (2 * N), 0, 0);
    ASSERT_TRUE(dft.Estimate(N, 2 * N, longer.data(), amplitude, phase, frequency, mean, lower, upper));
    EXPECT_NEAR(amplitude, 2.5, 1e-9);
    EXPECT_DOUBLE_EQ(frequency, 9.0 / N);

    // A length of one has no bin above the mean to choose from.
    const double one = 4;
    EXPECT_FALSE(dft.Estimate(1, 1, &one, amplitude, phase, frequency, mean, lower, upper));
}

TEST(CjdDFT, EstimateSineBridgesMissingValuesAndOddLengths) {
    CjdDFT dft;
    // 100 samples: estimated from the first and the last 64; a sinusoid of period 16
    // samples falls on bin 4 in both.
    std::vector<double> column(3, -999999.0);
    const auto wave = Cosine(100, 1.5, 1.0 / 16, 0, 2);
    column.insert(column.end(), wave.begin(), wave.end());
    column[3] = -999999.9;  // before the first valid value: takes it
    column[50] = -999999.0; // takes the previous value
    double amplitude, phase, frequency, mean, lower, upper;
    ASSERT_TRUE(dft.EstimateSine(3, 103, column, amplitude, phase, frequency, mean, lower, upper));
    EXPECT_NEAR(frequency, 1.0 / 16, 1e-12);
    EXPECT_NEAR(amplitude, 1.5, 0.05);
    EXPECT_NEAR(mean, 2, 0.05);
    EXPECT_NEAR(lower, 3.0 / 64, 1e-12);
    EXPECT_NEAR(upper, 5.0 / 64, 1e-12);

    const std::vector<double> allMissing(10, -999999.0);
    EXPECT_FALSE(dft.EstimateSine(0, 10, allMissing, amplitude, phase, frequency, mean, lower, upper));
    EXPECT_FALSE(dft.EstimateSine(0, 1, column, amplitude, phase, frequency, mean, lower, upper));
    EXPECT_FALSE(dft.EstimateSine(0, 200, column, amplitude, phase, frequency, mean, lower, upper));
}

TEST(CjdDFT, EvenSpacing) {
    struct Case {
        std::vector<double> column;
        int first, last;
        bool ok;
        double step;
    } cases[] = {
        {{0, 1, 2, 3}, 0, 4, true, 1},
        {{9, 0.5, 1.0, 1.5, 9}, 1, 4, true, 0.5},
        {{0, 1, -999999.0, 3}, 0, 4, false, 0},
        {{0, 1, 2, -999999.9}, 0, 4, false, 0},
        {{0, 1, 2.01, 3}, 0, 4, false, 0},
        {{0, 1, 2 + 1e-7, 3}, 0, 4, true, 1},
        {{0, 1}, 0, 1, false, 0},    // one value has no spacing
        {{0, 1, 2}, 0, 4, false, 0}, // fewer values than the range needs
    };
    for (const auto& c : cases) {
        double step = 0;
        EXPECT_EQ(CjdDFT::EvenSpacing(c.first, c.last, c.column, step), c.ok)
            << c.column.size() << " " << c.last;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(step, c.step);
        }
    }
}

TEST(CjdDFT, WorkerRunsFinishesAndStops) {
    CjdDFT idle;
    idle.Stop();
    EXPECT_FALSE(idle.IsRunning());
    EXPECT_FALSE(idle.IsFinished());
    EXPECT_FALSE(idle.Start()) << "nothing sized, nothing to run";
    EXPECT_FALSE(idle.IsRunning());

    const int N = 1024;
    const auto wave = Cosine(N, 1, 5.0 / N, 0, 0);
    CjdDFT dft;
    ASSERT_TRUE(dft.SetSize(N));
    dft.SetInput(wave.data(), N);
    {
        HeldWorker held;
        ASSERT_TRUE(dft.Start());
        EXPECT_TRUE(dft.IsRunning());
        EXPECT_FALSE(dft.IsFinished());
        held.Release();
        dft.Stop(); // joins
        EXPECT_FALSE(dft.IsRunning());
        EXPECT_FALSE(dft.IsFinished());
    }
    EXPECT_NEAR(std::hypot(dft.GetRe()[5], dft.GetIm()[5]), N / 2.0, 1e-9);

    // With the plain thread the owner polls until finished, then joins.
    dft.SetInput(wave.data(), N);
    ASSERT_TRUE(dft.Start());
    while (!dft.IsFinished())
        std::this_thread::yield();
    EXPECT_TRUE(dft.IsRunning());
    EXPECT_NEAR(std::hypot(dft.GetRe()[5], dft.GetIm()[5]), N / 2.0, 1e-9);
    dft.Stop();
    // The thread is kept for the next sweeps; stopping waits for the sweep handed to it.
    for (double amplitude : {2.0, 0.5, 3.0}) {
        const auto louder = Cosine(N, amplitude, 5.0 / N, 0, 0);
        dft.SetInput(louder.data(), N);
        ASSERT_TRUE(dft.Start());
        dft.Stop();
        EXPECT_NEAR(std::hypot(dft.GetRe()[5], dft.GetIm()[5]), amplitude * N / 2.0, 1e-9) << amplitude;
    }

    // A worker that cannot be made leaves nothing running to wait for.
    FailingWorker failing;
    EXPECT_FALSE(dft.Start());
    EXPECT_FALSE(dft.IsRunning());
    EXPECT_FALSE(dft.IsFinished());
}

TEST(CjdDFT, SizingFailsCleanlyWhenMemoryRunsOut) {
    CjdDFT dft;
    ASSERT_TRUE(dft.SetSize(64));
    dft.Reset(); // blocks go back to the allocator that made them
    BlockAllocator previous = SetBlockAllocator({[](std::size_t) -> void* { return nullptr; }, [](void*) {}});
    EXPECT_FALSE(dft.SetSize(128));
    SetBlockAllocator(previous);
    EXPECT_EQ(dft.GetLength(), 0);
    EXPECT_EQ(dft.GetRe(), nullptr);
    EXPECT_EQ(dft.GetIm(), nullptr);
    EXPECT_FALSE(dft.Start());
    ASSERT_TRUE(dft.SetSize(128));
}

TEST(CjdDFT, TheBuffersShowThePairsOrTheResultWhicheverIsAskedForFirst) {
    // The samples go straight to the library's plan and its bins stay where it left them;
    // re and im are filled only when asked for. Whether the pairs were read before the
    // transform or not, and whether the bins or the whole result are read first, every
    // reader sees the same numbers.
    const int N = 64;
    const auto x = RandomSamples(40, 9u); // padded with their mean
    const auto want = RadixTwoReference([&] {
        std::vector<double> padded(x);
        double mean = 0;
        for (double v : x)
            mean += v;
        padded.resize(N, mean / 40);
        return padded;
    }());
    for (bool pairsFirst : {false, true}) {
        for (bool binsFirst : {false, true}) {
            CjdDFT dft;
            ASSERT_TRUE(dft.SetSize(N));
            dft.SetInput(x.data(), 40);
            if (pairsFirst) {
                EXPECT_EQ(dft.GetRe()[3], x[6]);
                EXPECT_EQ(dft.GetIm()[19], x[39]);
                EXPECT_EQ(dft.GetRe()[20], dft.GetIm()[31]) << "both padding";
            }
            dft.Transform();
            std::vector<std::complex<double>> bins(N / 2 + 1);
            std::vector<std::complex<double>> whole(N);
            const auto readBins = [&] {
                for (int k = 0; k <= N / 2; ++k)
                    bins[k] = {dft.GetSpectrum()[2 * k], dft.GetSpectrum()[2 * k + 1]};
            };
            const auto readWhole = [&] {
                for (int k = 0; k < N; ++k)
                    whole[k] = {dft.GetRe()[k], dft.GetIm()[k]};
            };
            if (binsFirst) {
                readBins();
                readWhole();
            } else {
                readWhole();
                readBins();
            }
            EXPECT_LT(RelativeError(whole, want), 1e-12) << pairsFirst << binsFirst;
            for (int k = 0; k <= N / 2; ++k)
                EXPECT_EQ(bins[k], whole[k]) << k;
        }
    }
}
