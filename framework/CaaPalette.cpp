/*
 * Gathers weighted colours, thins them to a limit and makes a GDI palette of them. AddEntry keeps
 * a CaaLogicalPalette sorted by colour and merges near matches; Reduce sorts by importance, drops
 * items from the end and passes their weight to their nearest neighbour; CreatePalette copies what
 * is left into a CaaPalette. Find searches by m_sortMode, so the array must really be in that
 * order. CaaPalette stores itself in archives and is selected into device contexts, and the hooks
 * at the end do the selecting for an application-wide palette.
 */
#include "framework/CaaPalette.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <vector>

// --- items ---------------------------------------------------------------------------------

CxxDynamic& CaaLPItem::Creator() {
    return CxxDynamicCreator<CaaLPItem>::Instance("CaaLPItem");
}

// Both branches must keep the same order and widths: four colour bytes, two 32-bit numbers, then
// the reference to the nearest item.
void CaaLPItem::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteByte(m_colour.peRed);
        ar.WriteByte(m_colour.peGreen);
        ar.WriteByte(m_colour.peBlue);
        ar.WriteByte(m_colour.peFlags);
        ar.WriteUInt32(m_weight);
        ar.WriteUInt32(m_distance);
        ArchiveWriteObjectPtr(ar, m_nearest);
    } else {
        m_colour.peRed = ar.ReadByte();
        m_colour.peGreen = ar.ReadByte();
        m_colour.peBlue = ar.ReadByte();
        m_colour.peFlags = ar.ReadByte();
        m_weight = ar.ReadUInt32();
        m_distance = ar.ReadUInt32();
        // The nearest item is another item of the palette being built, which no stream
        // holds: an item met first here would belong to nobody.
        ArchiveReadEarlier(ar, m_nearest);
    }
}

// The squared distance, which is enough for comparing: (10,20,30) and (12,20,33) give 4 + 0 + 9 =
// 13. The largest value is 3 * 255 * 255 = 195075, well within an int. peFlags plays no part.
DWORD LPColourDistance(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    const int dr = a.peRed - b.peRed, dg = a.peGreen - b.peGreen, db = a.peBlue - b.peBlue;
    return static_cast<DWORD>(dr * dr + dg * dg + db * db);
}

// --- the sorted array ----------------------------------------------------------------------

CxxDynamic& CaaLPArray::Creator() {
    return CxxDynamicCreator<CaaLPArray>::Instance("CaaLPArray");
}

void CaaLPArray::Serialize(CxxArchive& ar) {
    // The items are working data of a palette being built: they are not stored.
    ar.SerializeClass(Creator());
}

namespace {

int CompareColour(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    if (a.peRed != b.peRed)
        return a.peRed < b.peRed ? -1 : 1;
    if (a.peGreen != b.peGreen)
        return a.peGreen < b.peGreen ? -1 : 1;
    if (a.peBlue != b.peBlue)
        return a.peBlue < b.peBlue ? -1 : 1;
    return 0;
}

// Negative when a is the larger, so that larger values sort to the front.
template <class T>
int Larger(T a, T b) {
    return a > b ? -1 : (a < b ? 1 : 0);
}

} // namespace

// Negative means a comes before b. Ties fall through to the colour, so two items compare equal
// only when their colours do too.
int CaaLPArray::Compare(const CaaLPItem& a, const CaaLPItem& b, int mode) {
    int c = 0;
    switch (mode) {
    case kByColour:
        return CompareColour(a.m_colour, b.m_colour);
    case kByWeight:
        c = Larger(a.m_weight, b.m_weight);
        return c ? c : CompareColour(a.m_colour, b.m_colour);
    case kByDistance:
        if (a.IsFixed() != b.IsFixed())
            return a.IsFixed() ? -1 : 1;
        if ((c = Larger(a.m_distance, b.m_distance)) != 0)
            return c;
        if ((c = Larger(a.m_weight, b.m_weight)) != 0)
            return c;
        return CompareColour(a.m_colour, b.m_colour);
    case kByImportance:
        // Fixed items lead whatever their distance, and as Reduce takes items from the end, they
        // are the last to go.
        if (a.IsFixed() != b.IsFixed())
            return a.IsFixed() ? -1 : 1;
        // Distance times weight: 16 * 10 = 160 goes before 100 * 1 = 100. The product is taken in
        // double because it can outgrow 32 bits, as 195075 * 100000 does.
        if ((c = Larger(double(a.m_distance) * double(a.m_weight),
                        double(b.m_distance) * double(b.m_weight))) != 0)
            return c;
        if ((c = Larger(a.m_weight, b.m_weight)) != 0)
            return c;
        return CompareColour(a.m_colour, b.m_colour);
    default:
        return 0;
    }
}

