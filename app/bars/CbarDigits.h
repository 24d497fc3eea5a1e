// The Digits bar: one large read-out per chosen channel (name, value, units, an optional
// instrument picture with the value in its display window and an optional caption), laid out
// in the grid whose columns give the largest fonts. The document's Digits part fills
// engine-side records; the bar takes them over when it is asked to refresh, redraws changed
// values cheaply between full paints and lays itself out again only when it must.
#pragma once

#include "app/bars/CbarDocumentSite.h"
#include "app/bars/CbarSCBCF.h"
#include "app/bars/CbarTextMeasurer.h"
#include "app/bars/CcmChannel.h"
#include "core/CxxFontSpec.h"
#include "core/CxxTString.h"
#include "media/CaaPicIcon.h"
#include "platform/controls/Controls.h"

#include <array>
#include <memory>
#include <vector>

class CaaMedia;
class CaaPic;
class CbarDigits;
class CbarDigitsTooltipCtrlInfo;
class CctTooltipCtrl;
class CjeDoc;
class CjeSOB;

namespace cjebars {
class CbarDigits;
}

class CbarDigitsSlot {
public:
    CbarDigitsSlot() = default;
    CbarDigitsSlot(const CbarDigitsSlot& other);
    CbarDigitsSlot& operator=(const CbarDigitsSlot& other);

    // The colour and the nine texts in this order; dirty when any differs.
    void SetTexts(COLORREF colour, const CxxTString& name, const CxxTString& secondName,
                  const CxxTString& units, const CxxTString& captionName, const CxxTString& captionUnits,
                  const CxxTString& spare1, const CxxTString& spare2, const CxxTString& value);
    void SetValue(const CxxTString& value);
    void SetTipExtra(const CxxTString& text);
    // The channel shown and its picture; null clears both.
    void SetChannel(CaaMedia* channel);
    // The picture, its size and the display window's fractions (left, top, right, bottom).
    // Fractions are clamped to 0..1 and a window with no width or height counts as the whole
    // picture; a picture without a size makes a plain slot.
    void SetPicture(CaaPic* picture, CSize size, const float window[4]);

    // 1 for a picture slot, else 0.
    int Kind() const { return m_pictureSize.cx > 0 && m_pictureSize.cy > 0 && m_hasPicture ? 1 : 0; }

    CbarDigits* m_owner = nullptr;
    CxxTString m_spare1;
    CxxTString m_spare2;
    CxxTString m_value;
    CxxTString m_tipPrefix;
    CxxTString m_name;
    CxxTString m_secondName;
    CxxTString m_units;
    CxxTString m_tipExtra;
    CxxTString m_captionName;
    CxxTString m_captionUnits;
    COLORREF m_textColour = 0x02000000;
    COLORREF m_backColour = 0x02FFFFFF;
    bool m_dirty = false;
    CRect m_cell;
    CRect m_content;
    CxxTString m_tipText;
    CaaPicIcon m_picture;
    bool m_hasPicture = false;
    CSize m_pictureSize;
    float m_window[4] = {0, 0, 1, 1};
    CaaMedia* m_channel = nullptr;
    CSize m_twoLine;
    CSize m_oneLine;
    CSize m_unitSize;
    CSize m_valueSize;
    CSize m_captionSize;
    CSize m_box;
    // The caption as its box shows it: the whole of it, or the start of its name and an
    // ellipsis where the box is narrower; its size in the caption font.
    CxxTString m_captionShown;
    CxxTString m_captionUnitsShown;
    CSize m_captionShownSize;
};

class CbarDigits : public CbarSCBCF {
public:
    static constexpr UINT kBarId = 8;
    // Font indexes: captions, values of plain and of picture slots, labels of plain and of
    // picture slots.
    enum { kCaptionFont, kValueFont0, kValueFont1, kLabelFont0, kLabelFont1, kFontCount };

    // The site gives the document whose channels the context menu lists; it outlives the
    // bar.
    explicit CbarDigits(CbarDocumentSite& site);
    ~CbarDigits() override;

    BOOL Create(CWnd* pParentWnd);

    // --- what the Digits part calls ---------------------------------------------------------
    void SetSlots(int count, bool showName, bool showUnit, bool showLabel);
    void SetSlotTexts(int index, COLORREF colour, const CxxTString& name, const CxxTString& secondName,
                      const CxxTString& units, const CxxTString& captionName, const CxxTString& captionUnits,
                      const CxxTString& spare1, const CxxTString& spare2, const CxxTString& value);
    void SetSlotValue(int index, const CxxTString& value);
    void SetSlotTipPrefix(int index, const CxxTString& text);
    void SetSlotTipExtra(int index, const CxxTString& text);
    void SetSlotTipText(int index, const CxxTString& text);
    void SetSlotChannel(int index, CaaMedia* channel);
    void ForgetObject(const CaaMedia* object);
    bool HasChannel(const CaaMedia* object) const;
    void SetFontSpec(const CxxFontSpec& spec);
    // Redraws the dirty values within the time budget while the layout holds.
    void Refresh();

    // The records the Digits part writes; a refresh takes them over.
    cjebars::CbarDigits& Records();
    void TakeRecords() override;

