// The Bars bar: one vertical bar per chosen channel, filled from its baseline to the value on
// the slot's scale. The document's Bars part fills engine-side records; the bar takes them
// over when it is asked to redraw and repaints only the slots whose drawing changed.
#pragma once

#include "app/bars/CbarSCBCF.h"
#include "core/CxxSentinel.h"
#include "core/CxxTString.h"
#include "platform/controls/Controls.h"

#include <cmath>
#include <memory>
#include <vector>

class CbarTooltipCtrlInfo;
class CctTooltipCtrl;

namespace cjebars {
class CbarBars;
}

class CbarBarsSlot {
public:
    // Either mark means the slot has no value now.
    static constexpr double kNoValue = kMissingValue;
    static constexpr double kNoValueWide = kFailedValue;

    // Marks the slot changed when any of them differs from before.
    void Set(double low, double high, double value, COLORREF barColour, bool fromZero);
    // A value that is not a number has no place on the scale either; an infinite one pins
    // the bar to an end.
    bool HasValue() const { return !IsMissing(m_value) && !std::isnan(m_value); }

    double m_low = 0;
    double m_high = 0;
    double m_value = 0;
    COLORREF m_barColour = 0x02000000;
    COLORREF m_backColour = 0x02FFFFFF;
    bool m_fromZero = true;
    bool m_changed = false;
    CxxTString m_toolText;
    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_extra;
};

class CbarBars;

class CbarBars : public CbarSCBCF {
public:
    static constexpr UINT kBarId = 7;

    CbarBars();
    ~CbarBars() override;

    BOOL Create(CWnd* pParentWnd);

    // Empties the slots, makes n fresh ones and registers a tool for each.
    void SetSlotCount(int n);
    // Draws the changed bars at once while the layout holds; else asks for a full paint.
    void RedrawValues();
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    CbarBarsSlot* GetSlot(int index);

    // The records the document's Bars part writes; a redraw takes them over.
    cjebars::CbarBars& Records();
    // Copies what the records hold into the slots and the caption.
    void TakeRecords() override;

    // The whole client area: frame, border and all slots (the paint's drawing).
    void DrawAll(CDC* dc);
    // The changed slots only, each then unmarked.
    void DrawChanged(CDC* dc);

    // Slot i of n cut from an area: the pitch is the area's width / n, less a gap of 2 pixels
    // from pitch 7 on, 1 for pitch 2 to 6, none below.
    static CRect SlotRect(const CRect& area, int count, int index);
    // The pixel row of a value between the bottom (low) and the top (high).
    static int ValueRow(double low, double high, double value, int top, int bottom);
    static void DrawSlot(CDC* dc, const CbarBarsSlot& slot, const CRect& rect);

    CctTooltipCtrl& GetTooltip() { return *m_tip; }
    CbarTooltipCtrlInfo& GetTooltipInfo() { return *m_tipInfo; }

protected:
    bool HasSlots() const override { return !m_slots.empty(); }
    void LayOutSlots() override;
    void OnPaint() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    class Link;
    void RegisterTools();
    void RemoveTools();
    CRect DrawArea() const;

    std::vector<CbarBarsSlot> m_slots;
    std::unique_ptr<CctTooltipCtrl> m_tip;
    std::unique_ptr<CbarTooltipCtrlInfo> m_tipInfo;
    int m_toolCount = 0;
    std::unique_ptr<Link> m_link;
};
