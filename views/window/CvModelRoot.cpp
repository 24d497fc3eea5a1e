// The Model window's root layer: the mapping and zoom, the area and scroll sizes, repainting,
// selecting, hit testing, painting, the document's hints, printing and pictures.
#include "views/window/CvModel.h"

#include "core/CxxRuntime.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "framework/CaaApp.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/windows/CMenu.h"
#include "platform/windows/CPaintDC.h"
#include "resources/resource.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelKinds.h"
#include "views/window/CvModelPreview.h"
#include "views/window/CvModelShared.h"
#include "views/window/CvModelTool.h"

#include <algorithm>
#include <vector>

CvModelRoot::CvModelRoot() = default;

CvModelRoot::~CvModelRoot() {
    // The preview may outlive this view, and would otherwise call SetPreview on a destroyed object
    // when it closes.
    if (m_preview)
        m_preview->ForgetModelView();
}

void CvModelRoot::OnUpdateWithPreview(CView* pSender, LPARAM lHint, CObject* pHint) {
    // The preview is not one of the document's views: it hears the document through the
    // view it shows.
    if (m_preview)
        m_preview->OnUpdate(pSender, lHint, pHint);
}

CRuntimeClass* CvModelRoot::RuntimeClass() {
    return AfxRuntimeClassOf<CvModelRoot>("CvModelRoot");
}

BOOL CvModelRoot::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~WS_BORDER;
    return CScrollView::PreCreateWindow(cs);
}

void CvModelRoot::Broadcast(CjeHint hint, CjeSOB* object) {
    if (CjeDoc* doc = GetEngineDoc())
        doc->UpdateAllViews(this, hint, object ? CjeHintPayload(object) : CjeHintPayload());
}

// A positive m_dpiX takes precedence; otherwise the display is asked on each call. The result is
// always positive, so callers may divide by it.
int CvModelRoot::DpiX() const {
    if (m_dpiX > 0)
        return m_dpiX;
    CDC ic;
    ic.CreateIC();
    const int dpi = ic.GetDeviceCaps(LOGPIXELSX);
    return dpi > 0 ? dpi : cvmodel::kModelDpi;
}

int CvModelRoot::DpiY() const {
    if (m_dpiY > 0)
        return m_dpiY;
    CDC ic;
    ic.CreateIC();
    const int dpi = ic.GetDeviceCaps(LOGPIXELSY);
    return dpi > 0 ? dpi : cvmodel::kModelDpi;
}

// The stored zoom passes through the same clamp as the axes, and a view without data works at
// actual size.
double CvModelRoot::GetZoom() {
    CvModelData* data = GetModelData();
    return data ? CvModelClampZoom(data->GetZoom()) : 1.0;
}

bool CvModelRoot::IsZoomToFit() {
    CvModelData* data = GetModelData();
    return data && data->GetZoomToFit();
}

CvModelAxis CvModelRoot::AxisX() const {
    return CvModelAxisOf(DpiX(), const_cast<CvModelRoot*>(this)->GetZoom());
}

CvModelAxis CvModelRoot::AxisY() const {
    return CvModelAxisOf(DpiY(), const_cast<CvModelRoot*>(this)->GetZoom());
}

void CvModelRoot::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    // The base class goes first because it sets its own map mode and the scroll offset. The mode
    // and extents are then replaced while the offset stays.
    CScrollView::OnPrepareDC(pDC, pInfo);
    if (m_pageMapping)
        return;
    pDC->SetMapMode(MM_ANISOTROPIC);
    CvModelAxis x = AxisX(), y = AxisY();
    // A printing context is scaled by its own resolution, not by the screen's, so boxes keep their
    // physical size on paper.
    if (pDC->IsPrinting()) {
        x = CvModelAxisOf(pDC->GetDeviceCaps(LOGPIXELSX), GetZoom());
        y = CvModelAxisOf(pDC->GetDeviceCaps(LOGPIXELSY), GetZoom());
    }
    pDC->SetWindowExt(x.window, y.window);
    pDC->SetViewportExt(x.viewport, y.viewport);
}

POINT CvModelRoot::LogicalToDevice(POINT p) const {
    // A point is mapped as a rectangle of no size, and the left and top corner is taken because
    // those edges round down.
    const RECT r = RectToDevice(RECT{p.x, p.y, p.x, p.y});
    return POINT{r.left, r.top};
}

POINT CvModelRoot::DeviceToLogical(POINT p) const {
    const RECT r = RectToLogical(RECT{p.x, p.y, p.x, p.y});
    return POINT{r.left, r.top};
}

