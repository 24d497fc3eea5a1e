// The engine's persistent classes are registered once before any test runs, as the
// program's start-up does.
#include "engine/document/parts/CjeEngine.h"

#include <gtest/gtest.h>

namespace {

class EngineEnvironment : public testing::Environment {
public:
    void SetUp() override { RegisterEngineDocumentClasses(); }
};

[[maybe_unused]] testing::Environment* const g_engine =
    testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace
