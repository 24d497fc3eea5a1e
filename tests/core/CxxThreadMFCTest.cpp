/*
 * Checks the life of a worker thread: start, wait for the body, read its exit code, stop, and
 * start again. Each worker overrides Run and calls Stop in its own destructor, because the body
 * uses members that are gone once the base destructor runs. The atomics let the test thread watch
 * the body while it runs.
 */
#include "core/CxxThreadMFC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace cxx_thread_mfc_test {

namespace {
using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

class Quick : public CxxThreadMFC {
public:
    ~Quick() override { Stop(); }
    int Run() override {
        ++runs;
        return 42;
    }
    std::atomic<int> runs{0};
};

// A body that works on its own members until it is asked to stop.
class Busy : public CxxThreadMFC {
public:
    explicit Busy(std::atomic<bool>* finished) : m_finished(finished) {}
    ~Busy() override { Stop(); }
    int Run() override {
        while (!m_stopRequested.load()) {
            m_samples.push_back(static_cast<int>(m_samples.size()));
            if (m_samples.size() > 1000)
                m_samples.clear();
            WaitForTick(50);
        }
        // Set just before the body returns, so finding it true after destruction proves that Stop
        // waited.
        m_finished->store(true);
        return 0;
    }

private:
    std::vector<int> m_samples;
    // Not owned: it lives outside the worker so that it can be read once the worker is gone.
    std::atomic<bool>* m_finished;
};
} // namespace

TEST(CxxThreadMFC, StopWithoutAThreadChangesNothing) {
    Quick q;
    EXPECT_FALSE(q.Stop());
    EXPECT_EQ(q.runs.load(), 0);
}

TEST(CxxThreadMFC, ABodyThatReturnsAtOnceIsStoppedAtOnce) {
    Quick q;
    ASSERT_TRUE(q.Start());
    ASSERT_TRUE(q.WaitForBody(5000));
    EXPECT_EQ(q.GetExitCode(), 42);
    EXPECT_TRUE(q.Start()); // the thread still exists until Stop: no second run
    auto t = Clock::now();
    EXPECT_TRUE(q.Stop());
    EXPECT_LT(MillisecondsSince(t), 1000);
    EXPECT_EQ(q.runs.load(), 1);
    EXPECT_TRUE(q.m_stopRequested.load());
    // It can be started again after Stop.
    ASSERT_TRUE(q.Start());
    // Start must clear the request left by Stop, or a body looping on it would end at once.
    EXPECT_FALSE(q.m_stopRequested.load());
    EXPECT_TRUE(q.Stop());
    // The second run counts even though Stop followed Start directly.
    EXPECT_EQ(q.runs.load(), 2);
}

TEST(CxxThreadMFC, DestroyingARunningWorkerStopsItFirst) {
    std::atomic<bool> finished{false};
    auto worker = std::make_unique<Busy>(&finished);
    ASSERT_TRUE(worker->Start());
    worker->m_active.store(true);
    EXPECT_FALSE(worker->WaitForBody(20)); // still working
    auto t = Clock::now();
    worker.reset(); // the sanitizer run checks that the body never touches freed members
    EXPECT_TRUE(finished.load());
    EXPECT_LT(MillisecondsSince(t), 2000);
}

TEST(CxxThreadMFC, TheTickPacesTheBody) {
    class Ticker : public CxxThreadMFC {
    public:
        ~Ticker() override { Stop(); }
        int Run() override {
            // A tick that fails to come within the wait ends the loop early and shows as an exit
            // code below 5.
            while (ticks < 5 && WaitForTick(1000))
                ++ticks;
            return ticks;
        }
        int ticks = 0;
    } ticker;
    ASSERT_TRUE(ticker.Start());
    ASSERT_TRUE(ticker.WaitForBody(5000));
    EXPECT_EQ(ticker.GetExitCode(), 5);
    ticker.Stop();
}

} // namespace cxx_thread_mfc_test
