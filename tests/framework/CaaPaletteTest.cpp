/*
 * Checks how CaaLogicalPalette gathers weighted colours, merges near ones, sorts them and reduces
 * their number, and how the result becomes a GDI palette. Colours enter through AddEntry or
 * AddColor, Reduce folds surplus ones into their neighbours, and CreatePalette copies the items
 * into a CaaPalette, which can be stored, loaded and selected into a DC. The reduction test works
 * out the expected victim by brute force, independently of the class.
 */
#include "framework/CaaPalette.h"

#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

PALETTEENTRY Entry(BYTE r, BYTE g, BYTE b) {
    return PALETTEENTRY{r, g, b, 0};
}

// Matches red, green and blue exactly and ignores the flags. The result is null when the colour is
// absent, so callers that use it at once rely on the colour being there.
const CaaLPItem* FindColour(const CaaLogicalPalette& pal, BYTE r, BYTE g, BYTE b) {
    for (INT_PTR i = 0; i < pal.GetSize(); ++i) {
        const PALETTEENTRY& c = pal.Item(i)->m_colour;
        if (c.peRed == r && c.peGreen == g && c.peBlue == b)
            return pal.Item(i);
    }
    return nullptr;
}

int FixedCount(const CaaLogicalPalette& pal) {
    int n = 0;
    for (INT_PTR i = 0; i < pal.GetSize(); ++i)
        n += pal.Item(i)->IsFixed();
    return n;
}

TEST(CaaLogicalPalette, FirstColourBringsTheSystemColoursAndNearColoursMerge) {
    CaaLogicalPalette pal;
    pal.AddEntry(Entry(100, 100, 100), 3);
    // The 20 system colours and the one just added.
    EXPECT_EQ(pal.GetSize(), 21);
    EXPECT_EQ(FixedCount(pal), 20);
    EXPECT_EQ(pal.GetSortMode(), CaaLPArray::kByColour);

    pal.AddEntry(Entry(100, 100, 100), 4);
    EXPECT_EQ(FindColour(pal, 100, 100, 100)->m_weight, 7u) << "same colour: weights add";
    // The distance is 3 x 2 x 2 = 12, near enough to merge: the older colour stays and its weight
    // becomes 7 + 5 = 12. The next one, at 16 + 1 + 0 = 17, is too far away and becomes an item of
    // its own.
    pal.AddEntry(Entry(102, 102, 102), 5); // squared distance 12
    EXPECT_EQ(pal.GetSize(), 21);
    EXPECT_EQ(FindColour(pal, 100, 100, 100)->m_weight, 12u);
    pal.AddEntry(Entry(104, 101, 100), 1); // squared distance 17
    EXPECT_EQ(pal.GetSize(), 22);
    // Without the high byte this is one step from white in a single component, so it merges.
    // Adding 9 to the fixed weight must not wrap round, or white would stop being fixed.
    pal.AddColor(0x02FFFFFE, 9); // palette-relative: the high byte goes, white is fixed
    EXPECT_EQ(pal.GetSize(), 22);
    EXPECT_EQ(FindColour(pal, 255, 255, 255)->m_weight, CaaLPItem::kFixed) << "saturates";

    // Kept in colour order, so later additions find their match by binary search.
    for (INT_PTR i = 1; i < pal.GetSize(); ++i)
        EXPECT_LT(CaaLPArray::Compare(*pal.Item(i - 1), *pal.Item(i), CaaLPArray::kByColour), 0);
}

TEST(CaaLogicalPalette, SortModesOrderAsDescribed) {
    CaaLPItem fixed(Entry(9, 9, 9), CaaLPItem::kFixed);
    CaaLPItem heavyNear(Entry(1, 0, 0), 100), lightFar(Entry(2, 0, 0), 10), tie(Entry(3, 0, 0), 100);
    // Importance is weight x distance: 100 x 20 = 2000 for heavyNear and 10 x 300 = 3000 for
    // lightFar. The two therefore change places between the weight and importance orders.
    heavyNear.m_distance = 20;
    lightFar.m_distance = 300;
    tie.m_distance = 20;
    using P = CaaLPArray;
    EXPECT_LT(P::Compare(heavyNear, lightFar, P::kByColour), 0);
    EXPECT_LT(P::Compare(heavyNear, lightFar, P::kByWeight), 0);
    EXPECT_LT(P::Compare(heavyNear, tie, P::kByWeight), 0) << "equal weights by colour";
    EXPECT_LT(P::Compare(lightFar, heavyNear, P::kByDistance), 0);
    // The fixed item was given no distance here, yet it comes first: being fixed outranks the sort
    // value.
    EXPECT_LT(P::Compare(fixed, lightFar, P::kByDistance), 0);
    EXPECT_LT(P::Compare(lightFar, heavyNear, P::kByImportance), 0) << "3000 before 2000";
    EXPECT_LT(P::Compare(fixed, lightFar, P::kByImportance), 0);
    // An unknown mode treats all items as equal.
    EXPECT_EQ(P::Compare(fixed, lightFar, 7), 0);
}

