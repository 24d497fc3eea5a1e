#include "engine/driver/CjdDFT.h"

#include "core/CxxRuntime.h"
#include "core/CxxSentinel.h"

#include <cmath>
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
    FreeBuffers();
    const std::int32_t N = LargestPowerOfTwo(n);
    m_length = m_half = m_bins = m_used = 0;
    if (N < 1)
        return false;
    const std::size_t bytes = static_cast<std::size_t>(N) * sizeof(double);
    bool ok = AllocateBlock(m_re, bytes) && AllocateBlock(m_im, bytes);
    if (ok && withMagnitude)
        ok = AllocateBlock(m_magnitude, bytes) && AllocateBlock(m_phase, bytes);
    if (ok && m_twiddleLength != N) {
        try {
            // Swapped in rather than resized so that a shorter length gives memory back.
            m_twiddleLength = 0;
            std::vector<double>().swap(m_twiddleRe);
            std::vector<double>().swap(m_twiddleIm);
            std::vector<double>(N).swap(m_twiddleRe);
            std::vector<double>(N).swap(m_twiddleIm);
            const std::int32_t half = N / 2;
            for (std::int32_t h = 1; h < half; h *= 2) {
                for (std::int32_t j = 0; j < h; ++j) {
                    const double a = -kPi * j / h;
                    m_twiddleRe[h + j] = std::cos(a);
                    m_twiddleIm[h + j] = std::sin(a);
                }
            }
            for (std::int32_t m = 0; m < half; ++m) {
                const double a = -2 * kPi * m / N;
                m_twiddleRe[half + m] = std::cos(a);
                m_twiddleIm[half + m] = std::sin(a);
            }
            m_twiddleLength = N;
        } catch (const std::bad_alloc&) {
            std::vector<double>().swap(m_twiddleRe);
            std::vector<double>().swap(m_twiddleIm);
            ok = false;
        }
    }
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
    const double mean = MeanOf(values, n);
    m_used = n < m_length ? n : m_length;
    if (m_length == 1) {
        m_re[0] = m_used > 0 ? values[0] : mean;
        m_im[0] = 0;
        return;
    }
    for (std::int32_t i = 0; i < m_half; ++i) {
        m_re[i] = 2 * i < m_used ? values[2 * i] : mean;
        m_im[i] = 2 * i + 1 < m_used ? values[2 * i + 1] : mean;
    }
}

void CjdDFT::SetInputDecimated(const double* values, std::int32_t n, std::int32_t c) {
    if (m_re == nullptr)
        return;
    if (c < 1)
        c = 1;
    const double mean = MeanOf(values, n);
    std::int32_t pairs = 0;
    for (; pairs < m_half; ++pairs) {
        const std::int64_t even = 2LL * pairs * c;
        if (even + c >= n)
            break;
        m_re[pairs] = values[even];
        m_im[pairs] = values[even + c];
    }
    for (std::int32_t i = pairs; i < m_half; ++i) {
        m_re[i] = mean;
        m_im[i] = mean;
    }
    m_used = 2 * pairs;
}

void CjdDFT::Transform() {
    const std::int32_t N = m_length;
    if (N < 2 || m_re == nullptr || m_twiddleLength != N)
        return;
    double* re = m_re;
    double* im = m_im;
    const double* twRe = m_twiddleRe.data();
    const double* twIm = m_twiddleIm.data();
    const std::int32_t M = m_half;

    // Half-length complex transform of z[i] = x[2i] + i x[2i + 1], in place.
    for (std::int32_t i = 1, j = 0; i < M; ++i) {
        std::int32_t bit = M >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::int32_t h = 1; h < M; h *= 2) {
        const double* wr = twRe + h;
        const double* wi = twIm + h;
        for (std::int32_t start = 0; start < M; start += 2 * h) {
            double* ar = re + start;
            double* ai = im + start;
            double* br = ar + h;
            double* bi = ai + h;
            for (std::int32_t j = 0; j < h; ++j) {
                const double ur = wr[j] * br[j] - wi[j] * bi[j];
                const double ui = wr[j] * bi[j] + wi[j] * br[j];
                br[j] = ar[j] - ur;
                bi[j] = ai[j] - ui;
                ar[j] += ur;
                ai[j] += ui;
            }
        }
    }

    // Split into the spectra F of the even and G of the odd samples and join them with a
    // last radix-2 stage. Bins k and M - k are done together because each needs both Z[k]
    // and Z[M - k]; their results go to k, M - k, k + M and N - k, which nothing reads later.
    {
        const double z0r = re[0];
        const double z0i = im[0];
        re[0] = z0r + z0i;
        im[0] = 0;
        re[M] = z0r - z0i;
        im[M] = 0;
    }
    const double* fr = twRe + M;
    const double* fi = twIm + M;
    for (std::int32_t k = 1; k <= M / 2; ++k) {
        const std::int32_t l = M - k;
        const double akr = re[k], aki = im[k];
        const double alr = re[l], ali = im[l];
        // F[k] = (Z[k] + conj Z[l]) / 2, G[k] = -i (Z[k] - conj Z[l]) / 2, and the same with
        // k and l swapped.
        const double fkr = 0.5 * (akr + alr), fki = 0.5 * (aki - ali);
        const double gkr = 0.5 * (aki + ali), gki = -0.5 * (akr - alr);
        const double flr = fkr, fli = -fki;
        const double glr = gkr, gli = -gki;
        // W^k G[k] and W^l G[l] with W = e^(-2 pi i / N).
        const double tkr = fr[k] * gkr - fi[k] * gki, tki = fr[k] * gki + fi[k] * gkr;
        const double tlr = fr[l] * glr - fi[l] * gli, tli = fr[l] * gli + fi[l] * glr;
        re[k] = fkr + tkr;
        im[k] = fki + tki;
        re[k + M] = fkr - tkr;
        im[k + M] = fki - tki;
        re[l] = flr + tlr;
        im[l] = fli + tli;
        re[l + M] = flr - tlr;
        im[l + M] = fli - tli;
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
