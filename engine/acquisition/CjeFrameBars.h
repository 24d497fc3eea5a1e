// The main window's bars as the document parts fill them: the control bar with its eight
// channel slots, its x and y reading slots, status items, lamps and timer group; the Digits
// bar with its readouts; the Bars bar with its bars. Each record keeps what it was given
// and marks itself only when a value differs, so a part may set everything on every pass
// and a flush repaints only what changed. The main window derives from these and does the
// drawing in the flush hooks; where the document's services give no frame, a quiet frame
// keeps the records and draws nothing.
#pragma once

#include "core/CxxFontSpec.h"
#include "core/CxxTString.h"

#include <array>
#include <cstdint>
#include <vector>

class CjeDoc;

class CaaMedia;

// The records live in a namespace of their own: the windows that show them carry the same
// class names, and one program links both.
namespace cjebars {

// One channel slot of the control bar; the x and y reading slots are of the same kind.
class CbarCtrlSlot {
public:
    virtual ~CbarCtrlSlot() = default;

    // Decimals and the two heading texts; a difference asks for a repaint.
    void SetHeading(int decimals, const CxxTString& first, const CxxTString& second);
    // A different symbol changes the layout; a different value text asks for a repaint.
    void SetSymbol(const CxxTString& text);
    void SetValue(const CxxTString& text);
    void SetShown(bool shown);
    // A different shown flag or colour changes the layout, a different enabled flag asks for
    // a repaint; then the symbol and the value text.
    void SetAppearance(bool shown, bool enabled, std::int32_t colour, const CxxTString& symbol,
                       const CxxTString& value);
    // Re-lays out and repaints what is marked, then clears the marks.
    void FlushUpdates();

    std::int32_t m_decimals = 0;
    CxxTString m_heading1;
    CxxTString m_heading2;
    bool m_shown = false;
    bool m_enabled = false;
    std::int32_t m_colour = kNoColour;
    CxxTString m_symbol;
    CxxTString m_value;
    bool m_changed = false;
    bool m_redraw = false;

    static constexpr std::int32_t kNoColour = 0x2000000;

protected:
    virtual void OnFlush(bool /*layout*/, bool /*repaint*/) {}
};

// The timing controls of the control bar: two display flags and the "Base" and "Sense"
// settings.
class CbarCtrlTimer {
public:
    virtual ~CbarCtrlTimer() = default;
    void SetDisplayFlags(bool first, bool second);
    void SetSettings(std::int32_t first, std::int32_t second);
    void FlushUpdates();

    bool m_flag1 = false;
    bool m_flag2 = false;
    std::int32_t m_setting1 = 0;
    std::int32_t m_setting2 = 0;
    bool m_changed = false;

protected:
    virtual void OnFlush() {}
};

// The control bar.
class CbarCtrl {
public:
    static constexpr int kSlots = 8;
    // The two lamps: "SetupLight" and "StateLight".
    enum Lamp { kSetupLamp = 0, kStateLamp = 1 };
    // The status items: "Setup" and "State".
    static constexpr int kSetupItem = 32869;
    static constexpr int kStateItem = 32871;

    virtual ~CbarCtrl() = default;

    virtual CbarCtrlSlot& GetSlot(int index) { return m_slots[static_cast<std::size_t>(index)]; }
    virtual CbarCtrlSlot& GetXSlot() { return m_xSlot; }
    virtual CbarCtrlSlot& GetYSlot() { return m_ySlot; }
    virtual CbarCtrlTimer& GetTimer() { return m_timer; }

    // The heading above the slots.
    void SetHeadingText(const CxxTString& text) { m_heading = text; }
    virtual void FlushHeading() {}
    // The common width of the slot labels.
    virtual void UpdateLabelWidth() {}
    virtual void RefreshLayout() {}

    // An item's text; true when it differed (the item is then repainted).
    bool SetItemText(int item, const CxxTString& text);
    const CxxTString& GetItemText(int item) const;

    // Request 0 off, 1 on, 2 the opposite of the remembered state, 3 no change; the lamp
    // control is told only when the state changes. Answers the new state.
    bool SetLampState(int lamp, int request);
    bool GetLampState(int lamp) const { return m_lamps[static_cast<std::size_t>(lamp & 1)]; }

    // The operations the timing logger drives the lamps and timer group with.
    // The flag set: the first lamp on and the second off; clear: the reverse.
    void SwapMainFrameBars(bool flag);
    void SetLampPair(bool first, bool second);
    void SetMainFrameDisplayFlags(bool first, bool second);

    CxxTString m_heading;

protected:
    virtual void OnItemText(int /*item*/) {}
    virtual void OnLamp(int /*lamp*/, bool /*on*/) {}