// 20 fixed colours plus a cluster of 280 colours, 5 apart in each byte: their nearest
// colours are always each other, never a fixed one.
void FillCluster(CaaLogicalPalette& pal) {
    // Neighbours are 5 x 5 = 25 apart in squared distance, too far to merge on entry, so all 10 x
    // 7 x 4 = 280 remain. Weights run from 1 to 13: i = 0, 1, 2 give 1, 8, 2.
    int i = 0;
    for (int r = 0; r < 10; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 4; ++b, ++i)
                pal.AddEntry(Entry(BYTE(40 + 5 * r), BYTE(40 + 5 * g), BYTE(200 + 5 * b)),
                             DWORD(1 + (i * 7) % 13));
}

// Fixed items are left out because their weight is a marker, not a count. Reduce keeps this sum
// only while no loose colour folds into a fixed one, which the cluster's position ensures.
std::uint64_t LooseWeight(const CaaLogicalPalette& pal) {
    std::uint64_t sum = 0;
    for (INT_PTR i = 0; i < pal.GetSize(); ++i)
        if (!pal.Item(i)->IsFixed())
            sum += pal.Item(i)->m_weight;
    return sum;
}

TEST(CaaLogicalPalette, ReductionFoldsTheLeastImportantIntoItsNearest) {
    CaaLogicalPalette pal;
    FillCluster(pal);
    ASSERT_EQ(pal.GetSize(), 300);
    const std::uint64_t weight = LooseWeight(pal);

    // The one colour removed first is the one with the smallest distance x weight.
    CaaLogicalPalette once;
    FillCluster(once);
    std::vector<std::pair<double, PALETTEENTRY>> importance;
    for (INT_PTR i = 0; i < once.GetSize(); ++i) {
        const CaaLPItem* a = once.Item(i);
        if (a->IsFixed())
            continue;
        DWORD nearest = 0xFFFFFFFF;
        // Fixed colours take part as possible neighbours, although they are not candidates for
        // removal themselves.
        for (INT_PTR j = 0; j < once.GetSize(); ++j)
            if (j != i)
                nearest = std::min(nearest, LPColourDistance(a->m_colour, once.Item(j)->m_colour));
        // The product is formed in double, so it cannot overflow 32 bits.
        importance.push_back({double(nearest) * a->m_weight, a->m_colour});
    }
    const double least = std::min_element(importance.begin(), importance.end(), [](auto& x, auto& y) {
                             return x.first < y.first;
                         })->first;
    once.Reduce(299);
    ASSERT_EQ(once.GetSize(), 299);
    int gone = 0;
    // Several colours share the least importance, 25 x 1 = 25, so the test checks the value of the
    // one that went and not which colour it was.
    for (auto& [value, colour] : importance)
        if (!FindColour(once, colour.peRed, colour.peGreen, colour.peBlue)) {
            ++gone;
            EXPECT_EQ(value, least);
        }
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(LooseWeight(once), weight) << "the removed weight went to its nearest colour";

    // This removes 44 more colours than are allowed, all from the loose ones: 280 - 44 = 236, and
    // with the 20 fixed ones 256.
    pal.Reduce(256);
    EXPECT_EQ(pal.GetSize(), 256);
    EXPECT_EQ(FixedCount(pal), 20) << "fixed colours stay while others remain";
    EXPECT_EQ(LooseWeight(pal), weight);
    pal.Reduce(300);
    EXPECT_EQ(pal.GetSize(), 256) << "nothing to do under the limit";
}

