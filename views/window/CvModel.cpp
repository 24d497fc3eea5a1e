#include "views/window/CvModel.h"

#include "core/CxxRuntime.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "engine/document/settings/CjeGlobal.h"
#include "engine/document/settings/CjeProfileFonts.h"
#include "framework/CaaApp.h"
#include "platform/docview/CPrintInfo.h"
#include "platform/metafile/CMetaFileDC.h"
#include "platform/windows/CCmdUI.h"
#include "platform/windows/CPaintDC.h"
#include "platform/windows/CWinApp.h"
#include "platform/windows/MessageBox.h"
#include "views/model/CvModelData.h"
#include "views/model/CvModelKinds.h"
#include "views/window/CcfModel.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvModelPreview.h"
#include "views/window/CvModelTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kModelDpi = 96;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

LONG ToLong(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsEmptyModelRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT UnionModelRect(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool ModelRectsMeet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The ends of one axis: the first box's and the second box's coordinate and whether the
// boxes lie apart on it.
void AxisEnds(LONG fLow, LONG fHigh, LONG sLow, LONG sHigh, LONG& from, LONG& to, bool& apart) {
    apart = true;
    if (fHigh <= sLow) {
        from = fHigh;
        to = sLow;
    } else if (fLow >= sHigh) {
        from = fLow;
        to = sHigh;
    } else {
        apart = false;
        if (fLow >= sLow && sHigh < fHigh) {
            from = fHigh;
            to = sHigh;
        } else {
            from = fLow;
            to = sLow;
        }
    }
}

COLORREF ModelColour(std::int32_t colour) {
    return static_cast<COLORREF>(colour) & 0x00FFFFFFu;
}

// The model font of the user's profile, made for the context.
bool MakeModelFont(CFont& font, CDC* dc, double scale) {
    CxxFontSpec spec;
    if (CjeGlobal* global = CjeGlobal::Get())
        spec = global->GetProfile()->m_user.m_fonts.GetFont(CjeProfileFonts::kModel);
    return spec.CreateScaledFont(font, dc, scale);
}

// The line between two boxes with both heads, as the drawing takes it.
struct ModelLine {
    POINT from{}, to{};
    POINT outHead[3]{}, inHead[3]{};
};

} // namespace

// ---- mapping and geometry ---------------------------------------------------------------

CvModelAxis CvModelAxisOf(int pixelsPerInch, double zoom) {
    const double s = pixelsPerInch * CvModelClampZoom(zoom);
    CvModelAxis axis;
    if (s < kModelDpi) {
        axis.window = 4096;
        axis.viewport = static_cast<int>(std::lround(s * 4096 / kModelDpi));
    } else {
        axis.viewport = 4096;
        axis.window = static_cast<int>(std::lround(393216 / s));
    }
    axis.window = std::max(axis.window, 1);
    axis.viewport = std::max(axis.viewport, 1);
    return axis;
}

RECT CvModelToDevice(const RECT& r, const CvModelAxis& x, const CvModelAxis& y) {
    return RECT{ToLong(FloorDiv(std::int64_t{r.left} * x.viewport, x.window)),
                ToLong(FloorDiv(std::int64_t{r.top} * y.viewport, y.window)),
                ToLong(CeilDiv(std::int64_t{r.right} * x.viewport, x.window)),
                ToLong(CeilDiv(std::int64_t{r.bottom} * y.viewport, y.window))};
}

RECT CvModelToLogical(const RECT& r, const CvModelAxis& x, const CvModelAxis& y) {
    return RECT{ToLong(FloorDiv(std::int64_t{r.left} * x.window, x.viewport)),
                ToLong(FloorDiv(std::int64_t{r.top} * y.window, y.viewport)),
                ToLong(CeilDiv(std::int64_t{r.right} * x.window, x.viewport)),
                ToLong(CeilDiv(std::int64_t{r.bottom} * y.window, y.viewport))};
}

double CvModelClampZoom(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0)
        return 1.0;
    return std::clamp(zoom, CvModelData::kMinZoom, CvModelData::kMaxZoom);
}

double CvModelFitZoom(SIZE client, int dpiX, int dpiY, SIZE extent) {
    if (extent.cx <= 0 || extent.cy <= 0)
        return 0;
    auto ratio = [](long long clientSize, long long dpi, long long size) {
        const double denominator = static_cast<double>(dpi) * static_cast<double>(size + 12);
        return denominator > 0 ? static_cast<double>(clientSize) * kModelDpi / denominator : 4.0;
    };
    const double zoom = std::min(ratio(client.cx, dpiX, extent.cx), ratio(client.cy, dpiY, extent.cy));
    return std::clamp(zoom, CvModelData::kMinZoom, CvModelData::kMaxZoom);
}

CvModelTiling CvModelTile(SIZE printer, int dpiX, int dpiY, double zoom, SIZE extent, bool fit) {
    CvModelTiling t;
    zoom = CvModelClampZoom(zoom);
    t.pageWidth = dpiX > 0 ? static_cast<int>(printer.cx * kModelDpi / (dpiX * zoom)) : 0;
    t.pageHeight = dpiY > 0 ? static_cast<int>(printer.cy * kModelDpi / (dpiY * zoom)) : 0;
    auto pages = [](long long size, long long page) {
        return page > 0 ? static_cast<int>(std::max<long long>(1, (size + page - 1) / page)) : 1;
    };
    t.across = pages(extent.cx, t.pageWidth);
    t.down = pages(extent.cy, t.pageHeight);
    t.count = fit ? 1 : t.across * t.down;
    return t;
}

