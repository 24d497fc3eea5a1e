#include "engine/acquisition/CjeModeller.h"

#include "core/CxxEval.h"
#include "engine/acquisition/CjeAcquisition.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeVersionClass.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"
#include "tests/engine/acquisition/ArchiveBytes.h"
#include "tests/engine/acquisition/LoggerTestSupport.h"
#include "tests/engine/document/EngineTestSupport.h"
#include "tests/common/DocDouble.h"
#include "tests/engine/language/LanguageServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// A member of the evaluation list that notes when the model asks it for an item.
class ModelProbe : public TestSOB {
public:
    void BeginModel1(int) override { ++starts; }
    void ModelItem1(int item) override {
        items.push_back(item);
        times.push_back(HandClock::now - 1000);
    }
    int starts = 0;
    std::vector<int> items;
    std::vector<DWORD> times;
};

CjeDocPartCreators ModelCreators() {
    CjeDocPartCreators c = CjeDocPartCreators::StandIns();
    InstallAcquisitionParts(c);
    c.monitor = [] { return std::make_unique<RecordingMonitor>(); };
    c.cursor = [] { return std::make_unique<RecordingCursor>(); };
    return c;
}

std::int64_t g_calendar = 0;
std::int64_t Calendar() {
    return g_calendar;
}

class Modelling : public testing::Test {
protected:
    Modelling() {
        seams.services.loggerHost = &host;
        UseLanguage(seams.services);
        doc.m_mode = CjeDocMode::Modelling;
        doc.SelectLogger();
        doc.GetSys()->GetEvaluation().Append(&probe);
        time = dynamic_cast<CjeChannelTime*>(doc.GetSys()->GetTimeChannel());
        if (!time)
            time = dynamic_cast<CjeChannelTime*>(doc.GetSys()->CreateTimeChannel());
        EXPECT_NE(time, nullptr);
        SetPeriod(-1000, 100, 1000);
        Modeller().m_runKind = 1;
    }
    ~Modelling() override { doc.GetSys()->GetEvaluation().Remove(&probe); }
    CjeModeller& Modeller() { return static_cast<CjeModeller&>(doc.GetModeller()); }
    // The time channel's item period in a time unit, and the run's length in items.
    void SetPeriod(std::int32_t unit, std::int32_t period, int items) {
        CjdTimespan timespan;
        timespan.m_block.itemUnit = unit;
        timespan.m_block.itemPeriod = period;
        timespan.m_block.items = items;
        time->ApplyTimespan(timespan, false);
        CjeSpan span = time->GetSpan();
        span.itemCount = items;
        time->SetSpan(span, false);
    }
    // Ticks every `step` ms of the clock from the start until `until`.
    void TickEvery(DWORD step, DWORD until) {
        for (DWORD t = step; t <= until; t += step) {
            HandClock::now = 1000 + t;
            doc.Tick();
        }
    }

    CjeEngineGlobal global;
    HandClock clock;
    Boxes boxes;
    RecordingHost host;
    ModelProbe probe;
    DocDouble seams{ModelCreators()};
    CjeDoc doc{seams.services, seams.dialogs};
    CjeChannelTime* time = nullptr;
};

} // namespace

TEST_F(Modelling, ItemsKeepPaceWithTheClock) {
    struct Case {
        double speed;
        DWORD tick;
        int items;
        std::vector<DWORD> firstTimes;
    };
    for (const Case& c : {Case{1.0, 5, 10, {100, 200, 300}}, Case{2.0, 5, 20, {50, 100, 150}},
                          // The 20 ms left over at each item's tick is dropped.
                          Case{1.0, 30, 8, {120, 240, 360}}}) {
        SCOPED_TRACE(c.tick);
        probe.times.clear();
        Modeller().SetSpeed(c.speed);
        HandClock::now = 1000;
        doc.Start();
        ASSERT_EQ(Modeller().GetState(), CjeLoggerState::Running);
        EXPECT_TRUE(global.IsFast());
        TickEvery(c.tick, 1000);
        EXPECT_EQ(doc.GetItemsRecorded(), c.items);
        ASSERT_GE(probe.times.size(), 3u);
        EXPECT_EQ(std::vector<DWORD>(probe.times.begin(), probe.times.begin() + 3), c.firstTimes);
        doc.Stop();
        EXPECT_EQ(Modeller().GetState(), CjeLoggerState::Idle);
        EXPECT_FALSE(global.IsFast());
    }
}

