#include "engine/driver/CjdDFT.h"

#include "core/CxxRuntime.h"
#include "core/CxxSentinel.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <system_error>

namespace {
const double kPi = std::acos(-1.0);

bool PlainLaunch(std::thread& thread, std::function<void()> job) {
    try {
        thread = std::thread(std::move(job));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

std::mutex g_launcherLock;
CjdDFT::Launcher g_launcher;

// The library's plans, one per length, made once for the process and kept: making a plan
// costs far more than running it, and its planner must not run on two threads at once.
// A plan runs on any buffers aligned as the ones it was made with (the library's own
// test of alignment says when); buffers that are not get a plan made for unaligned ones.
std::mutex g_planLock;
std::map<std::pair<std::int32_t, bool>, fftw_plan>& Plans() {
    static auto* plans = new std::map<std::pair<std::int32_t, bool>, fftw_plan>;
    return *plans;
}

fftw_plan PlanFor(std::int32_t n, bool aligned) {
    std::lock_guard<std::mutex> lock(g_planLock);
    auto& plans = Plans();
    if (auto it = plans.find({n, aligned}); it != plans.end())
        return it->second;
    // Planned on scratch buffers of its own: the planner may write into what it is given.
    // Offset by one element, they stand for buffers that are not aligned.
    const int offset = aligned ? 0 : 1;
    double* in = fftw_alloc_real(static_cast<std::size_t>(n) + 1);
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2) + 2);
    fftw_plan plan = nullptr;
    if (in && out)
        plan = fftw_plan_dft_r2c_1d(n, in + offset, out + offset,
                                    FFTW_ESTIMATE | (aligned ? 0 : FFTW_UNALIGNED));
    fftw_free(in);
    fftw_free(out);
    if (plan)
        plans.emplace(std::pair{n, aligned}, plan);
    return plan;
}

double MeanOf(const double* values, std::int32_t n) {
    if (n <= 0 || values == nullptr)
        return 0;
    double sum = 0;
    for (std::int32_t i = 0; i < n; ++i)
        sum += values[i];
    return sum / n;
}
} // namespace

CjdDFT::~CjdDFT() {
    Stop();
    Reset();
}

CjdDFT::Launcher CjdDFT::SetLauncher(Launcher launcher) {
    std::lock_guard<std::mutex> lock(g_launcherLock);
    Launcher previous = std::move(g_launcher);
    g_launcher = std::move(launcher);
    return previous;
}

void CjdDFT::FreeBuffers() {
    FreeBlock(m_re);
    FreeBlock(m_im);
    FreeBlock(m_input);
    FreeBlock(m_spectrum);
    FreeBlock(m_magnitude);
    FreeBlock(m_phase);
}

void CjdDFT::Reset() {
    m_used = 0;
    m_length = 0;
    m_half = 0;
    m_bins = 0;
    FreeBuffers();
}

std::int32_t CjdDFT::LargestPowerOfTwo(std::int32_t n) {
    if (n < 1)
        return 0;
    std::int32_t p = 1;
    while (p <= n / 2)
        p *= 2;
    return p;
}

bool CjdDFT::SizeBuffers(std::int32_t n, bool withMagnitude) {
    const std::int32_t N = LargestPowerOfTwo(n);
    // The same length keeps its buffers: the spectrum sizes for every sweep.
    if (N >= 1 && N == m_length && m_re != nullptr && (!withMagnitude || m_magnitude != nullptr)) {
        m_used = n;
        return true;
    }
    FreeBuffers();
    m_length = m_half = m_bins = m_used = 0;
    if (N < 1)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(N) * sizeof(double);
    bool ok = AllocateBlock(m_re, bytes) && AllocateBlock(m_im, bytes) && AllocateBlock(m_input, bytes) &&
              AllocateBlock(m_spectrum, static_cast<std::size_t>(N / 2 + 1) * sizeof(fftw_complex));
    if (ok && withMagnitude)
        ok = AllocateBlock(m_magnitude, bytes) && AllocateBlock(m_phase, bytes);
    if (!ok) {
        FreeBuffers();
        return false;
    }
    m_length = N;
    m_half = N / 2;
    m_bins = N / 2 + 1;
    m_used = n;
    return true;
}

bool CjdDFT::SetSize(std::int32_t n) {
    return SizeBuffers(n, false);
}

