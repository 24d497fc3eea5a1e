// The Model window's view: the model plane of the document's layout part, every shown box
// and the lines between related objects, at a zoom from 12.5 % to 400 % or fitted to the
// window. Three layers: the root maps, zooms, paints, hit-tests, repaints and prints; the
// base routes the mouse and the keys to the current tool, draws the connecting lines and
// creates new objects; the concrete view binds the document's part, answers the document's
// hints and commands and makes pictures.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "platform/docview/CScrollView.h"
#include "platform/metafile/MetaFile.h"
#include "views/model/CvModelVOB.h"
#include "views/window/CvDataView.h"
#include "views/window/CvModelTooltip.h"
#include "views/window/CvModelViewInput.h"

#include <cstdint>
#include <functional>
#include <list>
#include <utility>
#include <vector>

class CcvPreview;
class CjeSOB;
class CvModelData;
class CvModelTool;
struct CjeHintNote;

// ---- the mapping and the geometry the view computes ----------------------------------------

// One axis of the view's anisotropic mapping: logical units (1/96 inch at zoom 1) in
// `window`, device pixels in `viewport`.
struct CvModelAxis {
    int window = 4096;
    int viewport = 4096;
};
CvModelAxis CvModelAxisOf(int pixelsPerInch, double zoom);
// A logical rectangle in device units of the axes (outward: floor for left and top,
// ceiling for right and bottom), and back.
RECT CvModelToDevice(const RECT& logical, const CvModelAxis& x, const CvModelAxis& y);
RECT CvModelToLogical(const RECT& device, const CvModelAxis& x, const CvModelAxis& y);
// Zooms outside 0.125 ... 4 are brought in; a zero, negative or non-finite one is 1.
double CvModelClampZoom(double zoom);
// The zoom that fits a model extent into a client area, within 0.125 ... 4; 0 when the
// extent is empty (the zoom stays as it is).
double CvModelFitZoom(SIZE client, int dpiX, int dpiY, SIZE extent);

// Whether the Model window shows rules and actions as formulas (else as sentences): the
// document's remembered rule editor page.
bool CvModelRulesAsFormulas(const CjeDoc* doc);

struct CvModelTiling {
    int pageWidth = 0, pageHeight = 0;
    int across = 1, down = 1, count = 1;
};
// Pages of a printer (resolution in pixels and pixels per inch) for a model extent.
CvModelTiling CvModelTile(SIZE printerPixels, int dpiX, int dpiY, double zoom, SIZE extent, bool fit);

// The ends of the line joining box `first` (earlier in the drawing) and box `second`.
void CvModelLineEnds(const RECT& first, const RECT& second, POINT& from, POINT& to);
// The arrowhead starting at `start` on the line towards `end`: tip and the two corners.
void CvModelArrowHead(POINT start, POINT end, POINT corners[3]);

// ---- the view --------------------------------------------------------------------------------

class CvModelRoot : public CvDataViewOf<CScrollView>, public CvModelViewSite {
public:
    CvModelRoot();
    ~CvModelRoot() override;
    static CRuntimeClass* RuntimeClass();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // --- the layers' operations ---
    virtual CvModelData* GetModelData() { return nullptr; }
    virtual void SaveArea();
    virtual void RestoreArea();
    virtual RECT GetModelRect();
    virtual SIZE GetModelExtent(bool force);
    virtual void UpdateScrollSizes();
    virtual void UpdateScrollSizesForced();
    virtual void OnBoxChanged(CvModelVOB* box);
    virtual void InvalidateMarked(bool withLines);
    virtual void InvalidateList(const std::list<CvModelVOB*>* list, bool deselect);
    virtual void InvalidateBox(CvModelVOB* box, bool deselect = false);
    void InvalidateBoxAndLines(CvModelVOB* box) override { InvalidateBoxAndLines(box, false); }
    virtual void InvalidateBoxAndLines(CvModelVOB* box, bool deselect);
    virtual void InvalidateLines(CvModelVOB*) {}
    // Between these, the model's relations stand still (boxes are only moved or sized): the
    // lines are found once, not again for every box that moves.
    virtual void BeginLineBatch() {}
    virtual void EndLineBatch() {}
    virtual void Refresh();
    virtual void SelectInView(CvModelVOB* box, bool add);
    void SelectObject(CjeSOB* object, bool add);
    void SelectBox(CvModelVOB* box, bool add);
    void SelectInRect(const RECT& rect, bool add);
    void DeselectBox(CvModelVOB* box);
    // The window's own menu at a point of its background: the zooms and Delete. It goes
    // through the frame, so that its items show the view's ticks and grey states.
    void ShowViewMenu(POINT client);
    virtual void OnArrowKey(int dx, int dy, bool first);
    virtual void OnArrowKeyUp();
    virtual void CloseValueSetterEx() {}
    void OpenValueSetter(CvModelVOB*, int) override {}
    void CloseValueSetter() override {}
    // The plane's border, the boxes and the lines.
    virtual void DrawContent(CDC* dc, bool border);
    virtual void DrawLines(CDC*, const RECT&) {}
    virtual void SelectTool();

