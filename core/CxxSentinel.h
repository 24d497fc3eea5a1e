// The two marks that stand in a value's place throughout the program: -999999 where there is
// no value, -999999.9 where an evaluation failed. Stores, records, drivers, formulas, graphs
// and bars all write and read the same two numbers. They are compared exactly and never
// computed: -999999.9 has no exact binary form, so arithmetic could miss it.
#pragma once

#include <cmath>

inline constexpr double kMissingValue = -999999.0;
inline constexpr double kFailedValue = -999999.9;

// No usable value: either mark. A failed evaluation is as absent as a missing reading
// everywhere a number is used; only the texts tell the two apart.
inline bool IsMissing(double v) {
    return v == kMissingValue || v == kFailedValue;
}

// The mark of a failed evaluation alone.
inline bool IsFailed(double v) {
    return v == kFailedValue;
}

// Either mark, or a value that is not finite. For the callers that must turn a value into a
// pixel, a typed number or a step: a division by zero in a formula gives an infinity that
// has no place there either.
inline bool IsMissingOrNonFinite(double v) {
    return IsMissing(v) || !std::isfinite(v);
}