RECT CvModelRoot::RectToDevice(const RECT& logical) const {
    // Scroll positions are in device pixels, since the scroll sizes are set in MM_TEXT, so they
    // are subtracted after scaling. RectToLogical undoes this in reverse order, adding the scroll
    // position before it scales.
    RECT r = CvModelToDevice(logical, AxisX(), AxisY());
    const CPoint scroll = GetScrollPosition();
    return RECT{r.left - scroll.x, r.top - scroll.y, r.right - scroll.x, r.bottom - scroll.y};
}

RECT CvModelRoot::RectToLogical(const RECT& device) const {
    const CPoint scroll = GetScrollPosition();
    const RECT shifted{device.left + scroll.x, device.top + scroll.y, device.right + scroll.x,
                       device.bottom + scroll.y};
    return CvModelToLogical(shifted, AxisX(), AxisY());
}

RECT CvModelRoot::ClientLogical() const {
    // Without a window the client area stays zero, and the result is just the point at the scroll
    // position.
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    return RectToLogical(client);
}

// --- the area, the extent and the scroll sizes ---

void CvModelRoot::SaveArea() {
    // The area is kept in model units, so RestoreArea finds the same part of the model again even
    // if the zoom or the resolution has changed since.
    if (CvModelData* data = GetModelData(); data && m_hWnd)
        data->SetLastArea(ClientLogical());
}

void CvModelRoot::RestoreArea() {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    // A fitted model shows in full, so there is no position to restore.
    if (data->GetZoomToFit()) {
        ZoomToFit();
        return;
    }
    const RECT& area = data->GetLastArea();
    if (!cvmodel::IsEmptyModelRect(area)) {
        const RECT device = CvModelToDevice(area, AxisX(), AxisY());
        ScrollToPosition(POINT{std::max<LONG>(device.left, 0), std::max<LONG>(device.top, 0)});
    }
}

// Joins the rectangles of the shown boxes. A box with an all-zero rectangle cannot start the
// union, as it would pull the result to the origin. Without data or shown boxes the result is all
// zeros.
RECT CvModelRoot::GetModelRect() {
    CvModelData* data = GetModelData();
    RECT r{};
    bool started = false;
    if (!data)
        return r;
    for (CvModelVOB* box : data->GetVOBs()) {
        if (!data->IsVOBShown(box))
            continue;
        const RECT& b = box->Rect();
        if (!started) {
            if (b.left == 0 && b.top == 0 && b.right == 0 && b.bottom == 0)
                continue;
            r = b;
            started = true;
        } else {
            r = cvmodel::UnionModelRect(r, b);
        }
    }
    return r;
}

SIZE CvModelRoot::GetModelExtent(bool force) {
    CvModelData* data = GetModelData();
    // While a run goes on the extent is taken from the cache: boxes hardly move then.
    if (force || m_extent.cx < 1 || m_extent.cy < 1 || !data || !IsLoggerRunning()) {
        // The extent reaches from the origin to the far edges, not from the first box: boxes
        // spanning 50 to 200 give a width of 200. Scrolling starts at the origin, so the empty
        // space before the boxes counts.
        const RECT r = GetModelRect();
        m_extent = SIZE{std::max<LONG>(r.right, 0), std::max<LONG>(r.bottom, 0)};
    }
    return m_extent;
}

void CvModelRoot::UpdateScrollSizes() {
    // The two modes exclude each other: ZoomToFit sets the scroll sizes to zero itself.
    if (IsZoomToFit()) {
        ZoomToFit();
        return;
    }
    const SIZE extent = GetModelExtent(false);
    const RECT device = CvModelToDevice(RECT{0, 0, extent.cx, extent.cy}, AxisX(), AxisY());
    const SIZE total{device.right, device.bottom};
    // The sizes are set only when something differs, which avoids needless scroll bar updates.
    // After a fitted display they are always set again.
    if (m_fitShown || GetTotalSize().cx != total.cx || GetTotalSize().cy != total.cy ||
        GetMapMode() != MM_TEXT)
        SetScrollSizes(MM_TEXT, total);
    m_fitShown = false;
}

void CvModelRoot::UpdateScrollSizesForced() {
    // Called for its effect on m_extent. UpdateScrollSizes asks for the extent without force and
    // would otherwise get the cached one during a run.
    GetModelExtent(true);
    UpdateScrollSizes();
}

