// A formula column computed a block of items per operation must hold exactly what the
// document's item-by-item recalculation stores.
#include "FormulaFixture.h"

#include <cstring>

namespace {

// Data columns whose current value follows the item being recalculated.
class Column : public TestChannel {
public:
    void RecalculateItem(int item) override { SetLive(GetValue(item)); }
};

class CjeEvalColumnsTest : public FormulaFixture {
protected:
    Column* Data(const char16_t* symbol) {
        auto* c = new Column;
        c->SetKind(5);
        c->SetSymbol(symbol);
        doc.GetSys()->AddSOB(c, false);
        return c;
    }
};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(CjeEvalColumnsTest, RangesMatchTheRecalculatedColumn) {
    // Enough items for several blocks and a partial one.
    constexpr int kItems = 700;
    Column* x = Data(u"X");
    Column* y = Data(u"Y");
    Constant(u"kay", u"K", 2.5);
    CjeChannelVariable* out = Variable(u"out", u"OUT");
    CjeFormula* f = FormulaFor(out, u"X");
    doc.GetSys()->RebuildEvalLists();
    ASSERT_TRUE(doc.SetItemCount(kItems));
    ASSERT_TRUE(doc.RecordItem(kItems - 1));
    for (int i = 0; i < kItems; ++i) {
        // Missing values, zero divisors (X = Y, Y = 0), huge values that overflow, negative roots.
        x->SetValue(i, i % 7 == 3    ? kCjeMissing
                       : i % 11 == 4 ? kCjeFailed
                       : i % 13 == 5 ? 1e300
                                     : 0.37 * i - 40.0);
        y->SetValue(i, i % 5 == 0    ? x->GetValue(i)
                       : i % 17 == 2 ? kCjeMissing
                       : i % 19 == 7 ? 0.0
                                     : 1.5 - 0.11 * i);
    }
    const char16_t* formulas[] = {
        u"(X + Y) / (X - Y) * 2 - sqrt(abs X)", u"X*sin(Y)+Y^2/(1+X)",  u"sqrt X + log Y - exp(X/100)",
        u"(X > Y AND Y < 2*3) + X mod Y",       u"X*X*K - Y/(K - 2.5)",
    };
    for (const char16_t* text : formulas) {
        CjeEval& e = *f->GetEvaluator();
        e.SetText(text);
        ASSERT_TRUE(e.ParseText()) << Utf8Of(CxxTString(text));
        ASSERT_TRUE(e.CanRunAsColumns()) << Utf8Of(CxxTString(text));
        doc.Recalculate(false);
        std::vector<double> columns(kItems);
        e.EvaluateItems(0, kItems, columns.data());
        int missing = 0, failed = 0;
        for (int i = 0; i < kItems; ++i) {
            ASSERT_TRUE(SameBits(out->GetValue(i), columns[static_cast<std::size_t>(i)]))
                << Utf8Of(CxxTString(text)) << " item " << i << ": " << out->GetValue(i) << " vs "
                << columns[static_cast<std::size_t>(i)];
            missing += out->GetValue(i) == kCjeMissing;
            failed += out->GetValue(i) == kCjeFailed;
        }
        // The fixture reaches both kinds of sentinel.
        EXPECT_GT(missing, 0) << Utf8Of(CxxTString(text));
        EXPECT_GT(failed, 0) << Utf8Of(CxxTString(text));

        // A range starting inside the column gives the same items.
        std::vector<double> part(100);
        e.EvaluateItems(250, 350, part.data());
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(
                SameBits(part[static_cast<std::size_t>(i)], columns[static_cast<std::size_t>(250 + i)]));
    }
}

TEST_F(CjeEvalColumnsTest, ReferencesThatDependOnMoreThanTheirItemStayItemByItem) {
    struct Case {
        const char16_t* text;
        bool columns;
    };
    const Case cases[] = {
        {u"A * 2 + B", true}, {u"#A + 1", false},  {u"area(A,T)", false},
        {u"dA/dt", false},    {u"rand(A)", false},
    };
    for (const Case& c : cases) {
        CjeEval e = Parsed(c.text);
        EXPECT_EQ(c.columns, e.CanRunAsColumns()) << Utf8Of(CxxTString(c.text));
    }
    // A reference whose channel was dropped has no column either.
    CjeEval e = Parsed(u"A + B");
    e.DropObject(a);
    EXPECT_FALSE(e.CanRunAsColumns());
}

} // namespace
