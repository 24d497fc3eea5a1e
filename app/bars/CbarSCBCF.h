// The common base of the two display bars (Bars and Digits): a resizable docking bar with a
// flat caption whose docked and floating sizes live in the profile between runs.
#pragma once

#include "platform/docview/CControlBar.h"

class CctTooltipCtrl;
class CctTooltipCtrlInfo;

class CbarSCBCF : public CSizingControlBarCF {
public:
    // The profile name under which the kit keeps the sizes ("<name>-SCBar-<id>").
    static constexpr const char16_t* kStateName = u"BarState";

    CbarSCBCF() { m_szHorz = m_szVert = m_szFloat = CSize(100, 100); }

    bool IsLaidOut() const { return m_laidOut; }

protected:
    // Creates the bar with the common styles and gives it the sizes of the last run.
    BOOL CreateDisplayBar(const char16_t* caption, CWnd* parent, UINT id) {
        const CSize horz = m_szHorz;
        const CSize vert = m_szVert;
        const CSize flt = m_szFloat;
        if (!CSizingControlBar::Create(caption, parent, id, WS_CHILD | WS_VISIBLE | CBRS_TOP))
            return FALSE;
        // The kit's creation takes one default for all three sizes; ours differ by kind.
        m_szHorz = horz;
        m_szVert = vert;
        m_szFloat = flt;
        SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        LoadState(kStateName);
        return TRUE;
    }

    // The slot tips of both bars: two-line tips that stay up while the pointer rests.
    bool CreateSlotTip(CctTooltipCtrl& tip, CctTooltipCtrlInfo* info);

    void OnDestroy() override {
        SaveState(kStateName);
        CSizingControlBarCF::OnDestroy();
    }

    // A layout holds for the client rectangle it was made for.
    bool LayoutStale() const {
        CRect client;
        GetClientRect(&client);
        return !m_laidOut || client != m_layoutRect;
    }

    // Before a paint: the records the document's part may have changed without a redraw
    // taken over, and the slots laid out for the client area when the layout went stale;
    // false when there are no slots to draw.
    bool PrepareSlots();
    virtual void TakeRecords() = 0;
    virtual bool HasSlots() const = 0;
    // The slots placed in m_layoutRect, the client area.
    virtual void LayOutSlots() = 0;

    // A new size is laid out at the next paint.
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaletteChanged(CWnd* pFocusWnd) override;

    bool m_laidOut = false;
    CRect m_layoutRect;
    // The bar reads the records of the document's part.
    bool m_linked = false;
};