void CvModelRoot::ZoomToFit() {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    const SIZE extent = GetModelExtent(false);
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const double zoom =
        CvModelFitZoom(SIZE{client.right - client.left, client.bottom - client.top}, DpiX(), DpiY(), extent);
    // Zero means that the model is empty; the zoom and the scroll sizes then stay as they are.
    if (zoom <= 0)
        return;
    // Compared before SetZoom overwrites the old values. An unchanged fit then costs neither new
    // fonts nor a repaint.
    const bool changed = zoom != data->GetZoom() || !data->GetZoomToFit();
    data->SetZoom(zoom, true);
    // Fitted, the model needs no scrolling.
    if (!m_fitShown || GetTotalSize().cx != 0 || GetTotalSize().cy != 0)
        SetScrollSizes(MM_TEXT, SIZE{0, 0});
    m_fitShown = true;
    if (changed) {
        // The fonts depend on the zoom in fitted mode, so they are dropped before the repaint.
        data->ResetFonts();
        if (m_hWnd)
            Invalidate(FALSE);
    }
}

void CvModelRoot::SetViewZoom(double zoom) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    zoom = CvModelClampZoom(zoom);
    // Choosing the zoom that is already in force still matters when the view was fitted, because
    // it ends the fitting.
    if (zoom != data->GetZoom() || data->GetZoomToFit()) {
        data->SetZoom(zoom, false);
        Refresh();
    }
    if (m_hWnd) {
        BeginWaitCursor();
        // Paints at once instead of waiting for the message loop, so that the wait cursor covers
        // the slow part.
        UpdateWindow();
        EndWaitCursor();
    }
}

void CvModelRoot::Refresh() {
    // This only marks the window. The painting comes later, after the scroll sizes and fonts below
    // have been renewed.
    if (m_hWnd)
        Invalidate(FALSE);
    UpdateScrollSizes();
    if (CvModelData* data = GetModelData())
        data->ResetFonts();
}

// Scrolls as little as needed to bring the box into view; a box already inside leaves the area
// where it was.
void CvModelRoot::ScrollToBox(CvModelVOB* box) {
    if (!box || !m_hWnd)
        return;
    const RECT& b = box->Rect();
    RECT area = ClientLogical();
    const LONG w = area.right - area.left, h = area.bottom - area.top;
    // The right edge is handled before the left, so the left one wins when the box is wider than
    // the window. With an area of 0..100 and a box of 150..300, the first step gives 200..300 and
    // the second 150..250.
    if (b.right > area.right) {
        area.right = b.right;
        area.left = area.right - w;
    }
    if (b.left < area.left) {
        area.left = b.left;
        area.right = area.left + w;
    }
    // The same order vertically: a box taller than the window shows its top.
    if (b.bottom > area.bottom) {
        area.bottom = b.bottom;
        area.top = area.bottom - h;
    }
    if (b.top < area.top) {
        area.top = b.top;
        area.bottom = area.top + h;
    }
    const RECT device = CvModelToDevice(area, AxisX(), AxisY());
    ScrollToPosition(POINT{std::max<LONG>(device.left, 0), std::max<LONG>(device.top, 0)});
}

// --- repainting ---

void CvModelRoot::OnBoxChanged(CvModelVOB* box) {
    InvalidateBoxAndLines(box, false);
    UpdateScrollSizes();
}

void CvModelRoot::InvalidateMarked(bool withLines) {
    CvModelData* data = GetModelData();
    // A hidden window is skipped, as it is painted in full when it appears.
    if (!data || !m_hWnd || !IsWindowVisible())
        return;
    for (CvModelVOB* box : data->GetVOBs()) {
        CjeSOB* object = box->GetObject();
        // Only boxes whose object carries the changed mark are repainted.
        if (!object || !object->IsChanged() || !data->IsVOBShown2(box))
            continue;
        if (withLines)
            InvalidateBoxAndLines(box, false);
        else
            InvalidateBox(box, false);
    }
}

void CvModelRoot::InvalidateList(const std::list<CvModelVOB*>* list, bool deselect) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    // A copy: deselecting changes the selection being walked.
    const std::vector<CvModelVOB*> boxes =
        list ? std::vector<CvModelVOB*>(list->begin(), list->end())
             : std::vector<CvModelVOB*>(data->GetSelection().begin(), data->GetSelection().end());
    for (CvModelVOB* box : boxes)
        if (CvModelVOB* checked = data->CheckVOB(box))
            InvalidateBoxAndLines(checked, deselect);
}