    std::array<CbarCtrlSlot, kSlots> m_slots;
    CbarCtrlSlot m_xSlot;
    CbarCtrlSlot m_ySlot;
    CbarCtrlTimer m_timer;
    CxxTString m_setupText;
    CxxTString m_stateText;
    std::array<bool, 2> m_lamps{};
};

// One readout of the Digits bar.
class CbarDigitsSlot {
public:
    struct Texts {
        CxxTString name;
        CxxTString analysis;
        CxxTString units;
        CxxTString label;
        CxxTString unitText;
        CxxTString lowText;
        CxxTString highText;
        CxxTString value;
    };

    void SetTexts(std::int32_t colour, const Texts& texts);
    void SetValue(const CxxTString& text);
    void SetSymbol(const CxxTString& text);
    void SetMonitorLabel(const CxxTString& text);
    void SetScaleText(const CxxTString& text);
    // The channel's digits skin, or none; the readout draws its digits in the skin's area.
    void SetChannel(CaaMedia* media);

    std::int32_t m_colour = CbarCtrlSlot::kNoColour;
    Texts m_texts;
    CxxTString m_symbol;
    CxxTString m_monitorLabel;
    CxxTString m_scaleText;
    CaaMedia* m_media = nullptr;
    // The digits area as fractions of the readout; the whole readout without a skin.
    float m_area[4] = {0, 0, 1, 1};
    bool m_changed = false;
};

// The Digits bar.
class CbarDigits {
public:
    virtual ~CbarDigits() = default;

    void SetSlots(int count, bool nameFlag, bool unitFlag, bool labelFlag);
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    CbarDigitsSlot& GetSlot(int index) { return m_slots[static_cast<std::size_t>(index)]; }
    void SetFontSpec(const CxxFontSpec& font) { m_font = font; }
    // Repaints when the bar is visible.
    virtual void Refresh() {}
    // Whether a readout's skin is the object or uses it.
    bool HasChannel(const CaaMedia* object) const;
    // Every readout whose skin is the object or uses it drops the skin.
    void ApplyToSlots(const CaaMedia* object);

    std::vector<CbarDigitsSlot> m_slots;
    bool m_nameFlag = false;
    bool m_unitFlag = false;
    bool m_labelFlag = false;
    CxxFontSpec m_font;
    std::uint32_t m_rate = 0;
    CxxTString m_title;
};

// One bar of the Bars bar.
class CbarBarsSlot {
public:
    // Marks the record when any of them differs.
    void Set(std::int32_t colour, int flag, double minimum, double maximum, double value);
    // Marks the record unless the value is equal to the old one; a not-a-number on either side
    // counts as a change.
    void SetValue(double value);
    // Texts are only stored.
    void SetText(int index, const CxxTString& text);

    std::int32_t m_colour = CbarCtrlSlot::kNoColour;
    int m_flag = 0;
    double m_minimum = 0;
    double m_maximum = 0;
    double m_value = 0;
    std::array<CxxTString, 4> m_texts;
    bool m_changed = false;
};

// The Bars bar.
class CbarBars {
public:
    virtual ~CbarBars() = default;
    void SetSlotCount(int count);
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    CbarBarsSlot& GetSlot(int index) { return m_slots[static_cast<std::size_t>(index)]; }
    // Redraws the values when the bar is visible.
    virtual void RedrawValues() {}

    std::vector<CbarBarsSlot> m_slots;
    CxxTString m_title;
};

} // namespace cjebars

// The main frame as the parts reach it: its bars and their visibility.
class CjeFrameBars {
public:
    // The window kind of the Digits bar.
    static constexpr int kDigitsBar = 8;

    virtual ~CjeFrameBars() = default;
    virtual bool IsBarVisible(int id);
    virtual void ShowBar(int id, bool show);
    virtual cjebars::CbarCtrl& GetCtrlBar() { return m_ctrl; }
    virtual cjebars::CbarDigits& GetDigitsBar() { return m_digits; }
    virtual cjebars::CbarBars& GetBarsBar() { return m_bars; }
    // The main tooltip draws the tool whose text is the caption as a label of the name and
    // units over the extra line.
    virtual void SetMainTipTexts(const CxxTString& /*caption*/, const CxxTString& /*name*/,
                                 const CxxTString& /*units*/, const CxxTString& /*extra*/) {}
    // The frame's own prompt for a button whose text does not follow the document.
    virtual void GetOwnButtonText(int /*command*/, CxxTString& text) { text.clear(); }
    // The Key bar lists the channels too; it is told after every full panel refresh, and
    // ignores it while hidden.
    virtual void RefillKeyBar() {}

protected:
    cjebars::CbarCtrl m_ctrl;
    cjebars::CbarDigits m_digits;
    cjebars::CbarBars m_bars;
    std::vector<int> m_visible;
};

// The main window's bars the document's services give; quiet ones without a document or a
// main window.
CjeFrameBars& CjeFrameBarsOf(CjeDoc* doc);
