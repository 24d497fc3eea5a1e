// The marks of a missing value and of a failed evaluation, compared exactly and never
// computed: -999999.9 has no exact binary form, so arithmetic could miss it.
#pragma once

inline constexpr double kCjeMissing = -999999.0;
inline constexpr double kCjeFailed = -999999.9;
inline bool CjeIsSentinel(double v) {
    return v == kCjeMissing || v == kCjeFailed;
}
