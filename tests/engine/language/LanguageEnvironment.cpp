// The persistent classes are registered once before any test runs, as the program's
// start-up does.
#include "engine/language/CjeLanguage.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/document/parts/CjeEngine.h"

#include <gtest/gtest.h>

namespace {

class LanguageEnvironment : public testing::Environment {
public:
    void SetUp() override {
        RegisterEngineDocumentClasses();
        RegisterEngineAnalysisClasses();
        RegisterEngineLanguageClasses();
    }
};

[[maybe_unused]] testing::Environment* const g_language =
    testing::AddGlobalTestEnvironment(new LanguageEnvironment);

} // namespace
