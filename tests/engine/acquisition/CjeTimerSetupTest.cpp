/*
 * Checks how raw gate times become the quantities shown, and how recorded items are held, edited
 * and archived. A CjeTimerSetup chooses quantity, type, units and card parameters; CjeTimerValue
 * computes from one CjeTimerMuva and that setup, CjeTimerDatum holds the results of a cycle, and
 * CjeTimerData holds the items with a count of those recorded. Items keep times, and values are
 * worked out on request, so a later change of the setup shows in old items. The archive tests
 * write fields by hand or through Serialize and read them back, so the order of the writes is the
 * stored format.
 */
#include "ArchiveBytes.h"
#include "engine/acquisition/CjeTimerSetup.h"
#include "engine/acquisition/TimingCatalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <malloc.h>

namespace {

constexpr std::int64_t kPs = 1000000000000LL;

// Rounds to the nearest picosecond, halves away from zero: 0.05 s gives 50000000000. A bare cast
// cuts towards zero, so a product landing just under a whole number would lose a picosecond; the
// negative branch keeps the rounding symmetric.
std::int64_t Ps(double seconds) {
    return static_cast<std::int64_t>(seconds * static_cast<double>(kPs) + (seconds < 0 ? -0.5 : 0.5));
}

// Sets just the kind and the interval, given in seconds. Block times, centre interval and event
// time stay as Init leaves them, so a test that needs them fills them in on the returned result.
CjeTimerMuva Result(int kind, double interval) {
    CjeTimerMuva result;
    result.Init(kind);
    result.m_interval = CjdTimerTime(Ps(interval));
    return result;
}

// Copies the whole catalogue unit, not just its text, so everything the unit carries comes with
// it. The quantity doubles as the index into m_bases. A failed assertion returns from this helper
// alone: the test is marked as failed but runs on with the old unit.
void SelectUnit(CjeTimerSetup& setup, int quantity, const char16_t* text) {
    const auto* entry = TimingCatalogue::Get().Find(quantity);
    ASSERT_NE(entry, nullptr);
    for (const CjeTimerUnit& unit : entry->units) {
        if (unit.m_text == text) {
            setup.m_bases.m_bases[static_cast<std::size_t>(quantity)].m_unit = unit;
            return;
        }
    }
    FAIL() << "no such unit";
}

} // namespace

TEST(CjeTimerSetup, DefaultsComeFromTheCatalogue) {
    CjeTimerSetup setup;
    EXPECT_EQ(setup.m_quantity, kTimingTime);
    EXPECT_EQ(setup.m_type, kTimingAtA);
    EXPECT_TRUE(setup.m_paramsUnconfirmed);
    EXPECT_EQ(setup.m_bases.m_significantFigures, 3);
    EXPECT_EQ(setup.m_bases.m_bases[kTimingSpeed].m_unit.m_text, u"m/s");
    EXPECT_EQ(setup.m_bases.m_bases[kTimingAcceleration].m_unit.m_text, u"m s-2");
    EXPECT_EQ(setup.m_bases.m_bases[kTimingTime].m_decimals, 3);
    EXPECT_EQ(setup.m_bases.m_bases[kTimingSpeed].FindUnitIndex(), 1);
    EXPECT_EQ(TimingCatalogue::Get().Description(kTimingSpeed, kTimingAtA),
              u"This Set-up measures the speed of an object passing through sensor A");
    EXPECT_EQ(TimingCatalogue::Get().TypeName(kTimingSequenceAtA), u"sequence at A");

    // A sequence measures segments of one card: the card is one segment long.
    setup.m_type = kTimingSequenceAtA;
    // The segment length is set apart from the default card length of 5 cm; after the fill both
    // lengths in param must agree exactly.
    setup.m_param.m_segmentLength = 2.0;
    CjeTimerParam param;
    EXPECT_EQ(setup.FillDefaultParams(param), 2);
    EXPECT_EQ(param.m_cardLength, param.m_segmentLength);

    struct Kind {
        int quantity, type, kind;
    };
    // The result kind depends on quantity and type together: acceleration gives 1 at A but 0 from
    // A to B, and speed gives 2 for a sequence at A but 0 at A or B.
    for (const Kind& k :
         {Kind{kTimingAcceleration, kTimingAtA, 1}, Kind{kTimingAcceleration, kTimingFromAToB, 0},
          Kind{kTimingSpeed, kTimingSequenceAtA, 2}, Kind{kTimingSpeed, kTimingAtAOrB, 0}}) {
        setup.m_quantity = k.quantity;
        setup.m_type = k.type;
        EXPECT_EQ(setup.ResultKind(), k.kind) << k.quantity << " " << k.type;
    }
}

