/*
 * Timer events, timer set-ups, recordings and input vectors are stored into an in-memory archive
 * and loaded back, then compared field by field. RoundTrip carries both directions through one
 * CxxArchiveMem. Counts that cannot be right are written by hand behind a genuine class header, so
 * the loader meets them where it would in a damaged archive. The older recording format is made by
 * storing a current recording and patching its bytes.
 */
#include "core/CxxArchiveMem.h"
#include "engine/records/CjdInput.h"
#include "engine/records/CjdRemote.h"
#include "engine/records/CjdTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {
// Both callbacks share one archive, so `read` must take the objects in the order `write` put them.
// Without the Seek the load would start at the end of the stored bytes.
void RoundTrip(const std::function<void(CxxArchive&)>& write, const std::function<void(CxxArchive&)>& read) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    write(ar);
    ar.m_storing = false;
    ar.Seek(0);
    read(ar);
}
} // namespace

TEST(CjdTimer, SecondsKeepTheirSubSecondDigits) {
    struct Case {
        std::int64_t picoseconds;
        double seconds;
    };
    // Near 86400 doubles lie about 1.5e-11 apart, so one picosecond more than a day is below what
    // the result can show; EXPECT_DOUBLE_EQ accepts 4 such steps. The -1 case shows that a lone
    // negative picosecond is not rounded to zero.
    for (const Case& c : {Case{1500000000000LL, 1.5}, Case{-1, -1e-12}, Case{0, 0.0},
                          Case{86400LL * 1000000000000LL + 1, 86400.000000000001}}) {
        EXPECT_DOUBLE_EQ(CjdTimerTime(c.picoseconds).GetSeconds(), c.seconds) << c.picoseconds;
    }
}

TEST(CjdTimer, AccumulateReportsChangedGatesAndCarriesIntoTheHighWord) {
    CjdTimerEvent event;
    event.m_bits = 1;
    event.m_time.m_picoseconds = 0xFFFFFFFFLL;
    EXPECT_EQ(event.Accumulate(1, 1), 0);
    EXPECT_EQ(event.m_time.m_picoseconds, 0x100000000LL);
    // The answer is the old gates xor the new ones: 1 to 2 changes both bits, giving 3, while the
    // repeated 1 above gave 0. The delta is added to the time in either case.
    EXPECT_EQ(event.Accumulate(2, 5), 3);
    EXPECT_EQ(event.m_bits, 2);
    EXPECT_EQ(event.m_time.m_picoseconds, 0x100000005LL);

    // The raw event as command 129 leaves it in the session record.
    FaceSessionRecord record;
    std::memset(&record, 0, sizeof record);
    record.timerBits = 3;
    record.timerDelta = 1000;
    EXPECT_EQ(event.Accumulate(record), 1);
    EXPECT_EQ(event.m_time.m_picoseconds, 0x100000005LL + 1000);
}

TEST(CjdTimer, EventsAndSetUpRoundTripAndDamagedCountsAreRefused) {
    CjdTimerEventV events;
    events.resize(2);
    events[1].m_bits = 2;
    events[1].m_time.m_picoseconds = -7;
    CjdTimerSetup setup;
    setup.m_values[4] = 2.5;
    CjdTimerEventV eventsBack;
    CjdTimerSetup setupBack;
    RoundTrip(
        [&](CxxArchive& ar) {
            events.Serialize(ar);
            setup.Serialize(ar);
        },
        [&](CxxArchive& ar) {
            eventsBack.Serialize(ar);
            setupBack.Serialize(ar);
        });
    ASSERT_EQ(eventsBack.size(), 2u);
    EXPECT_EQ(eventsBack[1].m_bits, 2);
    EXPECT_EQ(eventsBack[1].m_time.m_picoseconds, -7);
    // The test sets neither word, so 6 and 5 come from the set-up class itself.
    EXPECT_EQ(setupBack.m_words[0], 6);
    EXPECT_EQ(setupBack.m_words[1], 5);
    EXPECT_EQ(setupBack.m_values[4], 2.5);

    // Nothing follows the count, so -1 fails by its sign and 1000000 for lack of bytes. The vector
    // must still be empty after the throw.
    for (std::int32_t count : {-1, 1000000}) {
        CxxArchiveMem ar;
        ar.m_storing = true;
        ar.SerializeClass(CjdTimerEventV::Creator());
        ar.WriteInt32(count);
        ar.m_storing = false;
        ar.Seek(0);
        CjdTimerEventV read;
        EXPECT_ANY_THROW(read.Serialize(ar)) << count;
        EXPECT_TRUE(read.empty());
    }
}

