// The persistent classes are registered once before any test runs, as the program's
// start-up does.
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/analysis/CjeAnalysis.h"
#include "engine/language/CjeLanguage.h"
#include "engine/document/parts/CjeEngine.h"

#include <gtest/gtest.h>

namespace {

class AcquisitionEnvironment : public testing::Environment {
public:
    void SetUp() override {
        RegisterEngineDocumentClasses();
        RegisterEngineAnalysisClasses();
        RegisterEngineLanguageClasses();
        RegisterEngineAcquisitionClasses();
    }
};

[[maybe_unused]] testing::Environment* const g_acquisition =
    testing::AddGlobalTestEnvironment(new AcquisitionEnvironment);

} // namespace