void CvModelLineEnds(const RECT& f, const RECT& s, POINT& from, POINT& to) {
    bool apartX = true, apartY = true;
    AxisEnds(f.left, f.right, s.left, s.right, from.x, to.x, apartX);
    AxisEnds(f.top, f.bottom, s.top, s.bottom, from.y, to.y, apartY);
    if (apartX && !apartY) {
        from.y = (f.top + f.bottom) / 2;
        to.y = (s.top + s.bottom) / 2;
    } else if (apartY && !apartX) {
        from.x = (f.left + f.right) / 2;
        to.x = (s.left + s.right) / 2;
    }
}

void CvModelArrowHead(POINT start, POINT end, POINT corners[3]) {
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0) {
        corners[0] = corners[1] = corners[2] = start;
        return;
    }
    const double h = std::min(12.0, length / 4);
    const double ux = dx / length, uy = dy / length;
    const double along = length / 4 + h * 0.8660254;
    const double tipX = start.x + ux * along, tipY = start.y + uy * along;
    // The two back corners: h back from the tip, 30 degrees to either side of the line.
    const double c = 0.8660254, sn = 0.5;
    const double ax = ux * c - uy * sn, ay = uy * c + ux * sn;
    const double bx = ux * c + uy * sn, by = uy * c - ux * sn;
    auto at = [](double x, double y) {
        return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    };
    corners[0] = at(tipX, tipY);
    corners[1] = at(tipX - h * ax, tipY - h * ay);
    corners[2] = at(tipX - h * bx, tipY - h * by);
}

namespace {

ModelLine LineBetween(CvModelData& data, CvModelVOB* a, CvModelVOB* b, CvModelVOB* self) {
    ModelLine line;
    const bool aFirst = data.IndexOfVOB(a) <= data.IndexOfVOB(b);
    CvModelVOB* first = aFirst ? a : b;
    CvModelVOB* second = aFirst ? b : a;
    CvModelLineEnds(first->Rect(), second->Rect(), line.from, line.to);
    // The out head starts at this box's end, the in head at the other's.
    const POINT mine = first == self ? line.from : line.to;
    const POINT other = first == self ? line.to : line.from;
    CvModelArrowHead(mine, other, line.outHead);
    CvModelArrowHead(other, mine, line.inHead);
    return line;
}

RECT LineBounds(const ModelLine& line) {
    RECT r{std::min(line.from.x, line.to.x), std::min(line.from.y, line.to.y),
           std::max(line.from.x, line.to.x), std::max(line.from.y, line.to.y)};
    for (const POINT* head : {line.outHead, line.inHead})
        for (int i = 0; i < 3; ++i)
            r = UnionModelRect(r, RECT{head[i].x, head[i].y, head[i].x, head[i].y});
    return RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
}

} // namespace

// ---- the root ----------------------------------------------------------------------------------

CvModelRoot::CvModelRoot() = default;

CvModelRoot::~CvModelRoot() {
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

void CvModelRoot::Broadcast(int hint, CjeSOB* object) {
    if (CjeDoc* doc = GetEngineDoc())
        doc->UpdateAllViews(this, static_cast<CjeHint>(hint),
                            object ? CjeHintPayload(object) : CjeHintPayload());
}

int CvModelRoot::DpiX() const {
    if (m_dpiX > 0)
        return m_dpiX;
    CDC ic;
    ic.CreateIC();
    const int dpi = ic.GetDeviceCaps(LOGPIXELSX);
    return dpi > 0 ? dpi : kModelDpi;
}

int CvModelRoot::DpiY() const {
    if (m_dpiY > 0)
        return m_dpiY;
    CDC ic;
    ic.CreateIC();
    const int dpi = ic.GetDeviceCaps(LOGPIXELSY);
    return dpi > 0 ? dpi : kModelDpi;
}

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
    CScrollView::OnPrepareDC(pDC, pInfo);
    if (m_pageMapping)
        return;
    pDC->SetMapMode(MM_ANISOTROPIC);
    CvModelAxis x = AxisX(), y = AxisY();
    if (pDC->IsPrinting()) {
        x = CvModelAxisOf(pDC->GetDeviceCaps(LOGPIXELSX), GetZoom());
        y = CvModelAxisOf(pDC->GetDeviceCaps(LOGPIXELSY), GetZoom());
    }
    pDC->SetWindowExt(x.window, y.window);
    pDC->SetViewportExt(x.viewport, y.viewport);
}

POINT CvModelRoot::LogicalToDevice(POINT p) const {
    const RECT r = RectToDevice(RECT{p.x, p.y, p.x, p.y});
    return POINT{r.left, r.top};
}

POINT CvModelRoot::DeviceToLogical(POINT p) const {
    const RECT r = RectToLogical(RECT{p.x, p.y, p.x, p.y});
    return POINT{r.left, r.top};
}

RECT CvModelRoot::RectToDevice(const RECT& logical) const {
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
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    return RectToLogical(client);
}

// --- the area, the extent and the scroll sizes ---

void CvModelRoot::SaveArea() {
    if (CvModelData* data = GetModelData(); data && m_hWnd)
        data->SetLastArea(ClientLogical());
}

void CvModelRoot::RestoreArea() {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    if (data->GetZoomToFit()) {
        ZoomToFit();
        return;
    }
    const RECT& area = data->GetLastArea();
    if (!IsEmptyModelRect(area)) {
        const RECT device = CvModelToDevice(area, AxisX(), AxisY());
        ScrollToPosition(POINT{std::max<LONG>(device.left, 0), std::max<LONG>(device.top, 0)});
    }
}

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
            r = UnionModelRect(r, b);
        }
    }
    return r;
}