void CvModelRoot::InvalidateBox(CvModelVOB* box, bool deselect) {
    if (!box)
        return;
    if (m_hWnd && IsWindowVisible()) {
        RECT r = RectToDevice(box->Rect());
        // Handles stick out of the box, so a selected box in the active view needs a wider area.
        // With the extra pixel below, a box at 100..200 on both axes repaints 95..206 across and
        // 94..205 down.
        if (m_active && box->IsSelected()) {
            r.left -= 4;
            r.top -= 5;
            r.right += 5;
            r.bottom += 4;
        }
        r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        InvalidateRect(&r, FALSE);
    }
    // Deselecting comes last, because the area above depends on the box still being selected. It
    // happens even when the window is hidden.
    if (deselect)
        if (CvModelData* data = GetModelData())
            data->DeselectVOB(box);
}

void CvModelRoot::InvalidateBoxAndLines(CvModelVOB* box, bool deselect) {
    if (!box)
        return;
    // The lines go first, while the box is still selected; InvalidateBox may deselect it.
    InvalidateLines(box);
    InvalidateBox(box, deselect);
}

// --- selecting ---

void CvModelRoot::SelectInView(CvModelVOB* box, bool add) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    // The old selection is marked for repainting before it is cleared, since afterwards there
    // would be no list of boxes left to repaint. With a null box and no add, this is how the
    // selection is emptied.
    if (!add) {
        InvalidateList(nullptr, false);
        data->DeselectAll();
    }
    // A box that is already selected is left alone, so it neither enters the selection twice nor
    // flickers.
    if (box && !box->IsSelected()) {
        data->Select(box);
        InvalidateBoxAndLines(box, false);
    }
}

void CvModelRoot::SelectObject(CjeSOB* object, bool add) {
    CvModelData* data = GetModelData();
    SelectInView(data && object ? data->VOBOf(object) : nullptr, add);
}

void CvModelRoot::SelectBox(CvModelVOB* box, bool add) {
    CvModelData* data = GetModelData();
    // A box that CheckVOB turns down counts as null, so without add the call still clears the
    // selection.
    SelectInView(data && box ? data->CheckVOB(box) : nullptr, add);
}

void CvModelRoot::SelectInRect(const RECT& rect, bool add) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    // Clears the selection once up front; the boxes found are then added one by one.
    if (!add)
        SelectBox(nullptr, false);
    // A copy keeps the walk independent of what selecting does to the model's lists.
    const std::vector<CvModelVOB*> boxes(data->GetVOBs().begin(), data->GetVOBs().end());
    for (CvModelVOB* box : boxes)
        if (data->IsVOBShown(box) && box->Intersects(rect))
            SelectBox(box, true);
}

void CvModelRoot::DeselectBox(CvModelVOB* box) {
    CvModelData* data = GetModelData();
    if (!data || !(box = data->CheckVOB(box)))
        return;
    data->DeselectVOB(box);
    InvalidateBoxAndLines(box, false);
}

void CvModelRoot::OnArrowKey(int dx, int dy, bool first) {
    // Arrow keys belong to the current tool and do nothing when there is none.
    if (CvModelTool* tool = CvModelTool::Current())
        tool->OnArrowKey(this, dx, dy, first);
}

void CvModelRoot::OnArrowKeyUp() {
    if (CvModelTool* tool = CvModelTool::Current())
        tool->OnArrowKeyUp(this);
}

void CvModelRoot::SelectTool() {
    CvModelTool::MakeCurrent(CvModelTool::kSelect);
}

// --- hit testing ---

