#include "core/CxxEvalColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kMissing = -999999.0;
constexpr double kFailed = -999999.9;

// Variables a to d as operands of kinds of their own; a variable holding a missing marker
// fails its evaluation the way the engine's references do.
class ColumnVariableEval : public CxxEval {
public:
    double values[4] = {0, 0, 0, 0};

    static int ColumnOf(const CxxEvalToken& token) {
        const int column = token.kind - kEvalFirstDerived;
        return column >= 0 && column < 4 ? column : -1;
    }

protected:
    bool ParseOperandText() override {
        int end = 0;
        if (!IsIdentifierAt(m_text, m_textPos, end) || end - m_textPos != 1 || m_text[m_textPos] < u'a' ||
            m_text[m_textPos] > u'e') {
            m_error = kEvalErrorOperand;
            return false;
        }
        // "e" is a derived operand without a column.
        return AddTextToken(kEvalFirstDerived + (m_text[m_textPos] - u'a'), 1) && PushLeaf();
    }
    bool ParseOperandToken() override {
        if (GetCompileTokenKind() < kEvalFirstDerived) {
            m_error = kEvalErrorOperand;
            return false;
        }
        ++m_tokenCursor;
        return PushLeaf();
    }
    bool EvaluateOther() override {
        CxxEvalToken& t = TokenAt(m_postfix[static_cast<std::size_t>(m_evalStep)]);
        const double v = t.kind == kEvalFirstDerived + 4 ? 1.0 : values[t.kind - kEvalFirstDerived];
        t.value = v;
        if (v == kMissing || v == kFailed) {
            m_error = kEvalErrorOperand;
            return false;
        }
        return true;
    }
};

std::string Narrow(const char16_t* text) {
    std::string s;
    for (; *text; ++text)
        s += *text < 128 ? static_cast<char>(*text) : '?';
    return s;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Columns mixing ordinary values with every value that makes an operation fail or sit on
// an edge: zeros of both signs, huge and tiny magnitudes, right angles in degrees, the
// bounds of asin, missing markers and a NaN.
std::vector<std::vector<double>> MakeColumns(std::size_t rows) {
    const double specials[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               2.0,
                               0.5,
                               -0.5,
                               90.0,
                               -270.0,
                               1e308,
                               -1e308,
                               1e-310,
                               -1e-310,
                               710.0,
                               -800.0,
                               1e5,
                               kMissing,
                               kFailed,
                               std::numeric_limits<double>::quiet_NaN(),
                               3.0,
                               -3.0,
                               263.5,
                               1e200,
                               -1e-200};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(specials) - 1);
    std::uniform_int_distribution<int> coin(0, 3);
    std::vector<std::vector<double>> columns(4, std::vector<double>(rows));
    for (auto& column : columns)
        for (auto& v : column)
            v = coin(rng) == 0 ? specials[pick(rng)] : u(rng);
    return columns;
}

struct Row {
    bool ok;
    double value;
    std::int32_t error;
};