    // --- layout and drawing, also for tests and benchmarks -----------------------------------
    // The measurer used from now on (null: the bar's own); not owned.
    void SetMeasurer(CbarTextMeasurer* measurer);
    // Lays the slots out in a client area of the size.
    void Layout(int width, int height);
    // The whole paint on a DC of the client size.
    void DrawAll(CDC* dc);
    // The value refresh on a DC; the bar must be laid out.
    void RefreshValues(CDC* dc);

    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    CbarDigitsSlot* GetSlot(int index);
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetValueHeight(int kind) const { return m_valueHeight[kind & 1]; }
    CSize GetCellSize() const { return m_cell; }
    CSize GetContentSize() const { return m_content; }
    CPoint GetOrigin() const { return m_origin; }
    CSize GetMargin() const { return m_margin; }
    CSize GetGap() const { return m_gap; }
    int GetLayoutCount() const { return m_layoutCount; }
    int GetNextRefresh() const { return m_nextRefresh; }
    CcmChannel& GetMenu() { return m_menu; }
    CctTooltipCtrl& GetTooltip() { return *m_tip; }
    CbarDigitsTooltipCtrlInfo& GetTooltipInfo() { return *m_tipInfo; }

    // The value box of a picture slot for a value text of the size: the picture scaled so
    // that its display window holds the text plus 2 pixels each way, aspect kept.
    // The room for the value (or the picture) in a slot's content, after names, units and
    // caption.
    CRect ValueArea(const CbarDigitsSlot& slot) const;
    // Whether the slot's box has room for its sunken frame around the content.
    static bool HasFrame(const CbarDigitsSlot& slot);
    static CSize PictureBox(CSize picture, const float window[4], CSize text);

    DWORD m_refreshBudget = 5;

protected:
    bool HasSlots() const override { return !m_slots.empty(); }
    void LayOutSlots() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaint() override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    CbarDocumentSite& m_site;
    class Link;
    struct Fit {
        CSize narrow;
        CSize wide;
    };

    CbarTextMeasurer& Measurer();
    void RemoveTools();
    void RegisterTools();
    void MakeFont(int index, int height);
    void SelectFont(int index);
    // Names and units with the current label font, values with the current value font.
    void MeasureLabels(CbarDigitsSlot& slot);
    void MeasureValue(CbarDigitsSlot& slot);
    void MeasureCaption(CbarDigitsSlot& slot);
    void TakeMaxima(int kind);
    void SlotSizes(CbarDigitsSlot& slot, bool loose, CSize& narrow, CSize& wide);
    int WidestSlot(int kind);
    void MeasureKindAt(int kind, int h);
    Fit FitLoose(int kind, CSize cell);
    Fit FitExact(int kind, CSize cell);
    void GridMetrics(int width, int height, bool loose);
    void ChooseColumns(int width, int height);
    void Place();
    void FitCaption(CbarDigitsSlot& slot);
    bool HasKind(int kind) const;
    // Drawing pieces.
    bool Bracket(CDC* dc);
    void EndBracket();
    CRect ValueRect(CbarDigitsSlot& slot, CRect* pictureRect);
    void DrawFrameAndPicture(CbarDigitsSlot& slot);
    void DrawNames(CbarDigitsSlot& slot);
    void DrawUnits(CbarDigitsSlot& slot);
    bool DrawValue(CbarDigitsSlot& slot);
    bool CtrlClick(UINT nFlags, CPoint point, bool up);

    std::vector<CbarDigitsSlot> m_slots;
    CxxFontSpec m_fontSpec;
    std::array<int, kFontCount> m_fontHeight{};
    CDC* m_dc = nullptr;
    CFont* m_previousFont = nullptr;
    CPalette* m_previousPalette = nullptr;
    bool m_paletteSelected = false;
    int m_currentFont = -1;
    std::array<int, 2> m_valueHeight{};
    std::array<int, 2> m_widest{-1, -1};
    int m_columns = 1;
    int m_rows = 1;
    CSize m_client;
    CPoint m_origin;
    // Where the laid-out area starts in the client area: the paint keeps the boxes this far
    // off the bar's edges, so that no frame line falls on the edge of the bar.
    CPoint m_inset;
    CSize m_margin;
    CSize m_gap;
    CSize m_cell;
    CSize m_content;
    bool m_showName = false;
    bool m_showUnit = false;
    bool m_showLabel = false;
    std::array<CSize, 2> m_maxTwoLine{};
    std::array<CSize, 2> m_maxOneLine{};
    std::array<CSize, 2> m_maxUnits{};
    std::array<CSize, 2> m_maxValue{};
    CSize m_maxCaption;
    int m_nextRefresh = 0;
    int m_layoutCount = 0;
    CcmChannel m_menu;
    std::unique_ptr<CctTooltipCtrl> m_tip;
    std::unique_ptr<CbarDigitsTooltipCtrlInfo> m_tipInfo;
    int m_toolCount = 0;
    CbarDCTextMeasurer m_ownMeasurer;
    CbarTextMeasurer* m_measurer = nullptr;
    std::unique_ptr<Link> m_link;
};
