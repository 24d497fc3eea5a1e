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
