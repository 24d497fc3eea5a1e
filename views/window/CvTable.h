// The Table window's view: it shows the document's table part through its drawing object,
// scrolls by whole columns and rows with its scroll bars in step with the part, follows the
// update hints down to single rows and columns (and new rows while a logger runs), hands
// the mouse to the table tools, lets the user type values into the cells of channels that
// take typed entries, and prints, previews and exports the whole table as a picture.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "platform/metafile/MetaFile.h"
#include "views/common/CczUserEdit.h"
#include "views/table/CdwTable.h"
#include "views/window/CvDataView.h"

#include <memory>

class CjeChannel;
class CjeTable;
class CtTable;
struct CtTablePos;

class CvTable : public CvDataView, public CczUserEditHost {
public:
    // The editor's two windows.
    static constexpr UINT kEditId = 1373;
    static constexpr UINT kSpinId = 1364;

    CvTable();
    ~CvTable() override;
    static CRuntimeClass* RuntimeClass();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // --- the editor's moves (Enter, Up, Down) ----------------------------------------------
    void MoveEditorNext() override;
    void MoveEditorUp() override;
    void MoveEditorDown() override;

    // --- what the tools, hints and window commands use --------------------------------------
    // The screen metrics valid now (measured with a client DC); false when they cannot be.
    bool EnsureMetrics();
    void InvalidateAll();
    void InvalidateRow(int row);
    void InvalidateItemRow(int item);
    void InvalidateColumn(int column);
    // Makes the column and row the first visible ones, moving the pixels already painted.
    void ScrollTo(int column, int row);
    // A left click on a body cell: an edit, or the channel's item action; false when the
    // click is not taken.
    bool OnCellClick(CjeChannel* channel, int item);
    bool BeginEdit(CjeChannel* channel, int item);
    // Ends a running edit (the editor stores what may be stored).
    void EndEdit();
    // Sizes the frame so the table fits, within half the main window's client width.
    void FitFrameToTable();
    // Fills the tools' shared position from the table under its point.
    void HitTest(CtTablePos& position);

    // --- printing and the picture ----------------------------------------------------------
    // The page count for a printer; broadcast with hint 81.
    void SetupPages(CDC* printerDC) override;
    // A new enhanced metafile of the whole table, owned by the caller; null when none is
    // made. `declined` tells that the user refused a very large picture.
    HENHMETAFILE CreatePicture(bool& declined);

    CdwTable& Drawing() { return m_drawing; }
    CtTable& Tools() { return *m_tools; }
    CczUserEdit& Editor() { return m_editor; }
    bool AreScrollBarsStale() const { return m_scrollBarsStale; }
    CjeTable* GetTablePart();

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    CPreviewView* NewPreview() override;
    bool OnToolMenuCommand(UINT id) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void OnEditCommand(UINT id);
    void OnUpdateEditCommand(CCmdUI* pCmdUI);

private:
    // The drawing object bound to the document's current parts; false without them.
    bool BindDrawing();
    RECT TableArea() const;
    // The first row that shows the last row on the window's last whole row.
    int LastTopRow() const;
    void SetScrollBars();
    // The scroll bars set, and the table measured and painted again where a bar that came or
    // went changed the client area.
    void SettleScrollBars();
    void NewRows();
    void CursorRows(const CjeCursorMove* move);
    void InvalidateItemRange(int firstItem, int lastItem);
    void MoveEditorToRow(int row);
    // The editor placed over its cell again after a scroll, or ended when the cell went.
    void PlaceEditor();
    int ScrollTarget(int bar, UINT code, UINT thumb) const;
    void RefitAfterPrinting();

    CdwTable m_drawing;
    bool m_scrollBarsStale = true;
    std::unique_ptr<CtTable> m_tools;
    CczUserEdit m_editor;
    // Items the view had handled when the last new rows were shown.
    int m_handledItems = 0;
};