void CaaLPArray::Sort(int mode) {
    // Recorded even when there is nothing to sort, as Find and AddEntry go by it.
    m_sortMode = mode;
    const INT_PTR n = GetSize();
    if (n < 2)
        return;
    // The largest gap is the last of 1, 4, 13, 40, ... below the first one beyond the count.
    INT_PTR gap = 1;
    while (gap * 3 + 1 <= n)
        gap = gap * 3 + 1;
    // A Shell sort. For 20 items the gaps are 13, 4 and 1; from 1 the formula gives 0, which ends
    // the loop.
    for (; gap > 0; gap = (gap - 1) / 3) {
        for (INT_PTR i = gap; i < n; ++i) {
            CObject* moving = GetAt(i);
            // Refers to the object, not to its slot, so it stays valid while the slots are
            // overwritten below.
            const CaaLPItem& item = *static_cast<CaaLPItem*>(moving);
            INT_PTR j = i;
            while (j >= gap && Compare(item, *Item(j - gap), mode) < 0) {
                SetAt(j, GetAt(j - gap));
                j -= gap;
            }
            SetAt(j, moving);
        }
    }
}

// Binary search of count items from lo on, which must be sorted by m_sortMode. On a miss, index is
// where the item would be inserted: among reds 10, 20, 30, a search for 25 looks at 20, then at
// 30, and gives 2.
bool CaaLPArray::Find(INT_PTR lo, INT_PTR count, const CaaLPItem& item, INT_PTR& index) const {
    INT_PTR hi = lo + count;
    while (lo < hi) {
        INT_PTR mid = lo + (hi - lo) / 2;
        int c = Compare(*Item(mid), item, m_sortMode);
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return false;
}

// After a miss this takes the first item within a squared distance of 16, looking from the
// insertion point to the end and then back to the start; it need not be the closest. One channel
// off by 4 (16) matches, two off by 3 (18) do not. In that case index remains the insertion point,
// so callers must use the returned pointer to reach the item.
CaaLPItem* CaaLPArray::FindOrNear(const CaaLPItem& item, INT_PTR& index) const {
    if (Find(0, GetSize(), item, index))
        return Item(index);
    for (INT_PTR i = index; i < GetSize(); ++i)
        if (LPColourDistance(Item(i)->m_colour, item.m_colour) <= 16)
            return Item(i);
    for (INT_PTR i = index - 1; i >= 0; --i)
        if (LPColourDistance(Item(i)->m_colour, item.m_colour) <= 16)
            return Item(i);
    return nullptr;
}

// Gives each item its closest neighbour and the distance to it by comparing all pairs, so the time
// grows with the square of the count. Fewer than two items are left as they are.
void CaaLPArray::ComputeNearest() {
    const INT_PTR n = GetSize();
    if (n < 2)
        return;
    CaaLPItem* first = Item(0);
    CaaLPItem* second = Item(1);
    first->m_nearest = second;
    second->m_nearest = first;
    first->m_distance = second->m_distance = LPColourDistance(first->m_colour, second->m_colour);
    // Compares everything with item 0 first. This also replaces distances left from an earlier
    // run, which the comparisons in the next loops would otherwise trust.
    for (INT_PTR k = 2; k < n; ++k) {
        CaaLPItem* item = Item(k);
        DWORD d = LPColourDistance(first->m_colour, item->m_colour);
        item->m_nearest = first;
        item->m_distance = d;
        if (d <= first->m_distance) {
            first->m_nearest = item;
            first->m_distance = d;
        }
    }
    // Pairs with item 0 are done, so this starts at 1. Each pair is measured once and may update
    // both of its items; on equal distances the later pair wins.
    for (INT_PTR ia = 1; ia < n; ++ia) {
        CaaLPItem* a = Item(ia);
        for (INT_PTR ib = ia + 1; ib < n; ++ib) {
            CaaLPItem* b = Item(ib);
            DWORD d = LPColourDistance(a->m_colour, b->m_colour);
            if (b->m_distance >= d) {
                b->m_nearest = a;
                b->m_distance = d;
            }
            if (a->m_distance >= d) {
                a->m_nearest = b;
                a->m_distance = d;
            }
        }
    }
}

// Finds a new neighbour after the old one was removed. The early stop relies on items having only
// been removed since m_distance was set: after an insertion it could settle for an item that is
// not the nearest.
void CaaLPArray::RecomputeNearest(CaaLPItem& item) {
    const DWORD old = item.m_distance;
    // Above any real distance, so the first other colour is taken. With no other colour left, the
    // item keeps this value and a null neighbour.
    item.m_distance = 0xFFFFFFFF;
    item.m_nearest = nullptr;
    for (INT_PTR i = GetSize() - 1; i >= 0; --i) {
        CaaLPItem* other = Item(i);
        if (other == &item)
            continue;
        DWORD d = LPColourDistance(item.m_colour, other->m_colour);
        // An item of the very same colour is passed over and does not count as a neighbour.
        if (d == 0)
            continue;
        if (d <= item.m_distance) {
            item.m_distance = d;
            item.m_nearest = other;
            // Nothing can be nearer than the colour it had before.
            if (d <= old)
                break;
        }
    }
}

// Refreshes an item's neighbour and moves it forward if it now ranks higher. It does not look
// behind index, because in Reduce an item only gains weight or distance.
void CaaLPArray::Reposition(INT_PTR index) {
    if (GetSize() < 2 || index < 0 || index >= GetSize())
        return;
    CaaLPItem* item = Item(index);
    RecomputeNearest(*item);
    INT_PTR place;
    // Searches just the items in front, which are still in order; a place equal to index means the
    // item stays.
    Find(0, index, *item, place);
    if (place < index) {
        // Only the pointer changes slots. The object stays where it is, so other items' m_nearest
        // remains valid.
        RemoveAt(index);
        InsertAt(place, item);
    }
}

// --- the logical palette -------------------------------------------------------------------

CxxDynamic& CaaLogicalPalette::Creator() {
    return CxxDynamicCreator<CaaLogicalPalette>::Instance("CaaLogicalPalette");
}

CaaLogicalPalette::~CaaLogicalPalette() {
    DeleteAll();
}

void CaaLogicalPalette::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
}

