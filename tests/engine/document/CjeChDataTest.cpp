/*
 * Checks the channel data stores, the block extremes kept for them and the vector they are built
 * on. Most store tests build a byte record by hand or with Write, load it through Read or Load,
 * and compare both the bytes and the values, so the layout on disk is pinned as well as the round
 * trip. A newer record holds three heads, room, size and number of stored values, and leaves
 * trailing missing values to be refilled on reading; the first layout holds one count and every
 * value. The remaining tests compare results with a plain reference: a straight scan for block
 * spans, and std::vector for the room a store reports.
 */
#include "engine/document/channels/CjeChData.h"
#include "engine/document/channels/CjeBlockExtremes.h"

#include "core/CxxArchiveMFC.h"
#include "platform/system/CArchive.h"
#include "platform/system/CFile.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/document/ChannelArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace cje_ch_data_test {

namespace {

using namespace channel_bytes;

// The mark a real store holds for a missing value. The tests also use -999999.9, the failed mark,
// which counts as missing at the end of a store but keeps its own value inside one.
constexpr double m = -999999.0;

// Takes the store by non-const reference because the same Serialize both saves and loads;
// m_storing, set before the call, picks the direction.
template <class Store>
Bytes Write(Store& store) {
    CxxArchiveMem ar;
    ar.m_storing = true;
    store.Serialize(ar);
    return Stored(ar);
}

// Besides loading, this checks that the store consumed its record to the last byte. A reader that
// stopped short or ran on would misplace whatever follows it in a document.
template <class Store>
void Read(const Bytes& bytes, Store& store) {
    CxxArchiveMem ar;
    LoadInto(ar, bytes);
    store.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

// Builds only the header and the three heads; the caller appends the stored values. The counts are
// signed so that tests can pass impossible ones: -1 goes out as the bytes of 0xFFFFFFFF.
Bytes RealHeads(std::int32_t capacity, std::int32_t size, std::int32_t stored, int version = 2) {
    Bytes b;
    Header(b, version, "CjeChDataReal");
    Put32(b, static_cast<std::uint32_t>(capacity));
    Put32(b, static_cast<std::uint32_t>(size));
    Put32(b, static_cast<std::uint32_t>(stored));
    return b;
}

TEST(CjeChData, StoreOperationsKeepTheMissingValueInPlace) {
    CjeChDataReal v;
    // Compact keeps the values at even places, 0, 2 and 4, moves them to the front and fills the
    // freed end with the missing value. The size stays 5.
    v.assign({0, 1, 2, 3, 4});
    v.Compact();
    EXPECT_EQ(v, (std::vector<double>{0, 2, 4, m, m}));

    v.assign({0, 1, 2, 3});
    // Unlike Compact, DropFirst shortens the store: two of four values go and the size becomes 2.
    // A count below zero or above the size changes nothing.
    v.DropFirst(2);
    EXPECT_EQ(v, (std::vector<double>{2, 3}));
    v.DropFirst(3); // more than it holds: nothing
    v.DropFirst(-1);
    EXPECT_EQ(v, (std::vector<double>{2, 3}));

    v.assign({1, 2, 3});
    // Index 3 is one past the end and -1 lies before the start, so both calls are ignored; only
    // index 1 removes a value.
    v.RemoveAt(3);
    v.RemoveAt(-1);
    v.RemoveAt(1);
    EXPECT_EQ(v, (std::vector<double>{1, 3}));

    v.assign({1, 2, 3});
    // A negative start counts as the beginning, so every value is cleared, while the size is kept.
    v.ClearFrom(-5);
    EXPECT_EQ(v, (std::vector<double>{m, m, m}));

    v.assign({1, 2});
    // Reading outside the store gives the missing value, and writing outside it is ignored: Set(2,
    // 7) on two values does not append.
    EXPECT_EQ(v.Get(-1), m);
    EXPECT_EQ(v.Get(2), m);
    v.Set(2, 7);
    v.Set(-1, 7);
    EXPECT_EQ(v, (std::vector<double>{1, 2}));

    // With no value or a single one there is nothing to drop, and the only value must not be
    // overwritten by the fill of the end.
    for (std::size_t n : {0u, 1u}) {
        CjeChDataTick ticks;
        ticks.assign(n, 5);
        ticks.Compact();
        EXPECT_EQ(ticks.size(), n);
        if (n) {
            EXPECT_EQ(ticks[0], 5);
        }
    }
    // Each element type has its own missing value; for texts it is the empty string, which fills
    // the place freed here.
    CjeChDataString texts;
    texts.assign({u"a", u"b", u"c"});
    texts.Compact();
    EXPECT_EQ(texts, (std::vector<CxxTString>{u"a", u"c", u""}));
}

TEST(CjeChData, RealStoreLeavesTrailingSentinelsUnwritten) {
    // The stored count is the size less the run of marks at the end. Size 5 with three trailing
    // marks stores 2 values, and the reader refills the other three from the size head. A failed
    // mark in that run is cut as well, so {1, -999999.9} comes back as {1, m}.
    struct Case {
        const char* what;
        std::vector<double> values;
        std::int32_t stored;
        std::vector<double> readBack;
    } cases[] = {
        {"missing at the end", {1, 2, m, m, m}, 2, {1, 2, m, m, m}},
        {"a failed value at the end reads back missing", {1, -999999.9}, 1, {1, m}},
        {"a sentinel inside is kept", {m, 3, -999999.9, 4}, 4, {m, 3, -999999.9, 4}},
        {"nothing but missing", {m, m}, 0, {m, m}},
        {"empty", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CjeChDataReal v;
        // Room for 8 with at most 5 values makes capacity and size differ, so a writer that put
        // the size in the first head would be caught.
        v.reserve(8);
        v.assign(c.values.begin(), c.values.end());
        Bytes expected = RealHeads(static_cast<std::int32_t>(v.capacity()),
                                   static_cast<std::int32_t>(c.values.size()), c.stored);
        for (std::int32_t i = 0; i < c.stored; ++i)
            PutDouble(expected, c.values[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Write(v), expected);
        CjeChDataReal back;
        // The store starts with seven nines, more than any case holds, so a value that survives
        // the read shows up in the comparison.
        back.assign({9, 9, 9, 9, 9, 9, 9});
        Read(expected, back);
        EXPECT_EQ(back, c.readBack);
    }
}

TEST(CjeChData, RealStoreReadsTheFirstLayout) {
    // The first layout has one count and then every value, the missing ones included, with no
    // heads for room or stored values.
    Bytes b;
    Header(b, 1, "CjeChDataReal");
    Put32(b, 3);
    for (double v : {1.5, m, 2.5})
        PutDouble(b, v);
    CjeChDataReal v;
    Read(b, v);
    EXPECT_EQ(v, (std::vector<double>{1.5, m, 2.5}));
}

TEST(CjeChData, SavingWithDataWritesOnlyTheIncludedItems) {
    CjeChDataReal v;
    v.assign({1, 2, 3, 4, m});
    // An item left out is written as missing if an included value follows it, and not at all
    // otherwise. For the middle case items 1 and 2 give {m, 2, 3}: item 0 becomes a mark to hold
    // its place, and items 3 and 4 fall off the end. In the last case item 4 is included but
    // missing itself, so only item 0 is stored.
    struct Case {
        const char* what;
        std::function<bool(int)> test;
        std::vector<double> written;
    } cases[] = {
        {"no item included", [](int) { return false; }, {}},
        {"every item", [](int) { return true; }, {1, 2, 3, 4}},
        {"the middle", [](int item) { return item == 1 || item == 2; }, {m, 2, 3}},
        {"the missing last item", [](int item) { return item == 0 || item == 4; }, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CxxArchiveMem ar;
        ar.m_storing = true;
        v.SerializeWithData(ar, c.test);
        // The size head remains 5 whatever the test function lets through, so the loaded store
        // keeps its item count and its indices.
        Bytes expected = RealHeads(static_cast<std::int32_t>(v.capacity()), 5,
                                   static_cast<std::int32_t>(c.written.size()));
        for (double x : c.written)
            PutDouble(expected, x);
        EXPECT_EQ(Stored(ar), expected);
        CjeChDataReal back;
        Read(expected, back);
        ASSERT_EQ(back.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(back[i], i < c.written.size() ? c.written[i] : m) << i;
    }
}

TEST(CjeChData, OtherStoresRoundTripInTheirOwnForms) {
    CjeChDataTick ticks;
    // INT32_MIN is the missing tick. The one between 7 and 9 must be stored, while the two at the
    // end are cut, which leaves three stored ticks.
    ticks.assign({7, INT32_MIN, 9, INT32_MIN, INT32_MIN});
    Bytes b = Write(ticks);
    // The header is 4 bytes plus the 13 letters of the class name, so the whole record is 4 + 13 +
    // 12 + 12 = 41 bytes.
    EXPECT_EQ(b.size(), 4 + 13 + 12 + 3 * 4u); // header, three heads, three ticks
    CjeChDataTick ticksBack;
    Read(b, ticksBack);
    EXPECT_EQ(ticksBack, ticks);

    CjeChDataString texts;
    // The empty text between x and yz has to be written to keep yz at index 2; the two at the end
    // come back whether or not they are stored.
    texts.assign({u"x", u"", u"yz", u"", u""});
    CjeChDataString textsBack;
    Read(Write(texts), textsBack);
    EXPECT_EQ(textsBack, texts);

    CjeChDataByte flags;
    flags.assign({1, 0, 2});
    CjeChDataByte flagsBack;
    Read(Write(flags), flagsBack);
    EXPECT_EQ(flagsBack, flags);

    CjeChDataItem items;
    items.assign({3, INT32_MIN, -4});
    CjeChDataItem itemsBack;
    Read(Write(items), itemsBack);
    EXPECT_EQ(itemsBack, items);

    // The first forms store every element.
    Bytes oldTicks;
    Header(oldTicks, 1, "CjeChDataTick");
    Put32(oldTicks, 2);
    Put32(oldTicks, 11);
    // The bit pattern of INT32_MIN, the missing tick, written out because the first form does not
    // cut the end.
    Put32(oldTicks, 0x80000000u);
    CjeChDataTick oldBack;
    Read(oldTicks, oldBack);
    EXPECT_EQ(oldBack, (std::vector<std::int32_t>{11, INT32_MIN}));

    Bytes oldTexts;
    Header(oldTexts, 1, "CjeChDataString");
    Put32(oldTexts, 2);
    PutText(oldTexts, u"p");
    PutText(oldTexts, u"");
    CjeChDataString oldTextsBack;
    Read(oldTexts, oldTextsBack);
    EXPECT_EQ(oldTextsBack, (std::vector<CxxTString>{u"p", u""}));
}

TEST(CjeChData, HostileCountsAreRefusedWithoutALargeAllocation) {
    // Each record has heads that contradict each other or promise more than follows. A capacity of
    // INT32_MIN has the bits of 2^31, one more than a signed 32-bit count can hold. The last case
    // stores nothing yet asks for 2^31 - 1 doubles, about 16 GB, so comparing the stored count
    // with the bytes left is not enough to refuse it.
    struct Case {
        const char* what;
        Bytes bytes;
    } refused[] = {
        {"n above size", RealHeads(4, 1, 2)},
        {"a negative size", RealHeads(4, -1, 0)},
        {"a negative n", RealHeads(4, 2, -1)},
        {"a capacity of 2^31", RealHeads(INT32_MIN, 1, 0)},
        {"more values claimed than bytes follow", RealHeads(4, 1000000, 1000000)},
        {"a huge size of missing values", RealHeads(0, INT32_MAX, 0)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CjeChDataReal v;
        // The store holds values beforehand so that the test can tell a read that failed early
        // from one that had already cleared or resized it.
        v.assign({1, 2});
        CxxArchiveMem ar;
        LoadInto(ar, c.bytes);
        EXPECT_ANY_THROW(v.Serialize(ar));
        EXPECT_EQ(v, (std::vector<double>{1, 2})) << "a refused read leaves the store as it was";
    }

    // A capacity is only a hint: never allocated beyond what is read.
    Bytes hint = RealHeads(INT32_MAX, 2, 1);
    PutDouble(hint, 5);
    CjeChDataReal v;
    Read(hint, v);
    EXPECT_EQ(v, (std::vector<double>{5, m}));
    // The bound is loose on purpose: the exact room is left to the reader, as long as it follows
    // the two values and not the head.
    EXPECT_LT(v.capacity(), 1000u);

    // All three heads agree with each other here, so only the lack of any bytes after them gives
    // the record away.
    Bytes texts;
    Header(texts, 2, "CjeChDataString");
    Put32(texts, 0x7FFFFFFF);
    Put32(texts, 0x7FFFFFFF);
    Put32(texts, 0x7FFFFFFF);
    CjeChDataString s;
    CxxArchiveMem ar;
    LoadInto(ar, texts);
    EXPECT_ANY_THROW(s.Serialize(ar));

    Bytes items;
    Header(items, 1, "CjeChDataItem");
    // 2^30 items at four bytes each come to 2^32 bytes, a product that wraps to 0 in 32 bits, so a
    // length check done in that width would let the count through.
    Put32(items, 0x40000000);
    CjeChDataItem i;
    CxxArchiveMem ar2;
    LoadInto(ar2, items);
    EXPECT_ANY_THROW(i.Serialize(ar2));
}

} // namespace

// A recording's store of many megabytes is read into room taken in huge pages: every value,
// the missing ones at its end included, comes back as it was, and a store read over it
// leaves nothing of the old one behind.
TEST(CjeChData, LargeRealStoresReadBackExactly) {
    constexpr std::size_t kCount = 700000; // 5.6 MB
    CjeChDataReal store;
    store.resize(kCount);
    // Powers of two from -20 to 19 spread the values over many magnitudes, and ldexp by itself
    // alters only the exponent. Every thousandth value, from index 7 on, is a mark inside the
    // store.
    for (std::size_t i = 0; i < kCount; ++i)
        store[i] = i % 1000 == 7 ? m : std::ldexp(static_cast<double>(i), static_cast<int>(i % 40) - 20);
    // These last 50 marks are not in the record, so the reader has to fill them in itself.
    for (std::size_t i = kCount - 50; i < kCount; ++i)
        store[i] = m;
    const Bytes bytes = Write(store);
    CjeChDataReal back;
    // Three elements longer than the record and filled with 1.5, so an old value left at the end
    // or in the refilled marks makes the comparison fail.
    back.resize(kCount + 3, 1.5);
    Read(bytes, back);
    EXPECT_TRUE(back == store);

    // A recording goes on into the store it read: the store grows past its room and keeps
    // every value it held.
    const std::size_t room = back.capacity();
    // Runs until the size is one past the old room, which forces at least one regrowth of the
    // block.
    while (back.size() <= room)
        back.push_back(0.25);
    EXPECT_GT(back.capacity(), room);
    EXPECT_TRUE(std::equal(store.begin(), store.end(), back.begin()));
    EXPECT_EQ(back.back(), 0.25);
}

// The block extremes a long store's first drawing needs are taken piece by piece as it is
// read: they are the ones read afresh from the loaded store, whatever the marks, NaNs and
// missing end, in either layout.
TEST(CjeChData, ExtremesTakenWhileLoadingAreTheLoadedStores) {
    constexpr std::size_t B = CjeBlockExtremes::kBlock;
    // Builds n values whose swing grows with the index, so that neighbouring blocks tend to have
    // different extremes. Marks, failed marks and NaNs are strewn at periods of 977, 1501 and
    // 2003, and the last missingEnd places are then overwritten with marks.
    const auto series = [](std::size_t n, std::size_t missingEnd) {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = i % 977 == 5     ? m
                   : i % 1501 == 9  ? -999999.9
                   : i % 2003 == 11 ? std::nan("")
                                    : std::sin(0.001 * i) * i;
        std::fill(v.end() - static_cast<std::ptrdiff_t>(missingEnd), v.end(), m);
        return v;
    };
    struct Case {
        const char* what;
        std::vector<double> values;
        int version;
    } cases[] = {
        {"many pieces, blocks whole", series(64 * 1024 + 3 * B, 0), 2},
        {"a missing end over several blocks from within one", series(100000, 3 * B + 17), 2},
        {"a missing end from a block's start", series(40 * B, 7 * B), 2},
        {"nothing but missing", std::vector<double>(5 * B + 3, m), 2},
        {"a short store", series(B - 1, 0), 2},
        {"empty", {}, 2},
        {"the first layout", series(70000, 2 * B), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CjeChDataReal store;
        store.assign(c.values.begin(), c.values.end());
        Bytes bytes;
        // Write produces only the newer layout, so a first-layout record has to be put together by
        // hand.
        if (c.version == 1) {
            Header(bytes, 1, "CjeChDataReal");
            Put32(bytes, static_cast<std::uint32_t>(c.values.size()));
            for (double v : c.values)
                PutDouble(bytes, v);
        } else {
            bytes = Write(store);
        }
        CxxArchiveMem ar;
        LoadInto(ar, bytes);
        CjeChDataReal back;
        CjeBlockExtremes taken;
        std::size_t read = 0;
        // Each call passes the start of the store, the number of values read so far and the number
        // the record holds. The count is a running total and must rise from call to call, or Take
        // would be given the same values again.
        back.Load(ar, [&](const double* values, std::size_t count, std::size_t stored) {
            EXPECT_GT(count, read);
            taken.Take(values, count, stored);
            read = count;
        });
        // Marks cut from the end of the record are never reported to the callback, so the range
        // from read to the full size is added here. When nothing was stored, read is still 0 and
        // the whole store is that range.
        taken.TakeMissingEnd(back.data(), read, back.size());
        ASSERT_EQ(back.size(), c.values.size());
        CjeBlockExtremes fresh;
        // Both objects answer for the same loaded data, one having seen nothing before and the
        // other fed during loading, so a difference points at the pieces taken on the way.
        const std::vector<CjeValueSpan> want = fresh.Update(back.data(), back.size());
        const std::vector<CjeValueSpan> got = taken.Update(back.data(), back.size());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t b = 0; b < want.size(); ++b) {
            EXPECT_EQ(got[b].low, want[b].low) << b;
            EXPECT_EQ(got[b].high, want[b].high) << b;
            EXPECT_EQ(got[b].sentinel, want[b].sentinel) << b;
            EXPECT_EQ(got[b].nan, want[b].nan) << b;
            EXPECT_EQ(got[b].failed, want[b].failed) << b;
        }
    }
}

// Long stores read from a file through the archive's read-ahead, as a document is opened:
// a few odd bytes before each leave the read-ahead ending anywhere in a store, mid-value
// too, and every value comes back, each piece as it is told, in rising counts up to the
// whole store.
TEST(CjeChData, LongStoresReadFromAFileComeBackExactly) {
    TempDir dir;
    const std::string path = dir.file("stores.bin");
    // Three sizes are long enough to arrive in pieces, two of them odd, and the 5 checks that a
    // short store after long ones still starts at the right byte.
    const std::size_t sizes[] = {300001, 131072, 262147, 5};
    std::vector<CjeChDataReal> stores;
    for (std::size_t s = 0; s < std::size(sizes); ++s) {
        CjeChDataReal store;
        store.resize(sizes[s]);
        // The values are whole numbers from -7 upwards, exact in a double, and can never equal a
        // mark. So no end is cut, and the stored count told to the callback must be the full size.
        for (std::size_t i = 0; i < sizes[s]; ++i)
            store[i] = std::ldexp(static_cast<double>(i * 2654435761u % 1000003), static_cast<int>(s)) - 7.0;
        stores.push_back(std::move(store));
    }
    {
        CFile file(Utf8ToUtf16(path), CFile::modeCreate | CFile::modeWrite);
        CArchive car(&file, CArchive::store);
        CxxArchiveMFC ar(car);
        for (std::size_t s = 0; s < stores.size(); ++s) {
            // Store s is preceded by s % 3 + 1 bytes, that is 1, 2, 3 and 1. The loading loop has
            // to read the same number, or every later store is out of step.
            for (std::size_t k = 0; k <= s % 3; ++k)
                ar.WriteByte(static_cast<std::uint8_t>(k));
            stores[s].Serialize(ar);
        }
        // Closing the archive flushes what it still buffers, and the end of the block closes the
        // file, both before it is opened for reading.
        car.Close();
    }
    CFile file(Utf8ToUtf16(path), CFile::modeRead);
    CArchive car(&file, CArchive::load);
    CxxArchiveMFC ar(car);
    for (std::size_t s = 0; s < stores.size(); ++s) {
        SCOPED_TRACE(s);
        for (std::size_t k = 0; k <= s % 3; ++k)
            EXPECT_EQ(ar.ReadByte(), k);
        CjeChDataReal back;
        std::size_t told = 0;
        back.Load(ar, [&](const double* values, std::size_t count, std::size_t stored) {
            // A failed ASSERT leaves only this callback, not the test; told then keeps its old
            // value.
            ASSERT_GT(count, told);
            EXPECT_EQ(stored, sizes[s]);
            // Only the part added since the last call is compared; values points at the start of
            // the store, hence the offset by told.
            EXPECT_TRUE(std::equal(values + told, values + count, stores[s].begin() + told));
            told = count;
        });
        EXPECT_EQ(told, sizes[s]);
        EXPECT_TRUE(back == stores[s]);
    }
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

// A block's span is the least and greatest of its values that are neither marks nor NaN,
// whatever lies beside them: a NaN next to the least or the greatest value, at any place
// in a run of eight, marks of both kinds, infinities, and blocks of every short length.
TEST(CjeBlockExtremes, SpansAreTheExtremesOfTheValuesThatAreNoMarks) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // The reference reading, one value at a time. The span starts inverted, low at plus infinity
    // and high at minus infinity, so a block without a real value keeps low above high.
    const auto plain = [](const std::vector<double>& v) {
        CjeValueSpan s{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       false, false};
        // Marks are tested first because they are ordinary numbers and would otherwise become the
        // least value. Both kinds set sentinel, and only the failed one sets failed. On a tie
        // std::min and std::max return their first argument, so the earlier of two zeros stays.
        for (double x : v) {
            if (IsMissing(x))
                s.sentinel = true, s.failed |= IsFailed(x);
            else if (std::isnan(x))
                s.nan = true;
            else
                s.low = std::min(s.low, x), s.high = std::max(s.high, x);
        }
        return s;
    };
    std::vector<std::vector<double>> blocks;
    // The lengths lie on both sides of 4, 8 and 16, so whole runs, leftovers and blocks shorter
    // than a run are all read.
    for (std::size_t n : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 256}) {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = std::sin(1.7 * static_cast<double>(i)) * 100;
        blocks.push_back(v);
        // The least and the greatest value, each with a NaN at every other place.
        for (std::size_t at = 0; at < std::min<std::size_t>(n, 16); ++at)
            for (std::size_t other = 0; other < std::min<std::size_t>(n, 16); ++other) {
                if (at == other)
                    continue;
                std::vector<double> w = v;
                // The other values lie between -100 and 100, so -500 at an odd place is surely the
                // least and 700 at an even one the greatest.
                w[at] = at % 2 ? -500.0 : 700.0;
                w[other] = nan;
                blocks.push_back(w);
            }
        // From three values on, the places written below are distinct: with two, n - 2 would be 0
        // and the infinities would overwrite each other.
        if (n > 2) {
            std::vector<double> marks = v;
            marks[1] = kMissingValue;
            marks[n - 1] = kFailedValue;
            blocks.push_back(marks);
            // Nothing but marks, one failed among them.
            std::vector<double> unrecorded(n, kMissingValue);
            unrecorded[n / 2] = kFailedValue;
            blocks.push_back(unrecorded);
            // Zeros of both signs as the least value, and as the greatest: the first is
            // the extreme, as a plain reading keeps it.
            for (const double first : {0.0, -0.0}) {
                // Both zeros compare equal to 0, so the sign bit decides: 0.0 is set among fives,
                // where zeros are the least value, and -0.0 among minus fives, where they are the
                // greatest. The opposite zero follows at place 4, or at the last place of a
                // shorter block.
                std::vector<double> zeros(n, first == 0 && !std::signbit(first) ? 5.0 : -5.0);
                zeros[0] = first;
                zeros[std::min<std::size_t>(n - 1, 4)] = -first;
                blocks.push_back(zeros);
            }
            std::vector<double> infinite = v;
            // Infinities are real values, not marks, and must come out as the extremes.
            infinite[0] = -inf;
            infinite[n - 2] = inf;
            blocks.push_back(infinite);
        }
        blocks.push_back(std::vector<double>(n, kMissingValue));
        blocks.push_back(std::vector<double>(n, kFailedValue));
        blocks.push_back(std::vector<double>(n, nan));
    }
    for (const std::vector<double>& v : blocks) {
        const CjeValueSpan want = plain(v), got = CjeValueSpan::Of(v.data(), v.size());
        SCOPED_TRACE(testing::PrintToString(v));
        EXPECT_EQ(got.HasReal(), want.HasReal());
        // Without a real value low and high carry no meaning and are not compared. With one, the
        // signs are checked separately, since 0.0 == -0.0 would hide the wrong zero.
        if (want.HasReal()) {
            EXPECT_EQ(got.low, want.low);
            EXPECT_EQ(got.high, want.high);
            EXPECT_EQ(std::signbit(got.low), std::signbit(want.low));
            EXPECT_EQ(std::signbit(got.high), std::signbit(want.high));
        }
        EXPECT_EQ(got.sentinel, want.sentinel);
        EXPECT_EQ(got.nan, want.nan);
        EXPECT_EQ(got.failed, want.failed);
    }
}

// The stores write their room into the document, so their vector must give the room
// std::vector gives after the same steps, and keep every value while its block grows from
// the heap into mapped pages, is moved as pages and shrinks back.
TEST(CjeChData, StoreVectorRoomFollowsTheStandardVector) {
    using Step = void (*)(std::vector<double>&, CjeChVector<double>&);
    // The steps run in this order on one pair of vectors, each starting from the size and room the
    // last one left, so moving or adding a step changes what the later ones exercise. The push of
    // an own element, for example, follows shrink to fit: with no spare room the block is replaced
    // while the argument still refers into the old one.
    const struct {
        const char* what;
        Step step;
    } steps[] = {
        {"push into nothing", [](auto& a, auto& b) { a.push_back(1), b.push_back(1); }},
        {"push past the room",
         [](auto& a, auto& b) {
             for (int i = 0; i < 37; ++i)
                 a.push_back(i), b.push_back(i);
         }},
        {"resize up by a little",
         [](auto& a, auto& b) { a.resize(a.size() + 3, 2.5), b.resize(b.size() + 3, 2.5); }},
        {"resize up by a lot", [](auto& a, auto& b) { a.resize(1000, 7), b.resize(1000, 7); }},
        {"reserve", [](auto& a, auto& b) { a.reserve(1500), b.reserve(1500); }},
        {"reserve less", [](auto& a, auto& b) { a.reserve(10), b.reserve(10); }},
        {"insert one at the front", [](auto& a, auto& b) { a.insert(a.begin(), 9), b.insert(b.begin(), 9); }},
        {"insert many in the middle",
         [](auto& a, auto& b) { a.insert(a.begin() + 5, 2000, 4.0), b.insert(b.begin() + 5, 2000, 4.0); }},
        {"erase a range",
         [](auto& a, auto& b) {
             a.erase(a.begin() + 2, a.begin() + 900), b.erase(b.begin() + 2, b.begin() + 900);
         }},
        {"shrink to fit", [](auto& a, auto& b) { a.shrink_to_fit(), b.shrink_to_fit(); }},
        {"push its own element", [](auto& a, auto& b) { a.push_back(a[3]), b.push_back(b[3]); }},
        {"assign more than the room", [](auto& a, auto& b) { a.assign(5000, 3.0), b.assign(5000, 3.0); }},
        {"assign less", [](auto& a, auto& b) { a.assign(12, 8.0), b.assign(12, 8.0); }},
        {"copy", [](auto& a, auto& b) { a = std::vector<double>(a), b = CjeChVector<double>(b); }},
        {"grow into mapped pages", [](auto& a, auto& b) { a.resize(300000, 6.0), b.resize(300000, 6.0); }},
        {"grow as mapped pages",
         [](auto& a, auto& b) {
             // Goes from 300000 values to 700000, 2.4 MB to 5.6 MB, through repeated regrowth of
             // an already large block.
             for (int i = 0; i < 400000; ++i)
                 a.push_back(i), b.push_back(i);
         }},
        {"grow for a reader past the room",
         [](auto& a, auto& b) {
             // What a reader writes into the grown elements stands where resize's fill would.
             const std::size_t at = a.size();
             // The standard vector fills the new elements before they are overwritten.
             // GrowForOverwrite returns a pointer to the first new element, and the caller has to
             // write all of them before they are read.
             a.resize(at + 250000);
             double* first = b.GrowForOverwrite(250000);
             for (std::size_t i = 0; i < 250000; ++i)
                 a[at + i] = first[i] = 0.5 * static_cast<double>(i);
         }},
        {"grow for a reader within the room",
         [](auto& a, auto& b) {
             // After the reserve there are at least ten free places, so growing by one must leave
             // the room unchanged.
             a.reserve(a.size() + 10), b.reserve(b.size() + 10);
             a.push_back(-1), b.GrowForOverwrite(1)[0] = -1;
         }},
        {"shrink back to the heap",
         [](auto& a, auto& b) { a.resize(100), a.shrink_to_fit(), b.resize(100), b.shrink_to_fit(); }},
        {"clear", [](auto& a, auto& b) { a.clear(), b.clear(); }},
    };
    std::vector<double> expected;
    CjeChVector<double> store;
    for (const auto& s : steps) {
        s.step(expected, store);
        // Room is compared after every step, not just at the end, because each growth builds on
        // the one before. The expected figure comes from the standard library in use, whose growth
        // rule the store has to match.
        EXPECT_EQ(store.capacity(), expected.capacity()) << s.what;
        EXPECT_TRUE(store == expected) << s.what;
    }
}

} // namespace cje_ch_data_test