CvModelVOB* CvModelRoot::HitBox(POINT device, POINT* logicalOut, int* handleOut) {
    // The rest of the search works in model units, so one test holds at every zoom and scroll
    // position.
    const POINT logical = DeviceToLogical(device);
    if (logicalOut)
        *logicalOut = logical;
    if (handleOut)
        *handleOut = 0;
    CvModelData* data = GetModelData();
    if (!data)
        return nullptr;
    // One pixel under the point, mapped as the view maps, for the painted test.
    CDC pixel;
    CBitmap bitmap;
    CFont font;
    CFont* previousFont = nullptr;
    CDC* test = nullptr;
    CClientDC client(m_hWnd ? this : nullptr);
    // If the bitmap or its context cannot be made, test stays null and the boxes are tested
    // without it.
    if (pixel.CreateCompatibleDC(&client) && bitmap.CreateCompatibleBitmap(&client, 1, 1)) {
        pixel.SelectObject(&bitmap);
        const CvModelAxis x = AxisX(), y = AxisY();
        pixel.SetMapMode(MM_ANISOTROPIC);
        pixel.SetWindowExt(x.window, y.window);
        pixel.SetViewportExt(x.viewport, y.viewport);
        // The same font choice as in PaintInto, so that text is tested at the size in which it is
        // drawn.
        if (cvmodel::MakeModelFont(font, &pixel, IsZoomToFit() ? GetZoom() : 1.0))
            previousFont = pixel.SelectObject(&font);
        test = &pixel;
    }
    CvModelVOB* nearest = nullptr;
    double nearestDistance = 0;
    const auto& boxes = data->GetVOBs();
    CvModelVOB* found = nullptr;
    // The handles of selected boxes come first, whatever is drawn over them: they are the
    // only way to resize a box under another.
    for (auto it = boxes.rbegin(); it != boxes.rend() && !found; ++it) {
        CvModelVOB* box = *it;
        int handle = 0;
        if (box->IsSelected() && data->IsVOBShown(box) &&
            box->HitTest(logical, this, true, nullptr, &handle, nullptr, nullptr) && handle > 0) {
            found = box;
            if (handleOut)
                *handleOut = handle;
        }
    }
    for (auto it = boxes.rbegin(); it != boxes.rend() && !found; ++it) {
        CvModelVOB* box = *it;
        if (!data->IsVOBShown(box))
            continue;
        // This handle stays local: a box found in this pass is reported with handle 0, because
        // handles were settled in the first pass.
        int handle = 0;
        double distance = 0;
        bool painted = false;
        if (!box->HitTest(logical, this, false, test, &handle, &distance, &painted))
            continue;
        // A box painted under the point ends the search. Boxes hit without paint there only
        // compete by distance and are used if no painted one turns up.
        if (painted) {
            found = box;
            break;
        }
        // Walking from the last box, a later box wins a tie.
        if (!nearest || distance < nearestDistance) {
            nearest = box;
            nearestDistance = distance;
        }
    }
    // The font is destroyed before the device context, so it must be out of the context by then.
    if (previousFont)
        pixel.SelectObject(previousFont);
    return found ? found : nearest;
}

// --- painting ---

void CvModelRoot::OnDraw(CDC* pDC) {
    // An empty clip has nothing to paint and ends the call before the palette is touched.
    RECT clip{};
    pDC->GetClipBox(&clip);
    if (cvmodel::IsEmptyModelRect(clip) || !GetModelData())
        return;
    CaaApp* app = CaaGetApp();
    CPalette* previous = nullptr;
    if (app && app->SelectPalette(pDC, previous)) {
        // Every view repaints after the palette change; drawing now would loop.
        app->RestorePalette(pDC, previous);
        Broadcast(CjeHint::ViewDisplay);
        return;
    }
    CDC memory;
    CDC* dc = pDC;
    RECT area{};
    // Only drawing to a window goes through the back buffer, which avoids flicker. A printer is
    // drawn on directly.
    if (app && !pDC->IsPrinting() && m_hWnd) {
        RECT client{};
        GetClientRect(&client);
        // The buffer covers just the part of the clip inside the client area, in pixels.
        area = RectToDevice(clip);
        area = RECT{std::max(area.left, client.left), std::max(area.top, client.top),
                    std::min(area.right, client.right), std::min(area.bottom, client.bottom)};
        if (!cvmodel::IsEmptyModelRect(area))
            dc = app->m_backBuffer.Begin(this, cvmodel::ModelColour(m_backColour), memory, pDC, clip, area);
    }
    // Drawing straight to the window needs its background first. With the buffer, the colour is
    // handed to Begin, and a printed page keeps the paper's colour.
    if (dc == pDC && !pDC->IsPrinting())
        pDC->FillSolidRect(&clip, cvmodel::ModelColour(m_backColour));
    PaintInto(dc, clip);
    // The finished buffer goes to the window while the palette is still selected.
    if (dc != pDC)
        app->m_backBuffer.End(pDC, memory, area);
    if (app)
        app->RestorePalette(pDC, previous);
}

bool CvModelRulesAsFormulas(const CjeDoc* doc) {
    // The rule editor's description page is the sentence; its condition and action pages
    // are formulas. The page the user last left the editor on is how rules are shown.
    return doc && doc->m_ruleEditorChoice != 0;
}