void CaaLogicalPalette::DeleteAll() {
    // The array holds plain pointers and does not free them, so each item is deleted before the
    // slots are cleared.
    for (INT_PTR i = GetSize() - 1; i >= 0; --i)
        delete Item(i);
    RemoveAll();
}

void CaaLogicalPalette::AddEntry(PALETTEENTRY colour, DWORD weight) {
    // Read before the insertion. The system colours added below come back through this method,
    // find the palette no longer empty, and so the recursion ends there.
    const bool wasEmpty = IsEmpty();
    // Reduce leaves the items in order of importance, while the search below needs them by colour.
    if (m_sortMode != kByColour)
        Sort(kByColour);
    try {
        auto item = std::make_unique<CaaLPItem>(colour, weight);
        INT_PTR index = 0;
        // A near match keeps its own colour and takes only the weight: (102,100,100) added after
        // (100,100,100) is 4 away and makes no new entry.
        if (CaaLPItem* found = FindOrNear(*item, index)) {
            found->AddWeight(weight);
        } else {
            InsertAt(index, item.get());
            // Released only after InsertAt has succeeded; if that throws, the unique_ptr still
            // frees the item.
            item.release(); // the array owns it now
        }
    } catch (...) {
        return; // the palette stays as it was before this colour
    }
    if (wasEmpty) {
        // The system's own colours are always kept.
        if (CPalette* system = CPalette::FromHandle(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE))))
            AddPaletteEntries(system, CaaLPItem::kFixed);
    }
}

void CaaLogicalPalette::AddColor(COLORREF colour, DWORD weight) {
    AddEntry(PALETTEENTRY{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0}, weight);
}

void CaaLogicalPalette::AddPaletteEntries(CPalette* palette, DWORD weight) {
    if (!palette || !palette->m_hObject)
        return;
    const int n = palette->GetEntryCount();
    if (n <= 0)
        return;
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(n));
    UINT got = palette->GetPaletteEntries(0, static_cast<UINT>(n), entries.data());
    // Goes by the number of entries really delivered, which may be below n.
    for (UINT i = 0; i < got; ++i)
        AddEntry(entries[i], weight);
}

void CaaLogicalPalette::AddDefaultColours() {
    const COLORREF* table = CaaDefaultPaletteColours();
    for (int i = 0; i < 256; ++i)
        AddColor(table[i], 1);
}