SIZE CvModelRoot::GetModelExtent(bool force) {
    CvModelData* data = GetModelData();
    // While a run goes on the extent is taken from the cache: boxes hardly move then.
    if (force || m_extent.cx < 1 || m_extent.cy < 1 || !data || !IsLoggerRunning()) {
        const RECT r = GetModelRect();
        m_extent = SIZE{std::max<LONG>(r.right, 0), std::max<LONG>(r.bottom, 0)};
    }
    return m_extent;
}

void CvModelRoot::UpdateScrollSizes() {
    if (IsZoomToFit()) {
        ZoomToFit();
        return;
    }
    const SIZE extent = GetModelExtent(false);
    const RECT device = CvModelToDevice(RECT{0, 0, extent.cx, extent.cy}, AxisX(), AxisY());
    const SIZE total{device.right, device.bottom};
    if (m_fitShown || GetTotalSize().cx != total.cx || GetTotalSize().cy != total.cy ||
        GetMapMode() != MM_TEXT)
        SetScrollSizes(MM_TEXT, total);
    m_fitShown = false;
}

void CvModelRoot::UpdateScrollSizesForced() {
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
    if (zoom <= 0)
        return;
    const bool changed = zoom != data->GetZoom() || !data->GetZoomToFit();
    data->SetZoom(zoom, true);
    // Fitted, the model needs no scrolling.
    if (!m_fitShown || GetTotalSize().cx != 0 || GetTotalSize().cy != 0)
        SetScrollSizes(MM_TEXT, SIZE{0, 0});
    m_fitShown = true;
    if (changed) {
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
    if (zoom != data->GetZoom() || data->GetZoomToFit()) {
        data->SetZoom(zoom, false);
        Refresh();
    }
    if (m_hWnd) {
        BeginWaitCursor();
        UpdateWindow();
        EndWaitCursor();
    }
}

void CvModelRoot::Refresh() {
    if (m_hWnd)
        Invalidate(FALSE);
    UpdateScrollSizes();
    if (CvModelData* data = GetModelData())
        data->ResetFonts();
}

void CvModelRoot::ScrollToBox(CvModelVOB* box) {
    if (!box || !m_hWnd)
        return;
    const RECT& b = box->Rect();
    RECT area = ClientLogical();
    const LONG w = area.right - area.left, h = area.bottom - area.top;
    if (b.right > area.right) {
        area.right = b.right;
        area.left = area.right - w;
    }
    if (b.left < area.left) {
        area.left = b.left;
        area.right = area.left + w;
    }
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
    if (!data || !m_hWnd || !IsWindowVisible())
        return;
    for (CvModelVOB* box : data->GetVOBs()) {
        CjeSOB* object = box->GetObject();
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
        if (m_active && box->IsSelected()) {
            r.left -= 4;
            r.top -= 5;
            r.right += 5;
            r.bottom += 4;
        }
        r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        InvalidateRect(&r, FALSE);
    }
    if (deselect)
        if (CvModelData* data = GetModelData())
            data->DeselectVOB(box);
}

void CvModelRoot::InvalidateBoxAndLines(CvModelVOB* box, bool deselect) {
    if (!box)
        return;
    InvalidateLines(box);
    InvalidateBox(box, deselect);
}

// --- selecting ---

void CvModelRoot::SelectInView(CvModelVOB* box, bool add) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    if (!add) {
        InvalidateList(nullptr, false);
        data->DeselectAll();
    }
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
    SelectInView(data && box ? data->CheckVOB(box) : nullptr, add);
}

void CvModelRoot::SelectInRect(const RECT& rect, bool add) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    if (!add)
        SelectBox(nullptr, false);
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
    if (pixel.CreateCompatibleDC(&client) && bitmap.CreateCompatibleBitmap(&client, 1, 1)) {
        pixel.SelectObject(&bitmap);
        const CvModelAxis x = AxisX(), y = AxisY();
        pixel.SetMapMode(MM_ANISOTROPIC);
        pixel.SetWindowExt(x.window, y.window);
        pixel.SetViewportExt(x.viewport, y.viewport);
        if (MakeModelFont(font, &pixel, IsZoomToFit() ? GetZoom() : 1.0))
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
        int handle = 0;
        double distance = 0;
        bool painted = false;
        if (!box->HitTest(logical, this, false, test, &handle, &distance, &painted))
            continue;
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
    if (previousFont)
        pixel.SelectObject(previousFont);
    return found ? found : nearest;
}

// --- painting ---