void CvModelRoot::PaintInto(CDC* dc, const RECT& clip) {
    // Boxes read the display switch while they draw; every view of every document sets it
    // from its own document first.
    CvSetModelFormulaDisplay(CvModelRulesAsFormulas(GetEngineDoc()));
    CFont font;
    CFont* previous = nullptr;
    // Outside fitted mode the map mode alone scales the text, so the font is made for a zoom of 1.
    if (cvmodel::MakeModelFont(font, dc, IsZoomToFit() ? GetZoom() : 1.0))
        previous = dc->SelectObject(&font);
    (void)clip;
    // A picture is drawn without the border of the model's area.
    DrawContent(dc, !m_picture);
    // The old font goes back before the local one is destroyed on return.
    if (previous)
        dc->SelectObject(previous);
}

void CvModelRoot::DrawContent(CDC* dc, bool border) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    RECT clip{};
    dc->GetClipBox(&clip);
    if (border) {
        // A pen of width 0 is one pixel wide at any scale. Only the right and bottom edges are
        // drawn; the origin bounds the other two sides.
        CPen pen;
        pen.CreatePen(PS_SOLID, 0, cvmodel::ModelColour(m_foreColour));
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(kModelWorld, 0);
        dc->LineTo(kModelWorld, kModelWorld);
        dc->LineTo(0, kModelWorld);
        dc->SelectObject(old);
    }
    // Handles show where the user can act, so inactive views and printouts go without them.
    const bool handles = m_active && !dc->IsPrinting();
    // The loop walks its own copy because CallTimerHook runs between the boxes.
    const std::vector<CvModelVOB*> boxes(data->GetVOBs().begin(), data->GetVOBs().end());
    for (CvModelVOB* box : boxes) {
        CallTimerHook();
        if (!data->IsVOBShown(box))
            continue;
        // Boxes outside the clip are skipped for speed. An empty clip rules nothing out, and all
        // shown boxes are drawn.
        if (!cvmodel::IsEmptyModelRect(clip) && !cvmodel::ModelRectsMeet(box->Rect(), clip))
            continue;
        box->Draw(dc);
        if (handles && box->IsSelected())
            box->DrawHandles(dc, m_picture ? 3 : 1, this);
    }
    // Drawn last, so the lines lie over the boxes.
    DrawLines(dc, clip);
}

// --- hints ---

void CvModelRoot::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    CvModelData* data = GetModelData();
    switch (note.hint) {
    case CjeHint::ModeChanging:
        // The repaint is asked for while the selection still exists, as the next step empties it.
        InvalidateList(nullptr, false);
        if (data)
            data->DeselectAll();
        return;
    case CjeHint::Modified:
        InvalidateList(nullptr, false);
        if (data)
            data->DeselectAll();
        [[fallthrough]];
    // Both hints go back to the selection tool and renew scroll sizes and fonts; Modified has
    // dropped the selection on the way here.
    case CjeHint::ModeChanged:
        SelectTool();
        Refresh();
        if (m_hWnd)
            Invalidate(FALSE);
        return;
    case CjeHint::PrinterDC:
        // Another printer may have another page size or resolution, so the tiling is worked out
        // again before anything is printed.
        if (const CjePrinterDC* printer = note.Printer())
            SetupPages(printer->dc);
        UpdateScrollSizes();
        return;
    case CjeHint::OpenModelObject:
        if (data)
            if (CvModelVOB* box = data->CheckVOB(data->VOBOf(note.Object())))
                InvalidateBoxAndLines(box, false);
        UpdateScrollSizes();
        return;
    case CjeHint::RepaintModelBox:
        if (data)
            if (CvModelVOB* box = data->VOBOf(note.Object())) {
                bool drawn = false;
                if (m_hWnd && IsWindowVisible()) {
                    CClientDC dc(this);
                    OnPrepareDC(&dc);
                    // The value is drawn straight to the window, which is quicker than a repaint
                    // of the box and its lines. That repaint is the fallback when the window is
                    // hidden or DrawValueNow declines.
                    drawn = box->DrawValueNow(&dc);
                }
                if (!drawn)
                    InvalidateBoxAndLines(box, false);
            }
        return;
    case CjeHint::ScrollToModelBox: {
        CvModelVOB* box = data ? data->VOBOf(note.Object()) : nullptr;
        // New scroll sizes can show or hide scroll bars and so change the client area. The second
        // pass scrolls again with the settled area.
        for (int pass = 0; pass < 2; ++pass) {
            UpdateScrollSizesForced();
            if (box && m_hWnd && IsWindowVisible())
                ScrollToBox(box);
        }
        return;
    }
    case CjeHint::DeleteSelectionBegin:
        // The boxes about to go: the selection, repainted without losing it yet.
        InvalidateList(nullptr, false);
        return;
    case CjeHint::DeleteSelectionEnd:
        // With the deletion done, the boxes whose objects are marked as changed are repainted with
        // their lines, and the extent is measured afresh because it may have shrunk.
        InvalidateMarked(true);
        UpdateScrollSizesForced();
        return;
    case CjeHint::ModelData:
        InvalidateList(nullptr, false);
        return;
    case CjeHint::ModelWindow1:
        // The view that sent the hint is not repainted, whether it is named as the sender or in
        // the note. Its scroll sizes are renewed like the others'.
        if (pSender != this && note.sender != this && m_hWnd)
            Invalidate(FALSE);
        UpdateScrollSizesForced();
        return;
    default:
        return;
    }
}