void CaaLogicalPalette::SetAllWeights(DWORD weight) {
    // The order is not refreshed: an array sorted by anything but colour needs a new Sort before
    // Find is used.
    for (INT_PTR i = 0; i < GetSize(); ++i)
        Item(i)->m_weight = weight;
}

// Take (0,0,0) with weight 10, (10,0,0) with 2 and (200,0,0) with 1. Their importances are 1000,
// 200 and 36100, so a limit of 2 drops the second. The first inherits its weight, gets the third
// as neighbour at distance 40000 and moves to the front.
void CaaLogicalPalette::Reduce(INT_PTR limit) {
    if (GetSize() <= limit)
        return;
    // Has to precede the sort, as importance is computed from the distances.
    ComputeNearest();
    Sort(kByImportance);
    while (GetSize() > limit && GetSize() > 0) {
        // The last item is the least important. It stays alive to the end of this round, because
        // its address is still compared below.
        std::unique_ptr<CaaLPItem> removed(Item(GetSize() - 1));
        RemoveAt(GetSize() - 1);
        CaaLPItem* nearest = removed->m_nearest;
        INT_PTR at = -1;
        // Looked up by address, since items change places from round to round.
        for (INT_PTR i = GetSize() - 1; i >= 0 && nearest; --i)
            if (Item(i) == nearest) {
                at = i;
                break;
            }
        if (at >= 0) {
            nearest->AddWeight(removed->m_weight);
            Reposition(at);
        }
        // Items that pointed at the removed one need a new neighbour before it is freed.
        // Reposition only moves an item forward, and those it shifts back were already visited, so
        // the loop skips none.
        for (INT_PTR i = 0; i < GetSize(); ++i) {
            CaaLPItem* item = Item(i);
            if (item != nearest && item->m_nearest == removed.get())
                Reposition(i);
        }
    }
}

bool CaaLogicalPalette::CreatePalette(CaaPalette& palette) const {
    try {
        const INT_PTR n = GetSize();
        // The count is stored in a WORD. An empty or oversized list fails here, before the target
        // palette is touched.
        if (n <= 0 || n > 0xFFFF)
            return false;
        // LOGPALETTE already contains one entry, so there is room for one more than needed.
        std::vector<unsigned char> storage(sizeof(LOGPALETTE) +
                                           static_cast<std::size_t>(n) * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(n);
        // Entries keep the array's current order, which after Reduce puts the most important
        // first.
        for (INT_PTR i = 0; i < n; ++i)
            lp->palPalEntry[i] = Item(i)->m_colour;
        palette.DeleteObject();
        return palette.CPalette::CreatePalette(lp) != FALSE;
    } catch (...) {
        return false;
    }
}

// --- the default colours -------------------------------------------------------------------

const COLORREF* CaaDefaultPaletteColours() {
    // Built once, on the first call. The rows add up to 10 + 14 greys + 181 from the cube + 41
    // from the ramps + 10 = 256.
    static const std::array<COLORREF, 256> table = [] {
        std::array<COLORREF, 256> t{};
        const COLORREF first[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                    0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
        const COLORREF last[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                   0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        std::set<COLORREF> taken;
        int row = 0;
        for (COLORREF c : first)
            t[row++] = c;
        for (COLORREF v = 0xEE; v >= 0x11; v -= 0x11)
            t[row++] = v * 0x010101u; // the grey ramp
        std::vector<COLORREF> ramps;
        for (COLORREF v = 0xEE; v >= 0x11; v -= 0x11)
            ramps.push_back(v << 16);
        for (COLORREF v = 0xEE; v >= 0x11; v -= 0x11)
            ramps.push_back(v << 8);
        // Stops at 0x22, one step before the other two ramps, for 14 + 14 + 13 = 41 colours; one
        // more would overrun the table.
        for (COLORREF v = 0xEE; v >= 0x22; v -= 0x11)
            ramps.push_back(v);
        // All the other rows must be known before the cube is filtered, though the ramps and the
        // last row are written after it.
        taken.insert(std::begin(first), std::end(first));
        taken.insert(std::begin(last), std::end(last));
        taken.insert(ramps.begin(), ramps.end());
        for (int i = 10; i < 24; ++i)
            taken.insert(t[i]);
        // The cube of six levels per byte, greys and the other rows' colours left out, in
        // descending order; the darkest eleven of the rest do not fit and are left out too.
        std::vector<COLORREF> cube;
        for (int r = 5; r >= 0; --r)
            for (int g = 5; g >= 0; --g)
                for (int b = 5; b >= 0; --b) {
                    COLORREF c = static_cast<COLORREF>((r * 0x33) << 16 | (g * 0x33) << 8 | (b * 0x33));
                    if (r == g && g == b)
                        continue;
                    if (!taken.count(c))
                        cube.push_back(c);
                }
        // Of 216 cube colours, 6 are greys, 12 are in the ramps and 6 in the last row. That leaves
        // 192, and the cut to 181 drops the final eleven.
        cube.resize(181);
        for (COLORREF c : cube)
            t[row++] = c;
        for (COLORREF c : ramps)
            t[row++] = c;
        for (COLORREF c : last)
            t[row++] = c;
        return t;
    }();
    return table.data();
}

// --- the GDI palette -----------------------------------------------------------------------

CxxDynamic& CaaPalette::Creator() {
    return CxxDynamicCreator<CaaPalette>::Instance("CaaPalette");
}

void CaaPalette::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        // Without a GDI object a count of 0 is written, and reading 0 leaves the palette without
        // one again.
        const int n = m_hObject ? GetEntryCount() : 0;
        std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(n));
        if (n)
            GetPaletteEntries(0, static_cast<UINT>(n), entries.data());
        ar.WriteUInt16(static_cast<std::uint16_t>(n));
        for (const PALETTEENTRY& e : entries) {
            ar.WriteByte(e.peRed);
            ar.WriteByte(e.peGreen);
            ar.WriteByte(e.peBlue);
            ar.WriteByte(e.peFlags);
        }
        return;
    }
    const std::uint16_t n = ar.ReadUInt16();
    // Checked at four bytes an entry before the old palette is deleted and before storage is sized
    // by the count.
    ar.CheckCount(n, 4);
    DeleteObject();
    if (n == 0)
        return;
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + std::size_t(n) * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = n;
    for (std::uint16_t i = 0; i < n; ++i) {
        PALETTEENTRY& e = lp->palPalEntry[i];
        e.peRed = ar.ReadByte();
        e.peGreen = ar.ReadByte();
        e.peBlue = ar.ReadByte();
        e.peFlags = ar.ReadByte();
    }
    if (!CreatePalette(lp))
        ar.Raise(CxxArchive::kErrorMemory);
}

