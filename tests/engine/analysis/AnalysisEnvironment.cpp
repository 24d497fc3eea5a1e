// The persistent classes are registered once before any test runs, as the program's
// start-up does.
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeEngine.h"

#include <gtest/gtest.h>

namespace {

class AnalysisEnvironment : public testing::Environment {
public:
    void SetUp() override {
        RegisterEngineDocumentClasses();
        RegisterEngineAnalysisClasses();
    }
};

[[maybe_unused]] testing::Environment* const g_analysis =
    testing::AddGlobalTestEnvironment(new AnalysisEnvironment);

} // namespace