TEST(CxxEvalColumnsTest, ColumnsMatchTheItemByItemWalk) {
    const char16_t* formulas[] = {
        u"a*sin(b)+c^2/(1+d)",
        u"sqrt abs a + exp(-b^2/50)*cos c - d mod 3",
        u"(a > b AND c < 2*3) + d/(1+1)",
        u"a/b",              // zero divisors, overflow of tiny divisors
        u"a*b*c*d",          // overflow
        u"a+b-c+d",          // overflow of sums and differences
        u"sqrt(a) + log(b)", // domain errors, log of 0
        u"sin-1(a/10) + cos-1(b/10) + tan-1 c",
        u"tan a + sin b + cos c", // right angles in degrees
        u"a^b",                   // every branch of the power
        u"(-a)^2 + b^0 + c^3",
        u"exp a + exp(-b)", // overflow and underflow
        u"a mod b + int c",
        u"a >= b OR c <> d OR a = 1",
        u"a <= b AND c",
        u"a + 1/0", // a failing constant after a missing operand
        u"1/0 + a",
        u"2*3 + 4", // wholly constant
        u"a",
        u"-a",
        u"+a",
        u"a + a*a - a/a",
        u"a*0.5 + b*-1 + c/-4 + d/0.5 + a*4", // constants that rule the errors out, or not
    };
    const std::size_t rows = 3 * CxxEvalColumns::kBlockRows + 37;
    const auto columns = MakeColumns(rows);
    const double* pointers[4] = {columns[0].data(), columns[1].data(), columns[2].data(), columns[3].data()};
    int compared = 0;
    for (bool radians : {true, false}) {
        for (const char16_t* text : formulas) {
            ColumnVariableEval eval;
            eval.SetRadians(radians);
            eval.SetText(text);
            ASSERT_TRUE(eval.ParseText()) << Narrow(text);
            CxxEvalColumns program;
            program.SetMissingMarkers({kMissing, kFailed});
            program.SetFailureValues(kMissing, kFailed);
            ASSERT_TRUE(program.Compile(eval, &ColumnVariableEval::ColumnOf)) << Narrow(text);
            std::vector<double> out(rows);
            std::vector<std::int32_t> errors(rows);
            program.Run(pointers, rows, out.data(), errors.data());
            for (std::size_t i = 0; i < rows; ++i) {
                for (int k = 0; k < 4; ++k)
                    eval.values[k] = columns[static_cast<std::size_t>(k)][i];
                Row expected{};
                expected.ok = eval.Evaluate(expected.value);
                expected.error = eval.GetError();
                ASSERT_EQ(expected.error, errors[i]) << "formula " << Narrow(text) << " row " << i;
                if (expected.ok) {
                    ASSERT_TRUE(SameBits(expected.value, out[i]))
                        << "formula " << Narrow(text) << " row " << i << ": " << expected.value << " vs "
                        << out[i];
                } else {
                    // Failed rows hold the engine's marks.
                    const bool failed = expected.error == kEvalErrorUnderflow ||
                                        expected.error == kEvalErrorOverflow ||
                                        expected.error == kEvalErrorDomain;
                    ASSERT_EQ(failed ? kFailed : kMissing, out[i])
                        << "formula " << Narrow(text) << " row " << i;
                }
            }
            ++compared;
        }
    }
    EXPECT_EQ(2 * static_cast<int>(std::size(formulas)), compared);

    // The square has no text form: the formula editor builds it as a token.
    ColumnVariableEval built;
    CxxEvalToken a, square;
    a.kind = kEvalFirstDerived;
    square.kind = kEvalSquare;
    ASSERT_TRUE(built.AppendToken(a) && built.AppendToken(square) && built.ParseTokens());
    CxxEvalColumns program;
    program.SetMissingMarkers({kMissing, kFailed});
    ASSERT_TRUE(program.Compile(built, &ColumnVariableEval::ColumnOf));
    std::vector<double> out(rows);
    std::vector<std::int32_t> errors(rows);
    program.Run(pointers, rows, out.data(), errors.data());
    for (std::size_t i = 0; i < rows; ++i) {
        built.values[0] = columns[0][i];
        double expected = 0;
        const bool ok = built.Evaluate(expected);
        ASSERT_EQ(built.GetError(), errors[i]) << i;
        if (ok) {
            ASSERT_TRUE(SameBits(expected, out[i])) << i;
        }
    }
}