// Realizes the palette and at once puts the previous one back, so the DC ends with the selection
// it had. The result is the count from realizing this palette, not from the restoring.
UINT CaaPalette::RealizeIn(CDC* dc, bool background) {
    if (!m_hObject || !dc)
        return 0;
    CPalette* previous = dc->SelectPalette(this, background ? TRUE : FALSE);
    UINT count = dc->RealizePalette();
    dc->SelectPalette(previous, TRUE);
    dc->RealizePalette();
    return count;
}

// Leaves the palette selected; pass previous to RestoreIn when the drawing is done. On the early
// return previous is not written.
UINT CaaPalette::SelectInto(CDC* dc, bool background, CPalette*& previous) {
    if (!m_hObject || !dc)
        return 0;
    previous = dc->SelectPalette(this, background ? TRUE : FALSE);
    return dc->RealizePalette();
}

// Does nothing once this palette has lost its GDI object, so the object must outlive the span
// between SelectInto and this call.
UINT CaaPalette::RestoreIn(CDC* dc, CPalette* previous) {
    if (!m_hObject || !dc)
        return 0;
    dc->SelectPalette(previous, TRUE);
    return dc->RealizePalette();
}

// --- the application palette ---------------------------------------------------------------

namespace {

// A local static exists from the first call on, even if that comes from another static's
// initialisation.
CaaAppPaletteHooks& Hooks() {
    static CaaAppPaletteHooks hooks;
    return hooks;
}

} // namespace

void CaaSetAppPaletteHooks(const CaaAppPaletteHooks& hooks) {
    Hooks() = hooks;
}

bool CaaSelectAppPalette(CDC* dc, CPalette*& previous) {
    // Cleared first, so that the caller has a null previous when there is no DC or no hook.
    previous = nullptr;
    return dc && Hooks().select ? Hooks().select(dc, previous) : false;
}

UINT CaaRestoreAppPalette(CDC* dc, CPalette*& previous) {
    if (!dc || !Hooks().restore)
        return 0;
    // previous goes by reference, so the hook can change the caller's pointer.
    return Hooks().restore(dc, previous);
}