void CjdDFT::SetInput(const double* values, std::int32_t n) {
    if (m_re == nullptr)
        return;
    m_used = n < m_length ? n : m_length;
    // Only the padding takes the mean: a sweep that fills the length needs no pass for it.
    const double mean = m_used < m_length ? MeanOf(values, n) : 0;
    if (m_length == 1) {
        m_re[0] = m_used > 0 ? values[0] : mean;
        m_im[0] = 0;
        return;
    }
    // Whole pairs first, then the one sample of a half pair, then the padding.
    double* re = m_re;
    double* im = m_im;
    const std::int32_t pairs = m_used / 2;
    for (std::int32_t i = 0; i < pairs; ++i) {
        re[i] = values[2 * i];
        im[i] = values[2 * i + 1];
    }
    std::int32_t i = pairs;
    if (i < m_half && 2 * i < m_used) {
        re[i] = values[2 * i];
        im[i] = mean;
        ++i;
    }
    for (; i < m_half; ++i) {
        re[i] = mean;
        im[i] = mean;
    }
}

void CjdDFT::SetInputDecimated(const double* values, std::int32_t n, std::int32_t c) {
    if (m_re == nullptr)
        return;
    if (c < 1)
        c = 1;
    std::int32_t pairs = 0;
    for (; pairs < m_half; ++pairs) {
        const std::int64_t even = 2LL * pairs * c;
        if (even + c >= n)
            break;
        m_re[pairs] = values[even];
        m_im[pairs] = values[even + c];
    }
    const double mean = pairs < m_half ? MeanOf(values, n) : 0;
    for (std::int32_t i = pairs; i < m_half; ++i) {
        m_re[i] = mean;
        m_im[i] = mean;
    }
    m_used = 2 * pairs;
}

void CjdDFT::Transform() {
    const std::int32_t N = m_length;
    if (N < 2 || m_re == nullptr)
        return;
    auto* spectrum = static_cast<fftw_complex*>(m_spectrum);
    const bool aligned = fftw_alignment_of(m_input) == 0 && fftw_alignment_of(&spectrum[0][0]) == 0;
    fftw_plan plan = PlanFor(N, aligned);
    if (plan == nullptr)
        return;
    const std::int32_t M = m_half;
    double* re = m_re;
    double* im = m_im;
    double* x = m_input;
    for (std::int32_t i = 0; i < M; ++i) {
        x[2 * i] = re[i];
        x[2 * i + 1] = im[i];
    }
    // Running a kept plan on buffers of one's own is safe on any thread.
    fftw_execute_dft_r2c(plan, x, spectrum);
    // Bins 0 to N/2 as the plan gives them; the spectrum of real samples is
    // conjugate-symmetric, so the upper bins mirror the lower ones.
    for (std::int32_t k = 0; k <= M; ++k) {
        re[k] = spectrum[k][0];
        im[k] = spectrum[k][1];
    }
    for (std::int32_t k = M + 1; k < N; ++k) {
        re[k] = spectrum[N - k][0];
        im[k] = -spectrum[N - k][1];
    }
}

bool CjdDFT::Start() {
    // A worker left from an earlier run holds the thread object; it must be joined first.
    Stop();
    if (m_re == nullptr || m_im == nullptr)
        return false;
    m_running = true;
    m_finished.store(false, std::memory_order_relaxed);
    Launcher launcher;
    {
        std::lock_guard<std::mutex> lock(g_launcherLock);
        launcher = g_launcher;
    }
    auto job = [this] {
        Transform();
        m_finished.store(true, std::memory_order_release);
    };
    const bool started = launcher ? launcher(m_worker, job) : PlainLaunch(m_worker, job);
    if (!started) {
        // Counted as not running, so that nobody waits for a worker that never came.
        m_running = false;
        if (m_worker.joinable())
            m_worker.join();
        return false;
    }
    return true;
}

void CjdDFT::Stop() {
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
    m_finished.store(false, std::memory_order_relaxed);
}

double CjdDFT::PhaseOf(double re, double im) {
    if (re == 0)
        return im < 0 ? -kPi / 2 : kPi / 2;
    double p = std::atan(im / re);
    if (re < 0)
        p += im < 0 ? -kPi : kPi;
    return p;
}

void CjdDFT::MagnitudeAndPhase() {
    for (std::int32_t i = 0; i < m_bins; ++i) {
        m_magnitude[i] = std::sqrt(m_re[i] * m_re[i] + m_im[i] * m_im[i]);
        m_phase[i] = PhaseOf(m_re[i], m_im[i]);
    }
}