TEST_F(Modelling, ALiveRunStoresNothingAndRefreshesAtMostEveryTenthOfASecond) {
    Modeller().m_runKind = 0;
    doc.Start();
    TickEvery(30, 1000);
    EXPECT_EQ(doc.GetItemsRecorded(), 0);
    EXPECT_EQ(probe.times, (std::vector<DWORD>{120, 240, 360, 480, 600, 720, 840, 960}));
    doc.Stop();
}

TEST_F(Modelling, OddPeriodsAndSpeedsNeitherDivideByZeroNorRunAway) {
    // Half a millisecond per item: 10 items in 5 ms, then the run's 50 items and the end,
    // however much is due.
    SetPeriod(-1000000, 500, 50);
    doc.Start();
    TickEvery(5, 5);
    EXPECT_EQ(doc.GetItemsRecorded(), 10);
    TickEvery(5, 100000);
    EXPECT_EQ(doc.GetItemsRecorded(), 50);
    EXPECT_EQ(Modeller().GetState(), CjeLoggerState::Idle);

    // A model that does not move gives the monitor no rate, and a run of it stops at its
    // first tick, having made nothing.
    SetPeriod(-1000, 100, 1000);
    for (double speed : {0.0, -1.0}) {
        Modeller().SetMonitorRate(false);
        Modeller().SetSpeed(speed);
        Modeller().SetMonitorRate(false);
        EXPECT_EQ(static_cast<RecordingMonitor&>(doc.GetMonitor()).rate, 99000) << speed;
        Modeller().SetSpeed(1.0);
        HandClock::now = 1000;
        doc.Start();
        ASSERT_EQ(Modeller().GetState(), CjeLoggerState::Running);
        Modeller().SetSpeed(speed);
        TickEvery(5, 5);
        EXPECT_EQ(doc.GetItemsRecorded(), 0) << speed;
        EXPECT_EQ(Modeller().GetState(), CjeLoggerState::Idle) << speed;
    }
    Modeller().SetSpeed(4.0);
    Modeller().SetMonitorRate(false);
    EXPECT_EQ(static_cast<RecordingMonitor&>(doc.GetMonitor()).rate, 25);
}

