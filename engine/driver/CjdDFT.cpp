#include "engine/driver/CjdDFT.h"

#include "core/CxxRuntime.h"
#include "core/CxxSentinel.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Profile.h"
#include "platform/system/SharedLibrary.h"

#include <fftw3.h>

#include <cmath>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <system_error>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The transform library, opened when the first spectrum is made instead of with the program:
// most runs make none, and it would otherwise be loaded and relocated before the main window
// shows. `loaded` is false where it cannot be opened; no plan is then made, and a transform
// leaves its buffers as a plan that could not be made does.
struct FftwLibrary {
    decltype(&fftw_alloc_real) alloc_real = nullptr;
    decltype(&fftw_alloc_complex) alloc_complex = nullptr;
    decltype(&fftw_free) free = nullptr;
    decltype(&fftw_plan_dft_r2c_1d) plan_dft_r2c_1d = nullptr;
    decltype(&fftw_execute_dft_r2c) execute_dft_r2c = nullptr;
    decltype(&fftw_alignment_of) alignment_of = nullptr;
    decltype(&fftw_set_timelimit) set_timelimit = nullptr;
    decltype(&fftw_import_wisdom_from_string) import_wisdom_from_string = nullptr;
    decltype(&fftw_export_wisdom_to_string) export_wisdom_to_string = nullptr;
    bool loaded = false;
};

// What the planner learnt by measuring (its "wisdom") is kept beside the program's settings,
// so that the next run plans a measured length in a moment instead of measuring it again.
std::string PlansPath() {
    std::string path = CProfile::DefaultPath();
    const std::size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash + 1);
    return path + "uPEXa-transform-plans";
}

// Kept plans are a few kilobytes; anything far larger is not ours.
constexpr std::size_t kLargestPlansFile = 1 << 20;

// The planner reads only what it wrote itself: its own version and precision, with a
// checksum of its codelets; anything else it refuses and keeps what it had. Text that is no
// wisdom at all, or too large to be, is not handed to it.
bool ImportPlansFile(const FftwLibrary& fftw, const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary);
    if (!file)
        return false;
    std::string text;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (text.size() > kLargestPlansFile)
            return false;
    }
    if (text.rfind("(fftw-", 0) != 0 || text.find('\0') != std::string::npos)
        return false;
    return fftw.import_wisdom_from_string(text.c_str()) != 0;
}

// The planner must not run on two threads at once: every call of it (plans, wisdom, its
// time limit) holds this lock, which also stands for the library's planner to the rest of
// the process (CjdDFT::HoldPlanner). Made once and never destroyed, like everything a
// measurement still running at the end of the program touches.
std::mutex& PlannerLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// Under the planner's lock: the export reads what the planner holds.
void SavePlansFile(const FftwLibrary& fftw, const std::string& path) {
    char* text = fftw.export_wisdom_to_string();
    if (text == nullptr)
        return;
    const std::string folder = path.substr(0, path.rfind('/'));
    // A settings folder that cannot be made or written keeps no plans: the next run measures again.
    ::mkdir(folder.c_str(), 0700);
    WriteFileAtomically(path, text, std::strlen(text));
    std::free(text);
}

const FftwLibrary& Fftw() {
    static const FftwLibrary library = [] {
        FftwLibrary lib;
        // Stays open for the rest of the process: the kept plans live in it.
        static auto* fftw = new SharedLibrary;
        if (!fftw->OpenInstalled(UPEX_FFTW3_LIBRARY))
            return lib;
        lib.loaded = fftw->Bind("fftw_alloc_real", lib.alloc_real) &&
                     fftw->Bind("fftw_alloc_complex", lib.alloc_complex) &&
                     fftw->Bind("fftw_free", lib.free) &&
                     fftw->Bind("fftw_plan_dft_r2c_1d", lib.plan_dft_r2c_1d) &&
                     fftw->Bind("fftw_execute_dft_r2c", lib.execute_dft_r2c) &&
                     fftw->Bind("fftw_alignment_of", lib.alignment_of) &&
                     fftw->Bind("fftw_set_timelimit", lib.set_timelimit) &&
                     fftw->Bind("fftw_import_wisdom_from_string", lib.import_wisdom_from_string) &&
                     fftw->Bind("fftw_export_wisdom_to_string", lib.export_wisdom_to_string);
        // Before any plan is made, so that every length measured in an earlier run is
        // planned from it.
        if (lib.loaded) {
            std::lock_guard<std::mutex> planner(PlannerLock());
            ImportPlansFile(lib, PlansPath());
        }
        return lib;
    }();
    return library;
}