void CvModelRoot::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    // Reduced to 0 or 1, so that the comparison with m_active is not misled by another nonzero
    // BOOL.
    const int active = bActivate ? 1 : 0;
    if (active != m_active) {
        m_active = active;
        // The selection's handles appear or vanish.
        if (CvModelData* data = GetModelData(); data && !data->IsSelectionEmpty())
            InvalidateList(nullptr, false);
    }
    CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CvModelRoot::OnSize(UINT nType, int cx, int cy) {
    CScrollView::OnSize(nType, cx, cy);
    m_tooltip.FollowClientArea(this);
    if (m_sizing || !IsZoomToFit())
        return;
    // ZoomToFit may remove the scroll bars, which resizes the client area and brings another size
    // message while this one is being handled. The flag stops that from fitting again.
    m_sizing = true;
    ZoomToFit();
    m_sizing = false;
}

// --- printing and pictures ---

void CvModelRoot::SetupPages(CDC* printer) {
    if (!printer)
        return;
    // The printable area in printer pixels; CvModelTile turns it into model units with the
    // printer's resolution.
    const SIZE pixels{printer->GetDeviceCaps(HORZRES), printer->GetDeviceCaps(VERTRES)};
    m_tiling = CvModelTile(pixels, printer->GetDeviceCaps(LOGPIXELSX), printer->GetDeviceCaps(LOGPIXELSY),
                           GetZoom(), GetModelExtent(false), IsZoomToFit());
}

// Sets up the mapping for one page and returns in clip the part of the model that belongs on it.
// The result is the zoom for the texts when the model is fitted to the page, and 0 when it is
// tiled or nothing can be prepared. Tiling relies on m_tiling, so SetupPages must have run, and on
// the extents that OnPrepareDC set.
double CvModelRoot::PreparePage(CDC* dc, int page, RECT& clip) {
    clip = RECT{};
    if (!dc || !GetModelData())
        return 0;
    if (!IsZoomToFit()) {
        const int across = std::max(1, m_tiling.across);
        // Pages run along a row before going down. With 3 across, page 5 has index 4, which is
        // column 1 and row 1, counted from 0. Page numbers below 1 are taken as 1.
        const POINT origin{((std::max(page, 1) - 1) % across) * m_tiling.pageWidth,
                           ((std::max(page, 1) - 1) / across) * m_tiling.pageHeight};
        dc->SetWindowOrg(origin);
        clip = RECT{origin.x, origin.y, origin.x + m_tiling.pageWidth, origin.y + m_tiling.pageHeight};
        return 0;
    }
    const int width = dc->GetDeviceCaps(HORZRES), height = dc->GetDeviceCaps(VERTRES);
    const RECT model = GetModelRect();
    // At least 1, because the scale divides by both.
    const LONG mw = std::max<LONG>(model.right - model.left, 1),
               mh = std::max<LONG>(model.bottom - model.top, 1);
    // The model kept in proportion, as large as the printable area takes it, centred.
    const double scale = std::min(static_cast<double>(width) / mw, static_cast<double>(height) / mh);
    const int pw = static_cast<int>(mw * scale), ph = static_cast<int>(mh * scale);
    dc->SetMapMode(MM_ISOTROPIC);
    // In MM_ISOTROPIC the window extent must be set before the viewport extent, since Windows
    // adjusts the viewport to keep the proportions.
    dc->SetWindowExt(mw, mh);
    dc->SetViewportExt(std::max(pw, 1), std::max(ph, 1));
    dc->SetWindowOrg(model.left, model.top);
    // Half of the spare space goes before the model. On 3000 by 2000 pixels, a model of 1000 by
    // 1000 is scaled by 2 to 2000 wide, which leaves 500 at the left and none at the top.
    dc->SetViewportOrg((width - pw) / 2, (height - ph) / 2);
    clip = model;
    return CvModelFitZoom(SIZE{width, height}, dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY),
                          SIZE{mw, mh});
}

