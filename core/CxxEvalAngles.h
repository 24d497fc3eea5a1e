#pragma once

// The angle handling shared by the formula walk (CxxEval) and the column evaluator
// (CxxEvalColumns): both must reduce an angle the same way, down to the last bit, so the
// constants and the reduction live once.

#include <cfloat>
#include <cmath>

namespace upex_eval_angles {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

// The angle of sin, cos or tan in radians, reduced when large. False for a tangent at an
// odd multiple of 90 degrees, which has no value.
inline bool Radians(double& angle, bool radians, bool tangent) {
    if (!radians) {
        if (tangent && std::fabs(std::fmod(std::fabs(angle) - 90.0, 180.0)) < DBL_MIN)
            return false;
        angle = angle / 180.0 * kPi;
    }
    if (std::fabs(angle) >= 263.0)
        angle = std::fmod(angle, kTwoPi);
    if (tangent && std::fabs(std::fmod(std::fabs(angle) - kHalfPi, kPi)) < DBL_MIN)
        return false;
    return true;
}

} // namespace upex_eval_angles