TEST(CjeTimerValue, SpeedsAndEnergiesInTheChosenUnits) {
    CjeTimerSetup setup;
    // A 5 cm card passing in 0.05 s moves at 1 m/s.
    const CjeTimerMuva oneMetrePerSecond = Result(kResultGateA, 0.05);
    struct Case {
        int quantity;
        const char16_t* unit;
        double expected;
    };
    // All six numbers come from the same 0.05 s: 1 m/s is 3.6 k.p.h. or 100 cm/s, the time is 50
    // ms, and the energy is half of 1 kg times 1 squared, 0.5 J or 500 mJ. The tolerance of 1e-9
    // holds the unit factors themselves, so a change to one in the catalogue shows up here.
    for (const Case& c : {Case{kTimingSpeed, u"m/s", 1.0}, Case{kTimingSpeed, u"m.p.h.", 2.23848},
                          Case{kTimingSpeed, u"k.p.h.", 3.6}, Case{kTimingVelocity, u"cm/s", 100.0},
                          Case{kTimingTime, u"ms", 50.0}, Case{kTimingKineticEnergy, u"mJ", 500.0}}) {
        // A fresh copy for each case, so that a unit chosen for one quantity does not carry over
        // into the next.
        CjeTimerSetup shown = setup;
        SelectUnit(shown, c.quantity, c.unit);
        CjeTimerValue value;
        value.Compute(oneMetrePerSecond, shown);
        // The message narrows three characters of the unit. A two-letter unit such as ms gives its
        // terminator as the third, so a unit added to this table needs at least two characters.
        EXPECT_NEAR(value.Indexed(c.quantity), c.expected, 1e-9) << std::string(c.unit, c.unit + 3);
    }

    // No interval at all: nothing divided by it can be shown.
    CjeTimerValue none;
    none.Compute(Result(kResultGateA, 0.0), setup);
    for (int q : {kTimingSpeed, kTimingVelocity, kTimingKineticEnergy, kTimingMomentum})
        EXPECT_EQ(none.Indexed(q), kTimingMissing) << q;
    // Time is not a quotient, so a zero interval is a real 0 here and not a missing value.
    EXPECT_EQ(none.Indexed(kTimingTime), 0.0);
}

// The speeds come from the two blocks of the card, each 5 cm long: 0.05 m / 0.02 s = 2.5 m/s and
// 0.05 m / 0.01 s = 5 m/s. The acceleration is their difference over the time between the block
// centres: 2.5 / 0.095 = 26.315789. The interval of 0.015 s has no part in these three numbers.
TEST(CjeTimerValue, DoubleCardAcceleration) {
    CjeTimerSetup setup;
    CjeTimerMuva result = Result(kResultGateA, 0.015);
    result.m_firstBlock = CjdTimerTime(Ps(0.02));
    result.m_secondBlock = CjdTimerTime(Ps(0.01));
    result.m_centreInterval = CjdTimerTime(Ps(0.095));
    CjeTimerValue value;
    value.Compute(result, setup);
    EXPECT_NEAR(value.m_firstSpeed, 2.5, 1e-9);
    EXPECT_NEAR(value.m_secondSpeed, 5.0, 1e-9);
    EXPECT_NEAR(value.Indexed(kTimingAcceleration), 26.315789, 1e-5);

    // Without the second block there is no acceleration.
    result.m_secondBlock = CjdTimerTime();
    // The same value object is computed again on purpose: the 5 m/s and the acceleration of the
    // first pass must be overwritten as missing and not linger.
    value.Compute(result, setup);
    EXPECT_EQ(value.Indexed(kTimingAcceleration), kTimingMissing);
    EXPECT_EQ(value.m_secondSpeed, kTimingMissing);
}