void CvModelRoot::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    CvModelData* data = GetModelData();
    if (!pDC || !data)
        return;
    // Printing shares the zoom with the window, so the user's setting is kept here and put back at
    // the end.
    const double zoom = data->GetZoom();
    const bool fit = data->GetZoomToFit();
    RECT clip{};
    // Without print information the first page is taken.
    const double fitZoom = PreparePage(pDC, static_cast<int>(pInfo ? pInfo->m_nCurPage : 1), clip);
    // Fitted, the boxes' texts take the size the page gives them.
    if (fit && fitZoom > 0)
        data->SetZoom(fitZoom, true);
    CaaApp* app = CaaGetApp();
    CPalette* previous = nullptr;
    if (app)
        app->SelectPalette(pDC, previous);
    // Boxes and lines that cross a page edge are cut there, and each tile carries only its own
    // part.
    pDC->IntersectClipRect(&clip);
    PaintInto(pDC, clip);
    if (app)
        app->RestorePalette(pDC, previous);
    data->SetZoom(zoom, fit);
}

// Returns the model as an enhanced metafile at actual size, whatever zoom the window has. The
// result is null on failure; otherwise the handle passes to the caller, who must release it or
// hand it on.
HENHMETAFILE CvModelRoot::CreatePicture() {
    CvModelData* data = GetModelData();
    if (!data || !m_hWnd)
        return nullptr;
    const double zoom = data->GetZoom();
    const bool fit = data->GetZoomToFit();
    // The zoom is changed in the shared data because the boxes draw from it. It is put back below
    // whether or not the metafile could be made.
    data->SetZoom(1.0, false);
    CClientDC reference(this);
    const CvModelAxis x = CvModelAxisOf(DpiX(), 1.0), y = CvModelAxisOf(DpiY(), 1.0);
    reference.SetMapMode(MM_ANISOTROPIC);
    reference.SetWindowExt(x.window, y.window);
    reference.SetViewportExt(x.viewport, y.viewport);
    CMetaFileDC metafile;
    HENHMETAFILE picture = nullptr;
    // Without a given frame, Windows takes the smallest rectangle around what is drawn.
    if (metafile.CreateEnhanced(&reference, nullptr, nullptr, nullptr)) {
        metafile.SetMapMode(MM_ANISOTROPIC);
        metafile.SetWindowExt(x.window, y.window);
        metafile.SetViewportExt(x.viewport, y.viewport);
        CaaApp* app = CaaGetApp();
        CPalette* previous = nullptr;
        if (app)
            app->SelectPalette(&metafile, previous);
        // While set, DrawContent leaves out the border and draws selection handles in another
        // style.
        m_picture = true;
        // Fonts made for the window's zoom must not end up in the picture; the second reset below
        // keeps the picture's fonts out of the window.
        data->ResetFonts();
        // The empty rectangle limits nothing, since DrawContent asks the device context for its
        // clip.
        PaintInto(&metafile, RECT{});
        m_picture = false;
        if (app)
            app->RestorePalette(&metafile, previous);
        // Closing ends the device context, so the palette is restored before it.
        picture = metafile.CloseEnhanced();
    }
    data->SetZoom(zoom, fit);
    data->ResetFonts();
    return picture;
}

CPreviewView* CvModelRoot::NewPreview() {
    // The preview tells the view when it goes, also when it fails to open.
    auto* shown = new CvModelRootPreview;
    // Links both sides, so that this view can pass hints on and the preview can sign off when it
    // is destroyed.
    shown->SetModelView(this);
    return shown;
}

void CvModelRoot::ShowViewMenu(POINT client) {
    CMenu menu;
    // A view without a window has no place to show a menu, and a failed load ends here as well.
    if (!m_hWnd || !menu.LoadMenu(IDR_MODEL_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    CFrameWnd* frame = GetParentFrame();
    if (!popup || !frame)
        return;
    // The frame runs its active view's update handlers and routes the choice to it.
    if (frame->GetActiveView() != this)
        frame->SetActiveView(this);
    // TrackPopupMenu expects screen coordinates, while the point arrives relative to this window.
    ClientToScreen(&client);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, client.x, client.y, frame);
}