    // --- mapping ---
    CvModelAxis AxisX() const;
    CvModelAxis AxisY() const;
    POINT LogicalToDevice(POINT p) const override;
    POINT DeviceToLogical(POINT p) const override;
    RECT RectToDevice(const RECT& logical) const;
    RECT RectToLogical(const RECT& device) const;
    // The client area in logical units.
    RECT ClientLogical() const;
    double GetZoom();
    bool IsZoomToFit();
    // Clamped; a change of zoom turns fitting off and refreshes.
    void SetViewZoom(double zoom);
    void ZoomToFit();
    void ScrollToBox(CvModelVOB* box);
    // The box under a client point: handles of selected boxes first, then a box that paints
    // the pixel, then among the boxes holding the point the one whose centre is nearest.
    CvModelVOB* HitBox(POINT device, POINT* logical, int* handle);
    // The print tiling for a printer context (hint 81).
    void SetupPages(CDC* printer) override;
    CPreviewView* NewPreview() override;
    int GetPageCount() const override { return m_tiling.count; }
    // Gives a printer context prepared for the view (OnPrepareDC) the mapping of one printed
    // page and the page's part of the model plane; fitted to the page, the zoom that fits
    // it, else 0.
    double PreparePage(CDC* dc, int page, RECT& clip);
    // The model at zoom 1 as a new enhanced metafile, owned by the caller; null when none
    // can be made. The zoom and zoom-to-fit are as before afterwards.
    HENHMETAFILE CreatePicture();

    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    const CvModelTiling& Tiling() const { return m_tiling; }
    CvModelTT& Tooltip() { return m_tooltip; }
    // The print preview showing this view, null when none is open.
    CcvPreview* GetPreview() const { return m_preview; }
    void SetPreview(CcvPreview* preview) { m_preview = preview; }
    // The pixels per inch the view maps with (the screen's unless told; tests set it).
    int m_dpiX = 0, m_dpiY = 0;

    std::int32_t m_active = 0;
    std::int32_t m_backColour = 0x02FFFFFF;
    std::int32_t m_foreColour = 0x02000000;
    SIZE m_extent{};
    bool m_creating = false;
    bool m_sizing = false;
    int m_keyHandle = -1;
    CvModelVOB* m_keyBox = nullptr;
    // Set while the view draws into a picture: no plane border, the handles as black squares.
    bool m_picture = false;

protected:
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnSize(UINT nType, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void Broadcast(CjeHint hint, CjeSOB* object = nullptr);
    void PaintInto(CDC* dc, const RECT& clipLogical);
    int DpiX() const;
    int DpiY() const;
    bool m_firstUpdateDone = false;
    bool m_fitShown = false;
    CvModelTiling m_tiling;
    CvModelTT m_tooltip;
    CcvPreview* m_preview = nullptr;
    // Hands a hint on to the open preview.
    void OnUpdateWithPreview(CView* pSender, LPARAM lHint, CObject* pHint);
    // Set while a printed page holds its own mapping.
    bool m_pageMapping = false;
};

class CvModelBase : public CvModelRoot {
public:
    static CRuntimeClass* RuntimeClass();

    void InvalidateLines(CvModelVOB* box) override;
    void BeginLineBatch() override { ++m_lineBatch; }
    void EndLineBatch() override;
    void DrawLines(CDC* dc, const RECT& clip) override;
    void SelectTool() override;
    void InvalidateLine(CvModelVOB* box, CvModelVOB* other);
    // Creates an object of the kind (10, 14, 15, 20, 23; 3 the time variable), selects its
    // box alone and lets the drag-create tool place it. Nothing while the logger runs.
    void CreateObject(CjeSOBKind kind);
    // Hint 89, the selection deleted, hint 90.
    void DeleteSelection();

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
    // The mouse messages of the view's own window go to its tooltip first.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    void OnCreateCommand(UINT id);
    void OnUpdateCreate(CCmdUI* pCmdUI);
    int m_lineBatch = 0;
    bool m_batchFound = false;
    std::vector<std::pair<CvModelVOB*, CvModelVOB*>> m_batchLines;
    // Walks the relations of every shown box: both boxes and the relation's flags.
    void ForEachLine(const std::function<void(CvModelVOB*, CvModelVOB*, bool solid, bool out, bool in)>& fn,
                     CvModelVOB* only = nullptr);
};

class CvModel : public CvModelBase, public CvModelViewInput {
public:
    static constexpr UINT kCaptionCommand = 33606;
    static constexpr UINT kDeleteCommand = 35014;
    static constexpr UINT kEditClearCommand = 57632;
    static constexpr UINT kZoomToFitCommand = 35011;
    static constexpr UINT kFirstZoomCommand = 35076;

    static CRuntimeClass* RuntimeClass();

    void OnInitialUpdate() override { OnUpdate(nullptr, 0, nullptr); }
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    CvModelData* GetModelData() override;
    void OnBoxChanged(CvModelVOB* box) override;
    void OpenValueSetter(CvModelVOB* box, int mode) override;
    void CloseValueSetter() override;
    void CloseValueSetterEx() override { CloseValueSetter(); }

    // --- CvModelViewInput ---
    void ReceiveVisual(CjeVisualObject* visual) override;

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }

protected:
    void OnDestroy() override;

    void OnZoomCommand(UINT id);
    void OnUpdateZoom(CCmdUI* pCmdUI);
    void OnZoomToFitCommand();
    void OnUpdateZoomToFit(CCmdUI* pCmdUI);
    void OnDeleteCommand();
    void OnUpdateDelete(CCmdUI* pCmdUI);
    void OnCaptionCommand();
    void OnUpdateCaption(CCmdUI* pCmdUI);

private:
    void UpdateView(CView* pSender, LPARAM lHint, CObject* pHint);
    void InvalidateAll();
    // The model tool bar's pictures follow the view's zoom-to-fit and data flags.
    void FeedToolBar();
};
