// A formula column computed a block of items per operation must hold exactly what the
// document's item-by-item recalculation stores.
#include "FormulaFixture.h"

#include "engine/document/parts/CjeDocRequests.h"
#include "engine/language/CjeRecalcColumns.h"
#include "engine/language/CjeRule.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

// Data columns whose current value follows the item being recalculated; a column may be
// told to read something else than its stored value at one item, as a channel whose values
// the recalculation changes would.
class Column : public TestChannel {
public:
    void RecalculateItem(int item) override {
        SetLive(item == divergeAt ? GetValue(item) + 1.0 : GetValue(item));
    }
    int divergeAt = -1;
};

// Sits first in the evaluation list and notes how many formulas still run as columns.
class PassProbe : public CjeSOB {
public:
    void RecalculateItem(int item) override { active[item] = CjeRecalcColumns::CountActive(); }
    std::map<int, int> active;
};

class CjeEvalColumnsTest : public FormulaFixture {
protected:
    CjeChannelVariable* Computed(const char16_t* symbol, const char16_t* text) {
        CjeChannelVariable* v = Variable(symbol, symbol);
        FormulaFor(v, text);
        return v;
    }
    Column* Data(const char16_t* symbol) {
        auto ownedC = std::make_unique<Column>();
        auto* c = ownedC.get();
        c->SetKind(CjeSOBKind::AnalogChannel);
        c->SetSymbol(symbol);
        doc.GetSys()->AddSOB(std::move(ownedC));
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
        x->SetValue(i, i % 7 == 3    ? kMissingValue
                       : i % 11 == 4 ? kFailedValue
                       : i % 13 == 5 ? 1e300
                                     : 0.37 * i - 40.0);
        y->SetValue(i, i % 5 == 0    ? x->GetValue(i)
                       : i % 17 == 2 ? kMissingValue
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
        // The document's own column pass is left out: the stored values are item by item.
        UseLanguage(seams.services, false);
        doc.Recalculate(false);
        UseLanguage(seams.services);
        std::vector<double> columns(kItems);
        e.EvaluateItems(0, kItems, columns.data());
        int missing = 0, failed = 0;
        for (int i = 0; i < kItems; ++i) {
            ASSERT_TRUE(SameBits(out->GetValue(i), columns[static_cast<std::size_t>(i)]))
                << Utf8Of(CxxTString(text)) << " item " << i << ": " << out->GetValue(i) << " vs "
                << columns[static_cast<std::size_t>(i)];
            missing += out->GetValue(i) == kMissingValue;
            failed += out->GetValue(i) == kFailedValue;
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

// Every stored value of the variables, item by item.
std::vector<std::vector<double>> Snapshot(const std::vector<CjeChannelVariable*>& variables, int items) {
    std::vector<std::vector<double>> values;
    for (CjeChannelVariable* v : variables) {
        values.emplace_back();
        for (int i = 0; i < items; ++i)
            values.back().push_back(v->GetValue(i));
    }
    return values;
}

TEST_F(CjeEvalColumnsTest, ADocumentRecalculatesTheSameWithAndWithoutColumns) {
    constexpr int kItems = 700;
    InstallRuleObjects();
    Column* x = Data(u"X");
    Column* y = Data(u"Y");
    Column* z = Data(u"Z");
    Constant(u"kay", u"K", 0.5);
    for (int i = 0; i < kItems; ++i) {
        // Missing values, overflow (X * 2), zero divisors (X = Y) and negative roots.
        x->SetValue(i, i % 9 == 4    ? kMissingValue
                       : i % 23 == 6 ? kFailedValue
                       : i % 31 == 8 ? 1e308
                                     : 0.21 * i - 30.0);
        y->SetValue(i, i % 11 == 2 ? kMissingValue : i % 7 == 0 ? 0.21 * i - 30.0 : 3.0 - 0.05 * i);
        z->SetValue(i, 1.0 / (i + 1));
    }
    // A chain of columns, then what must stay item by item: "#", a change-mode formula, a
    // rule's target and everything that reads them.
    CjeChannelVariable* p = Computed(u"P", u"X * 2 + Y");
    CjeChannelVariable* q = Computed(u"Q", u"P / (X - Y) + K");
    CjeChannelVariable* r = Computed(u"R", u"sqrt Q - P mod 3");
    CjeChannelVariable* zed = Computed(u"ZK", u"Z * K - 1");
    CjeChannelVariable* hashed = Computed(u"H", u"#X + 1");
    CjeChannelVariable* afterHash = Computed(u"W", u"H + P");
    CjeChannelVariable* rate = Computed(u"U", u"X / 100");
    CjeEval& rateEval = *static_cast<CjeFormula*>(rate->GetDefinition())->GetEvaluator();
    rateEval.m_changeMode = true;
    rateEval.ScanHashTokens();
    CjeChannelVariable* ruled = Computed(u"S", u"X + 1");
    CjeChannelVariable* afterRule = Computed(u"T", u"S * 2 + R");
    auto* rule = static_cast<CjeRule*>(doc.GetSys()->CreateSOB(CjeSOBKind::Rule));
    rule->m_action.SetTarget(ruled);
    for (auto [holder, text] :
         {std::pair{&rule->m_condition, u"X > 0 AND Y < 1"}, {&rule->m_action, u"Y * 3"}}) {
        CjeEval* e = holder->Attach(nullptr);
        e->SetText(text);
        ASSERT_TRUE(e->ParseText());
    }
    const std::vector<CjeChannelVariable*> variables = {p,         q,    r,     zed,      hashed,
                                                        afterHash, rate, ruled, afterRule};
    doc.GetSys()->RebuildEvalLists();
    PassProbe probe;
    doc.GetSys()->GetEvaluation().Prepend(&probe);
    ASSERT_TRUE(doc.SetItemCount(kItems));
    ASSERT_TRUE(doc.RecordItem(kItems - 1));

    const auto recalculate = [&](bool columns) {
        // Without the pass every formula is evaluated item by item.
        UseLanguage(seams.services, columns);
        for (CjeChannelVariable* v : variables)
            for (int i = 0; i < kItems; ++i)
                v->SetValue(i, 12345.0);
        probe.active.clear();
        doc.Recalculate(false);
        UseLanguage(seams.services);
        return Snapshot(variables, kItems);
    };
    const auto expectSame = [&](const char* what) {
        const auto byItem = recalculate(false);
        const auto byColumn = recalculate(true);
        std::string first;
        for (std::size_t v = 0; v < variables.size() && first.empty(); ++v)
            for (std::size_t i = 0; i < byItem[v].size() && first.empty(); ++i)
                if (!SameBits(byItem[v][i], byColumn[v][i]))
                    first = Utf8Of(variables[v]->GetSymbol()) + " item " + std::to_string(i) + ": " +
                            std::to_string(byItem[v][i]) + " vs " + std::to_string(byColumn[v][i]);
        EXPECT_EQ(first, "") << what;
        return byColumn;
    };

    const auto values = expectSame("stored values");
    // P, Q, R, ZK and S (which the rule then overrides) ran as columns to the end.
    EXPECT_EQ(probe.active[0], 5);
    EXPECT_EQ(probe.active[kItems - 1], 5);
    // The fixture reaches both sentinels in the chain, and the rule fires.
    const std::vector<double>& rv = values[2];
    EXPECT_NE(std::count(rv.begin(), rv.end(), kMissingValue), 0);
    EXPECT_NE(std::count(rv.begin(), rv.end(), kFailedValue), 0);
    int fired = 0;
    for (int i = 0; i < kItems; ++i)
        fired += values[7][static_cast<std::size_t>(i)] != x->GetValue(i) + 1;
    EXPECT_GT(fired, 0);

    // A channel that reads otherwise during the recalculation than it stored: the formula
    // over it goes on item by item from there, the others stay columns.
    z->divergeAt = 300;
    expectSame("a channel that changes");
    EXPECT_EQ(probe.active[299], 5);
    EXPECT_EQ(probe.active[kItems - 1], 4);
    EXPECT_EQ(zed->GetValue(300), (z->GetValue(300) + 1.0) * 0.5 - 1);
    doc.GetSys()->GetEvaluation().Remove(&probe);
}

TEST_F(CjeEvalColumnsTest, AnAreaRecalculatedOverRisingXEqualsTheWalkAtEveryItem) {
    // The recalculation carries the area from item to item while x rises with the items; a
    // walk over all earlier items at each one must give the same bits, and where x does not
    // rise (or is missing) the recalculation must fall back to that walk.
    constexpr int kItems = 400;
    struct Case {
        const char* what;
        double (*x)(int);
        const char16_t *xSymbol, *ySymbol, *outSymbol, *formula;
    };
    const Case cases[] = {
        {"rising, with repeats", [](int i) { return 0.5 * (i / 2) + 0.01 * (i % 2); }, u"XA", u"YA", u"OA",
         u"area(YA,XA)"},
        {"rising, then falling", [](int i) { return i < 250 ? 0.1 * i : 50.0 - 0.1 * i; }, u"XB", u"YB",
         u"OB", u"area(YB,XB)"},
        {"a missing x midway", [](int i) { return i == 180 ? kMissingValue : 0.3 * i; }, u"XC", u"YC", u"OC",
         u"area(YC,XC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Column* x = Data(c.xSymbol);
        Column* y = Data(c.ySymbol);
        CjeChannelVariable* out = Computed(c.outSymbol, c.formula);
        doc.GetSys()->RebuildEvalLists();
        ASSERT_TRUE(doc.SetItemCount(kItems));
        ASSERT_TRUE(doc.RecordItem(kItems - 1));
        for (int i = 0; i < kItems; ++i) {
            x->SetValue(i, c.x(i));
            y->SetValue(i, i % 37 == 5 ? kMissingValue : std::sin(0.05 * i) * 3.0 + 0.2 * i);
        }
        doc.Recalculate(false);
        int differing = 0;
        for (int i = 0; i < kItems; ++i) {
            x->SetLive(x->GetValue(i));
            y->SetLive(y->GetValue(i));
            const double walked = y->GetRunningArea(x, i);
            differing += !SameBits(walked, out->GetValue(i));
        }
        EXPECT_EQ(differing, 0);
        EXPECT_NE(out->GetValue(kItems - 1), 0.0);
    }
}

} // namespace