void CvModelRoot::OnDraw(CDC* pDC) {
    RECT clip{};
    pDC->GetClipBox(&clip);
    if (IsEmptyModelRect(clip) || !GetModelData())
        return;
    CaaApp* app = CaaGetApp();
    CPalette* previous = nullptr;
    if (app && app->SelectPalette(pDC, previous)) {
        // Every view repaints after the palette change; drawing now would loop.
        app->RestorePalette(pDC, previous);
        Broadcast(static_cast<int>(CjeHint::ViewDisplay));
        return;
    }
    CDC memory;
    CDC* dc = pDC;
    RECT area{};
    if (app && !pDC->IsPrinting() && m_hWnd) {
        RECT client{};
        GetClientRect(&client);
        area = RectToDevice(clip);
        area = RECT{std::max(area.left, client.left), std::max(area.top, client.top),
                    std::min(area.right, client.right), std::min(area.bottom, client.bottom)};
        if (!IsEmptyModelRect(area))
            dc = app->m_backBuffer.Begin(this, ModelColour(m_backColour), memory, pDC, clip, area);
    }
    if (dc == pDC && !pDC->IsPrinting())
        pDC->FillSolidRect(&clip, ModelColour(m_backColour));
    PaintInto(dc, clip);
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
    if (MakeModelFont(font, dc, IsZoomToFit() ? GetZoom() : 1.0))
        previous = dc->SelectObject(&font);
    (void)clip;
    DrawContent(dc, !m_picture);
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
        CPen pen;
        pen.CreatePen(PS_SOLID, 0, ModelColour(m_foreColour));
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(kModelWorld, 0);
        dc->LineTo(kModelWorld, kModelWorld);
        dc->LineTo(0, kModelWorld);
        dc->SelectObject(old);
    }
    const bool handles = m_active && !dc->IsPrinting();
    const std::vector<CvModelVOB*> boxes(data->GetVOBs().begin(), data->GetVOBs().end());
    for (CvModelVOB* box : boxes) {
        CallTimerHook();
        if (!data->IsVOBShown(box))
            continue;
        if (!IsEmptyModelRect(clip) && !ModelRectsMeet(box->Rect(), clip))
            continue;
        box->Draw(dc);
        if (handles && box->IsSelected())
            box->DrawHandles(dc, m_picture ? 3 : 1, this);
    }
    DrawLines(dc, clip);
}

// --- hints ---

void CvModelRoot::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    CvModelData* data = GetModelData();
    switch (static_cast<int>(note.hint)) {
    case 26:
        InvalidateList(nullptr, false);
        if (data)
            data->DeselectAll();
        return;
    case 28:
        InvalidateList(nullptr, false);
        if (data)
            data->DeselectAll();
        [[fallthrough]];
    case 27:
        SelectTool();
        Refresh();
        if (m_hWnd)
            Invalidate(FALSE);
        return;
    case 81:
        if (const CjePrinterDC* printer = note.Printer())
            SetupPages(printer->dc);
        UpdateScrollSizes();
        return;
    case 86:
        if (data)
            if (CvModelVOB* box = data->CheckVOB(data->VOBOf(note.Object())))
                InvalidateBoxAndLines(box, false);
        UpdateScrollSizes();
        return;
    case 87:
        if (data)
            if (CvModelVOB* box = data->VOBOf(note.Object())) {
                bool drawn = false;
                if (m_hWnd && IsWindowVisible()) {
                    CClientDC dc(this);
                    OnPrepareDC(&dc);
                    drawn = box->DrawValueNow(&dc);
                }
                if (!drawn)
                    InvalidateBoxAndLines(box, false);
            }
        return;
    case 88: {
        CvModelVOB* box = data ? data->VOBOf(note.Object()) : nullptr;
        for (int pass = 0; pass < 2; ++pass) {
            UpdateScrollSizesForced();
            if (box && m_hWnd && IsWindowVisible())
                ScrollToBox(box);
        }
        return;
    }
    case 89:
        // The boxes about to go: the selection, repainted without losing it yet.
        InvalidateList(nullptr, false);
        return;
    case 90:
        InvalidateMarked(true);
        UpdateScrollSizesForced();
        return;
    case 91:
        InvalidateList(nullptr, false);
        return;
    case 92:
        if (pSender != this && note.sender != this && m_hWnd)
            Invalidate(FALSE);
        UpdateScrollSizesForced();
        return;
    default:
        return;
    }
}

void CvModelRoot::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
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
    m_sizing = true;
    ZoomToFit();
    m_sizing = false;
}

// --- printing and pictures ---

void CvModelRoot::SetupPages(CDC* printer) {
    if (!printer)
        return;
    const SIZE pixels{printer->GetDeviceCaps(HORZRES), printer->GetDeviceCaps(VERTRES)};
    m_tiling = CvModelTile(pixels, printer->GetDeviceCaps(LOGPIXELSX), printer->GetDeviceCaps(LOGPIXELSY),
                           GetZoom(), GetModelExtent(false), IsZoomToFit());
}

double CvModelRoot::PreparePage(CDC* dc, int page, RECT& clip) {
    clip = RECT{};
    if (!dc || !GetModelData())
        return 0;
    if (!IsZoomToFit()) {
        const int across = std::max(1, m_tiling.across);
        const POINT origin{((std::max(page, 1) - 1) % across) * m_tiling.pageWidth,
                           ((std::max(page, 1) - 1) / across) * m_tiling.pageHeight};
        dc->SetWindowOrg(origin);
        clip = RECT{origin.x, origin.y, origin.x + m_tiling.pageWidth, origin.y + m_tiling.pageHeight};
        return 0;
    }
    const int width = dc->GetDeviceCaps(HORZRES), height = dc->GetDeviceCaps(VERTRES);
    const RECT model = GetModelRect();
    const LONG mw = std::max<LONG>(model.right - model.left, 1),
               mh = std::max<LONG>(model.bottom - model.top, 1);
    // The model kept in proportion, as large as the printable area takes it, centred.
    const double scale = std::min(static_cast<double>(width) / mw, static_cast<double>(height) / mh);
    const int pw = static_cast<int>(mw * scale), ph = static_cast<int>(mh * scale);
    dc->SetMapMode(MM_ISOTROPIC);
    dc->SetWindowExt(mw, mh);
    dc->SetViewportExt(std::max(pw, 1), std::max(ph, 1));
    dc->SetWindowOrg(model.left, model.top);
    dc->SetViewportOrg((width - pw) / 2, (height - ph) / 2);
    clip = model;
    return CvModelFitZoom(SIZE{width, height}, dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY),
                          SIZE{mw, mh});
}

