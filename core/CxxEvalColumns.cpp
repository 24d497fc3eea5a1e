#include "core/CxxEvalColumns.h"

#include "core/CxxEvalAngles.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Instructions beyond the token kinds: a power whose exponent is the constant 2, and the
// check of an operand column for missing values.
constexpr std::int32_t kOpSquarePower = kEvalLastBase + 1;
constexpr std::int32_t kOpCheckMissing = kEvalLastBase + 2;
// A product or quotient whose constant operand rules out every error (a factor of at most 1
// in size, a divisor of at least 1): the operation alone, without the guard's pass.
constexpr std::int32_t kOpMultiplyUnguarded = kEvalLastBase + 3;
constexpr std::int32_t kOpDivideUnguarded = kEvalLastBase + 4;

using namespace upex_eval_angles;

// A row keeps the first error it meets; what later instructions compute for it is never
// read.
inline void Fail(std::int32_t& error, bool failed, std::int32_t code) {
    error = (error == 0 && failed) ? code : error;
}

// Errors are rare: one pass finds whether any row of the block fails the test, and only
// then does a second pass give those rows their error. The test runs before the result is
// written, since the result may take the operand's register.
template <typename Count, typename Test>
inline __attribute__((always_inline)) void Guard(Count n, std::int32_t* e, std::int32_t code, Test test) {
    // Tests combine their comparisons with "&" rather than "&&": no branch in the loop.
    // Kept as a selected double: the one form of this reduction GCC vectorises for SSE2
    // without a chain of additions, each waiting for the one before.
    double any = 0;
    for (std::size_t i = 0; i < n; ++i)
        any = test(i) ? 1.0 : any;
    if (any == 0)
        return;
    for (std::size_t i = 0; i < n; ++i)
        Fail(e[i], test(i), code);
}

// Two tests in one pass; where both hold, the first one's error is the row's.
template <typename Count, typename First, typename Second>
inline __attribute__((always_inline)) void Guard(Count n, std::int32_t* e, std::int32_t firstCode,
                                                 First first, std::int32_t secondCode, Second second) {
    double any = 0;
    for (std::size_t i = 0; i < n; ++i)
        any = (static_cast<int>(first(i)) | static_cast<int>(second(i))) ? 1.0 : any;
    if (any == 0)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        Fail(e[i], first(i), firstCode);
        Fail(e[i], second(i), secondCode);
    }
}

// Sums, differences, products, quotients and squares fail only where their result is huge,
// infinite or not a number (for a zero divisor): each such test is true only for a row
// whose value, computed anyway, lies beyond this bound (or is NaN). So the value is
// computed first, with a look at its size in the same pass, and the exact tests run over
// the operands only for the rare block that has such a value. The result therefore never
// takes an operand's place.
constexpr double kHugeResult = 0x1p1020;

template <typename Count, typename Compute, typename Suspect, typename Exact>
inline __attribute__((always_inline)) void CheckedBy(Count n, double* d, Compute compute, Suspect suspect,
                                                     Exact exact) {
    double any = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = compute(i);
        d[i] = v;
        any = suspect(v) ? 1.0 : any;
    }
    if (any != 0)
        exact();
}

template <typename Count, typename Compute, typename Exact>
inline __attribute__((always_inline)) void Checked(Count n, double* d, Compute compute, Exact exact) {
    CheckedBy(
        n, d, compute, [](double v) { return !(std::fabs(v) < kHugeResult); }, exact);
}

bool UsesSecondOperand(std::int32_t kind) {
    return (kind >= kEvalAdd && kind <= kEvalPower) || EvalIsComparison(kind) || kind == kEvalAnd ||
           kind == kEvalOr || kind == kEvalMod;
}

// The operations above whose exact tests read the operands after the result is written.
bool ChecksResult(std::int32_t op) {
    return op == kEvalAdd || op == kEvalSubtract || op == kEvalSquare || op == kEvalMultiply ||
           op == kEvalDivide;
}