// The library's plans, kept per length for the process: making a plan costs far more than
// running it. A length starts with a plan the planner only estimates, made in a few
// milliseconds, so that the first spectrum shows at once. A length transformed again and
// again (a running spectrum) is worth a measured plan, which times the candidates and runs
// a good deal faster. The planner takes from a tenth of a second to seconds for it, so it
// measures on a thread of its own: the transforms keep running on the estimate meanwhile
// and take the measured plan at their first run after it is there. Nobody waits for a
// measurement, neither the window's thread nor the spectrum's worker nor the end of the
// program. The longest lengths are not measured: their planning runs into minutes for a
// gain the user does not see at their pace.
//
// A plan runs on any buffers aligned as the ones it was made with (the library's own test
// of alignment says when); buffers that are not get a plan made for unaligned ones.
struct KeptPlan {
    fftw_plan quick = nullptr;
    fftw_plan measured = nullptr;
    std::int32_t uses = 0;
    // Measured, or being measured, or tried and given up: never planned twice.
    bool measureTaken = false;
};

using PlanKey = std::pair<std::int32_t, bool>;

// The map is looked up on every transform and is held only for that; the planner has a
// lock of its own, which a measurement holds for long. A plan is never destroyed: another
// thread may be running it. The map's lock, the map and the measurements below are made
// once and never destroyed, so that a measurement still running as the program ends finds
// them all in place.
std::mutex& PlanLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::map<PlanKey, KeptPlan>& Plans() {
    static auto* plans = new std::map<PlanKey, KeptPlan>;
    return *plans;
}

constexpr std::int32_t kLongestMeasured = std::int32_t{1} << 16;
// On a machine busy enough to take longer, the planner stops measuring after this long and
// the length takes what it has by then (or keeps its estimate): the measuring thread must
// not hold a core for minutes.
constexpr double kMeasureSeconds = 6.0;
std::atomic<std::int32_t> g_measureAfter{3};
thread_local std::int32_t t_measuredHere = 0;
constexpr int kMeasuringNice = 19;

enum class Effort { Estimate, FromWisdom, Measure };

// `plansPath` is where a measured plan's wisdom is kept (measuring only).
fftw_plan MakePlan(const FftwLibrary& fftw, std::int32_t n, bool aligned, Effort effort,
                   const std::string& plansPath = {}) {
    std::lock_guard<std::mutex> planner(PlannerLock());
    // Planned on scratch buffers of its own: the planner writes into what it is given.
    // Offset by one element, they stand for buffers that are not aligned.
    const int offset = aligned ? 0 : 1;
    double* in = fftw.alloc_real(static_cast<std::size_t>(n) + 1);
    fftw_complex* out = fftw.alloc_complex(static_cast<std::size_t>(n / 2) + 2);
    fftw_plan plan = nullptr;
    if (in && out) {
        const bool measure = effort == Effort::Measure;
        if (measure) {
            fftw.set_timelimit(kMeasureSeconds);
            ++t_measuredHere;
        }
        // From the kept wisdom a measured plan, or none at once: the planner measures nothing.
        const unsigned flags = effort == Effort::Estimate     ? FFTW_ESTIMATE
                               : effort == Effort::FromWisdom ? FFTW_MEASURE | FFTW_WISDOM_ONLY
                                                              : FFTW_MEASURE;
        plan = fftw.plan_dft_r2c_1d(n, in + offset, out + offset, flags | (aligned ? 0 : FFTW_UNALIGNED));
        if (measure) {
            fftw.set_timelimit(FFTW_NO_TIMELIMIT);
            if (plan != nullptr)
                SavePlansFile(fftw, plansPath);
        }
    }
    fftw.free(in);
    fftw.free(out);
    return plan;
}

