#include "core/CxxSentinel.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The three tests differ exactly where their callers differ: stores, records and formulas
// keep an infinity or a NaN as a number (a store trims only the two marks from its end),
// while the places that make pixels or typed numbers refuse anything not finite.
TEST(CxxSentinel, TheMarksAndNonFiniteValuesAreToldApartByName) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double value;
        bool missing, failed, missingOrNonFinite;
    };
    const Case cases[] = {
        {"the missing mark", -999999.0, true, false, true},
        {"the failure mark", -999999.9, true, true, true},
        {"a number next to the missing mark", -999999.0 + 1e-9, false, false, false},
        {"a number next to the failure mark", -999999.8999999, false, false, false},
        {"zero", 0.0, false, false, false},
        {"an infinity", inf, false, false, true},
        {"a negative infinity", -inf, false, false, true},
        {"not a number", nan, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsMissing(c.value), c.missing);
        EXPECT_EQ(IsFailed(c.value), c.failed);
        EXPECT_EQ(IsMissingOrNonFinite(c.value), c.missingOrNonFinite);
    }
}

} // namespace
