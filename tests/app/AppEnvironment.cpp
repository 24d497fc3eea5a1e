// The persistent classes are registered once before any test runs, as the program's
// start-up does.
#include "app/CVexloraApp.h"

#include <gtest/gtest.h>

namespace {

class AppEnvironment : public testing::Environment {
public:
    void SetUp() override { RegisterAppClasses(); }
};

[[maybe_unused]] testing::Environment* const g_app = testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
