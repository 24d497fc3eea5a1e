// The discrete Fourier transform of real samples with a power-of-two length. The scope
// spectrum runs it on a worker thread of its own and polls for the result; the curve fits
// use the synchronous estimates for a first guess at a sinusoid.
//
// X[k] = sum x[n] e^(-2 pi i k n / N), unnormalised, left in re[k] + i im[k] for every
// k < N. Before the transform the buffers hold the real samples in pairs: x[2i] in re[i]
// and x[2i + 1] in im[i]. The transform itself is FFTW's real-to-complex plan for the
// length, kept for the process: estimated for the first transforms of a length, and
// measured on a thread of its own once the length has been transformed a few times (see
// Transform).
//
// The samples go straight into the plan's input and the plan's bins 0 to N/2 are its
// result: the pairs, and the whole result with its mirrored upper half, are put in re and
// im only when someone asks for those buffers. The spectrum reads bins 0 to N/2 alone
// (GetSpectrum), so that a sweep costs what the library's plan costs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CjdDFT {
public:
    CjdDFT() = default;
    virtual ~CjdDFT();
    CjdDFT(const CjdDFT&) = delete;
    CjdDFT& operator=(const CjdDFT&) = delete;

    // Counts 0 and the sample buffers freed. A worker must have been stopped first.
    void Reset();
    // The largest power of two not above n; 0 for n < 1.
    static std::int32_t LargestPowerOfTwo(std::int32_t n);
    // N = LargestPowerOfTwo(n) and the buffers for it; false, with nothing held, when
    // memory runs out or n < 1.
    bool SetSize(std::int32_t n);

    // Places n samples; the places beyond them take their mean so that the padding adds no
    // jump to zero.
    void SetInput(const double* values, std::int32_t n);
    // Places every c-th of n samples, padded with the mean of all n.
    void SetInputDecimated(const double* values, std::int32_t n, std::int32_t c);

    // Runs the transform on a worker thread. False, and not running, when there are no
    // buffers or the thread cannot be made. The thread is made by the first start and kept,
    // waiting, for the next ones: a running spectrum starts a transform for every sweep, and
    // making a thread costs several times what handing it the work does.
    bool Start();
    bool IsRunning() const { return m_running; }
    // Once true the worker has written its last result; the buffers may be read.
    bool IsFinished() const { return m_finished.load(std::memory_order_acquire); }
    // Waits for the worker (if any) to end; afterwards neither running nor finished.
    void Stop();

    // The transform on the calling thread, as the worker runs it. A length transformed more
    // than SetMeasureAfter's number of times in the process has a better plan measured, which
    // takes from a tenth of a second to a few seconds: on the measurer's thread, never on the
    // caller's. The transforms meanwhile keep the estimated plan, on any object, and take
    // the measured one at their first run after it is ready; the results agree to rounding.
    // The estimates never count towards a measurement.
    void Transform();

    // How many transforms of a length run on the estimated plan before one hands out the
    // measurement of a better plan (3 unless set; negative: never). Returns the previous
    // number.
    static std::int32_t SetMeasureAfter(std::int32_t uses);
    // Where the measurements run: the measurer is handed each one and runs it, at once or
    // later, on any thread; until it has run, the length keeps its estimated plan (and
    // AwaitMeasurements waits). Empty, as unless set: the process's measuring thread, started
    // by the first measurement and never waited for, not even as the program ends. Tests
    // run them at once or hold them. Returns the previous measurer.
    using Measurer = std::function<void(std::function<void()> measure)>;
    static Measurer SetMeasurer(Measurer measurer);
    // Waits until every measurement handed out has ended (the benchmarks time the measured
    // plans after it; the program never waits for one).
    static void AwaitMeasurements();
    // How many plans the planner measured on the calling thread in the process.
    static std::int32_t PlansMeasuredOnThisThread();
    // Code of the process that calls the library's planner itself (the benchmarks' peers)
    // holds this meanwhile: the planner must not run on two threads at once, and a
    // measurement may be under way on the measurer's thread. Its holder makes no transform
    // meanwhile: a length's first one would wait for the planner.
    static std::unique_lock<std::mutex> HoldPlanner();
    // Whether the process holds a measured plan for length n.
    static bool HasMeasuredPlan(std::int32_t n);
    // Where the measured plans are kept for the next run (beside the settings; written after
    // each measurement, read when the first transform loads the library), and the reading
    // of such a file: false, with nothing taken, for a file the library did not write, a
    // damaged one or none.
    static std::string KeptPlansPath();
    static bool ImportPlans(const std::string& nativePath);

    // Finds the strongest sinusoid of n samples through a transform of length N (the
    // samples are decimated when there are more of them). Frequencies are in cycles per
    // sample; lower and upper are the neighbouring bins of the peak.
    bool Estimate(std::int32_t N, std::int32_t n, const double* values, double& amplitude, double& phase,
                  double& frequency, double& mean, double& lowerFrequency, double& upperFrequency);
    // Whether column[first..last) is evenly spaced (to 1e-6) without missing values; step is
    // the spacing. `count` is how many values the column holds.
    static bool EvenSpacing(std::int32_t first, std::int32_t last, const double* column, std::int32_t count,
                            double& step);
    static bool EvenSpacing(std::int32_t first, std::int32_t last, const std::vector<double>& column,
                            double& step);
    // Estimate on column[first..last) with missing values bridged by the previous valid one;
    // a length that is not a power of two is estimated from its first and its last N values.
    bool EstimateSine(std::int32_t first, std::int32_t last, const double* column, std::int32_t count,
                      double& amplitude, double& phase, double& frequency, double& mean,
                      double& lowerFrequency, double& upperFrequency);
    bool EstimateSine(std::int32_t first, std::int32_t last, const std::vector<double>& column,
                      double& amplitude, double& phase, double& frequency, double& mean,
                      double& lowerFrequency, double& upperFrequency);

    std::int32_t GetUsed() const { return m_used; }
    std::int32_t GetLength() const { return m_length; }
    std::int32_t GetHalf() const { return m_half; }
    std::int32_t GetBins() const { return m_bins; }
    // The buffers as described above; the first call after placing samples or after a
    // transform puts them in place. Never while a worker runs.
    const double* GetRe() {
        Place();
        return m_re;
    }
    const double* GetIm() {
        Place();
        return m_im;
    }
    // Bins 0 to N/2 of the last transform, re and im interleaved, where the plan left them.
    // Never while a worker runs.
    const double* GetSpectrum() {
        if (!m_binsCurrent)
            TakeBins();
        return m_spectrum;
    }
    double BinRe(std::int32_t k) { return GetSpectrum()[2 * k]; }
    double BinIm(std::int32_t k) { return GetSpectrum()[2 * k + 1]; }
    // Filled by the estimates only, for bins 0 to N/2.
    const double* GetMagnitude() const { return m_magnitude; }
    const double* GetPhase() const { return m_phase; }

    // Where workers come from: the launcher starts `job` on `thread` and answers whether it
    // did. Tests replace it to hold a worker back or to make the start fail; while one is
    // set, every start launches a thread of its own through it. Returns the previous
    // launcher; an empty one restores the kept thread.
    using Launcher = std::function<bool(std::thread& thread, std::function<void()> job)>;
    static Launcher SetLauncher(Launcher launcher);

    // The angle of (re, im) with the quadrant rules of the estimates: pi/2 (or -pi/2 when
    // im < 0) when re is 0.
    static double PhaseOf(double re, double im);