// One instruction over n rows. A whole block passes its row count as a constant, which
// lets the compiler vectorise the loops without a remainder. It and its helpers are always
// inlined: a helper left out of line would run every version's rows on the instructions
// every processor has.
template <typename Count>
inline __attribute__((always_inline)) void Kernel(std::int32_t op, const double* a, const double* b,
                                                  double* d, std::int32_t* e, Count n, bool radians) {
    switch (op) {
    case kEvalAdd:
        Checked(
            n, d, [&](std::size_t i) { return a[i] + b[i]; },
            [&] {
                Guard(
                    n, e, kEvalErrorOverflow,
                    [&](std::size_t i) { return (b[i] >= 0) & (a[i] > DBL_MAX - b[i]); }, kEvalErrorUnderflow,
                    [&](std::size_t i) { return (b[i] < 0) & (a[i] < -DBL_MAX - b[i]); });
            });
        break;
    case kEvalSubtract:
        Checked(
            n, d, [&](std::size_t i) { return a[i] - b[i]; },
            [&] {
                Guard(
                    n, e, kEvalErrorUnderflow,
                    [&](std::size_t i) { return (b[i] >= 0) & (a[i] < b[i] - DBL_MAX); }, kEvalErrorOverflow,
                    [&](std::size_t i) { return (b[i] < 0) & (a[i] > b[i] + DBL_MAX); });
            });
        break;
    case kEvalSquare:
        Checked(
            n, d, [&](std::size_t i) { return a[i] * a[i]; },
            [&] {
                Guard(n, e, kEvalErrorOverflow, [&](std::size_t i) {
                    return (std::fabs(a[i]) > 1) & (std::fabs(a[i]) > DBL_MAX / std::fabs(a[i]));
                });
            });
        break;
    case kEvalMultiply:
        Checked(
            n, d, [&](std::size_t i) { return a[i] * b[i]; },
            [&] {
                Guard(n, e, kEvalErrorOverflow, [&](std::size_t i) {
                    return (std::fabs(b[i]) > 1) & (std::fabs(a[i]) > DBL_MAX / std::fabs(b[i]));
                });
            });
        break;
    case kEvalDivide:
        // A zero divisor also passes the overflow test; its error comes first, as in the walk.
        Checked(
            n, d, [&](std::size_t i) { return a[i] / b[i]; },
            [&] {
                Guard(
                    n, e, kEvalErrorDomain, [&](std::size_t i) { return b[i] == 0; }, kEvalErrorOverflow,
                    [&](std::size_t i) {
                        return (std::fabs(b[i]) < 1) & (std::fabs(b[i]) * DBL_MAX < std::fabs(a[i]));
                    });
            });
        break;
    case kOpMultiplyUnguarded:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] * b[i];
        break;
    case kOpDivideUnguarded:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] / b[i];
        break;
    case kOpSquarePower:
        // The general power below with r == 2: only an overflow can fail, and its test
        // reads the result alone.
        Checked(
            n, d, [&](std::size_t i) { return a[i] * a[i]; },
            [&] {
                Guard(n, e, kEvalErrorOverflow,
                      [&](std::size_t i) { return (d[i] == HUGE_VAL) | (d[i] == -HUGE_VAL); });
            });
        break;
    case kEvalPower:
        for (std::size_t i = 0; i < n; ++i) {
            const double l = a[i], r = b[i];
            double v;
            if (l == 0 && r < 0) {
                Fail(e[i], true, kEvalErrorDomain);
                v = HUGE_VAL;
            } else if (l == 0 && r == 0) {
                Fail(e[i], true, kEvalErrorDomain);
                v = 1.0;
            } else if (r == 0) {
                v = 1.0;
            } else if (l < 0 && std::floor(r) != r) {
                Fail(e[i], true, kEvalErrorDomain);
                v = 0.0;
            } else {
                v = r == 2.0 ? l * l : std::pow(l, r);
                if (v == HUGE_VAL || v == -HUGE_VAL) {
                    Fail(e[i], true, kEvalErrorOverflow);
                    v = HUGE_VAL;
                }
            }
            d[i] = v;
        }
        break;
    case kEvalUnaryPlus:
        if (d != a)
            std::memcpy(d, a, n * sizeof(double));
        break;
    case kEvalNegate:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = -a[i];
        break;
    case kEvalSqrt:
        Guard(n, e, kEvalErrorDomain, [&](std::size_t i) { return a[i] < 0; });
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] < 0 ? 0.0 : std::sqrt(a[i]);
        break;
    case kEvalSin:
    case kEvalCos:
        // Radians are the common unit; their loop keeps only the reduction of large angles.
        if (radians) {
            for (std::size_t i = 0; i < n; ++i) {
                double l = a[i];
                if (std::fabs(l) >= 263.0)
                    l = std::fmod(l, kTwoPi);
                d[i] = op == kEvalSin ? std::sin(l) : std::cos(l);
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                double l = a[i];
                Radians(l, false, false);
                d[i] = op == kEvalSin ? std::sin(l) : std::cos(l);
            }
        }
        break;
    case kEvalTan:
        for (std::size_t i = 0; i < n; ++i) {
            double l = a[i];
            if (Radians(l, radians, true)) {
                d[i] = std::tan(l);
            } else {
                Fail(e[i], true, kEvalErrorDomain);
                d[i] = HUGE_VAL;
            }
        }
        break;
    case kEvalExp:
        // Its tests read the result alone: looked at as it is computed.
        CheckedBy(
            n, d, [&](std::size_t i) { return std::exp(a[i]); },
            [](double v) { return (v == 0) | (v >= HUGE_VAL); },
            [&] {
                Guard(
                    n, e, kEvalErrorUnderflow, [&](std::size_t i) { return d[i] == 0; }, kEvalErrorOverflow,
                    [&](std::size_t i) { return d[i] >= HUGE_VAL; });
            });
        break;
    case kEvalLog:
        Guard(n, e, kEvalErrorDomain, [&](std::size_t i) { return a[i] <= 0; });
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] <= 0 ? 0.0 : std::log(a[i]); // a NaN takes the logarithm, as in the walk
        break;
    case kEvalGreater:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] > b[i] ? 1.0 : 0.0;
        break;
    case kEvalLess:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] < b[i] ? 1.0 : 0.0;
        break;
    case kEvalGreaterEqual:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] >= b[i] ? 1.0 : 0.0;
        break;
    case kEvalLessEqual:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] <= b[i] ? 1.0 : 0.0;
        break;
    case kEvalEqual:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] == b[i] ? 1.0 : 0.0;
        break;
    case kEvalNotEqual:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = a[i] != b[i] ? 1.0 : 0.0;
        break;
    case kEvalAnd:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = ((a[i] != 0) & (b[i] != 0)) ? 1.0 : 0.0;
        break;
    case kEvalOr:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = ((a[i] != 0) | (b[i] != 0)) ? 1.0 : 0.0;
        break;
    case kEvalMod:
        Guard(n, e, kEvalErrorDomain, [&](std::size_t i) { return b[i] == 0; });
        for (std::size_t i = 0; i < n; ++i)
            d[i] = b[i] == 0 ? 0.0 : std::fmod(a[i], b[i]);
        break;
    case kEvalAbs:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = std::fabs(a[i]);
        break;
    case kEvalAsin:
    case kEvalAcos:
        for (std::size_t i = 0; i < n; ++i) {
            const double l = a[i];
            if (l < -1 || l > 1) {
                Fail(e[i], true, kEvalErrorDomain);
                d[i] = 0.0;
            } else {
                double v = op == kEvalAsin ? std::asin(l) : std::acos(l);
                if (!radians)
                    v = v / kPi * 180.0;
                d[i] = v;
            }
        }
        break;
    case kEvalAtan:
        for (std::size_t i = 0; i < n; ++i) {
            double v = std::atan(a[i]);
            if (!radians)
                v = v / kPi * 180.0;
            d[i] = v;
        }
        break;
    case kEvalInt:
        for (std::size_t i = 0; i < n; ++i)
            d[i] = std::floor(a[i]);
        break;
    default:
        break;
    }
}

