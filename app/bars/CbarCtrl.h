// The control panel at the left of the main frame: the readings of up to eight channels in
// their colours, the analysis read-out's title with a spin to scroll the channels, the cursor
// buttons and read-outs, and the buttons that start and stop a recording. It is a passive
// view of the document's panel part, which writes every text, colour and flag into the rows'
// and groups' records and asks them to repaint what changed.
#pragma once

#include "app/bars/CbarDocumentSite.h"
#include "app/bars/CbarHTData.h"
#include "app/bars/CbarPanel.h"
#include "app/bars/CbarPlinth.h"
#include "app/bars/CbarSpin.h"
#include "core/CxxTString.h"
#include "framework/CaaPopupMenu.h"
#include "framework/CwacBitmapButton.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CaaSharedFont;
class CbarCtrlSlot;
class CjePanel;
namespace cjebars {
class CbarCtrl;
}

class CbarCtrlSlotButton : public CaaOwnerDrawButton {
public:
    explicit CbarCtrlSlotButton(CbarCtrlSlot* row) : m_pRow(row) {}
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    CbarCtrlSlot* m_pRow;
};

class CbarCtrlSlotText : public CaaOwnerDrawButton {
public:
    explicit CbarCtrlSlotText(CbarCtrlSlot* row) : m_pRow(row) {}
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // Where the value's right edge goes in the field, in the DC's current (value) font: the
    // decimal offset turned into pixels lines the units digit up with the most precise row.
    int ValueRight(CDC* dc, const RECT& field);
    // A text too wide for `width` pixels as `measure` measures it, shortened in the middle
    // ("Tempe…robe1"): its start and its end stay, so names that differ only at their end (two
    // probes of one kind) stay apart. A text that fits is returned as it is.
    static CxxTString FitText(const CxxTString& text, int width,
                              const std::function<int(const CxxTString&)>& measure);
    // Negative: minus the decimal places this row falls short of the most precise row; zero
    // or positive: that shortfall as a width in pixels.
    int m_decimalOffset = 0;
    CbarCtrlSlot* m_pRow;
};

// One reading row: the channel's button and its value.
class CbarCtrlSlot : public CbarGroup {
public:
    CbarCtrlSlot() : m_button(this), m_text(this) {}
    void Bind(CbarPanel* panel, int buttonId, int textId);
    // Applies the marked visibility and invalidates the marked controls, then clears the marks.
    void FlushUpdates();
    // The top-right corner of the value field in the panel's client coordinates.
    POINT GetMenuPoint() const;

    static CaaSharedFont& ButtonFont();
    static CaaSharedFont& ValueFont();
    static CaaSharedFont& ValueBoldFont();

    CbarHTData m_data;
    CbarCtrlSlotButton m_button;
    CbarCtrlSlotText m_text;
};

class CbarCtrl : public CbarPanel {
public:
    static constexpr UINT kBarId = 23;
    static constexpr int kRows = 8;
    // Lamps, as the panel part names them.
    enum Lamp { kReadyLamp = 0, kLoggingLamp = 1 };

    // The site gives the document the panel shows; it outlives the bar.
    explicit CbarCtrl(CbarDocumentSite& site);
    ~CbarCtrl() override;

    BOOL Create(CWnd* pParentWnd);
    // The prompt and tip of one of the panel's controls, joined as "prompt\ntip"; false when
    // the id is not one of the panel's or no document is open.
    bool GetControlText(UINT id, CxxTString& text) const;
    // Brings the layout and the buttons in line with the document's panel state.
    void RefreshFromPanel();

    void BindControls();
    void LayoutControls();
    void FitWindow();
    void AlignDecimals();
    void ShowSlotMenu(int row);
    // Request 3 leaves the lamp alone, 2 turns it over, 0 and 1 set it.
    void SetLampState(int lamp, int request);

    CbarCtrlSlot& GetRow(int row) { return m_rows[static_cast<std::size_t>(row)]; }
    CbarPlinth& GetHeader() { return m_header; }
    CbarPlinth& GetYGroup() { return m_yGroup; }
    CbarPlinth& GetXGroup() { return m_xGroup; }
    CaaPopupMenu& GetRowMenu() { return m_menu; }
    // The records the document's panel part writes; the main frame hands them out.
    cjebars::CbarCtrl& PanelRecords();

    void OnContextMenu(CWnd* pWnd, CPoint pos) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnPaint() override;

    // The row of a channel button or value field id; -1 for any other id.
    static int RowOfControl(UINT id);
    // The recording buttons in their row's order: start, stop, test, store.
    CwacBitmapButton* LoggingButton(int index);

    std::array<std::uint8_t, 13> m_state{};
    bool m_floating = false;
    bool m_stateApplied = false;
    CwacBitmapStatic m_readyLamp;
    CwacBitmapStatic m_loggingLamp;
    CwacBitmapButton m_start;
    CwacBitmapButton m_stop;
    CwacBitmapButton m_test;
    CwacBitmapButton m_store;
    // The four recording buttons' own sizes (start, stop, test, store), before any narrowing.
    std::array<CSize, 4> m_loggingButtonSizes{};
    CwacBitmapButtonRepeater m_nudgeLeft;
    CwacBitmapButton m_hideCursor;
    CwacBitmapButton m_showCursor;
    CwacBitmapButtonRepeater m_nudgeRight;
    std::array<CbarCtrlSlot, kRows> m_rows;
    CbarPlinth m_header;
    CbarPlinth m_yGroup;
    CbarPlinth m_xGroup;
    CbarSpin m_spin;
    int m_readyLampState = 0;
    int m_loggingLampState = 0;
    CaaPopupMenu m_menu;

private:
    CbarDocumentSite& m_site;
    CjePanel* PanelPart() const;
    void RefreshLoggingButtons();
    // Places the shown recording buttons side by side in their row.
    void PlaceLoggingButtons();

    class Link;
    std::unique_ptr<Link> m_link;
};