// Results at one gate use the card length, a result from A to B uses the gate distance. The mass
// is that of A for gate A and that of B for the other two: 2 x 0.5 = 1, 3 x 0.5 = 1.5 and 3 x 4 =
// 12.
TEST(CjeTimerValue, LengthAndMassFollowTheResultKind) {
    CjeTimerSetup setup;
    setup.m_param.m_cardLength = 5.0;
    setup.m_param.m_distanceAB = 40.0;
    setup.m_param.m_massA = 2.0;
    setup.m_param.m_massB = 3.0;
    struct Case {
        int kind;
        double speed, momentum;
    };
    // 0.1 s over the card (5 cm) or from A to B (40 cm).
    for (const Case& c :
         {Case{kResultGateA, 0.5, 1.0}, Case{kResultGateB, 0.5, 1.5}, Case{kResultAToB, 4.0, 12.0}}) {
        CjeTimerValue value;
        value.Compute(Result(c.kind, 0.1), setup);
        EXPECT_NEAR(value.Indexed(kTimingSpeed), c.speed, 1e-12) << c.kind;
        EXPECT_NEAR(value.Indexed(kTimingMomentum), c.momentum, 1e-12) << c.kind;
    }
}

TEST(CjeTimerValues, ValuesAndTimesOfTheMatchingResult) {
    CjeTimerSetup setup;
    setup.m_quantity = kTimingSpeed;
    CjeTimerMuva a = Result(kResultGateA, 0.05);
    a.m_eventTime = CjdTimerTime(Ps(0.1));
    CjeTimerMuva b = Result(kResultGateB, 0.025);
    b.m_eventTime = CjdTimerTime(Ps(0.6));
    CjeTimerDatum datum;
    // The datum now holds results for gates A and B but none from A to B, so asking for that value
    // gives missing. Its scalar still exists, because it is worked out from the two event times:
    // 0.6 - 0.1 = 0.5 s.
    datum.CopyGateEntries(a, b);
    EXPECT_NEAR(datum.GetValue(kResultGateA, setup), 1.0, 1e-12);
    EXPECT_NEAR(datum.GetValue(kResultGateB, setup), 2.0, 1e-12);
    EXPECT_EQ(datum.GetValue(kResultAToB, setup), kTimingMissing);
    EXPECT_NEAR(datum.GetScalar(kResultGateB, setup), 0.6, 1e-12);
    EXPECT_NEAR(datum.GetScalar(kResultAToB, setup), 0.5, 1e-12);

    // The same raw times show the quantity chosen now.
    setup.m_quantity = kTimingMomentum;
    // Momentum equals the speed here, 1 m/s, because the default mass counts as 1 kg.
    EXPECT_NEAR(datum.GetValue(kResultGateA, setup), 1.0, 1e-12);
    setup.m_quantity = kTimingTime;
    EXPECT_NEAR(datum.GetValue(kResultGateB, setup), 0.025, 1e-12);
}

// The intervals are 0.01 to 0.05 s in steps of 0.01, so a value tells which original item now
// stands at an index. Each edit has to move the items and lower m_recordedCount together.
TEST(CjeTimerData, ItemEditsKeepTheRecordedCount) {
    CjeTimerSetup setup;
    CjeTimerData data;
    for (int i = 0; i < 5; ++i) {
        CjeTimerDatum datum;
        datum.CopyGateEntries(Result(kResultGateA, 0.01 * (i + 1)), CjeTimerMuva());
        data.SetDatum(i, datum);
    }
    EXPECT_EQ(data.m_recordedCount, 5);
    // An index outside the items, past the end or negative, answers missing instead of reading out
    // of range.
    EXPECT_EQ(data.GetValue(7, kResultGateA, setup), kTimingMissing);
    EXPECT_EQ(data.GetValue(-1, kResultGateA, setup), kTimingMissing);

    // Removes 0.02, so index 1 now shows 0.03. Dropping two at the front then removes 0.01 and
    // 0.03 and leaves 0.04 first.
    data.DeleteAt(1);
    EXPECT_EQ(data.size(), 4u);
    EXPECT_EQ(data.m_recordedCount, 4);
    EXPECT_NEAR(data.GetValue(1, kResultGateA, setup), 0.03, 1e-12);
    data.DeleteFront(2);
    EXPECT_EQ(data.m_recordedCount, 2);
    EXPECT_NEAR(data.GetValue(0, kResultGateA, setup), 0.04, 1e-12);
    data.ClearFrom(1);
    EXPECT_EQ(data.m_recordedCount, 1);
    EXPECT_EQ(data.GetValue(1, kResultGateA, setup), kTimingMissing);
    // More items than are left: the call empties the data, and the count stops at 0 instead of
    // going negative.
    data.DeleteFront(9);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(data.m_recordedCount, 0);
}