void CvModelRoot::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    CvModelData* data = GetModelData();
    if (!pDC || !data)
        return;
    const double zoom = data->GetZoom();
    const bool fit = data->GetZoomToFit();
    RECT clip{};
    const double fitZoom = PreparePage(pDC, static_cast<int>(pInfo ? pInfo->m_nCurPage : 1), clip);
    // Fitted, the boxes' texts take the size the page gives them.
    if (fit && fitZoom > 0)
        data->SetZoom(fitZoom, true);
    CaaApp* app = CaaGetApp();
    CPalette* previous = nullptr;
    if (app)
        app->SelectPalette(pDC, previous);
    pDC->IntersectClipRect(&clip);
    PaintInto(pDC, clip);
    if (app)
        app->RestorePalette(pDC, previous);
    data->SetZoom(zoom, fit);
}

HENHMETAFILE CvModelRoot::CreatePicture() {
    CvModelData* data = GetModelData();
    if (!data || !m_hWnd)
        return nullptr;
    const double zoom = data->GetZoom();
    const bool fit = data->GetZoomToFit();
    data->SetZoom(1.0, false);
    CClientDC reference(this);
    const CvModelAxis x = CvModelAxisOf(DpiX(), 1.0), y = CvModelAxisOf(DpiY(), 1.0);
    reference.SetMapMode(MM_ANISOTROPIC);
    reference.SetWindowExt(x.window, y.window);
    reference.SetViewportExt(x.viewport, y.viewport);
    CMetaFileDC metafile;
    HENHMETAFILE picture = nullptr;
    if (metafile.CreateEnhanced(&reference, nullptr, nullptr, nullptr)) {
        metafile.SetMapMode(MM_ANISOTROPIC);
        metafile.SetWindowExt(x.window, y.window);
        metafile.SetViewportExt(x.viewport, y.viewport);
        CaaApp* app = CaaGetApp();
        CPalette* previous = nullptr;
        if (app)
            app->SelectPalette(&metafile, previous);
        m_picture = true;
        data->ResetFonts();
        PaintInto(&metafile, RECT{});
        m_picture = false;
        if (app)
            app->RestorePalette(&metafile, previous);
        picture = metafile.CloseEnhanced();
    }
    data->SetZoom(zoom, fit);
    data->ResetFonts();
    return picture;
}

CPreviewView* CvModelRoot::NewPreview() {
    // The preview tells the view when it goes, also when it fails to open.
    auto* shown = new CvModelRootPreview;
    shown->SetModelView(this);
    return shown;
}

// ---- the base: input, lines and creating --------------------------------------------------------

CRuntimeClass* CvModelBase::RuntimeClass() {
    return AfxRuntimeClassOf<CvModelBase>("CvModelBase");
}

const CCommandMap& CvModelBase::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CScrollView::ClassCommandMap());
        m.OnRange(35051, 35055, &CvModelBase::OnCreateCommand);
        m.OnRange(35261, 35261, &CvModelBase::OnCreateCommand);
        m.OnUpdateRange(35051, 35055, &CvModelBase::OnUpdateCreate);
        m.OnUpdateRange(35261, 35261, &CvModelBase::OnUpdateCreate);
        return m;
    }();
    return map;
}

void CvModelBase::SelectTool() {
    if (GetModelData() && IsLoggerRunning())
        CvModelTool::MakeCurrent(CvModelTool::kRun);
    else
        CvModelTool::MakeCurrent(CvModelTool::kSelect);
}

void CvModelBase::ForEachLine(const std::function<void(CvModelVOB*, CvModelVOB*, bool, bool, bool)>& fn,
                              CvModelVOB* only) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    const std::vector<CvModelVOB*> boxes(data->GetVOBs().begin(), data->GetVOBs().end());
    for (CvModelVOB* box : boxes) {
        CallTimerHook();
        if (!data->IsVOBShown(box))
            continue;
        box->EnumerateLinks(
            [&](CjeSOB* from, CjeSOB* to, bool solid, bool out, bool in) {
                CvModelVOB* a = from ? data->VOBOf(from) : nullptr;
                CvModelVOB* b = to ? data->VOBOf(to) : nullptr;
                if (!a || !b || !a->IsShown() || !b->IsShown())
                    return;
                if (only && a != only && b != only)
                    return;
                fn(a, b, solid, out, in);
            },
            nullptr);
    }
}