// The measurements handed out and not yet ended, and the thread that makes them one after
// another. The thread is started by the first measurement and left to the end of the
// process, detached: the planner cannot be interrupted, and the program must not wait for
// it as it ends.
struct Measurements {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    std::int32_t pending = 0;
    bool threadStarted = false;
    CjdDFT::Measurer measurer;
};

Measurements& Measuring() {
    static auto* measurements = new Measurements;
    return *measurements;
}

void MeasurementEnded() {
    Measurements& m = Measuring();
    std::lock_guard<std::mutex> lock(m.lock);
    --m.pending;
    m.changed.notify_all();
}

[[noreturn]] void MeasuringLoop() {
    // The measurement yields to the program's own threads: on a machine of one core, or a
    // busy one, the window's thread and the spectrum's worker keep nearly all their pace beside
    // it (a thread of the lowest priority gets a small share of a core beside one of the
    // usual priority, and the idle cores of a machine of several), and it still ends within
    // its time limit. Where the system refuses, it runs at the program's priority.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kMeasuringNice);
    Measurements& m = Measuring();
    std::unique_lock<std::mutex> lock(m.lock);
    for (;;) {
        m.changed.wait(lock, [&m] { return !m.queue.empty(); });
        std::function<void()> measure = std::move(m.queue.front());
        m.queue.pop_front();
        lock.unlock();
        measure();
        lock.lock();
    }
}

// False, with nothing queued, when no thread can be made.
bool MeasureOnThread(std::function<void()> measure) {
    Measurements& m = Measuring();
    std::lock_guard<std::mutex> lock(m.lock);
    if (!m.threadStarted) {
        try {
            std::thread(MeasuringLoop).detach();
        } catch (const std::system_error&) {
            return false;
        }
        m.threadStarted = true;
    }
    m.queue.push_back(std::move(measure));
    m.changed.notify_all();
    return true;
}

// Hands the measurement of length key's plan out; the transforms run on `quick` until it
// is stored. A measurement that cannot start leaves the length on its estimate for good.
void StartMeasuring(const FftwLibrary& fftw, const PlanKey& key) {
    Measurements& m = Measuring();
    CjdDFT::Measurer measurer;
    {
        std::lock_guard<std::mutex> lock(m.lock);
        ++m.pending;
        measurer = m.measurer;
    }
    // Taken here: the settings' path is read from the environment, which the thread must not
    // read while the program ends.
    auto measure = [&fftw, key, path = PlansPath()] {
        fftw_plan measured = MakePlan(fftw, key.first, key.second, Effort::Measure, path);
        if (measured != nullptr) {
            std::lock_guard<std::mutex> lock(PlanLock());
            Plans()[key].measured = measured;
        }
        MeasurementEnded();
    };
    if (measurer)
        measurer(std::move(measure));
    else if (!MeasureOnThread(std::move(measure)))
        MeasurementEnded();
}