TEST(CjeTimerRecords, SetUpAndDataRoundTrip) {
    CjeTimerSetup setup;
    setup.m_quantity = kTimingMomentum;
    setup.m_type = kTimingAtAThenB;
    setup.m_param.m_massB = 0.25;
    setup.m_paramsUnconfirmed = false;
    SelectUnit(setup, kTimingSpeed, u"k.p.h.");
    CjeTimerData data;
    CjeTimerDatum datum;
    CjeTimerMuva a = Result(kResultGateA, 0.2);
    // A negative time shows that the sign survives the archive.
    a.m_firstBlock = CjdTimerTime(-3);
    datum.CopyGateEntries(a, CjeTimerMuva());
    // Setting index 1 in empty data makes index 0 too, and both count as recorded. The resize to 4
    // adds items without recording them, which is why 4 items and a recorded count of 2 are
    // expected back.
    data.SetDatum(1, datum);
    data.resize(4);

    CjeTimerSetup setupBack;
    CjeTimerData dataBack;
    // Both objects share one archive, so the setup has to read exactly what it wrote or the data
    // after it starts at the wrong byte.
    RoundTrip(
        [&](CxxArchive& ar) {
            setup.Serialize(ar);
            data.Serialize(ar);
        },
        [&](CxxArchive& ar) {
            setupBack.Serialize(ar);
            dataBack.Serialize(ar);
        });
    EXPECT_EQ(setupBack.m_quantity, kTimingMomentum);
    EXPECT_EQ(setupBack.m_type, kTimingAtAThenB);
    EXPECT_EQ(setupBack.m_param.m_massB, 0.25);
    // Stored as false but read as true: the parameters have to be confirmed again after a document
    // is opened.
    EXPECT_TRUE(setupBack.m_paramsUnconfirmed);
    EXPECT_EQ(setupBack.m_bases.m_bases[kTimingSpeed].m_unit.m_text, u"k.p.h.");
    EXPECT_EQ(setupBack.m_bases.m_bases[kTimingSpeed].FindUnitIndex(), 4);
    ASSERT_EQ(dataBack.size(), 4u);
    EXPECT_EQ(dataBack.m_recordedCount, 2);
    EXPECT_EQ(dataBack[1].m_resultA.m_kind, kResultGateA);
    EXPECT_EQ(dataBack[1].m_resultA.m_firstBlock.m_picoseconds, -3);
    EXPECT_EQ(dataBack[3].m_resultA.m_kind, kResultNone);
}

TEST(CjeTimerRecords, OlderVersionsRead) {
    // A unit of version 1 has no range: it reads with 0 to 100.
    CjeTimerUnit unit;
    // Set to something other than 100 beforehand, so that the 100 expected below must come from
    // the read and not from a value left alone.
    unit.m_maximum = 5.0;
    RoundTrip(
        [](CxxArchive& ar) {
            WriteClassHeader(ar, "CjeTimerUnit", 1);
            CxxTString text(u"m/s");
            ar.Exchange(text);
            ar.WriteInt32(1);
            ar.WriteInt32(1);
            ar.WriteInt32(1);
        },
        [&](CxxArchive& ar) { unit.Serialize(ar); });
    EXPECT_EQ(unit.m_text, u"m/s");
    EXPECT_EQ(unit.m_minimum, 0.0);
    EXPECT_EQ(unit.m_maximum, 100.0);

    // Item data of version 1 stores every datum: all of them count as recorded.
    CjeTimerData data;
    RoundTrip(
        [](CxxArchive& ar) {
            // Version 1 holds one count followed by that many datums. Version 2 puts capacity,
            // size and recorded count first and stores just the recorded datums.
            WriteClassHeader(ar, "CjeTimerData", 1);
            ar.WriteInt32(2);
            CjeTimerDatum datum;
            datum.m_resultB.Init(kResultGateB);
            datum.Serialize(ar);
            datum.Serialize(ar);
        },
        [&](CxxArchive& ar) { data.Serialize(ar); });
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.m_recordedCount, 2);
    EXPECT_EQ(data[1].m_resultB.m_kind, kResultGateB);
}

