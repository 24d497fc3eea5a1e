// Palettes as data. A logical palette collects the colours the program needs, with
// weights, merges colours that are nearly equal and is reduced to at most 256 entries by
// folding the least important colour into its nearest neighbour, again and again; the
// result becomes a GDI palette. On true-colour displays realising it remaps nothing, but
// the palettes are built, stored and selected all the same, so documents and pictures
// keep their colours where a palette device shows them.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/base/CObject.h"

#include <cstdint>

class CxxArchive;
class CxxDynamic;
class CaaPalette;

// One colour: the four bytes of a palette entry, its weight (0xFFFFFFFF: fixed, never
// folded away; additions saturate there), and during reduction its nearest other colour.
class CaaLPItem : public CObject {
public:
    static constexpr DWORD kFixed = 0xFFFFFFFF;

    CaaLPItem() = default;
    CaaLPItem(PALETTEENTRY colour, DWORD weight) : m_colour(colour), m_weight(weight) {}

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    bool IsFixed() const { return m_weight == kFixed; }
    void AddWeight(DWORD weight) { m_weight = weight > kFixed - m_weight ? kFixed : m_weight + weight; }

    PALETTEENTRY m_colour{};
    DWORD m_weight = 0;
    DWORD m_distance = 0;           // squared distance to the nearest other colour
    CaaLPItem* m_nearest = nullptr; // not owned
};

// Squared distance of two colours over red, green and blue.
DWORD LPColourDistance(const PALETTEENTRY& a, const PALETTEENTRY& b);

// The items in one of four orders (the sort mode says which the array is in now).
class CaaLPArray : public CObArray {
public:
    enum SortMode {
        kUnsorted = 0,
        kByColour = 1,    // red, green, blue ascending
        kByWeight = 2,    // heavier first, then by colour
        kByDistance = 3,  // fixed first, then farther, then heavier, then by colour
        kByImportance = 4 // fixed first, then larger distance x weight, heavier, by colour
    };

    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    CaaLPItem* Item(INT_PTR i) const { return static_cast<CaaLPItem*>(GetAt(i)); }
    int GetSortMode() const { return m_sortMode; }

    // Negative when a goes before b in the mode.
    static int Compare(const CaaLPItem& a, const CaaLPItem& b, int mode);
    // Shell sort with the gaps 1, 4, 13, 40, ...
    void Sort(int mode);
    // Binary search in the current mode over `count` items from `lo`: true and the index
    // of an equal item, or false and where the item would go.
    bool Find(INT_PTR lo, INT_PTR count, const CaaLPItem& item, INT_PTR& index) const;
    // An equal colour, else one within squared distance 16 (looking on from the insertion
    // point, then back from it); null when none. `index` is the insertion point.
    CaaLPItem* FindOrNear(const CaaLPItem& item, INT_PTR& index) const;
    void ComputeNearest();
    void RecomputeNearest(CaaLPItem& item);
    // Recomputes the item's nearest colour and moves it forward to its place in the order.
    void Reposition(INT_PTR index);

protected:
    int m_sortMode = kUnsorted;
};

class CaaLogicalPalette : public CaaLPArray {
public:
    CaaLogicalPalette() = default;
    CaaLogicalPalette(const CaaLogicalPalette&) = delete;
    CaaLogicalPalette& operator=(const CaaLogicalPalette&) = delete;
    ~CaaLogicalPalette() override;

    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    // Merges into an equal or near colour or adds a new one; the first colour of an empty
    // palette also brings the default palette's colours as fixed ones.
    void AddEntry(PALETTEENTRY colour, DWORD weight);
    // The colour's red, green and blue; its high byte is dropped.
    void AddColor(COLORREF colour, DWORD weight);
    void AddPaletteEntries(CPalette* palette, DWORD weight);
    // The 256 default colours, weight 1 each.
    void AddDefaultColours();
    void SetAllWeights(DWORD weight);
    void Reduce(INT_PTR limit);
    // A GDI palette with one entry per item in item order; false (nothing attached) when
    // none could be made.
    bool CreatePalette(CaaPalette& palette) const;
    void DeleteAll();
};

// The 256 default colours as COLORREF values, in table order.
const COLORREF* CaaDefaultPaletteColours();

class CaaPalette : public CPalette {
public:
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    // Selects (with the background flag) and realises, then selects the previous palette
    // back as a background palette; answers the first realisation's count.
    UINT RealizeIn(CDC* dc, bool background);
    UINT SelectInto(CDC* dc, bool background, CPalette*& previous);
    UINT RestoreIn(CDC* dc, CPalette* previous);
};

// The application palette as drawing code reaches it. The application object installs the
// two operations when it starts (and removes them at exit); without them there is no
// application palette: selecting answers false and selects nothing, restoring answers 0.
//  - select (dc, previous out): true when realising the palette changed the system palette;
//    the caller then draws nothing (the palette broadcast repaints).
//  - restore (dc, previous in/out): selects the previous palette back.
struct CaaAppPaletteHooks {
    bool (*select)(CDC* dc, CPalette*& previous) = nullptr;
    UINT (*restore)(CDC* dc, CPalette*& previous) = nullptr;
};
void CaaSetAppPaletteHooks(const CaaAppPaletteHooks& hooks);
bool CaaSelectAppPalette(CDC* dc, CPalette*& previous);
UINT CaaRestoreAppPalette(CDC* dc, CPalette*& previous);
