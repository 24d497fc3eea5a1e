// Formulas computed on several threads at once (formula channels of different documents):
// each thread draws its own random sequence, and the keyword table, built by whichever
// thread parses first, reads the same for all of them.
#include "core/CxxEval.h"
#include "core/CxxEvalToken.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace cxx_eval_threads_test {

namespace {

constexpr int kDraws = 400;

struct Drawn {
    bool parsed = false;
    std::size_t keywords = 0;
    std::vector<std::int32_t> kinds;
    std::vector<double> values;
};

// Parses a formula that needs the keyword table, then computes it again and again; a
// second evaluator on the thread goes on with the thread's sequence.
Drawn Compute(std::latch* start) {
    if (start)
        start->arrive_and_wait();
    Drawn run;
    CxxEval first;
    first.SetText(u"rand 1000 + sqrt(16) * rand(1)");
    CxxEval second;
    second.SetText(u"int(rand 100)");
    run.parsed = first.ParseText() && second.ParseText();
    run.keywords = CxxEvalKeywords().size();
    for (const CxxEval* e : {&first, &second})
        for (const CxxEvalToken& t : e->GetTokens())
            run.kinds.push_back(t.kind);
    for (int i = 0; i < kDraws; ++i) {
        for (CxxEval* e : {&first, &second}) {
            double v = -1;
            if (e->Evaluate(v))
                run.values.push_back(v);
        }
    }
    return run;
}

} // namespace

TEST(CxxEvalThreads, EachThreadDrawsItsOwnSequenceFromOneKeywordTable) {
    // What one thread computes alone, with a table it builds itself.
    CxxEval::ResetKeywords();
    Drawn alone;
    std::thread([&] { alone = Compute(nullptr); }).join();
    ASSERT_TRUE(alone.parsed);
    ASSERT_EQ(alone.values.size(), 2u * kDraws);
    EXPECT_NE(alone.values[0], alone.values[2]); // a sequence, not one number over again

    CxxSRand(7);
    const int mainFirst = CxxRand();
    CxxSRand(7);

    // The same on many threads released together, the table unbuilt again so that they
    // meet at its building.
    CxxEval::ResetKeywords();
    constexpr int kThreads = 8;
    std::vector<Drawn> runs(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { runs[static_cast<std::size_t>(i)] = Compute(&start); });
    for (std::thread& t : threads)
        t.join();
    for (const Drawn& run : runs) {
        EXPECT_TRUE(run.parsed);
        EXPECT_EQ(run.keywords, alone.keywords);
        EXPECT_EQ(run.kinds, alone.kinds);
        EXPECT_EQ(run.values, alone.values);
    }
    // Nor did the other threads move this thread's sequence.
    EXPECT_EQ(CxxRand(), mainFirst);
}

} // namespace cxx_eval_threads_test
