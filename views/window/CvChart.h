// The Chart window's view: both chart drawings and both tool dispatchers, used by the
// orientation the chart parameters hold. It turns the document's hints into relayouts and
// partial repaints (new items while logging only where they show), keeps the horizontal
// chart's scroll bar, routes the mouse and the cursor keys, prints (the vertical chart on
// one page, the horizontal chart in pages of rows), previews and makes pictures, and
// carries the Caption command that puts a new chart caption on the vertical chart.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "platform/metafile/MetaFile.h"
#include "views/chart/CdwChartH.h"
#include "views/chart/CdwChartV.h"
#include "views/window/CvDataView.h"

#include <memory>

class CjeChart;
class CjeCursor;
class CjeCursorPosition;
class CjeItemData;
class CtChart;
class CtChartH;
class CtChartV;
struct CjeCursorMove;

class CvChart : public CvDataView {
public:
    static constexpr UINT kCaptionCommand = 33606;
    static constexpr UINT kGridCommand = 33602;
    // The picture of the vertical chart in inches, whatever the window's size.
    static constexpr double kPictureWidthInches = 5.5;
    static constexpr double kPictureHeightInches = 3.5;

    CvChart();
    ~CvChart() override;
    static CRuntimeClass* RuntimeClass();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override { OnUpdate(nullptr, 0, nullptr); }
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // --- what the document's commands and the tools call ---
    bool IsVertical();
    // The chart in use: the drawing of the current orientation.
    CdwChart& Chart();
    CtChart& Tools();
    // Laid out now, with a client DC when it was not; false when it cannot be.
    bool EnsureLayout();
    // Forgets the layouts and repaints everything.
    void ResetAll();
    void ScrollToRow(int row);
    void UpdateScrollBar();
    // A new enhanced metafile of the chart, owned by the caller; null when none is made.
    HENHMETAFILE CreatePicture();
    // The Caption command: a new chart caption, its dialog, then placing it with the mouse.
    void OnCaption();
    // The page count for a printer; broadcast with hint 81.
    void SetupPages(CDC* printerDC) override;
    // The automatic scaling on new items: the item axis to the newest, the value axis to
    // every value added or overwritten since the last call; true when a scale changed.
    bool AutoScale();

    CdwChartV& Vertical() { return m_vertical; }
    CdwChartH& Horizontal() { return m_horizontal; }
    CtChartV& VerticalTools() { return *m_verticalTools; }
    CtChartH& HorizontalTools() { return *m_horizontalTools; }
    bool IsScrollBarStale() const { return m_scrollBarStale; }
    CjeChart* GetChartPart();
    CjeCursor* GetCursor();
    CjeItemData* GetItemOrder();

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    CPreviewView* NewPreview() override;
    bool OnToolMenuCommand(UINT id) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnHScroll(UINT, UINT, CScrollBar*) override {}

    void OnCaptionCommand() { OnCaption(); }
    void OnUpdateCaption(CCmdUI* pCmdUI);
    void OnUpdateGrid(CCmdUI* pCmdUI);

private:
    void Bind();
    RECT ChartArea() const;
    void NewItems();
    void FlushChanges();
    void CursorMoved(const CjeCursorMove* move);
    void CursorShownOrHidden(bool shown);
    void InvalidatePosition(int position);
    void InvalidateItem(int item);
    // A range of positions of the cursor's axis-channel order.
    void InvalidateAxisRange(int first, int last);
    bool CursorRange(const CjeCursorPosition& at, int& low, int& high);
    void InvalidateCaptionRects(const CjeCursorPosition& at);
    void AddDirty(int item, bool widenRange);

    CdwChartV m_vertical;
    std::unique_ptr<CtChartV> m_verticalTools;
    CdwChartH m_horizontal;
    std::unique_ptr<CtChartH> m_horizontalTools;
    RECT m_dirty{};
    int m_dirtyLow = -1;
    int m_dirtyHigh = -1;
    // The items added or overwritten whose values the value axis has not taken in yet: a run
    // brings many between two refreshes, and a run over existing rows fills them in place.
    int m_unscaledLow = -1;
    int m_unscaledHigh = -1;
    bool m_scrollBarStale = true;
};