// A run that could never make an item nor show a value that moves does not start: it would
// hold the Stop button until the user gave up on it. The user is told why, and nothing of a
// run starts.
TEST_F(Modelling, ARunWithNothingToMakeDoesNotStartAndSaysWhy) {
    const std::u16string nothing =
        u"The model has nothing to calculate, so it was not started. Add a "
        u"variable, a formula or a rule to it (View > Model), then start it again.";
    const std::u16string noItems = u"This model run would make no items, so it was not started. Give the "
                                   u"run at least one item and a speed above zero, then start it again.";
    constexpr std::int32_t live = 0;
    constexpr std::int32_t paced = 1;
    struct Case {
        const char* name;
        bool probe;                    // a member the model calculates
        std::vector<CjeSOBKind> kinds; // objects made for the case (a stepped variable is made as a variable)
        std::int32_t runKind;
        double speed;
        int items;
        std::u16string box;
    };
    const Case cases[] = {
        {"an empty model shown live", false, {}, live, 1.0, 1000, nothing},
        {"typed values and readings shown live",
         false,
         {CjeSOBKind::Variable, CjeSOBKind::AnalogChannel, CjeSOBKind::TimingResult, CjeSOBKind::TimingTime},
         live,
         1.0,
         1000,
         nothing},
        {"a stepped variable shown live", false, {CjeSOBKind::SteppedVariable}, live, 1.0, 1000, u""},
        {"a model shown live at speed 0", true, {}, live, 0.0, 1000, u""},
        {"a run of the time alone", false, {}, paced, 1.0, 1000, u""},
        {"a model run without items", true, {}, paced, 1.0, 0, noItems},
        {"a model run at speed 0", true, {}, paced, 0.0, 1000, noItems},
        {"a model run at no speed", true, {}, paced, std::nan(""), 1000, noItems},
        {"a one-item run", true, {}, paced, 1.0, 1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        if (!c.probe)
            doc.GetSys()->GetEvaluation().Remove(&probe);
        std::vector<CjeSOB*> made;
        for (CjeSOBKind kind : c.kinds) {
            CjeSOB* object =
                doc.GetSys()->CreateSOB(kind == CjeSOBKind::SteppedVariable ? CjeSOBKind::Variable : kind);
            ASSERT_NE(object, nullptr) << StoredSOBKind(kind);
            object->SetKind(kind);
            made.push_back(object);
        }
        Modeller().m_runKind = c.runKind;
        Modeller().SetSpeed(c.speed);
        SetPeriod(-1000, 100, c.items);
        HandClock::now = 1000;
        doc.Start();
        if (c.box.empty()) {
            EXPECT_EQ(Modeller().GetState(), CjeLoggerState::Running);
            EXPECT_TRUE(boxes.texts.empty());
            doc.Stop();
        } else {
            EXPECT_EQ(Modeller().GetState(), CjeLoggerState::Idle);
            EXPECT_FALSE(global.IsFast());
            EXPECT_EQ(boxes.texts, std::vector<std::u16string>{c.box});
            EXPECT_EQ(probe.starts, 0) << "the model was not begun";
        }
        for (CjeSOB* object : made)
            object->Delete();
        if (!c.probe)
            doc.GetSys()->GetEvaluation().Append(&probe);
        probe.starts = 0;
    }
}

// A run whose length is cut to the items it has made ends at its next tick.
TEST_F(Modelling, ARunCutToItsItemsEndsAtItsNextTick) {
    HandClock::now = 1000;
    doc.Start();
    TickEvery(100, 500);
    ASSERT_EQ(doc.GetItemsRecorded(), 5);
    SetPeriod(-1000, 100, 3);
    HandClock::now = 1000 + 505;
    doc.Tick();
    EXPECT_EQ(Modeller().GetState(), CjeLoggerState::Idle);
    EXPECT_EQ(doc.GetItemsRecorded(), 5);
}

TEST_F(Modelling, EveryRunRestartsTheFormulasRandomNumbersFromTheCalendar) {
    g_calendar = 1700000123;
    seams.services.calendar = &Calendar;
    CxxSRand(static_cast<unsigned>(g_calendar));
    const int expected[3] = {CxxRand(), CxxRand(), CxxRand()};
    CxxSRand(7);
    doc.Start();
    EXPECT_EQ(probe.starts, 1);
    EXPECT_EQ(CxxRand(), expected[0]);
    EXPECT_EQ(CxxRand(), expected[1]);
    EXPECT_EQ(CxxRand(), expected[2]);
    doc.Stop();
}

TEST_F(Modelling, DeletingTheModelObjectClearsTheReference) {
    // Any channel that can be stepped along will do.
    CjeSOB* variable = doc.GetSys()->CreateSOB(CjeSOBKind::TimeChannel);
    ASSERT_NE(variable, nullptr);
    Modeller().SetModelObject(variable);
    EXPECT_EQ(Modeller().GetSteppingChannel(), variable);
    variable->Delete();
    EXPECT_EQ(Modeller().GetModelObject(), nullptr);
}

namespace {

// A model of formula variables run to its end in one tick, without the probe.
class FormulaModel : public Modelling {
protected:
    static constexpr int kItems = 40;
    CjeChannelVariable* Define(const char16_t* symbol, const char16_t* text, bool rate, double initial) {
        auto* variable = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
        variable->SetName(symbol);
        variable->SetSymbol(symbol);
        CjeSpan span = variable->GetSpan();
        span.origin = initial;
        variable->SetSpan(span, false);
        pending.push_back({variable, text, rate});
        return variable;
    }
    // Formulas are parsed once every variable exists: they name each other.
    void RunToEnd(std::int64_t calendarAtEnd = 0) {
        for (const Pending& p : pending) {
            auto* formula = static_cast<CjeFormula*>(doc.GetSys()->CreateSOB(CjeSOBKind::Formula));
            formula->SetOutput(p.variable);
            p.variable->AttachDefinition(formula);
            CjeEval* eval = formula->GetEvaluator();
            eval->SetText(p.text);
            eval->m_changeMode = p.rate;
            ASSERT_TRUE(eval->ParseText());
            eval->ScanHashTokens();
        }
        doc.GetSys()->RebuildEvalLists();
        SetPeriod(-1000, 100, kItems);
        Modeller().SetSpeed(1.0);
        HandClock::now = 1000;
        doc.Start();
        if (calendarAtEnd)
            g_calendar = calendarAtEnd;
        HandClock::now = 1000 + 100 * kItems + 100;
        doc.Tick();
        ASSERT_EQ(Modeller().GetState(), CjeLoggerState::Idle);
        ASSERT_EQ(doc.GetItemsRecorded(), kItems);
    }
    struct Pending {
        CjeChannelVariable* variable;
        const char16_t* text;
        bool rate;
    };
    std::vector<Pending> pending;
};

} // namespace

// The values a run leaves are those of the finished model, whether the end recomputes them
// or keeps what the run stepped to: V rises by 0.5 from 1, X adds V's new value at each
// step from 0, and E = 2X - V; every one of them exact in binary.
TEST_F(FormulaModel, ARunLeavesTheModelsClosedFormValues) {
    CjeChannelVariable* v = Define(u"V", u"0.5", true, 1.0);
    CjeChannelVariable* x = Define(u"X", u"V", true, 0.0);
    CjeChannelVariable* e = Define(u"E", u"X*2-V", false, 0.0);
    RunToEnd();
    for (int i = 0; i < kItems; ++i) {
        const double vi = 1.0 + 0.5 * i;
        const double xi = i + 0.25 * i * (i + 1);
        ASSERT_EQ(v->GetValue(i), vi) << i;
        ASSERT_EQ(x->GetValue(i), xi) << i;
        ASSERT_EQ(e->GetValue(i), 2 * xi - vi) << i;
    }
    EXPECT_EQ(x->GetLiveValue(), (kItems - 1) + 0.25 * (kItems - 1) * kItems);
}

// Random numbers are drawn again by the recalculation at the run's end, from the calendar
// then: the values kept are those, not the run's own draws.
TEST_F(FormulaModel, RandomNumbersAreThoseOfTheRecalculationAtTheEnd) {
    g_calendar = 111;
    seams.services.calendar = &Calendar;
    CjeChannelVariable* r = Define(u"R", u"rand(1)", false, 0.0);
    CjeChannelVariable* x = Define(u"X", u"1", true, 0.0);
    Define(u"Y", u"X", false, 0.0); // steps as recalculated, but R does not
    // The end comes in the tick that makes the last steps: the calendar has moved on.
    RunToEnd(222);
    CxxSRand(222);
    for (int i = 0; i < kItems; ++i) {
        ASSERT_EQ(r->GetValue(i), static_cast<double>(CxxRand()) / 32767.0) << i;
        ASSERT_EQ(x->GetValue(i), i) << i;
    }
}

TEST(ModellerArchive, CurrentVersionRoundTripsAndOlderOnesTakeTheirRules) {
    CjeEngineGlobal global;
    const std::int32_t previousClass = GetVersionClass();
    SetVersionClass(kCurrentVersionClass);
    CjeModeller stored;
    stored.m_speed = 2.5;
    stored.m_runKind = 3;
    stored.m_noModelObject = true;
    stored.m_stepA = 9;
    CjeModeller back;
    RoundTrip([&](CxxArchive& ar) { stored.Serialize(ar); }, [&](CxxArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_speed, 2.5);
    EXPECT_EQ(back.m_runKind, 3);
    EXPECT_TRUE(back.m_noModelObject);
    EXPECT_EQ(back.m_stepA, 1);
    // Without a model object the span is the default one.
    EXPECT_EQ(back.m_maxItems, 600);
    EXPECT_TRUE(back.m_classFlag);

    struct Case {
        int version;
        std::int32_t versionClass;
        int runKind, maxItems;
        bool spanFlag, classFlag, spanSet;
    };
    for (const Case& c : {Case{4, kOlderVersionClass, 1, 321, true, false, false},
                          Case{5, kOlderVersionClass, 1, 321, true, true, false},
                          Case{6, kOlderVersionClass, 1, 321, true, true, true},
                          Case{4, kCurrentVersionClass, 2, 600, true, false, true},
                          Case{5, kCurrentVersionClass, 2, 600, true, false, true},
                          Case{6, kCurrentVersionClass, 2, 600, true, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.version << " in class " << c.versionClass);
        SetVersionClass(c.versionClass);
        const bool older = c.versionClass == kOlderVersionClass;
        CjeModeller read;
        RoundTrip(
            [&](CxxArchive& ar) {
                WriteClassHeader(ar, "CjeModeller", static_cast<std::uint16_t>(c.version));
                CjeLogger logger;
                logger.CjeLogger::Serialize(ar);
                ArchiveWriteObjectPtr(ar, static_cast<CjeSOB*>(nullptr));
                ar.WriteBool(false);
                ar.WriteDouble(1.5);
                for (std::int32_t step : {5, 6, 7})
                    ar.WriteInt32(step);
                if (older) {
                    ar.WriteInt32(321);
                    ar.WriteBool(true);
                    if (c.version >= 5)
                        ar.WriteBool(true);
                    if (c.version >= 6)
                        ar.WriteBool(true);
                } else {
                    ar.WriteInt32(2);
                }
            },
            [&](CxxArchive& ar) { read.Serialize(ar); });
        EXPECT_EQ(read.m_runKind, c.runKind);
        EXPECT_EQ(read.m_maxItems, c.maxItems);
        EXPECT_EQ(read.m_spanFlag, c.spanFlag);
        EXPECT_EQ(read.m_classFlag, c.classFlag);
        EXPECT_EQ(read.m_spanSet, c.spanSet);
        EXPECT_EQ(read.m_speed, 1.5);
        EXPECT_EQ(read.m_stepA, 1);
        EXPECT_EQ(read.m_stepC, 0);
    }
    SetVersionClass(previousClass);
}

// The in-use mark is the active logger's answer for each channel: an empty channel of a kind
// the mode does not record is no use to it (the titration sample's empty timing channel
// "Time A" was charted first in a sensing document), while model variables serve every mode.
TEST(LoggersInUse, EachModesLoggerMarksTheChannelsItUses) {
    CjeEngineGlobal global;
    HandClock clock;
    Boxes boxes;
    RecordingHost host;
    DocDouble seams{ModelCreators()};
    seams.services.loggerHost = &host;
    UseLanguage(seams.services);
    CjeDoc doc{seams.services, seams.dialogs};
    CjeSys& sys = *doc.GetSys();
    CjeSOB* timing = sys.CreateSOB(CjeSOBKind::TimingResult);
    CjeSOB* sensor = sys.CreateSOB(CjeSOBKind::AnalogChannel);
    CjeSOB* variable = sys.CreateSOB(CjeSOBKind::Variable);
    struct Case {
        CjeDocMode mode;
        bool timingUsed;
        bool sensorUsed;
    };
    for (const Case& c : {Case{CjeDocMode::Sensing, false, true}, Case{CjeDocMode::Timing, true, false},
                          Case{CjeDocMode::Modelling, false, false}}) {
        SCOPED_TRACE(DocModeNumber(c.mode));
        doc.m_mode = c.mode;
        doc.SelectLogger();
        doc.SetModified(); // refiles
        EXPECT_EQ(timing->m_inUse, c.timingUsed);
        EXPECT_EQ(sensor->m_inUse, c.sensorUsed);
        EXPECT_TRUE(variable->m_inUse);
        EXPECT_EQ(sys.GetNumeric().Contains(timing), c.timingUsed) << "an unused channel leaves the lists";
    }
}

namespace {

// The due steps of a model taken at once, held to what the model's arithmetic gives and to
// the item loop, which steps every object of the evaluation list one item at a time.
class CompiledSteps : public FormulaModel {
protected:
    // Runs the model again from its start, at once or item by item, paced by ticks of
    // `tick` ms.
    void RunAgain(bool compiled, DWORD tick = 100 * kItems + 100) {
        Modeller().m_compiledSteps = compiled;
        HandClock::now = 1000;
        doc.Start();
        for (DWORD t = tick; Modeller().GetState() == CjeLoggerState::Running && t <= 100 * kItems + 1000;
             t += tick) {
            HandClock::now = 1000 + t;
            doc.Tick();
        }
        ASSERT_EQ(Modeller().GetState(), CjeLoggerState::Idle);
        ASSERT_EQ(doc.GetItemsRecorded(), kItems);
    }
    // Every stored value of the time channel (which a block stores from its grid) and of
    // every variable, then each one's live and reference values: the time is "variable 0".
    std::vector<double> Values() {
        std::vector<double> values;
        for (int i = 0; i < kItems; ++i)
            values.push_back(time->GetValue(i));
        values.push_back(time->GetLiveValue());
        values.push_back(time->GetReferenceValue());
        for (const Pending& p : pending) {
            for (int i = 0; i < kItems; ++i)
                values.push_back(p.variable->GetValue(i));
            values.push_back(p.variable->GetLiveValue());
            values.push_back(p.variable->GetReferenceValue());
        }
        return values;
    }
};

// Operations the text has no words for take the place of one of the same form.
struct StepFormula {
    const char16_t* text;
    std::int32_t from = -1, to = -1;
    bool degrees = false;
};
const StepFormula kStepFormulas[] = {
    {u"A/(A-1)"},
    {u"A^0.5"},
    {u"(0-A)^A"},
    {u"0^A"},
    {u"A^2"},
    {u"A^(0-1)"},
    {u"sqrt(A)"},
    {u"log(A)"},
    {u"exp(A*30)"},
    {u"exp(0-A*30)"},
    {u"A mod 3"},
    {u"A mod (A-2)"},
    {u"tan(A*45)"},
    {u"sin(A/10)", kEvalSin, kEvalAsin},
    {u"cos(A/10)", kEvalCos, kEvalAcos},
    {u"tan(A)", kEvalTan, kEvalAtan},
    {u"abs(A)-int(A/2)"},
    {u"sin(A)+cos(A)"},
    {u"A>1"},
    {u"A<1"},
    {u"A>=1"},
    {u"A<=1"},
    {u"A=1"},
    {u"A<>1"},
    {u"A>0 AND A<5"},
    {u"A<0 OR A>5"},
    {u"-A"},
    {u"-A", kEvalNegate, kEvalUnaryPlus},
    {u"L^2", kEvalPower, kEvalSquare},
    {u"L*1e300"},
    {u"L/1e-300"},
    {u"0-L*1e300"},
    {u"L+1e308"},
    {u"L-(0-1e308)"},
    {u"L*A"},
    {u"A*1e307+L"},
    {u"1e308+A*1e307"},
    {u"(0-1e308)+(0-A*1e307)"},
    {u"(0-1e308)-A*1e307"},
    {u"1e308-(0-A*1e307)"},
    {u"tan(A*45)", -1, -1, true},
    {u"sin(A*30)+cos(A*60)", -1, -1, true},
    {u"sin(A/10)", kEvalSin, kEvalAsin, true},
    {u"tan(A)", kEvalTan, kEvalAtan, true},
    {u"S*0+1"},
    {u"1e307"},
};

// The same bits, a NaN matching a NaN.
bool SameBits(double a, double b) {
    return a == b ? std::signbit(a) == std::signbit(b) : std::isnan(a) && std::isnan(b);
}

} // namespace

// The oscillator of the benchmark: V changes by -X/100 and then X by the new V/100 at each
// step, E is the sum of their squares; the values are the recurrence's, computed here.
TEST_F(CompiledSteps, AnOscillatorStepsAsItsRecurrence) {
    CjeChannelVariable* x = Define(u"X", u"V*0.01", true, 1.0);
    CjeChannelVariable* v = Define(u"V", u"0-X*0.01", true, 0.0);
    CjeChannelVariable* e = Define(u"E", u"X*X+V*V", false, 0.0);
    RunToEnd();
    EXPECT_EQ(Modeller().m_compiledBlocks, 1);
    double xi = 1.0, vi = 0.0;
    for (int i = 0; i < kItems; ++i) {
        if (i > 0) {
            vi = vi + (0 - xi * 0.01);
            xi = xi + vi * 0.01;
        }
        ASSERT_EQ(x->GetValue(i), xi) << i;
        ASSERT_EQ(v->GetValue(i), vi) << i;
        ASSERT_EQ(e->GetValue(i), xi * xi + vi * vi) << i;
    }
    EXPECT_EQ(x->GetLiveValue(), xi);
}

// A paced run takes the steps due at each tick: ticks of 300 ms at 100 ms an item make
// three items at a time, the last tick the one left; a growth of 5 % a step, and the time
// channel read by a formula.
TEST_F(CompiledSteps, APacedRunTakesTheStepsDueAtEachTick) {
    CjeChannelVariable* n = Define(u"N", u"N*0.05", true, 100.0);
    CjeChannelVariable* d = Define(u"D", u"t*2", false, 0.0);
    RunToEnd();
    RunAgain(true, 300);
    EXPECT_EQ(Modeller().m_compiledBlocks, (kItems + 2) / 3);
    double ni = 100.0;
    for (int i = 0; i < kItems; ++i) {
        if (i > 0)
            ni = ni + ni * 0.05;
        ASSERT_EQ(n->GetValue(i), ni) << i;
        ASSERT_NEAR(d->GetValue(i), 0.2 * i, 1e-12) << i;
        ASSERT_EQ(time->GetValue(i), d->GetValue(i) / 2) << i;
    }
}

// A formula that fails at a step stores the failure there and the run goes on to its end:
// 1/(K-3) divides by zero at item 3; G, which adds F up, has no value from there on; O,
// which multiplies its own value by 1e200, leaves the range at item 2 and has no value
// after.
TEST_F(CompiledSteps, AFormulaThatFailsAtAStepStoresTheFailureThereAndTheRunGoesOn) {
    CjeChannelVariable* k = Define(u"K", u"1", true, 0.0);
    CjeChannelVariable* f = Define(u"F", u"1/(K-3)", false, 0.0);
    CjeChannelVariable* g = Define(u"G", u"F", true, 0.0);
    CjeChannelVariable* o = Define(u"O", u"O*1e200", false, 1e10);
    RunToEnd();
    EXPECT_EQ(Modeller().m_compiledBlocks, 1);
    double gi = 0.0;
    for (int i = 0; i < kItems; ++i) {
        ASSERT_EQ(k->GetValue(i), i) << i;
        ASSERT_EQ(f->GetValue(i), i == 3 ? kFailedValue : 1.0 / (i - 3.0)) << i;
        if (i > 0)
            gi = i < 3 ? gi + 1.0 / (i - 3.0) : kMissingValue;
        ASSERT_EQ(g->GetValue(i), gi) << i;
        ASSERT_EQ(o->GetValue(i), i == 0   ? 1e10
                                  : i == 1 ? 1e10 * 1e200
                                  : i == 2 ? kFailedValue
                                           : kMissingValue)
            << i;
    }
}

// A model with a free variable (the user's value, live while the run goes on) goes item by
// item as before.
TEST_F(CompiledSteps, AModelWithAFreeVariableGoesItemByItem) {
    auto* free = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
    free->SetSymbol(u"P");
    CjeChannelVariable* y = Define(u"Y", u"2", true, 1.0);
    RunToEnd();
    EXPECT_EQ(Modeller().m_compiledBlocks, 0);
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(y->GetValue(i), 1.0 + 2 * i) << i;
}

// Every operation at the edges of its range, in plain and in rate form, computed at once and
// item by item: the same bits, the same failures and missing values, in every stored item
// and in the monitor's values at the end. A steps through -3 to 36; L squares itself out of
// the range within a few items, and what reads it then has no value; so does a stepped
// variable from item 2.
TEST_F(CompiledSteps, EveryOperationStepsAsTheItemLoopStepsIt) {
    Define(u"A", u"1", true, -3.0);
    Define(u"L", u"L*L", true, 2.0);
    // A stepped variable whose steps leave the range at item 2.
    auto* stepped = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
    stepped->SetSymbol(u"S");
    stepped->SetKind(CjeSOBKind::SteppedVariable);
    CjeSpan span = stepped->GetSpan();
    span.step = 1e308;
    stepped->SetSpan(span, false);
    int n = 0;
    for (const StepFormula& formula : kStepFormulas)
        for (const bool rate : {false, true}) {
            const std::u16string symbol = u"R" + std::u16string(1, static_cast<char16_t>(u'a' + n / 26)) +
                                          static_cast<char16_t>(u'a' + n % 26);
            Define(symbol.c_str(), formula.text, rate, 0.5);
            ++n;
        }
    RunToEnd();
    std::set<std::int32_t> kinds;
    for (std::size_t i = 2; i < pending.size(); ++i) {
        const StepFormula& formula = kStepFormulas[(i - 2) / 2];
        CjeEval* eval = static_cast<CjeFormula*>(pending[i].variable->GetDefinition())->GetEvaluator();
        if (formula.degrees)
            eval->SetRadians(false);
        for (CxxEvalToken& token : eval->EditTokens()) {
            if (token.kind == formula.from)
                token.kind = formula.to;
            kinds.insert(token.kind);
        }
    }
    // The table holds every operation a step computes.
    for (std::int32_t kind = kEvalAdd; kind <= kEvalInt; ++kind)
        if (kind != kEvalRand && (kind < kEvalOpenBracket || kind > kEvalNumber)) {
            EXPECT_EQ(kinds.count(kind), 1u) << "no operation of kind " << kind;
        }
    RunAgain(true);
    EXPECT_EQ(Modeller().m_compiledBlocks, 1);
    EXPECT_EQ(stepped->GetValue(1), 1e308);
    EXPECT_EQ(stepped->GetValue(2), kFailedValue);
    const std::vector<double> compiled = Values();
    RunAgain(false);
    EXPECT_EQ(Modeller().m_compiledBlocks, 0);
    const std::vector<double> looped = Values();
    ASSERT_EQ(compiled.size(), looped.size());
    int missing = 0;
    for (std::size_t i = 0; i < compiled.size(); ++i) {
        ASSERT_TRUE(SameBits(compiled[i], looped[i]))
            << "variable " << i / (kItems + 2) << " item " << i % (kItems + 2) << ": " << compiled[i]
            << " against " << looped[i];
        missing += IsMissing(looped[i]);
    }
    // The table reaches the failures it is there for.
    EXPECT_GT(missing, 100);
}

// A stepped variable that leaves the range has no value from there on, and a formula that
// reads it has none either, while nothing else in the model is missing.
TEST_F(CompiledSteps, AFormulaReadingASteppedVariableWithoutValueHasNone) {
    auto* stepped = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
    stepped->SetSymbol(u"S");
    stepped->SetKind(CjeSOBKind::SteppedVariable);
    CjeSpan span = stepped->GetSpan();
    span.step = 1e308;
    stepped->SetSpan(span, false);
    CjeChannelVariable* y = Define(u"Y", u"S*0+1", false, 0.0);
    RunToEnd();
    EXPECT_EQ(Modeller().m_compiledBlocks, 1);
    for (int i = 0; i < kItems; ++i) {
        ASSERT_EQ(stepped->GetValue(i), i == 0 ? 0.0 : i == 1 ? 1e308 : kFailedValue) << i;
        ASSERT_EQ(y->GetValue(i), i < 2 ? 1.0 : kMissingValue) << i;
    }
}

namespace {

// Each operation alone beside A (and L or S where it reads them), plain and in rate form:
// while nothing in the model is without value the steps take their quick way, which must
// give the item loop's bits as well, up to and past the step that leaves the range.
class EachStepOperation : public CompiledSteps, public testing::WithParamInterface<StepFormula> {};

} // namespace

TEST_P(EachStepOperation, StepsAsTheItemLoopStepsIt) {
    const StepFormula& formula = GetParam();
    const std::u16string text = formula.text;
    Define(u"A", u"1", true, -3.0);
    if (text.find(u'L') != std::u16string::npos)
        Define(u"L", u"L*L", true, 2.0);
    if (text.find(u'S') != std::u16string::npos) {
        auto* stepped = static_cast<CjeChannelVariable*>(doc.GetSys()->CreateSOB(CjeSOBKind::Variable));
        stepped->SetSymbol(u"S");
        stepped->SetKind(CjeSOBKind::SteppedVariable);
        CjeSpan span = stepped->GetSpan();
        span.step = 1e308;
        stepped->SetSpan(span, false);
    }
    Define(u"R", formula.text, false, 0.5);
    Define(u"Q", formula.text, true, 0.5);
    RunToEnd();
    for (std::size_t i = pending.size() - 2; i < pending.size(); ++i) {
        CjeEval* eval = static_cast<CjeFormula*>(pending[i].variable->GetDefinition())->GetEvaluator();
        eval->SetRadians(!formula.degrees);
        for (CxxEvalToken& token : eval->EditTokens())
            if (token.kind == formula.from)
                token.kind = formula.to;
    }
    RunAgain(true);
    EXPECT_EQ(Modeller().m_compiledBlocks, 1);
    const std::vector<double> compiled = Values();
    RunAgain(false);
    const std::vector<double> looped = Values();
    ASSERT_EQ(compiled.size(), looped.size());
    for (std::size_t i = 0; i < compiled.size(); ++i)
        ASSERT_TRUE(SameBits(compiled[i], looped[i]))
            << "variable " << i / (kItems + 2) << " item " << i % (kItems + 2) << ": " << compiled[i]
            << " against " << looped[i];
}

INSTANTIATE_TEST_SUITE_P(Table, EachStepOperation, testing::ValuesIn(kStepFormulas));