TEST(CjdRemote, RecordingsRoundTripAndVersionOneReadsWithoutEvents) {
    CjdRemote remote;
    remote.m_count = 4;
    for (int i = 0; i < 8; ++i)
        remote.m_flags[i] = true;
    remote.m_events.resize(3);
    CjdRemote back;
    // Filled beforehand, so that a load which left old inputs standing would show.
    back.m_inputs.resize(2);
    RoundTrip([&](CxxArchive& ar) { remote.Serialize(ar); }, [&](CxxArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_count, 4);
    EXPECT_TRUE(back.m_flags[7]);
    EXPECT_EQ(back.m_events.size(), 3u);
    // No inputs were stored, so none are left.
    EXPECT_TRUE(back.m_inputs.empty());

    // Version 1: the parts up to the SID document, then the count and six flags.
    CxxArchiveMem ar;
    ar.m_storing = true;
    {
        // The class header as the archive writes it, with the version put back to 1.
        CxxArchiveMem header;
        header.m_storing = true;
        CjdRemote plain;
        plain.m_events.resize(2);
        plain.Serialize(header);
        std::vector<BYTE> bytes(header.GetData(), header.GetData() + header.GetSize());
        // The search covers the 9 letters without the closing zero, as the archive puts a length
        // before the name instead.
        const char name[] = "CjdRemote";
        auto at = std::search(bytes.begin(), bytes.end(), name, name + 9);
        ASSERT_NE(at, bytes.end());
        // The schema word stands just before the name's length word.
        const std::size_t schema = static_cast<std::size_t>(at - bytes.begin()) - 4;
        // The low byte of the schema comes first; checking it for 2 proves the offset before the
        // byte is overwritten.
        ASSERT_EQ(bytes[schema], 2);
        bytes[schema] = 1;
        // Cut the version-2 tail (events, set-up, count, eight flags) and put a version-1 one.
        CxxArchiveMem tail;
        tail.m_storing = true;
        plain.m_events.Serialize(tail);
        plain.m_timerSetup.Serialize(tail);
        // The tail's length is measured by storing its two objects alone, then adding 4 bytes of
        // count and 8 one-byte flags.
        const std::size_t v2Tail = tail.GetSize() + 4 + 8;
        bytes.resize(bytes.size() - v2Tail);
        const std::int32_t count = 9;
        const BYTE* c = reinterpret_cast<const BYTE*>(&count);
        bytes.insert(bytes.end(), c, c + 4);
        for (int i = 0; i < 6; ++i)
            bytes.push_back(1);
        ar.WriteOrFail(bytes.data(), 1, bytes.size());
    }
    ar.m_storing = false;
    ar.Seek(0);
    CjdRemote old;
    // Version 1 holds neither these two flags nor events; set here, they prove that loading resets
    // what the old format lacks.
    old.m_flags[6] = true;
    old.m_flags[7] = true;
    old.m_events.resize(5);
    old.Serialize(ar);
    EXPECT_EQ(old.m_count, 9);
    EXPECT_TRUE(old.m_flags[5]);
    EXPECT_FALSE(old.m_flags[6]);
    EXPECT_FALSE(old.m_flags[7]);
    EXPECT_TRUE(old.m_events.empty());
}

TEST(CjdInput, PlainInputsAndVectorsKeepTheirRecordsAndRefuseDamagedCounts) {
    CjdInputV inputs;
    inputs.resize(2);
    inputs[1].SetNumber(5);
    inputs[1].SetReadingParts(12, 0.25, 3.5);
    CjdInputV back;
    RoundTrip([&](CxxArchive& ar) { inputs.Serialize(ar); }, [&](CxxArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].GetNumber(), 5);
    EXPECT_EQ(back[1].GetRaw(), 12);
    EXPECT_EQ(back[1].GetValue(), 3.5);

    // Two counts follow the class header. A negative in either place is refused, and so is 5000
    // with no records behind it.
    for (auto counts : {std::pair{0, -1}, std::pair{-1, 0}, std::pair{0, 5000}}) {
        CxxArchiveMem ar;
        ar.m_storing = true;
        ar.SerializeClass(CjdInputV::Creator());
        ar.WriteInt32(counts.first);
        ar.WriteInt32(counts.second);
        ar.m_storing = false;
        ar.Seek(0);
        CjdInputV read;
        EXPECT_ANY_THROW(read.Serialize(ar)) << counts.first << " " << counts.second;
    }
}
