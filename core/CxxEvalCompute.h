#pragma once

// One operation of the expression language on its operands' values, shared by the evaluator's
// token walk, its compiled steps and its register program: all three must compute the same
// bits and report the same errors, so the operation lives once.

#include "core/CxxEval.h"
#include "core/CxxEvalAngles.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace upex_eval_compute {

using namespace upex_eval_angles;

inline bool IsWhole(double v) {
    return std::floor(v) == v;
}

// 2^1022 and 2^511: sums and products of operands below them stay far inside the range.
constexpr double kQuarterRange = 0x1p1022;
constexpr double kRootRange = 0x1p511;

inline double Signed(double magnitude, double a, double b) {
    return std::signbit(a) != std::signbit(b) ? -magnitude : magnitude;
}

// One operation on its operands' values, shared by the compiled steps and the token walk so
// that both compute the same bits. `current` is what the token held; the error is set as the
// walk always set it.
[[gnu::always_inline]] inline double Compute(std::int32_t kind, double l, double r, bool radians,
                                             double current, std::int32_t& error) {
    double v;
    switch (kind) {
    case kEvalAdd:
        // Operands below a quarter of the range can neither overflow nor meet the checks
        // below: the common case skips them.
        if (std::fabs(l) < kQuarterRange && std::fabs(r) < kQuarterRange) {
            v = l + r;
        } else if (r >= 0 && l > DBL_MAX - r) {
            error = kEvalErrorOverflow;
            v = HUGE_VAL;
        } else if (r < 0 && l < -DBL_MAX - r) {
            error = kEvalErrorUnderflow;
            v = -HUGE_VAL;
        } else {
            v = l + r;
        }
        break;
    case kEvalSubtract:
        if (std::fabs(l) < kQuarterRange && std::fabs(r) < kQuarterRange) {
            v = l - r;
        } else if (r >= 0 && l < r - DBL_MAX) {
            error = kEvalErrorUnderflow;
            v = -HUGE_VAL;
        } else if (r < 0 && l > r + DBL_MAX) {
            error = kEvalErrorOverflow;
            v = HUGE_VAL;
        } else {
            v = l - r;
        }
        break;
    case kEvalSquare:
        r = l;
        [[fallthrough]];
    case kEvalMultiply:
        // Factors below the square root of the range cannot overflow, and save the division.
        if (std::fabs(l) < kRootRange && std::fabs(r) < kRootRange) {
            v = l * r;
        } else if (std::fabs(r) > 1 && std::fabs(l) > DBL_MAX / std::fabs(r)) {
            error = kEvalErrorOverflow;
            v = Signed(HUGE_VAL, l, r);
        } else {
            v = l * r;
        }
        break;
    case kEvalDivide:
        if (r == 0) {
            error = kEvalErrorDomain;
            v = l >= 0 ? HUGE_VAL : -HUGE_VAL;
        } else if (std::fabs(r) < 1 && std::fabs(r) * DBL_MAX < std::fabs(l)) {
            error = kEvalErrorOverflow;
            v = Signed(HUGE_VAL, l, r);
        } else {
            v = l / r;
        }
        break;
    case kEvalPower:
        if (l == 0 && r < 0) {
            error = kEvalErrorDomain;
            v = HUGE_VAL;
        } else if (l == 0 && r == 0) {
            error = kEvalErrorDomain;
            v = 1.0;
        } else if (r == 0) {
            v = 1.0;
        } else if (l < 0 && !IsWhole(r)) {
            error = kEvalErrorDomain;
            v = 0.0;
        } else {
            // Squares are the common power; l * l is the exact square rounded once,
            // as a compiler writes pow(l, 2) too.
            v = r == 2.0 ? l * l : std::pow(l, r);
            if (v == HUGE_VAL || v == -HUGE_VAL) {
                error = kEvalErrorOverflow;
                v = HUGE_VAL;
            }
        }
        break;
    case kEvalUnaryPlus:
        v = l;
        break;
    case kEvalNegate:
        v = -l;
        break;
    case kEvalSqrt:
        if (l < 0) {
            error = kEvalErrorDomain;
            v = 0.0;
        } else {
            v = std::sqrt(l);
        }
        break;
    case kEvalSin:
        Radians(l, radians, false);
        v = std::sin(l);
        break;
    case kEvalCos:
        Radians(l, radians, false);
        v = std::cos(l);
        break;
    case kEvalTan:
        if (Radians(l, radians, true)) {
            v = std::tan(l);
        } else {
            error = kEvalErrorDomain;
            v = HUGE_VAL;
        }
        break;
    case kEvalExp:
        v = std::exp(l);
        if (v == 0) {
            error = kEvalErrorUnderflow;
        } else if (v >= HUGE_VAL) {
            error = kEvalErrorOverflow;
            v = HUGE_VAL;
        }
        break;
    case kEvalLog:
        if (l == 0) {
            error = kEvalErrorDomain;
            v = -HUGE_VAL;
        } else if (l < 0) {
            error = kEvalErrorDomain;
            v = 0.0;
        } else {
            v = std::log(l);
        }
        break;
    case kEvalGreater:
        v = l > r ? 1.0 : 0.0;
        break;
    case kEvalLess:
        v = l < r ? 1.0 : 0.0;
        break;
    case kEvalGreaterEqual:
        v = l >= r ? 1.0 : 0.0;
        break;
    case kEvalLessEqual:
        v = l <= r ? 1.0 : 0.0;
        break;
    case kEvalEqual:
        v = l == r ? 1.0 : 0.0;
        break;
    case kEvalNotEqual:
        v = l != r ? 1.0 : 0.0;
        break;
    case kEvalAnd:
        v = (l != 0 && r != 0) ? 1.0 : 0.0;
        break;
    case kEvalOr:
        v = (l != 0 || r != 0) ? 1.0 : 0.0;
        break;
    case kEvalMod:
        if (r == 0) {
            error = kEvalErrorDomain;
            v = l >= 0 ? HUGE_VAL : -HUGE_VAL;
        } else {
            v = std::fmod(l, r);
        }
        break;
    case kEvalAbs:
        v = std::fabs(l);
        break;
    case kEvalRand:
        v = static_cast<double>(CxxRand()) / 32767.0 * l;
        break;
    case kEvalAsin:
    case kEvalAcos:
        if (l < -1 || l > 1) {
            error = kEvalErrorDomain;
            v = 0.0;
        } else {
            v = kind == kEvalAsin ? std::asin(l) : std::acos(l);
            if (!radians)
                v = v / kPi * 180.0;
        }
        break;
    case kEvalAtan:
        v = std::atan(l);
        if (!radians)
            v = v / kPi * 180.0;
        break;
    case kEvalInt:
        v = std::floor(l);
        break;
    default:
        v = current;
        break;
    }
    return v;
}

} // namespace upex_eval_compute