// The plan to run for a transform of length n. `sweep` says the transform is one of a
// series (a spectrum's sweeps), worth a measured plan; the estimates transform a length
// once and do not count.
fftw_plan PlanFor(std::int32_t n, bool aligned, bool sweep) {
    const FftwLibrary& fftw = Fftw();
    if (!fftw.loaded)
        return nullptr;
    const PlanKey key{n, aligned};
    fftw_plan quick = nullptr;
    {
        std::lock_guard<std::mutex> lock(PlanLock());
        auto& plans = Plans();
        if (auto it = plans.find(key); it != plans.end()) {
            KeptPlan& kept = it->second;
            if (kept.measured != nullptr)
                return kept.measured;
            const std::int32_t after = g_measureAfter.load(std::memory_order_relaxed);
            if (kept.measureTaken || !sweep || !aligned || n > kLongestMeasured || after < 0 ||
                kept.uses++ < after)
                return kept.quick;
            kept.measureTaken = true;
            quick = kept.quick;
        }
    }
    if (quick == nullptr) {
        // A length measured in an earlier run starts with its measured plan.
        fftw_plan known = MakePlan(fftw, n, aligned, Effort::FromWisdom);
        fftw_plan made = known != nullptr ? known : MakePlan(fftw, n, aligned, Effort::Estimate);
        if (made == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> lock(PlanLock());
        // Another thread may have planned the length meanwhile; the first plan is kept.
        KeptPlan& kept = Plans()[key];
        if (known != nullptr && kept.quick == nullptr) {
            kept.quick = kept.measured = known;
            kept.measureTaken = true;
        } else if (kept.quick == nullptr) {
            kept.quick = made;
            // Only the sweeps count towards a measurement.
            kept.uses = sweep ? 1 : 0;
        }
        return kept.measured != nullptr ? kept.measured : kept.quick;
    }
    StartMeasuring(fftw, key);
    // A measurer that measured at once has the better plan in place already.
    std::lock_guard<std::mutex> lock(PlanLock());
    const KeptPlan& kept = Plans()[key];
    return kept.measured != nullptr ? kept.measured : kept.quick;
}

constexpr std::size_t kLine = 64;

double* OnLine(void* block) {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    return reinterpret_cast<double*>((address + kLine - 1) / kLine * kLine);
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

std::int32_t CjdDFT::SetMeasureAfter(std::int32_t uses) {
    return g_measureAfter.exchange(uses);
}

bool CjdDFT::ImportPlans(const std::string& nativePath) {
    const FftwLibrary& fftw = Fftw();
    if (!fftw.loaded)
        return false;
    std::lock_guard<std::mutex> planner(PlannerLock());
    return ImportPlansFile(fftw, nativePath);
}

std::string CjdDFT::KeptPlansPath() {
    return PlansPath();
}

bool CjdDFT::HasMeasuredPlan(std::int32_t n) {
    std::lock_guard<std::mutex> lock(PlanLock());
    const auto it = Plans().find({n, true});
    return it != Plans().end() && it->second.measured != nullptr;
}

CjdDFT::Measurer CjdDFT::SetMeasurer(Measurer measurer) {
    Measurements& m = Measuring();
    std::lock_guard<std::mutex> lock(m.lock);
    Measurer previous = std::move(m.measurer);
    m.measurer = std::move(measurer);
    return previous;
}

void CjdDFT::AwaitMeasurements() {
    Measurements& m = Measuring();
    std::unique_lock<std::mutex> lock(m.lock);
    m.changed.wait(lock, [&m] { return m.pending == 0; });
}

std::int32_t CjdDFT::PlansMeasuredOnThisThread() {
    return t_measuredHere;
}

std::unique_lock<std::mutex> CjdDFT::HoldPlanner() {
    return std::unique_lock<std::mutex>(PlannerLock());
}

CjdDFT::~CjdDFT() {
    Stop();
    if (m_keptWorker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_jobLock);
            m_quit = true;
        }
        m_jobChanged.notify_all();
        m_keptWorker.join();
    }
    Reset();
}

CjdDFT::Launcher CjdDFT::SetLauncher(Launcher launcher) {
    std::lock_guard<std::mutex> lock(g_launcherLock);
    Launcher previous = std::move(g_launcher);
    g_launcher = std::move(launcher);
    return previous;
}