// A refused read must throw before it changes anything, so the three items that were there, and
// their count, stay intact.
TEST(CjeTimerRecords, DamagedCountsAreRefusedAndLeaveTheDataAlone) {
    struct Case {
        const char* what;
        std::int32_t version, capacity, size, recorded;
    };
    for (const Case& c :
         {Case{"negative size", 2, 0, -1, 0}, Case{"negative recorded", 2, 0, 3, -1},
          Case{"recorded above size", 2, 4, 3, 4}, Case{"recorded without bytes", 2, 0, 1000, 1000},
          Case{"empty items beyond reason", 2, 0, 0x7FFFFFFF, 0},
          Case{"capacity beyond reason", 2, 0x7FFFFFFF, 0, 0},
          Case{"version 1 without bytes", 1, 0, 1000000, 0}, Case{"version 1 negative", 1, 0, -5, 0}}) {
        CjeTimerData data;
        data.resize(3);
        data.m_recordedCount = 3;
        // A flag instead of EXPECT_ANY_THROW, because one case in the table has to be read without
        // an error.
        bool threw = false;
        try {
            RoundTrip(
                [&](CxxArchive& ar) {
                    WriteClassHeader(ar, "CjeTimerData", static_cast<std::uint16_t>(c.version));
                    if (c.version >= 2) {
                        ar.WriteInt32(c.capacity);
                        ar.WriteInt32(c.size);
                        ar.WriteInt32(c.recorded);
                    } else {
                        ar.WriteInt32(c.size);
                    }
                },
                [&](CxxArchive& ar) { data.Serialize(ar); });
        } catch (...) {
            threw = true;
        }
        // A capacity is only a hint: nothing is reserved from it, so a huge one harms nothing.
        if (c.capacity == 0x7FFFFFFF) {
            EXPECT_FALSE(threw) << c.what;
            // This read succeeds with a size of 0, so it replaces the three earlier items with
            // none.
            EXPECT_TRUE(data.empty()) << c.what;
            continue;
        }
        EXPECT_TRUE(threw) << c.what;
        EXPECT_EQ(data.size(), 3u) << c.what;
        EXPECT_EQ(data.m_recordedCount, 3) << c.what;
    }

    for (std::int32_t count : {-1, 1000000}) {
        CjeTimerEventData events;
        events.resize(1);
        EXPECT_ANY_THROW(RoundTrip(
            [&](CxxArchive& ar) {
                WriteClassHeader(ar, "CjeTimerEventData", 1);
                ar.WriteInt32(count);
            },
            [&](CxxArchive& ar) { events.Serialize(ar); }))
            << count;
        EXPECT_EQ(events.size(), 1u);
    }
}

