// Monitor slots: one line of a legend or monitor list, a button in the colour of the object it
// stands for carrying its symbol, and beside it a text window with its name or its value. The
// list keeps the slots in a column of its parent with the fonts they share; the owner writes
// each slot's record and the slot repaints only the child whose look changed.
#pragma once

#include "app/bars/CbarHTData.h"
#include "framework/CaaOwnerDrawButton.h"
#include "framework/CaaPopupMenu.h"
#include "framework/CaaSharedFont.h"

#include <memory>
#include <vector>

class CcbMonSlot;
class CcbMonSlotV;

// The record of a slot: the fields of a panel row's record, in a colour that starts as the
// palette's black.
class CcbMonHTData : public CbarHTData {
public:
    CcbMonHTData() { colour = 0x2000000; }
};

class CcbMonSlotButton : public CaaOwnerDrawButton {
public:
    explicit CcbMonSlotButton(CcbMonSlot* slot) : m_pSlot(slot) {}
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    CcbMonSlot* m_pSlot;
};

class CcbMonSlotText : public CaaOwnerDrawButton {
public:
    explicit CcbMonSlotText(CcbMonSlot* slot) : m_pSlot(slot) {}
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    CcbMonSlot* m_pSlot;
};

class CcbMonSlot {
public:
    explicit CcbMonSlot(CcbMonSlotV* owner) : m_pOwner(owner), m_button(this), m_text(this) {}
    virtual ~CcbMonSlot();
    CcbMonSlot(const CcbMonSlot&) = delete;
    CcbMonSlot& operator=(const CcbMonSlot&) = delete;

    // Applies the marked visibility and invalidates the marked children, then clears the marks.
    void ApplyChanges();
    void DestroyWindows();

    CcbMonSlotV* m_pOwner;
    CcbMonHTData m_data;
    CcbMonSlotButton m_button;
    CcbMonSlotText m_text;
};

class CcbMonSlotV {
public:
    static constexpr int kGap = 2;

    CcbMonSlotV() = default;
    ~CcbMonSlotV();
    CcbMonSlotV(const CcbMonSlotV&) = delete;
    CcbMonSlotV& operator=(const CcbMonSlotV&) = delete;

    // Sets the number of slots and makes the windows of the new ones: slot i gets the ids
    // firstButtonId + i and firstTextId + i. A window that cannot be made leaves no slots.
    bool Create(int count, CWnd* parent, UINT firstButtonId, UINT firstTextId);
    void SetCount(int count);
    void DestroyAll();
    // Measures every slot and places the column with its top-left corner at (x, y).
    void Layout(CWnd* parent, int x, int y);
    // The slot owning a child window of the parent (the child under the point when the window
    // is the parent itself); false when none does.
    bool HitTest(CWnd* wnd, int screenX, int screenY, UINT& id, int& index, bool& isButton) const;
    // The top-right corner of a slot's text window in the window's client coordinates.
    bool MenuPoint(CWnd* wnd, int index, POINT& point) const;

    // The cell a text of that extent needs: a margin of half its height (4 pixels for low
    // text) around it, and never narrower than high.
    static CSize CellSize(CSize extent);

    int GetCount() const { return static_cast<int>(m_slots.size()); }
    CcbMonSlot& GetSlot(int index) { return *m_slots[static_cast<std::size_t>(index)]; }

    std::vector<std::unique_ptr<CcbMonSlot>> m_slots;
    CWnd* m_pParent = nullptr;
    CaaPopupMenu m_menu;
    CaaSharedFont m_buttonFont;
    CaaSharedFont m_nameFont;
    CaaSharedFont m_valueFont;
};
