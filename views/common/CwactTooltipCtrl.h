// Tooltips drawn by the program: a themed tooltip base whose derived classes measure and
// paint the tip themselves, and the two-line tip (a name-and-units label over an extra line)
// that the bars, the main frame and the model windows show.
//
// The common control sizes and paints through custom drawing once it has sent its first
// NM_CUSTOMDRAW; before that (a control that never custom-draws) the tip is resized in place
// when it shows (TTN_SHOW) and painted through WM_PAINT. Either way a derived class that
// answers false leaves the control's own plain tip in force.
#pragma once

#include "core/CxxTString.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/OwnerDraw.h"

#include <functional>

class CDC;
// The visual-styles binding stays out of this header: its result codes clash with those of
// the object-linking header that other users of tooltips include.
struct ThemeApi;
struct HTHEME__;
using HTHEME = HTHEME__*;

// What a two-line tip shows: the label (name and units in a label style) and the extra line.
struct CwactTipTexts {
    CxxTString name;
    CxxTString units;
    CxxTString extra;
    int labelStyle = 0;
    // When set, the extra line is laid out by this painter instead of written as `extra`:
    // it lays out from the top-left corner of the rectangle, leaves in it the area covered
    // and draws only when asked to (the formula painter's convention).
    std::function<void(CDC* dc, RECT& rect, bool draw)> extraPainter;
};

// The measured parts of a two-line tip; an empty extra line measures 0 by 0.
struct CwactTipMetrics {
    SIZE label{0, 0};
    SIZE extra{0, 0};
    bool hasExtra = false;

    // The text area the tip needs: the wider line by both lines' heights.
    SIZE Needed() const;
    // Where the classic drawing puts the lines in a client area of that size: the label at
    // (x, t) and the extra line at (x, middle + t / 2), centred horizontally and spaced
    // evenly (thirds, or halves without an extra line); never left of or above the client.
    POINT LabelOrigin(SIZE client) const;
    POINT ExtraOrigin(SIZE client) const;
};

class CwactTooltipCtrl : public CToolTipCtrl {
public:
    CwactTooltipCtrl();
    ~CwactTooltipCtrl() override;
    CwactTooltipCtrl(const CwactTooltipCtrl&) = delete;
    CwactTooltipCtrl& operator=(const CwactTooltipCtrl&) = delete;

    // The text rectangle the tip needs, at 0, 0; false leaves the control's size.
    virtual bool MeasureTip(RECT& rect);
    // Paints the whole tip (inside WM_PAINT); false lets the control paint.
    virtual bool PaintTip();
    // The prepaint stage of custom drawing; true when the tip was measured or drawn.
    virtual bool CustomPrepaint(NMTTCUSTOMDRAW* record);

    // Opens the "TOOLTIP" theme for the window when the program and the desktop are themed;
    // any open theme is closed first.
    void OpenTheme();
    void CloseTheme();
    HTHEME GetTheme() const { return m_theme; }
    // Set for good by the first custom-draw notification.
    bool IsCustomDraw() const { return m_customDraw; }
    // The binding the theme goes through (the program's, unless a test gives its own).
    void SetThemeApi(ThemeApi* api) { m_api = api; }
    ThemeApi* GetThemeApi() const { return m_api; }

    // The tool under the tip as an index (its id less 1); false without a current tool.
    bool GetCurrentToolIndex(int& index) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    // The pieces a two-line tip is made of, for the derived classes. The font is the
    // system's status-bar font, made anew for each measuring or painting.
    CwactTipMetrics MeasureTexts(CDC& dc, const CwactTipTexts& texts) const;
    bool MeasureTwoLine(const CwactTipTexts& texts, RECT& rect);
    // The extra line with its top-left corner at a point: text, or the texts' painter.
    void DrawExtra(CDC& dc, const CwactTipTexts& texts, const CwactTipMetrics& metrics, POINT at) const;
    // The classic drawing over the whole client rectangle: info colours, centred lines.
    void PaintTwoLineClassic(CDC& dc, const CwactTipTexts& texts);
    // Where the extra line goes in the themed drawing: below the label, or at the content
    // rectangle's vertical centre.
    enum class ThemedExtra { BelowLabel, AtMiddle };
    void CustomPrepaintTwoLine(NMTTCUSTOMDRAW* record, const CwactTipTexts& texts, ThemedExtra extraAt);

    ThemeApi* m_api = nullptr;
    HTHEME m_theme = nullptr;
    bool m_customDraw = false;

private:
    LRESULT OnThemeChanged(WPARAM wParam, LPARAM lParam);
    bool OnShow(LRESULT* pResult);
};