void CjdDFT::FreeBuffers() {
    m_pairsPending = m_resultPending = m_binsCurrent = false;
    FreeBlock(m_re);
    FreeBlock(m_im);
    FreeBlock(m_inputBlock);
    FreeBlock(m_spectrumBlock);
    m_input = nullptr;
    m_spectrum = nullptr;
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
    // The plan's input and its bins each start on a cache line: the library's vector loads
    // run a good deal slower across line boundaries.
    bool ok =
        AllocateBlock(m_re, bytes) && AllocateBlock(m_im, bytes) &&
        AllocateBlock(m_inputBlock, bytes + kLine) &&
        AllocateBlock(m_spectrumBlock, static_cast<std::size_t>(N / 2 + 1) * 2 * sizeof(double) + kLine);
    if (ok) {
        m_input = OnLine(m_inputBlock);
        m_spectrum = OnLine(m_spectrumBlock);
    }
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

void CjdDFT::Pad(std::int32_t from, double mean) {
    // A sweep shorter than the length leaves most of the input to the padding. The first
    // places are written one by one and then copied onto the rest in doubling blocks: the
    // library's block copy writes a whole vector register at a time, several times faster
    // than a loop of single stores.
    double* const first = m_input + from;
    const std::int32_t n = m_length - from;
    std::int32_t done = std::min(n, std::int32_t{16});
    std::fill(first, first + done, mean);
    while (done < n) {
        const std::int32_t block = std::min(done, n - done);
        std::memcpy(first + done, first, static_cast<std::size_t>(block) * sizeof(double));
        done += block;
    }
    m_pairsPending = true;
    m_resultPending = false;
    m_binsCurrent = false;
}

void CjdDFT::SetInput(const double* values, std::int32_t n) {
    if (m_re == nullptr)
        return;
    m_used = std::clamp(n, 0, m_length);
    // Only the padding takes the mean: a sweep that fills the length needs no pass for it.
    const double mean = m_used < m_length ? MeanOf(values, n) : 0;
    if (m_length == 1) {
        m_re[0] = m_used > 0 ? values[0] : mean;
        m_im[0] = 0;
        m_pairsPending = m_resultPending = m_binsCurrent = false;
        return;
    }
    // The samples in a row are the pairs in a row: the plan's input takes them as they are.
    if (m_used > 0)
        std::copy(values, values + m_used, m_input);
    Pad(m_used, mean);
}

void CjdDFT::SetInputDecimated(const double* values, std::int32_t n, std::int32_t c) {
    if (m_re == nullptr)
        return;
    if (c < 1)
        c = 1;
    if (m_length < 2) {
        // No pair fits a length of 1; its one place keeps what it held.
        m_used = 0;
        return;
    }
    std::int32_t pairs = 0;
    for (; pairs < m_half; ++pairs) {
        const std::int64_t even = 2LL * pairs * c;
        if (even + c >= n)
            break;
        m_input[2 * pairs] = values[even];
        m_input[2 * pairs + 1] = values[even + c];
    }
    m_used = 2 * pairs;
    Pad(m_used, pairs < m_half ? MeanOf(values, n) : 0);
}

void CjdDFT::PlaceBuffers() {
    const std::int32_t N = m_length;
    const std::int32_t M = m_half;
    if (m_pairsPending) {
        for (std::int32_t i = 0; i < M; ++i) {
            m_re[i] = m_input[2 * i];
            m_im[i] = m_input[2 * i + 1];
        }
    } else if (m_resultPending) {
        // Bins 0 to N/2 as the plan gave them; the spectrum of real samples is
        // conjugate-symmetric, so the upper bins mirror the lower ones.
        const double* bins = m_spectrum;
        for (std::int32_t k = 0; k <= M; ++k) {
            m_re[k] = bins[2 * k];
            m_im[k] = bins[2 * k + 1];
        }
        for (std::int32_t k = M + 1; k < N; ++k) {
            m_re[k] = bins[2 * (N - k)];
            m_im[k] = -bins[2 * (N - k) + 1];
        }
    }
    m_pairsPending = false;
    m_resultPending = false;
}

void CjdDFT::TakeBins() {
    if (m_spectrum == nullptr)
        return;
    const double* re = GetRe();
    const double* im = GetIm();
    for (std::int32_t k = 0; k <= m_half; ++k) {
        m_spectrum[2 * k] = re[k];
        m_spectrum[2 * k + 1] = im[k];
    }
    m_binsCurrent = true;
}

void CjdDFT::Transform() {
    Run(true);
}

void CjdDFT::Run(bool sweep) {
    const std::int32_t N = m_length;
    if (N < 2 || m_re == nullptr)
        return;
    auto* spectrum = reinterpret_cast<fftw_complex*>(m_spectrum);
    const FftwLibrary& fftw = Fftw();
    const bool aligned = fftw.loaded && fftw.alignment_of(m_input) == 0 && fftw.alignment_of(m_spectrum) == 0;
    fftw_plan plan = PlanFor(N, aligned, sweep);
    if (plan == nullptr) {
        // No plan (memory ran out): the buffers keep the pairs, as before a transform.
        Place();
        return;
    }
    // Running a kept plan on buffers of one's own is safe on any thread. A real-to-complex
    // plan leaves its input as it was.
    fftw.execute_dft_r2c(plan, m_input, spectrum);
    m_pairsPending = false;
    m_resultPending = true;
    m_binsCurrent = true;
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
    if (!launcher) {
        if (!StartKeptWorker()) {
            m_running = false;
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(m_jobLock);
            m_jobWaiting = true;
            m_jobBusy = true;
        }
        m_jobChanged.notify_all();
        return true;
    }
    auto job = [this] {
        Transform();
        m_finished.store(true, std::memory_order_release);
    };
    if (!launcher(m_worker, job)) {
        // Counted as not running, so that nobody waits for a worker that never came.
        m_running = false;
        if (m_worker.joinable())
            m_worker.join();
        return false;
    }
    return true;
}

bool CjdDFT::StartKeptWorker() {
    if (m_keptWorker.joinable())
        return true;
    return PlainLaunch(m_keptWorker, [this] {
        std::unique_lock<std::mutex> lock(m_jobLock);
        for (;;) {
            m_jobChanged.wait(lock, [this] { return m_jobWaiting || m_quit; });
            if (m_quit)
                return;
            m_jobWaiting = false;
            lock.unlock();
            Transform();
            lock.lock();
            // Done and finished at once: whoever sees the result need not wait for the worker.
            m_jobBusy = false;
            m_finished.store(true, std::memory_order_release);
            m_jobChanged.notify_all();
        }
    });
}

void CjdDFT::Stop() {
    if (m_worker.joinable())
        m_worker.join();
    if (m_keptWorker.joinable()) {
        std::unique_lock<std::mutex> lock(m_jobLock);
        m_jobChanged.wait(lock, [this] { return !m_jobBusy; });
    }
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
        const double re = BinRe(i);
        const double im = BinIm(i);
        m_magnitude[i] = std::sqrt(re * re + im * im);
        m_phase[i] = PhaseOf(re, im);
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
    // One transform of the length, not a series: it does not count towards a measurement.
    Run(false);
    // The peak needs the magnitudes only: its phase comes from its own bin below.
    for (std::int32_t i = 0; i < m_bins; ++i) {
        const double re = BinRe(i);
        const double im = BinIm(i);
        m_magnitude[i] = std::sqrt(re * re + im * im);
    }
    const std::int32_t k = PeakBin();
    if (k <= 0)
        return false;
    const double d = k == m_half ? BinRe(k) / N : BinRe(k) / (N / 2);
    const double e = -BinIm(k) / (N / 2);
    amplitude = std::sqrt(d * d + e * e);
    phase = PhaseOf(d, e);
    frequency = static_cast<double>(k) / N;
    mean = BinRe(0) / N;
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
    // A column without gaps is transformed where it lies; only gaps need a copy to bridge.
    const double* source = column + first;
    std::vector<double> values;
    const bool whole = std::none_of(source, source + n, [](double v) { return IsMissing(v); });
    if (!whole) {
        try {
            values.resize(n);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::int32_t firstValid = whole ? 0 : -1;
    for (std::int32_t i = 0; i < n && !whole; ++i) {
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
    const double* samples = whole ? source : values.data();

    const std::int32_t N = LargestPowerOfTwo(n);
    if (!Estimate(N, N, samples, amplitude, phase, frequency, mean, lowerFrequency, upperFrequency))
        return false;
    if (n != N) {
        double a2, p2, f2, m2, lo2, up2;
        if (!Estimate(N, N, samples + (n - N), a2, p2, f2, m2, lo2, up2))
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
