// The archive's one-layout exchange, its single failure path, and the arrays that own
// what they read.
#include "core/CxxArchive.h"
#include "core/CxxOwningArray.h"
#include "core/CxxTString.h"
#include "platform/base/Exceptions.h"
#include "tests/core/CountingAllocator.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

struct Item {
    virtual ~Item() { ++destroyed; }
    void Serialize(CxxArchive& ar) {
        ar.SerializeClass(Creator());
        ar.Exchange(value);
    }
    static CxxDynamic& Creator() {
        static CxxDynamicCreator<Item> creator("TestOwnedItem", 1, 1);
        return creator;
    }
    std::int32_t value = 0;
    static inline int destroyed = 0;
};

Item* MakeItem(std::int32_t value) {
    auto* item = new Item;
    item->value = value;
    return item;
}

// One of every kind of field the exchange knows, in a layout that reads as it writes.
struct Fields {
    std::int32_t i = -5;
    std::uint32_t u = 0xA0B0C0D0u;
    std::uint16_t w = 0x1234;
    std::uint8_t b = 0xFE;
    double d = 2.5;
    bool flag = true;
    RECT r{1, -2, 3, 4};
    CxxTString text = u"\u00E9t\u00E9";
    std::int32_t numbers[3] = {7, 8, 9};
    std::array<double, 2> pair{0.25, -1};
    CxxTStringVector list{CxxTString(u"a"), CxxTString(u"")};

    void Exchange(CxxArchive& ar) { ar.Exchange(i, u, w, b, d, flag, r, text, numbers, pair, list); }
    void WriteByHand(CxxArchive& ar) {
        ar.WriteInt32(i);
        ar.WriteUInt32(u);
        ar.WriteUInt16(w);
        ar.WriteByte(b);
        ar.WriteDouble(d);
        ar.WriteBool(flag);
        ar.WriteRect(r);
        text.Write(ar);
        for (std::int32_t n : numbers)
            ar.WriteInt32(n);
        for (double v : pair)
            ar.WriteDouble(v);
        list.Serialize(ar);
    }
};

} // namespace

TEST(CxxArchiveExchange, StoresTheWrittenLayoutAndLoadsItBack) {
    Fields original;
    VectorArchive byHand(true);
    original.WriteByHand(byHand);
    VectorArchive exchanged(true);
    original.Exchange(exchanged);
    EXPECT_EQ(exchanged.bytes, byHand.bytes);

    for (bool swapped : {false, true}) {
        VectorArchive out(true);
        out.m_swapBytes = swapped;
        original.Exchange(out);
        VectorArchive in(out.bytes);
        in.m_swapBytes = swapped;
        Fields back;
        back.i = 0, back.u = 0, back.w = 0, back.b = 0, back.d = 0, back.flag = false;
        back.r = RECT{}, back.text.clear(), back.numbers[1] = 0, back.pair = {}, back.list.clear();
        back.Exchange(in);
        EXPECT_EQ(in.pos, in.bytes.size());
        EXPECT_EQ(back.i, original.i);
        EXPECT_EQ(back.u, original.u);
        EXPECT_EQ(back.w, original.w);
        EXPECT_EQ(back.b, original.b);
        EXPECT_EQ(back.d, original.d);
        EXPECT_EQ(back.flag, original.flag);
        EXPECT_EQ(back.r.top, original.r.top);
        EXPECT_EQ(back.r.bottom, original.r.bottom);
        EXPECT_EQ(back.text, original.text);
        EXPECT_EQ(back.numbers[1], original.numbers[1]);
        EXPECT_EQ(back.pair, original.pair);
        ASSERT_EQ(back.list.size(), 2u);
        EXPECT_EQ(back.list[0], CxxTString(u"a"));
    }
}

TEST(CxxArchiveFail, RecordsTheCodeAndNeverReturns) {
    VectorArchive ar(false);
    try {
        ar.Fail(CxxArchive::kErrorSchema);
        ADD_FAILURE() << "Fail returned";
    } catch (const ArchiveRaised& e) {
        EXPECT_EQ(e.code, CxxArchive::kErrorSchema);
    }
    EXPECT_EQ(ar.GetError(), CxxArchive::kErrorSchema);

    // The base archive moves nothing, but a failure still ends the read, with the
    // framework's exception for the code.
    CxxArchive base;
    try {
        base.Fail(CxxArchive::kErrorBadObject);
        ADD_FAILURE() << "Fail returned";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    EXPECT_EQ(base.GetError(), CxxArchive::kErrorBadObject);
}

TEST(CxxOwningArray, RoundTripKeepsNullsAndOwnsWhatItReads) {
    Item::Creator();
    CxxOwningArray<Item> items;
    items.push_back(MakeItem(4));
    items.push_back(nullptr);
    items.push_back(std::unique_ptr<Item>(MakeItem(6)));
    VectorArchive out(true);
    items.WriteTo(out);

    CxxOwningArray<Item> back;
    back.push_back(MakeItem(99));
    const int before = Item::destroyed;
    VectorArchive in(out.bytes);
    back.ReadFrom(in);
    EXPECT_EQ(Item::destroyed, before + 1); // what the array held before is gone
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0]->value, 4);
    EXPECT_EQ(back[1], nullptr);
    EXPECT_EQ(back[2]->value, 6);

    // The same bytes through the plain helpers: the arrays share their stored form.
    std::vector<Item*> plain;
    VectorArchive again(out.bytes);
    CxxReadObjectArray(again, plain);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[2]->value, 6);
    for (Item* item : plain)
        delete item;

    // An object made by a creator is deleted unless it is handed over.
    const int made = Item::destroyed;
    { CxxCreatedObject created = Item::Creator().CreateOwned(); }
    EXPECT_EQ(Item::destroyed, made + 1);
}