void CvModelBase::DrawLines(CDC* dc, const RECT& clip) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    const COLORREF colour = ModelColour(m_foreColour);
    CPen solidPen, dottedPen;
    solidPen.CreatePen(PS_SOLID, 0, colour);
    dottedPen.CreatePen(PS_DOT, 0, colour);
    CBrush brush;
    brush.CreateSolidBrush(colour);
    CPen* oldPen = dc->SelectObject(&solidPen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int oldFill = dc->SetPolyFillMode(ALTERNATE);
    // The system's dotted pen only where one unit is one pixel; elsewhere the dashes are
    // drawn unit by unit, so they scale with the zoom and print.
    const bool systemDots = !dc->IsPrinting() && GetZoom() == 1.0 && DpiX() == kModelDpi && !m_picture;
    ForEachLine([&](CvModelVOB* self, CvModelVOB* other, bool solid, bool out, bool in) {
        if (out && !in)
            return;
        const RECT& a = self->Rect();
        const RECT& b = other->Rect();
        if (!IsEmptyModelRect(a) && !IsEmptyModelRect(b) && !IsEmptyModelRect(clip) &&
            !ModelRectsMeet(UnionModelRect(a, b), clip))
            return;
        const ModelLine line = LineBetween(*data, self, other, self);
        if (solid || systemDots) {
            dc->SelectObject(solid ? &solidPen : &dottedPen);
            dc->MoveTo(line.from);
            dc->LineTo(line.to);
        } else {
            dc->SelectObject(&solidPen);
            const LONG dx = line.to.x - line.from.x, dy = line.to.y - line.from.y;
            const LONG steps = std::max(std::abs(dx), std::abs(dy));
            auto at = [&](LONG i) {
                return POINT{
                    line.from.x + static_cast<LONG>(std::lround(static_cast<double>(dx) * i / steps)),
                    line.from.y + static_cast<LONG>(std::lround(static_cast<double>(dy) * i / steps))};
            };
            for (LONG i = 0; i < steps; ++i)
                if (i % 5 < 3) {
                    dc->MoveTo(at(i));
                    dc->LineTo(at(i + 1));
                }
        }
        dc->SelectObject(&solidPen);
        if (out)
            dc->Polygon(line.outHead, 3);
        if (in)
            dc->Polygon(line.inHead, 3);
    });
    dc->SetPolyFillMode(oldFill);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CvModelBase::InvalidateLine(CvModelVOB* box, CvModelVOB* other) {
    CvModelData* data = GetModelData();
    if (!data || !m_hWnd || !IsWindowVisible() || !box || !other)
        return;
    RECT r = RectToDevice(LineBounds(LineBetween(*data, box, other, box)));
    r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    InvalidateRect(&r, FALSE);
}

void CvModelBase::InvalidateLines(CvModelVOB* box) {
    if (!m_hWnd || !IsWindowVisible() || !GetModelData() || !box)
        return;
    if (m_lineBatch > 0) {
        // Finding a box's lines asks every box for its relations; a move of many boxes
        // asks once.
        if (!m_batchFound) {
            ForEachLine(
                [&](CvModelVOB* a, CvModelVOB* b, bool, bool, bool) { m_batchLines.emplace_back(a, b); });
            m_batchFound = true;
        }
        for (const auto& [a, b] : m_batchLines)
            if (a == box || b == box)
                InvalidateLine(a, b);
        return;
    }
    ForEachLine([&](CvModelVOB* a, CvModelVOB* b, bool, bool, bool) { InvalidateLine(a, b); }, box);
}

void CvModelBase::EndLineBatch() {
    if (m_lineBatch > 0 && --m_lineBatch == 0) {
        m_batchLines.clear();
        m_batchFound = false;
    }
}

void CvModelBase::OnCreateCommand(UINT id) {
    int kind = 0;
    switch (id) {
    case 35051:
        kind = 10;
        break;
    case 35052:
        kind = 14;
        break;
    case 35053:
        kind = 3;
        break;
    case 35054:
        kind = 20;
        break;
    case 35055:
        kind = 23;
        break;
    case 35261:
        kind = 15;
        break;
    default:
        return;
    }
    CreateObject(kind);
}

void CvModelBase::OnUpdateCreate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetModelData() && !IsLoggerRunning());
}

void CvModelBase::CreateObject(int kind) {
    CjeDoc* doc = GetEngineDoc();
    CvModelData* data = GetModelData();
    if (!doc || !data || !doc->GetSys())
        return;
    if (IsLoggerRunning()) {
        CvModelTool::RestoreDefault();
        return;
    }
    struct Creating {
        bool& flag;
        explicit Creating(bool& f) : flag(f) { flag = true; }
        ~Creating() { flag = false; }
    } creating(m_creating);
    CjeSOB* object = nullptr;
    if (kind == 3) {
        doc->ShowTimeChannel();
        object = doc->GetSys()->GetTimeChannel();
        if (object)
            data->RefitVOB(object);
    } else {
        object = doc->GetSys()->CreateSOB(kind, true);
        if (object) {
            const int hint = kind == 10 ? 74 : kind == 14 ? 76 : kind == 15 ? 75 : kind == 20 ? 77 : 78;
            doc->UpdateAllViews(nullptr, static_cast<CjeHint>(hint), object);
        }
    }
    if (!object)
        return;
    if (CvDocSite* site = GetSite())
        site->RecalcMainLayout();
    SelectObject(object, false);
    if (auto* tool = dynamic_cast<CvModelToolDragCreate*>(CvModelTool::FindTool(CvModelTool::kDragCreate)))
        tool->Begin(this, object, kind);
}

void CvModelBase::DeleteSelection() {
    CvModelData* data = GetModelData();
    CjeDoc* doc = GetEngineDoc();
    if (!data || !doc || !data->CanDeleteSelection())
        return;
    doc->UpdateAllViews(this, CjeHint::DeleteSelectionBegin, nullptr);
    data->DeleteSelection();
    doc->UpdateAllViews(this, CjeHint::DeleteSelectionEnd, nullptr);
}

void CvModelBase::OnLButtonDown(UINT nFlags, CPoint point) {
    if (CvModelTool* tool = CvModelTool::Current())
        tool->OnLeftDown(this, nFlags, point);
}

void CvModelBase::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (CvModelTool* tool = CvModelTool::Current())
        tool->OnLeftDoubleClick(this, nFlags, point);
}

void CvModelBase::OnLButtonUp(UINT nFlags, CPoint point) {
    if (CvModelTool* tool = CvModelTool::Current())
        tool->OnLeftUp(this, nFlags, point);
}