// One instruction over a whole block. Where the processor has them, the passes take the
// 256-bit vector instructions: twice the rows per instruction. Each version runs the same
// operations in the same order, without fused multiply-adds (the file is built without
// contracting), so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void BlockKernel(std::int32_t op, const double* a, const double* b, double* d, std::int32_t* e, bool radians) {
    Kernel(op, a, b, d, e, std::integral_constant<std::size_t, CxxEvalColumns::kBlockRows>{}, radians);
}

// The short last block of a run, and the constant parts folded when compiling.
__attribute__((noinline)) void PartKernel(std::int32_t op, const double* a, const double* b, double* d,
                                          std::int32_t* e, std::size_t n, bool radians) {
    Kernel(op, a, b, d, e, n, radians);
}

} // namespace

bool CxxEvalColumns::AddConstant(double value, Operand& operand) {
    operand.source = Source::Constant;
    operand.index = static_cast<std::int32_t>(m_constants.size());
    m_constants.push_back(value);
    return true;
}

bool CxxEvalColumns::Compile(const CxxEval& eval, const ColumnOf& columnOf) {
    m_compiled = false;
    m_radians = eval.IsRadians();
    m_columnCount = 0;
    m_registerCount = 0;
    m_code.clear();
    m_columns.clear();
    m_constants.clear();
    m_block.clear();
    m_root = Operand{};

    const CxxEvalTokenV& tokens = eval.GetTokens();
    const CxxEvalPostfixV& postfix = eval.GetPostfix();
    const std::size_t count = tokens.size();
    if (postfix.empty())
        return false;

    // What each token last computed, as the walk reaches it; instructions first write
    // virtual registers (their own index), numbered for real once the code is final.
    std::vector<Operand> computed(count);
    std::vector<bool> known(count, false);
    std::vector<Instruction> code;
    auto operandOf = [&](std::int32_t index, Operand& operand) {
        if (index < 0)
            return AddConstant(HUGE_VAL, operand); // what the walk reads for "no operand"
        if (static_cast<std::size_t>(index) >= count)
            return false;
        const CxxEvalToken& t = tokens[static_cast<std::size_t>(index)];
        if (known[static_cast<std::size_t>(index)]) {
            operand = computed[static_cast<std::size_t>(index)];
            return true;
        }
        // A number holds its value whether or not the walk passed it.
        if (t.kind == kEvalNumber)
            return AddConstant(t.value, operand);
        return false;
    };

    for (const std::int32_t entry : postfix) {
        if (entry < 0 || static_cast<std::size_t>(entry) >= count)
            return false;
        const std::size_t at = static_cast<std::size_t>(entry);
        const CxxEvalToken& t = tokens[at];
        const std::int32_t kind = t.kind;
        if (kind == kEvalNumber) {
            AddConstant(t.value, computed[at]);
            known[at] = true;
            continue;
        }
        if (kind >= kEvalFirstDerived) {
            const int column = columnOf ? columnOf(t) : -1;
            if (column < 0)
                return false;
            m_columnCount = std::max(m_columnCount, column + 1);
            if (std::find(m_columns.begin(), m_columns.end(), column) == m_columns.end())
                m_columns.push_back(column);
            Instruction check;
            check.op = kOpCheckMissing;
            check.a = {Source::Column, column};
            check.target = -1;
            code.push_back(check);
            computed[at] = {Source::Column, column};
            known[at] = true;
            continue;
        }
        if (kind < 0 || kind > kEvalLastBase || kind == kEvalOpenBracket || kind == kEvalCloseBracket ||
            kind == kEvalNone || kind == kEvalRand)
            return false;

        Instruction ins;
        ins.op = kind;
        if (!operandOf(t.first, ins.a))
            return false;
        if (UsesSecondOperand(kind)) {
            if (!operandOf(t.second, ins.b))
                return false;
        } else if (t.second >= 0 && static_cast<std::size_t>(t.second) >= count) {
            return false; // the walk fails on it even though the operation ignores it
        }
        if (kind == kEvalPower && ins.b.source == Source::Constant &&
            m_constants[static_cast<std::size_t>(ins.b.index)] == 2.0)
            ins.op = kOpSquarePower;
        // The guards' tests read the second operand's size first: a constant one that fails
        // them for every first operand leaves nothing to test.
        if ((kind == kEvalMultiply || kind == kEvalDivide) && ins.b.source == Source::Constant) {
            const double r = m_constants[static_cast<std::size_t>(ins.b.index)];
            if (kind == kEvalMultiply && !(std::fabs(r) > 1))
                ins.op = kOpMultiplyUnguarded;
            else if (kind == kEvalDivide && !(r == 0) && !(std::fabs(r) < 1))
                ins.op = kOpDivideUnguarded;
        }

        // Constant parts are computed now, unless they fail: a failure must stay in its
        // place in the order, where an earlier operand's error may still come first.
        if (ins.a.source == Source::Constant &&
            (!UsesSecondOperand(kind) || ins.b.source == Source::Constant)) {
            const double l = m_constants[static_cast<std::size_t>(ins.a.index)];
            const double r =
                UsesSecondOperand(kind) ? m_constants[static_cast<std::size_t>(ins.b.index)] : HUGE_VAL;
            double v = 0;
            std::int32_t error = 0;
            PartKernel(ins.op, &l, &r, &v, &error, 1, m_radians);
            if (error == 0) {
                AddConstant(v, computed[at]);
                known[at] = true;
                continue;
            }
        }
        ins.target = static_cast<std::int32_t>(code.size());
        computed[at] = {Source::Register, ins.target};
        known[at] = true;
        code.push_back(ins);
    }
    {
        const std::int32_t root = postfix.back();
        m_root = computed[static_cast<std::size_t>(root)];
    }

    // Real registers: one is free again after the last instruction that reads it, so a
    // long formula needs only as many blocks as it holds values at once.
    std::vector<std::size_t> lastUse(code.size(), 0);
    auto markUse = [&](const Operand& o, std::size_t at) {
        if (o.source == Source::Register)
            lastUse[static_cast<std::size_t>(o.index)] = at;
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        markUse(code[i].a, i);
        if (UsesSecondOperand(code[i].op) || code[i].op == kOpSquarePower)
            markUse(code[i].b, i);
    }
    if (m_root.source == Source::Register)
        lastUse[static_cast<std::size_t>(m_root.index)] = code.size();
    std::vector<std::int32_t> physical(code.size(), -1);
    std::vector<std::int32_t> free;
    auto rename = [&](Operand& o) {
        if (o.source == Source::Register)
            o.index = physical[static_cast<std::size_t>(o.index)];
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        Instruction& ins = code[i];
        const std::int32_t virtualTarget = ins.target;
        const Operand a = ins.a, b = ins.b;
        rename(ins.a);
        rename(ins.b);
        // Operands read for the last time here give their register to the result (each
        // row is read before it is written), unless the operation reads them again after
        // writing its result.
        const bool bRead = UsesSecondOperand(ins.op) || ins.op == kOpSquarePower;
        auto freeOperands = [&] {
            if (a.source == Source::Register && lastUse[static_cast<std::size_t>(a.index)] == i)
                free.push_back(physical[static_cast<std::size_t>(a.index)]);
            if (bRead && b.source == Source::Register && lastUse[static_cast<std::size_t>(b.index)] == i &&
                !(a.source == Source::Register && a.index == b.index))
                free.push_back(physical[static_cast<std::size_t>(b.index)]);
        };
        const bool keepOperands = ChecksResult(ins.op);
        if (!keepOperands)
            freeOperands();
        if (virtualTarget >= 0) {
            std::int32_t reg;
            if (!free.empty()) {
                reg = free.back();
                free.pop_back();
            } else {
                reg = m_registerCount++;
            }
            physical[static_cast<std::size_t>(virtualTarget)] = reg;
            ins.target = reg;
        }
        if (keepOperands)
            freeOperands();
    }
    rename(m_root);
    m_code = std::move(code);
    m_compiled = true;
    return true;
}