TEST(CxxOwningArray, ASecondReferenceToOneObjectIsADamagedStream) {
    Item::Creator();
    std::unique_ptr<Item> shared(MakeItem(3));
    VectorArchive out(true);
    CxxWriteObjectArray(out, std::vector<Item*>{shared.get(), shared.get()});

    // A referring array takes the same object twice.
    std::vector<Item*> plain;
    VectorArchive in(out.bytes);
    CxxReadObjectArray(in, plain);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0], plain[1]);
    delete plain[0];

    // An owning one would own it twice: refused, and the object read first is freed once.
    CxxOwningArray<Item> owning;
    VectorArchive again(out.bytes);
    try {
        owning.ReadFrom(again);
        ADD_FAILURE() << "a shared entry was accepted";
    } catch (const ArchiveRaised& e) {
        EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
    }
    ASSERT_EQ(owning.size(), 2u);
    EXPECT_NE(owning[0], nullptr);
    EXPECT_EQ(owning[1], nullptr);
}

namespace cxx_owning_array_test {

std::vector<unsigned char> ArrayHeads(std::int32_t capacity, std::int32_t size, std::int32_t objects) {
    VectorArchive out(true);
    out.WriteInt32(capacity);
    out.WriteInt32(size);
    out.WriteInt32(objects);
    return out.bytes;
}

// A dozen bytes of heads may claim millions of null entries, which cost the file nothing and
// a pointer each in memory: both readers refuse them before making any room (they took
// 128 MB, and wrote 32 MB back), and a claim the read can afford comes back as the same
// bytes.
TEST(CxxOwningArray, NullEntriesWithoutBytesBehindThemAreBoundedAndWrittenBackAsRead) {
    Item::Creator();
    const auto huge = ArrayHeads(1 << 24, 1 << 24, 0);
    const struct {
        const char* what;
        void (*read)(CxxArchive& ar);
    } readers[] = {
        {"referring",
         [](CxxArchive& ar) {
             std::vector<Item*> items;
             CxxReadObjectArray(ar, items);
         }},
        {"owning", [](CxxArchive& ar) { CxxOwningArray<Item>().ReadFrom(ar); }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.what);
        VectorArchive in(huge);
        RestartHeapPeak();
        try {
            reader.read(in);
            ADD_FAILURE() << "16 million null entries were read from 12 bytes";
        } catch (const ArchiveRaised& e) {
            EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
        }
        if (HeapIsCounted()) {
            EXPECT_LT(HeapPeakSinceRestart(), 1u << 20);
        }
    }

    const auto affordable = ArrayHeads(1000, 1000, 0);
    std::vector<Item*> plain;
    VectorArchive in(affordable);
    CxxReadObjectArray(in, plain);
    EXPECT_EQ(plain, std::vector<Item*>(1000, nullptr));
    VectorArchive out(true);
    CxxWriteObjectArray(out, plain);
    EXPECT_EQ(out.bytes, affordable);

    CxxOwningArray<Item> owning;
    VectorArchive again(affordable);
    owning.ReadFrom(again);
    VectorArchive ownOut(true);
    owning.WriteTo(ownOut);
    EXPECT_EQ(ownOut.bytes, affordable);

    // Nulls between objects are stored; those after the last object are the size alone.
    CxxOwningArray<Item> mixed;
    mixed.push_back(MakeItem(1));
    mixed.push_back(nullptr);
    mixed.push_back(MakeItem(2));
    mixed.push_back(nullptr);
    mixed.push_back(nullptr);
    VectorArchive mixedOut(true);
    mixed.WriteTo(mixedOut);
    VectorArchive mixedIn(mixedOut.bytes);
    EXPECT_EQ(mixedIn.ReadInt32(), static_cast<std::int32_t>(mixed.capacity()));
    EXPECT_EQ(mixedIn.ReadInt32(), 5);
    EXPECT_EQ(mixedIn.ReadInt32(), 3);
    CxxOwningArray<Item> mixedBack;
    VectorArchive mixedRead(mixedOut.bytes);
    mixedBack.ReadFrom(mixedRead);
    ASSERT_EQ(mixedBack.size(), 5u);
    EXPECT_EQ(mixedBack[2]->value, 2);
    EXPECT_EQ(mixedBack[1], nullptr);
    EXPECT_EQ(mixedBack[4], nullptr);
}

// The archive fuzzer's find: 37 bytes of a list of texts claiming seven million empty ones
// (half a gigabyte and seconds under the sanitizers) are refused.
TEST(CxxOwningArray, AListOfTextsClaimingMillionsOfEmptyOnesIsRefused) {
    const std::vector<unsigned char> bytes = {0xff, 0xff, 0x01, 0x00, 0x10, 0x00, 'C',  'x',  'x',
                                              'T',  'S',  't',  'r',  'i',  'n',  'g',  'V',  'e',
                                              'c',  't',  'o',  'r',  0x00, 0x7f, 0x00, 0x00, 0x4c,
                                              0x00, 0x6b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    CxxTStringVector::Creator();
    VectorArchive in(bytes);
    void* object = nullptr;
    try {
        in.ReadObject(object);
        ADD_FAILURE() << "seven million texts were read from 37 bytes";
    } catch (const ArchiveRaised& e) {
        EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
    }
    EXPECT_EQ(object, nullptr);
}

} // namespace cxx_owning_array_test