void CvModelBase::OnRButtonDown(UINT nFlags, CPoint point) {
    if (CvModelTool* tool = CvModelTool::Current())
        tool->OnRightDown(this, nFlags, point);
}

void CvModelBase::OnRButtonDblClk(UINT nFlags, CPoint point) {
    if (CvModelTool* tool = CvModelTool::Current())
        tool->OnRightDoubleClick(this, nFlags, point);
}

void CvModelBase::OnRButtonUp(UINT nFlags, CPoint point) {
    if (CvModelTool* tool = CvModelTool::Current())
        tool->OnRightUp(this, nFlags, point);
}

void CvModelBase::OnMouseMove(UINT nFlags, CPoint point) {
    CvModelTool* tool = CvModelTool::Current();
    m_tooltip.OnViewMouseMove(this, point, tool && tool->GetKind() == CvModelTool::kDragCreate);
    if (tool)
        tool->OnMove(this, nFlags, point);
}

BOOL CvModelBase::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->hwnd == m_hWnd && m_tooltip.m_hWnd && pMsg->message >= WM_MOUSEMOVE &&
        pMsg->message <= WM_MBUTTONUP && pMsg->message != WM_LBUTTONDBLCLK &&
        pMsg->message != WM_RBUTTONDBLCLK)
        m_tooltip.RelayEvent(pMsg);
    return CvModelRoot::PreTranslateMessage(pMsg);
}

void CvModelBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    const bool first = (nFlags & 0x4000) == 0;
    switch (nChar) {
    case VK_BACK:
    case VK_DELETE:
        DeleteSelection();
        break;
    case VK_LEFT:
        OnArrowKey(-1, 0, first);
        break;
    case VK_UP:
        OnArrowKey(0, -1, first);
        break;
    case VK_RIGHT:
        OnArrowKey(1, 0, first);
        break;
    case VK_DOWN:
        OnArrowKey(0, 1, first);
        break;
    default:
        break;
    }
    CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CvModelBase::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_LEFT || nChar == VK_UP || nChar == VK_RIGHT || nChar == VK_DOWN)
        OnArrowKeyUp();
    CScrollView::OnKeyUp(nChar, nRepCnt, nFlags);
}

// ---- the concrete view ----------------------------------------------------------------------------

CRuntimeClass* CvModel::RuntimeClass() {
    return AfxRuntimeClassOf<CvModel>("CvModel");
}

const CCommandMap& CvModel::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CvModelBase::ClassCommandMap());
        m.OnRange(kFirstZoomCommand, kFirstZoomCommand + 4, &CvModel::OnZoomCommand);
        m.OnUpdateRange(kFirstZoomCommand, kFirstZoomCommand + 4, &CvModel::OnUpdateZoom);
        m.On(kZoomToFitCommand, &CvModel::OnZoomToFitCommand);
        m.OnUpdate(kZoomToFitCommand, &CvModel::OnUpdateZoomToFit);
        m.On(kDeleteCommand, &CvModel::OnDeleteCommand);
        m.On(kEditClearCommand, &CvModel::OnDeleteCommand);
        m.OnUpdate(kDeleteCommand, &CvModel::OnUpdateDelete);
        m.OnUpdate(kEditClearCommand, &CvModel::OnUpdateDelete);
        m.On(kCaptionCommand, &CvModel::OnCaptionCommand);
        m.OnUpdate(kCaptionCommand, &CvModel::OnUpdateCaption);
        return m;
    }();
    return map;
}

CvModelData* CvModel::GetModelData() {
    CjeDoc* doc = GetEngineDoc();
    return doc ? dynamic_cast<CvModelData*>(&doc->GetModelData()) : nullptr;
}

void CvModel::InvalidateAll() {
    if (m_hWnd)
        Invalidate(FALSE);
    UpdateScrollSizes();
}

void CvModel::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    UpdateView(pSender, lHint, pHint);
    OnUpdateWithPreview(pSender, lHint, pHint);
}