std::int32_t CjdDFT::PeakBin() const {
    if (m_bins < 2)
        return -1;
    std::int32_t peak = 1;
    for (std::int32_t i = 2; i < m_bins; ++i) {
        if (m_magnitude[i] > m_magnitude[peak])
            peak = i;
    }
    return peak;
}

bool CjdDFT::Estimate(std::int32_t N, std::int32_t n, const double* values, double& amplitude, double& phase,
                      double& frequency, double& mean, double& lowerFrequency, double& upperFrequency) {
    Stop();
    if (!SizeBuffers(N, true))
        return false;
    N = m_length;
    if (N < 2)
        return false;
    if (N < n)
        SetInputDecimated(values, n, n / N);
    else
        SetInput(values, n);
    Transform();
    MagnitudeAndPhase();
    const std::int32_t k = PeakBin();
    if (k <= 0)
        return false;
    const double d = k == m_half ? m_re[k] / N : m_re[k] / (N / 2);
    const double e = -m_im[k] / (N / 2);
    amplitude = std::sqrt(d * d + e * e);
    phase = PhaseOf(d, e);
    frequency = static_cast<double>(k) / N;
    mean = m_re[0] / N;
    lowerFrequency = static_cast<double>(k - 1) / N;
    upperFrequency = static_cast<double>(k + 1) / N;
    return true;
}

bool CjdDFT::EvenSpacing(std::int32_t first, std::int32_t last, const double* column, std::int32_t count,
                         double& step) {
    if (last - first <= 1 || count < last || first < 0 || column == nullptr)
        return false;
    step = (column[last - 1] - column[first]) / (last - first - 1);
    for (std::int32_t i = first; i < last; ++i) {
        if (IsMissing(column[i]))
            return false;
        if (std::fabs(column[i] - (column[first] + step * (i - first))) > 1e-6)
            return false;
    }
    return true;
}

bool CjdDFT::EvenSpacing(std::int32_t first, std::int32_t last, const std::vector<double>& column,
                         double& step) {
    return EvenSpacing(first, last, column.data(), static_cast<std::int32_t>(column.size()), step);
}

bool CjdDFT::EstimateSine(std::int32_t first, std::int32_t last, const double* column, std::int32_t count,
                          double& amplitude, double& phase, double& frequency, double& mean,
                          double& lowerFrequency, double& upperFrequency) {
    const std::int32_t n = last - first;
    if (n <= 1 || count < last || first < 0 || column == nullptr)
        return false;
    std::vector<double> values;
    try {
        values.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::int32_t firstValid = -1;
    for (std::int32_t i = 0; i < n; ++i) {
        const double v = column[first + i];
        if (!IsMissing(v)) {
            values[i] = v;
            if (firstValid < 0)
                firstValid = i;
        } else if (firstValid >= 0) {
            values[i] = values[i - 1];
        }
    }
    if (firstValid < 0)
        return false;
    for (std::int32_t i = 0; i < firstValid; ++i)
        values[i] = values[firstValid];

    const std::int32_t N = LargestPowerOfTwo(n);
    if (!Estimate(N, N, values.data(), amplitude, phase, frequency, mean, lowerFrequency, upperFrequency))
        return false;
    if (n != N) {
        double a2, p2, f2, m2, lo2, up2;
        if (!Estimate(N, N, values.data() + (n - N), a2, p2, f2, m2, lo2, up2))
            return false;
        const double f1 = frequency;
        const double lo1 = lowerFrequency;
        const double up1 = upperFrequency;
        if (f2 < lo1)
            lowerFrequency = lo2;
        if (f2 > up1)
            upperFrequency = up2;
        if (lo2 > lowerFrequency && lo2 < f1)
            lowerFrequency = lo2;
        if (up2 > f1 && up2 < upperFrequency)
            upperFrequency = up2;
        amplitude = (amplitude + a2) / 2;
        frequency = (f1 + f2) / 2;
        mean = (mean + m2) / 2;
    }
    return true;
}

bool CjdDFT::EstimateSine(std::int32_t first, std::int32_t last, const std::vector<double>& column,
                          double& amplitude, double& phase, double& frequency, double& mean,
                          double& lowerFrequency, double& upperFrequency) {
    return EstimateSine(first, last, column.data(), static_cast<std::int32_t>(column.size()), amplitude,
                        phase, frequency, mean, lowerFrequency, upperFrequency);
}
