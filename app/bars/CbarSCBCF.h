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

    bool m_laidOut = false;
    CRect m_layoutRect;
};