// Rows on the edges of the operations' failures, set among ordinary rows at a block's first
// and last row and in the short last block: each against the value plain C++ computes and
// the error the evaluator gives, and against the walk.
TEST(CxxEvalColumnsTest, EdgeRowsMatchPlainArithmetic) {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double halfUlp = std::ldexp(1.0, 970); // half the spacing of doubles at kMax
    struct Case {
        const char16_t* text;
        double a, b, c;
        double value; // plain C++; ignored when the row fails
        std::int32_t error;
    };
    const Case cases[] = {
        {u"a+b", kMax, halfUlp / 2, 0, kMax + halfUlp / 2, kEvalOk}, // rounds back to kMax
        {u"a+b", kMax, halfUlp, 0, 0, kEvalErrorOverflow},           // rounds up past it
        {u"a+b", -kMax, -halfUlp, 0, 0, kEvalErrorUnderflow},
        {u"a+b", kInf, 1, 0, 0, kEvalErrorOverflow},
        {u"a+b", kInf, -1, 0, kInf, kEvalOk}, // as the walk has it: only a sum's own overflow fails
        {u"a+b", 1e308, -1e308, 0, 0.0, kEvalOk},
        {u"a-b", -kMax, halfUlp, 0, 0, kEvalErrorUnderflow},
        {u"a-b", kMax, -halfUlp / 2, 0, kMax, kEvalOk},
        {u"a*b", std::ldexp(1.0, 600), std::ldexp(1.0, 423), 0, std::ldexp(1.0, 1023), kEvalOk},
        {u"a*b", std::ldexp(1.0, 600), std::ldexp(1.0, 424), 0, 0, kEvalErrorOverflow},
        {u"a*b", kMax, -1.0000001, 0, 0, kEvalErrorOverflow},
        {u"a*b", 1e-300, 1e-300, 0, 1e-300 * 1e-300, kEvalOk}, // a product that underflows to 0 is kept
        {u"a/b", 1, 0, 0, 0, kEvalErrorDomain},
        {u"a/b", 0, -0.0, 0, 0, kEvalErrorDomain},
        {u"a/b", 1e300, 1e-8, 0, 1e300 / 1e-8, kEvalOk},
        {u"a/b", 1e300, 1e-9, 0, 0, kEvalErrorOverflow},
        // The quotient's operand is a register read again after the quotient is written.
        {u"a/(b*c) + 1", 3, 0, 5, 0, kEvalErrorDomain},
        {u"a/(b*c) + 1", 3, 2, 5, 3 / (2.0 * 5) + 1, kEvalOk},
        {u"(a*b) + (c*c)", 1e200, 1e108, 1e154, 0, kEvalErrorOverflow},
        // A missing input fails the row before anything it would meet later.
        {u"a + b/c", kMissing, 1, 0, 0, kEvalErrorOperand},
        {u"a + b/c", 1, 1, kFailed, 0, kEvalErrorOperand},
        {u"b/c + a", kMissing, 1, 0, 0, kEvalErrorDomain},
        // Logic results are exactly 1 or 0.
        {u"(a > b AND c < 2*3) + c/(1+1)", 2, 1, 5.5, 1 + 5.5 / 2, kEvalOk},
        {u"(a > b AND c < 2*3) + c/(1+1)", 2, 1, 6, 0 + 6 / 2.0, kEvalOk},
        {u"(a > b OR c) * 3", 0, 1, -0.0, 0.0, kEvalOk},
    };
    const std::size_t rows = 2 * CxxEvalColumns::kBlockRows + 5;
    const std::size_t at[] = {0, CxxEvalColumns::kBlockRows - 1, rows - 1};
    for (const Case& c : cases) {
        std::vector<std::vector<double>> columns(3, std::vector<double>(rows, 1.5));
        for (const std::size_t row : at) {
            columns[0][row] = c.a;
            columns[1][row] = c.b;
            columns[2][row] = c.c;
        }
        const double* pointers[3] = {columns[0].data(), columns[1].data(), columns[2].data()};
        ColumnVariableEval eval;
        eval.SetText(c.text);
        ASSERT_TRUE(eval.ParseText()) << Narrow(c.text);
        CxxEvalColumns program;
        program.SetMissingMarkers({kMissing, kFailed});
        program.SetFailureValues(kMissing, kFailed);
        ASSERT_TRUE(program.Compile(eval, &ColumnVariableEval::ColumnOf)) << Narrow(c.text);
        std::vector<double> out(rows);
        std::vector<std::int32_t> errors(rows);
        program.Run(pointers, rows, out.data(), errors.data());
        for (const std::size_t row : at) {
            const std::string where =
                Narrow(c.text) + " a=" + std::to_string(c.a) + " row " + std::to_string(row);
            EXPECT_EQ(c.error, errors[row]) << where;
            if (c.error == kEvalOk)
                EXPECT_TRUE(SameBits(c.value, out[row])) << where << ": " << out[row];
            else
                EXPECT_EQ(c.error == kEvalErrorOperand ? kMissing : kFailed, out[row]) << where;
            eval.values[0] = c.a;
            eval.values[1] = c.b;
            eval.values[2] = c.c;
            double walked = 0;
            eval.Evaluate(walked);
            EXPECT_EQ(eval.GetError(), errors[row]) << where << " (walk)";
        }
        // The ordinary rows around them are untouched.
        EXPECT_EQ(kEvalOk, errors[1]) << Narrow(c.text);
        EXPECT_EQ(kEvalOk, errors[rows - 2]) << Narrow(c.text);
    }
}