private:
    bool SizeBuffers(std::int32_t n, bool withMagnitude);
    void Run(bool sweep);
    // Puts what re and im stand for into them: the pairs of the placed samples, or the
    // whole result of the last transform.
    void Place() {
        if (m_pairsPending || m_resultPending)
            PlaceBuffers();
    }
    void PlaceBuffers();
    // Bins 0 to N/2 from re and im, when no plan left them (a length of 1, no transform run).
    void TakeBins();
    // Puts the mean into the places from `from` to N of the plan's input, which then holds
    // the samples to transform.
    void Pad(std::int32_t from, double mean);
    void FreeBuffers();
    void MagnitudeAndPhase();
    std::int32_t PeakBin() const;

    std::int32_t m_used = 0;
    std::int32_t m_length = 0;
    std::int32_t m_half = 0;
    std::int32_t m_bins = 0;
    double* m_re = nullptr;
    double* m_im = nullptr;
    double* m_magnitude = nullptr;
    double* m_phase = nullptr;
    bool m_running = false;
    std::atomic<bool> m_finished{false};
    std::thread m_worker;
    // The kept worker and the work handed to it: a transform waiting to run, one not yet
    // done (waiting or running), and the end of the object.
    bool StartKeptWorker();
    std::thread m_keptWorker;
    std::mutex m_jobLock;
    std::condition_variable m_jobChanged;
    bool m_jobWaiting = false;
    bool m_jobBusy = false;
    bool m_quit = false;
    // The real samples in a row, and bins 0 to N/2 interleaved, as the library's plan
    // takes and gives them.
    double* m_input = nullptr;
    double* m_spectrum = nullptr;
    void* m_inputBlock = nullptr;
    void* m_spectrumBlock = nullptr;
    // The samples were placed (or transformed) and re and im do not show it yet.
    bool m_pairsPending = false;
    bool m_resultPending = false;
    // m_spectrum holds the result of the samples last placed.
    bool m_binsCurrent = false;
};