void CvModel::UpdateView(CView* pSender, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    const int hint = static_cast<int>(note.hint);
    CvModelData* data = GetModelData();
    switch (hint) {
    case 0:
        m_backColour = 0x02FFFFFF;
        SetScrollSizes(MM_TEXT, SIZE{0, 0});
        UpdateScrollSizesForced();
        SelectTool();
        Refresh();
        if (m_hWnd)
            Invalidate(FALSE);
        RestoreArea();
        m_tooltip.SetUp(this);
        FeedToolBar();
        return;
    case 5:
        SaveArea();
        return;
    case 37:
        InvalidateList(nullptr, false);
        if (data)
            data->DeselectAll();
        CvModelTool::MakeCurrent(CvModelTool::kRun);
        InvalidateAll();
        return;
    case 39:
        return;
    case 40:
        CloseValueSetter();
        CvModelTool::MakeCurrent(CvModelTool::kSelect);
        InvalidateAll();
        return;
    case 63:
        if (m_hWnd)
            Invalidate(FALSE);
        UpdateScrollSizesForced();
        return;
    case 86:
        if (data)
            OnBoxChanged(data->CheckVOB(data->VOBOf(note.Object())));
        return;
    case 112:
    case 123:
        Refresh();
        InvalidateAll();
        FeedToolBar();
        return;
    case 119:
        CloseValueSetter();
        if (IsZoomToFit())
            ZoomToFit();
        else
            SetViewZoom(1.0);
        InvalidateAll();
        FeedToolBar();
        return;
    case 120:
        CloseValueSetter();
        ZoomToFit();
        return;
    case 129:
        if (const CjeViewActivation* a = note.Activation(); a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        return;
    case 42:
    case 43:
    case 57:
    case 85:
    case 100:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 110:
    case 111:
    case 116:
    case 117:
    case 118:
    case 130:
        InvalidateAll();
        return;
    default:
        break;
    }
    if ((hint >= 46 && hint <= 55) || (hint >= 94 && hint <= 97)) {
        InvalidateAll();
        return;
    }
    // New objects: their boxes appear where the part placed them.
    if (hint >= 74 && hint <= 78) {
        UpdateScrollSizesForced();
        if (m_hWnd)
            Invalidate(FALSE);
        return;
    }
    if (hint > 0 && hint != 26 && hint != 27 && hint != 28 && hint != 81 && !(hint >= 86 && hint <= 92) &&
        IsRedrawHint(note.hint)) {
        InvalidateAll();
        return;
    }
    CvModelRoot::OnUpdate(pSender, lHint, pHint);
}

void CvModel::FeedToolBar() {
    CvModelData* data = GetModelData();
    auto* frame = m_hWnd ? dynamic_cast<CcfModel*>(GetParentFrame()) : nullptr;
    if (CcfModelRunBar* bar = frame ? frame->GetRunBar() : nullptr)
        bar->SetViewFlags(data && data->GetZoomToFit(), !data || data->GetDataFlag());
}

void CvModel::OnBoxChanged(CvModelVOB* box) {
    if (!box)
        return;
    if (IsLoggerRunning()) {
        InvalidateBox(box, false);
        return;
    }
    InvalidateBoxAndLines(box, false);
    UpdateScrollSizes();
}

void CvModel::OpenValueSetter(CvModelVOB* box, int mode) {
    CjeDoc* doc = GetEngineDoc();
    CjeSOB* object = box ? box->GetObject() : nullptr;
    auto* dialog = doc ? dynamic_cast<CjeDialog*>(&doc->GetDialog()) : nullptr;
    if (!object || !dialog)
        return;
    if (mode == 0 ? !object->CanSetValue() : !object->CanSetValueGuarded())
        return;
    CloseValueSetter();
    // With Shift held the setter stands on its own, owned by no view.
    const bool ownerless = GetKeyState(VK_SHIFT) < 0;
    double value = 0;
    if (auto* channel = dynamic_cast<CjeChannel*>(object))
        value = channel->GetMonitorSlot().reading.value;
    dialog->OpenValueSetter(object, value, ownerless ? nullptr : static_cast<CWnd*>(this), mode);
}

void CvModel::CloseValueSetter() {
    CjeDoc* doc = GetEngineDoc();
    if (auto* dialog = doc ? dynamic_cast<CjeDialog*>(&doc->GetDialog()) : nullptr)
        dialog->CloseValueSetter();
}

void CvModel::ReceiveVisual(CjeVisualObject* visual) {
    CvModelData* data = GetModelData();
    auto* box = dynamic_cast<CvModelVOB*>(visual);
    if (!data || !box)
        return;
    if (CvModelVOB* shown = data->CheckVOB(box)) {
        OnBoxChanged(shown);
        ScrollToBox(shown);
    }
    UpdateScrollSizesForced();
}

void CvModel::OnDestroy() {
    // A preview must not outlive the view whose pages it draws.
    if (m_preview)
        m_preview->ClosePreview();
    SaveArea();
    CloseValueSetter();
    if (CvModelTool* tool = CvModelTool::Current())
        tool->ReleaseIfCaptured(this);
    CvModelBase::OnDestroy();
}

void CvModel::OnZoomCommand(UINT id) {
    static const double zooms[] = {0.25, 0.5, 1.0, 2.0, 4.0};
    if (id >= kFirstZoomCommand && id <= kFirstZoomCommand + 4)
        SetViewZoom(zooms[id - kFirstZoomCommand]);
}

void CvModel::OnUpdateZoom(CCmdUI* pCmdUI) {
    static const double zooms[] = {0.25, 0.5, 1.0, 2.0, 4.0};
    CvModelData* data = GetModelData();
    const UINT id = pCmdUI->m_nID;
    const bool on = data && id >= kFirstZoomCommand && id <= kFirstZoomCommand + 4 &&
                    data->GetZoom() == zooms[id - kFirstZoomCommand];
    pCmdUI->SetCheck(on ? 1 : 0);
}

void CvModel::OnZoomToFitCommand() {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    data->ToggleZoomToFit();
    if (CjeDoc* doc = GetEngineDoc())
        doc->UpdateAllViews(nullptr, CjeHint::ModelData2, nullptr);
}

void CvModel::OnUpdateZoomToFit(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(IsZoomToFit() ? 1 : 0);
}

void CvModel::OnDeleteCommand() {
    DeleteSelection();
}

void CvModel::OnUpdateDelete(CCmdUI* pCmdUI) {
    CvModelData* data = GetModelData();
    pCmdUI->Enable(m_active && data && data->CanDeleteSelection());
}

void CvModel::OnCaptionCommand() {
    CjeDoc* doc = GetEngineDoc();
    if (!doc || !doc->GetSys() || IsLoggerRunning())
        return;
    auto* caption = dynamic_cast<CjeCaption*>(doc->GetSys()->CreateSOB(18, true));
    if (!caption)
        return;
    doc->UpdateAllViews(this, CjeHint::CursorTracking, caption);
    caption->EditNew();
}

void CvModel::OnUpdateCaption(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsLoggerRunning());
}