const double* CxxEvalColumns::Resolve(const Operand& operand, const double* const* columns,
                                      std::size_t base) const {
    switch (operand.source) {
    case Source::Register:
        return m_block.data() + static_cast<std::size_t>(operand.index) * kBlockRows;
    case Source::Constant:
        return m_block.data() +
               (static_cast<std::size_t>(m_registerCount) + static_cast<std::size_t>(operand.index)) *
                   kBlockRows;
    case Source::Column:
    default:
        return columns[operand.index] + base;
    }
}

using FullBlock = std::integral_constant<std::size_t, CxxEvalColumns::kBlockRows>;

namespace {

// The engine marks missing and failed values, two markers: one pass looks for both.
template <typename Count>
void CheckMissing(Count n, const double* a, std::int32_t* e, const double* missing, std::size_t count) {
    std::size_t k = 0;
    for (; k + 1 < count; k += 2) {
        const double m0 = missing[k], m1 = missing[k + 1];
        Guard(n, e, kEvalErrorOperand, [&](std::size_t i) { return (a[i] == m0) | (a[i] == m1); });
    }
    if (k < count) {
        const double m = missing[k];
        Guard(n, e, kEvalErrorOperand, [&](std::size_t i) { return a[i] == m; });
    }
}

// Whether any of the n values is one of the markers. Missing values are rare: a block
// whose columns hold none skips every check. The comparisons' masks are combined with "or",
// a chain the compiler would otherwise turn into selects.
bool AnyMarker(const double* a, std::size_t n, const double* missing, std::size_t count) {
    int found = 0;
    for (std::size_t k = 0; k < count; k += 2) {
        const double m0 = missing[k], m1 = missing[k + 1 < count ? k + 1 : k];
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128d v0 = _mm_set1_pd(m0), v1 = _mm_set1_pd(m1);
        __m128d any0 = _mm_setzero_pd(), any1 = _mm_setzero_pd();
        for (; i + 4 <= n; i += 4) {
            const __m128d x = _mm_loadu_pd(a + i), y = _mm_loadu_pd(a + i + 2);
            any0 = _mm_or_pd(any0, _mm_or_pd(_mm_cmpeq_pd(x, v0), _mm_cmpeq_pd(x, v1)));
            any1 = _mm_or_pd(any1, _mm_or_pd(_mm_cmpeq_pd(y, v0), _mm_cmpeq_pd(y, v1)));
        }
        found |= _mm_movemask_pd(_mm_or_pd(any0, any1));
#endif
        for (; i < n; ++i)
            found |= static_cast<int>(a[i] == m0) | static_cast<int>(a[i] == m1);
    }
    return found != 0;
}

} // namespace