TEST(CxxEvalColumnsTest, RunsInSlicesOfAnyLength) {
    ColumnVariableEval eval;
    eval.SetText(u"a*b + sqrt(c)");
    ASSERT_TRUE(eval.ParseText());
    CxxEvalColumns program;
    ASSERT_TRUE(program.Compile(eval, &ColumnVariableEval::ColumnOf));
    const std::size_t rows = 1000;
    const auto columns = MakeColumns(rows);
    const double* whole[4] = {columns[0].data(), columns[1].data(), columns[2].data(), columns[3].data()};
    std::vector<double> once(rows), sliced(rows);
    std::vector<std::int32_t> onceErrors(rows), slicedErrors(rows);
    program.Run(whole, rows, once.data(), onceErrors.data());
    for (std::size_t start = 0, length = 1; start < rows; start += length, length = length * 3 + 1) {
        const std::size_t n = std::min(length, rows - start);
        const double* part[4] = {whole[0] + start, whole[1] + start, whole[2] + start, whole[3] + start};
        program.Run(part, n, sliced.data() + start, slicedErrors.data() + start);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        ASSERT_EQ(onceErrors[i], slicedErrors[i]) << i;
        if (onceErrors[i] == 0) {
            ASSERT_TRUE(SameBits(once[i], sliced[i])) << i;
        }
    }
}

TEST(CxxEvalColumnsTest, FoldsConstantPartsButKeepsFailingOnesInPlace) {
    struct Case {
        const char16_t* text;
        std::size_t instructions;
    };
    // Each column operand costs one instruction (its check for missing values).
    const Case cases[] = {
        {u"a + 2*3", 2},       {u"(1+1)*(2+2) - a", 2},
        {u"2^10", 0},          {u"a + 1/0", 3}, // the division stays, after the check of a
        {u"sqrt(0-4) * a", 3},
    };
    for (const Case& c : cases) {
        ColumnVariableEval eval;
        eval.SetText(c.text);
        ASSERT_TRUE(eval.ParseText());
        CxxEvalColumns program;
        ASSERT_TRUE(program.Compile(eval, &ColumnVariableEval::ColumnOf));
        EXPECT_EQ(c.instructions, program.GetInstructionCount()) << Narrow(c.text);
    }

    // A missing a comes before the failing division; a present one meets it.
    ColumnVariableEval eval;
    eval.SetText(u"a + 1/0");
    ASSERT_TRUE(eval.ParseText());
    CxxEvalColumns program;
    program.SetMissingMarkers({kMissing});
    ASSERT_TRUE(program.Compile(eval, &ColumnVariableEval::ColumnOf));
    const double a[] = {kMissing, 4.0};
    const double* columns[1] = {a};
    double out[2];
    std::int32_t errors[2];
    program.Run(columns, 2, out, errors);
    EXPECT_EQ(kEvalErrorOperand, errors[0]);
    EXPECT_EQ(kEvalErrorDomain, errors[1]);
}

TEST(CxxEvalColumnsTest, RefusesWhatAColumnPassCannotReproduce) {
    const char16_t* refused[] = {
        u"rand(a)", // one sequence runs through all items
        u"a + e",   // an operand without a column
        u"",        // nothing to evaluate
    };
    for (const char16_t* text : refused) {
        ColumnVariableEval eval;
        eval.SetText(text);
        ASSERT_TRUE(eval.ParseText());
        CxxEvalColumns program;
        EXPECT_FALSE(program.Compile(eval, &ColumnVariableEval::ColumnOf));
        EXPECT_FALSE(program.CanRunAsColumns());
    }

    // A damaged list: an operator naming a token outside the list.
    ColumnVariableEval eval;
    eval.SetText(u"a+1");
    ASSERT_TRUE(eval.ParseText());
    ColumnVariableEval damaged = eval;
    CxxEvalColumns program;
    ASSERT_TRUE(program.Compile(damaged, &ColumnVariableEval::ColumnOf));
    damaged.EditTokens()[1].first = 99;
    EXPECT_FALSE(program.Compile(damaged, &ColumnVariableEval::ColumnOf));
}

} // namespace