TEST(CaaLogicalPalette, DefaultTableRows) {
    const COLORREF* t = CaaDefaultPaletteColours();
    EXPECT_EQ(t[0], 0x000000u);
    EXPECT_EQ(t[1], 0x800000u);
    EXPECT_EQ(t[9], 0xA6CAF0u);
    EXPECT_EQ(t[10], 0xEEEEEEu);
    EXPECT_EQ(t[23], 0x111111u);
    const COLORREF cubeStart[] = {0xFFFFCC, 0xFFFF99, 0xFFFF66, 0xFFFF33, 0xFFCCFF};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t[24 + i], cubeStart[i]);
    // Starts at 25 because each entry is compared with the one before it. The steady descent also
    // rules out repeats within the cube, and multiples of 0x33 are the six levels 00, 33, 66, 99,
    // CC and FF.
    for (int i = 25; i <= 204; ++i) {
        EXPECT_LT(t[i], t[i - 1]) << "cube rows descend";
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_EQ(((t[i] >> shift) & 0xFF) % 0x33, 0u) << "cube levels only";
    }
    EXPECT_EQ(t[205], 0xEE0000u);
    EXPECT_EQ(t[218], 0x110000u);
    EXPECT_EQ(t[219], 0x00EE00u);
    EXPECT_EQ(t[233], 0x0000EEu);
    EXPECT_EQ(t[245], 0x000022u);
    EXPECT_EQ(t[246], 0xFFFBF0u);
    EXPECT_EQ(t[255], 0xFFFFFFu);
    EXPECT_EQ(std::set<COLORREF>(t, t + 256).size(), 256u) << "no colour twice";

    CaaLogicalPalette pal;
    pal.AddDefaultColours();
    // Overwrites every weight, that of the fixed system colours included.
    pal.SetAllWeights(5);
    for (INT_PTR i = 0; i < pal.GetSize(); ++i)
        EXPECT_EQ(pal.Item(i)->m_weight, 5u);
}

TEST(CaaPalette, CreatedFromItemsAndStoredByEntries) {
    CaaLogicalPalette pal;
    pal.AddEntry(Entry(1, 2, 3), 1);
    CaaPalette gdi;
    ASSERT_TRUE(pal.CreatePalette(gdi));
    ASSERT_EQ(gdi.GetEntryCount(), pal.GetSize());
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(pal.GetSize()));
    gdi.GetPaletteEntries(0, static_cast<UINT>(entries.size()), entries.data());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(LPColourDistance(entries[i], pal.Item(static_cast<INT_PTR>(i))->m_colour), 0u);

    VectorArchive out(true);
    gdi.Serialize(out);
    VectorArchive in(out.bytes);
    CaaPalette back;
    back.Serialize(in);
    ASSERT_EQ(back.GetEntryCount(), gdi.GetEntryCount());
    std::vector<PALETTEENTRY> again(entries.size());
    back.GetPaletteEntries(0, static_cast<UINT>(again.size()), again.data());
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(LPColourDistance(entries[i], again[i]), 0u);

    // No palette stores as no entries and loads as no palette.
    CaaPalette empty;
    VectorArchive out2(true);
    empty.Serialize(out2);
    VectorArchive in2(out2.bytes);
    // back still holds the palette loaded above, so this also shows that loading replaces what was
    // there.
    back.Serialize(in2);
    EXPECT_EQ(back.m_hObject, nullptr);

    // A count the stream cannot hold is refused before anything is made.
    std::vector<unsigned char> damaged = out.bytes;
    // Cutting four bytes, the size of one palette entry, leaves a count that promises more than
    // the stream holds.
    damaged.resize(damaged.size() - 4);
    VectorArchive in3(damaged);
    EXPECT_THROW(back.Serialize(in3), ArchiveRaised);

    // Realising on a true-colour device remaps nothing.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CPalette* previous = nullptr;
    EXPECT_EQ(gdi.SelectInto(&dc, false, previous), 0u);
    EXPECT_EQ(dc.GetCurrentPalette(), &gdi);
    // SelectInto reported the earlier palette in previous; handing it back undoes the selection.
    gdi.RestoreIn(&dc, previous);
    EXPECT_EQ(dc.GetCurrentPalette(), previous);
    EXPECT_EQ(CaaPalette().RealizeIn(&dc, true), 0u);
}

TEST(CaaLPItem, ArchiveKeepsColourWeightsAndTheNearestReference) {
    CaaLPItem a(PALETTEENTRY{1, 2, 3, 4}, 77), b(PALETTEENTRY{5, 6, 7, 0}, 8);
    a.m_distance = 48;
    b.m_nearest = &a;
    VectorArchive out(true);
    // a goes first, so b's reference points to an object the archive already knows. On reading it
    // must resolve to that same object, not to a second copy.
    ArchiveWriteObjectPtr(out, &a);
    ArchiveWriteObjectPtr(out, &b);
    VectorArchive in(out.bytes);
    CaaLPItem* ra = nullptr;
    CaaLPItem* rb = nullptr;
    ArchiveReadObjectPtr(in, ra);
    ArchiveReadObjectPtr(in, rb);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->m_colour.peFlags, 4);
    EXPECT_EQ(ra->m_weight, 77u);
    EXPECT_EQ(ra->m_distance, 48u);
    EXPECT_EQ(ra->m_nearest, nullptr);
    EXPECT_EQ(rb->m_nearest, ra);
    // Reading allocates the items and the caller owns them. m_nearest does not own its target, so
    // both are deleted separately.
    delete ra;
    delete rb;
}

} // namespace