void CxxEvalColumns::SetFailureValues(double missing, double failed) {
    m_markFailures = true;
    m_missingValue = missing;
    m_failedValue = failed;
}

bool CxxEvalColumns::Run(const double* const* columns, std::size_t rows, double* out, std::int32_t* errors) {
    if (!m_compiled)
        return false;
    const std::size_t blocks = static_cast<std::size_t>(m_registerCount) + m_constants.size();
    if (m_block.size() != blocks * kBlockRows) {
        m_block.assign(blocks * kBlockRows, 0.0);
        for (std::size_t k = 0; k < m_constants.size(); ++k) {
            double* c = m_block.data() + (static_cast<std::size_t>(m_registerCount) + k) * kBlockRows;
            for (std::size_t i = 0; i < kBlockRows; ++i)
                c[i] = m_constants[k];
        }
    }
    // The instruction that computes the result writes straight into the caller's column.
    const Instruction* last = nullptr;
    if (!m_code.empty() && m_root.source == Source::Register && m_code.back().op != kOpCheckMissing &&
        m_code.back().target == m_root.index)
        last = &m_code.back();
    // An operation that reads its operands again after writing its result cannot write over
    // a column it may still read.
    if (last && ChecksResult(last->op)) {
        const auto outBegin = reinterpret_cast<std::uintptr_t>(out);
        const auto outEnd = reinterpret_cast<std::uintptr_t>(out + rows);
        for (const std::int32_t c : m_columns) {
            const auto begin = reinterpret_cast<std::uintptr_t>(columns[c]);
            const auto end = reinterpret_cast<std::uintptr_t>(columns[c] + rows);
            if (begin < outEnd && outBegin < end)
                last = nullptr;
        }
    }
    const double* missing = m_missing.data();
    const std::size_t missingCount = m_missing.size();
    bool allOk = true;
    constexpr std::size_t kRowsPerLine = 64 / sizeof(double);
    constexpr std::size_t kLinesPerBlock = kBlockRows / kRowsPerLine;
    const std::size_t lines = (m_columns.size() + 1) * kLinesPerBlock;
    const std::size_t linesPerStep = (lines + m_code.size()) / (m_code.size() + 1);
    std::int32_t e[kBlockRows];
    // A block that fails nowhere leaves its errors as it found them.
    std::fill(e, e + kBlockRows, kEvalOk);
    for (std::size_t base = 0; base < rows; base += kBlockRows) {
        const std::size_t n = std::min(kBlockRows, rows - base);
        // A block reads its columns in short bursts between passes of arithmetic, too short
        // for the processor to see the streams and fetch ahead: the next block's rows are
        // asked for a few lines before each instruction, to arrive while this block
        // computes without waiting on a burst of requests.
        const bool fetchAhead = base + 2 * kBlockRows <= rows;
        const std::size_t next = base + kBlockRows;
        std::size_t line = 0;
        auto fetch = [&] {
            if (!fetchAhead)
                return;
            for (std::size_t k = 0; k < linesPerStep && line < lines; ++k, ++line) {
                const std::size_t stream = line / kLinesPerBlock;
                const std::size_t at = next + (line % kLinesPerBlock) * kRowsPerLine;
                if (stream < m_columns.size())
                    __builtin_prefetch(columns[m_columns[stream]] + at);
                else
                    __builtin_prefetch(out + at, 1);
            }
        };
        fetch();
        bool missingHere = false;
        for (const std::int32_t c : m_columns)
            missingHere = missingHere || AnyMarker(columns[c] + base, n, missing, missingCount);
        for (const Instruction& ins : m_code) {
            fetch();
            const double* a = Resolve(ins.a, columns, base);
            if (ins.op == kOpCheckMissing) {
                if (!missingHere)
                    continue;
                if (n == kBlockRows)
                    CheckMissing(FullBlock{}, a, e, missing, missingCount);
                else
                    CheckMissing(n, a, e, missing, missingCount);
                continue;
            }
            const double* b = Resolve(ins.b, columns, base);
            double* d = &ins == last ? out + base
                                     : m_block.data() + static_cast<std::size_t>(ins.target) * kBlockRows;
            if (n == kBlockRows)
                BlockKernel(ins.op, a, b, d, e, m_radians);
            else
                PartKernel(ins.op, a, b, d, e, n, m_radians);
        }
        if (!last)
            std::memcpy(out + base, Resolve(m_root, columns, base), n * sizeof(double));
        std::int32_t failed = 0;
        for (std::size_t i = 0; i < n; ++i)
            failed |= e[i];
        if (errors)
            std::copy(e, e + n, errors + base);
        if (failed == 0)
            continue;
        allOk = false;
        if (m_markFailures) {
            for (std::size_t i = 0; i < n; ++i) {
                if (e[i] != kEvalOk)
                    out[base + i] =
                        e[i] == kEvalErrorUnderflow || e[i] == kEvalErrorOverflow || e[i] == kEvalErrorDomain
                            ? m_failedValue
                            : m_missingValue;
            }
        }
        std::fill(e, e + n, kEvalOk);
    }
    return allOk;
}