TEST(CjeTimerData, ItemsAfterTheRecordedOnesCostNoMemory) {
    // A four-byte change to a stored document once asked for 16 million empty datums of
    // 200 bytes each: 3.2 GB for items that hold nothing.
    constexpr std::int32_t kCount = 16000000;
    CjeTimerDatum first;
    first.CopyGateEntries(Result(kResultGateA, 0.25), CjeTimerMuva());
    CxxArchiveMem stored;
    stored.m_storing = true;
    WriteClassHeader(stored, "CjeTimerData", 2);
    // Capacity, size and recorded count, in that order: 16 million items are announced, but the
    // bytes of a single datum follow.
    stored.WriteInt32(kCount);
    stored.WriteInt32(kCount);
    stored.WriteInt32(1);
    first.Serialize(stored);

    // In use from the heap and from blocks mapped for large requests.
    const auto inUse = [] {
        // uordblks counts what is in use in the heap and hblkhd what is mapped separately. A very
        // large request is usually mapped, so the first number alone could miss it.
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    // Measured once the archive is filled, so its own buffer is not taken for growth caused by the
    // read.
    const std::size_t heapBefore = inUse();
    CjeTimerData data;
    stored.m_storing = false;
    stored.Seek(0);
    data.Serialize(stored);
    const std::size_t heapAfter = inUse();
    // The margin is 64 MiB, far above allocator noise and far below the 3.2 GB that real datums
    // would take.
    EXPECT_LT(heapAfter, heapBefore + (64u << 20)) << "the empty items were made";
    EXPECT_LE(data.HeldCount(), 1u);
    ASSERT_EQ(data.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(data.m_recordedCount, 1);
    CjeTimerSetup setup;
    setup.m_quantity = kTimingTime;
    EXPECT_NEAR(data.GetValue(0, kResultGateA, setup), 0.25, 1e-12);
    EXPECT_EQ(data.GetValue(kCount - 1, kResultGateA, setup), kTimingMissing);
    // Indexing an item that is not held gives an empty datum, so callers see no difference from a
    // stored one.
    EXPECT_EQ(data[kCount - 1].m_resultA.m_kind, kResultNone);

    // Written again, it is the same bytes: the count and the room come back as they were.
    CxxArchiveMem again;
    again.m_storing = true;
    data.Serialize(again);
    const auto bytes = [](const CxxArchiveMem& ar) {
        return std::vector<BYTE>(ar.GetData(), ar.GetData() + ar.GetSize());
    };
    EXPECT_EQ(bytes(again), bytes(stored));
}

TEST(CjeTimerData, AnnouncesTheRoomAVectorOfEveryItemWouldHave) {
    // The stored documents carry that room, so the datums held may be fewer than the items
    // while the files stay as they were. A vector of any element grows the same way.
    struct Step {
        const char* what;
        std::function<void(CjeTimerData&)> data;
        std::function<void(std::vector<int>&)> vector;
    };
    // The steps run in order on the same two objects, and the room left by one is the start of the
    // next. With the growth rule of libstdc++ it goes 100, 100, 130, 401, stays at 401 through the
    // deletions, the cut and the emptying, and ends at 5000.
    const Step steps[] = {
        {"room made by the document", [](CjeTimerData& d) { d.reserve(100); },
         [](auto& v) { v.reserve(100); }},
        {"items counted", [](CjeTimerData& d) { d.Resize(60); }, [](auto& v) { v.resize(60); }},
        {"more items than room", [](CjeTimerData& d) { d.Resize(130); }, [](auto& v) { v.resize(130); }},
        {"a datum past the end", [](CjeTimerData& d) { d.SetDatum(400, CjeTimerDatum()); },
         [](auto& v) { v.resize(401); }},
        {"deleted in the middle", [](CjeTimerData& d) { d.DeleteAt(7); },
         [](auto& v) { v.erase(v.begin() + 7); }},
        {"the first ones dropped", [](CjeTimerData& d) { d.DeleteFront(50); },
         [](auto& v) { v.erase(v.begin(), v.begin() + 50); }},
        {"cut", [](CjeTimerData& d) { d.Resize(10); }, [](auto& v) { v.resize(10); }},
        {"emptied", [](CjeTimerData& d) { d.Empty(); }, [](auto& v) { v.clear(); }},
        {"grown by one", [](CjeTimerData& d) { d.Resize(1); }, [](auto& v) { v.resize(1); }},
        {"grown far", [](CjeTimerData& d) { d.Resize(5000); }, [](auto& v) { v.resize(5000); }},
    };
    CjeTimerData data;
    std::vector<int> vector;
    for (const Step& step : steps) {
        step.data(data);
        step.vector(vector);
        EXPECT_EQ(data.size(), vector.size()) << step.what;
        EXPECT_EQ(data.capacity(), vector.capacity()) << step.what;
    }
    // Nothing but the one datum set was ever held.
    EXPECT_LE(data.HeldCount(), 1u);
}
