/*
 * Divides a rectangle into title, pane and footer areas and hands drawing, hit tests and the
 * cursor's figure on to up to three panes that share one graph DC. BeginPass opens that DC, and a
 * pass that opened is closed with End before the method returns. Layout keeps its result behind
 * m_layoutValid and the last rectangle. Paint and DrawAll bring the layout up to date themselves,
 * while DrawItems, GetItemRect, HitTest and the overlay calls give up when it is stale, so a
 * layout or paint has to come first.
 */
#include "views/graph/CdwGraph.h"

#include "core/CxxFontSpec.h"

#include <algorithm>

namespace {

// The high byte 0x02 is the PALETTERGB form of COLORREF: on a palette device GDI picks the nearest
// palette entry instead of dithering.
constexpr COLORREF kSeparatorLight = 0x02E0E0E0;
constexpr COLORREF kSeparatorDark = 0x02808080;
constexpr COLORREF kWhite = 0x02FFFFFF;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// IntersectRect fails for empty rectangles and for ones that merely share an edge, so a title
// strip of height 0 meets no update rectangle.
bool Meets(const RECT& a, const RECT& b) {
    CRect r;
    return r.IntersectRect(a, b);
}

} // namespace

// The panes keep a pointer to this object's own graph DC, so a pass begun here serves them too.
// The index later selects the pane's channel slots.
CdwGraph::CdwGraph() {
    for (int i = 0; i < 3; ++i) {
        m_panes[i].SetIndex(i);
        m_panes[i].SetDC(&m_graphDC);
    }
}

void CdwGraph::Attach(CdwGraphPart* graphPart, CdwCursor* cursor) {
    // Attaching the same pair again keeps the valid layout; a change of either pointer drops it.
    if (graphPart == m_graphPart && cursor == m_cursor)
        return;
    m_graphPart = graphPart;
    m_cursor = cursor;
    m_layoutValid = false;
    for (CdwGraphPane& pane : m_panes)
        pane.Attach(graphPart, cursor);
}

int CdwGraph::LayoutCode() const {
    return m_graphPart ? m_graphPart->param.LayoutCode() : 0;
}

int CdwGraph::GetPaneCount() const {
    return m_graphPart ? m_graphPart->param.PaneCount() : 1;
}

// Not a pure query: a changed rectangle also clears m_layoutValid, so hit tests and overlay calls
// do nothing until the next layout.
bool CdwGraph::NeedsLayout(const RECT& rect) {
    if (!SameRect(rect, m_clientRect))
        m_layoutValid = false;
    return !m_layoutValid;
}

bool CdwGraph::Layout(const RECT& rect) {
    if (!m_graphPart || !m_cursor) {
        m_layoutValid = false;
        return false;
    }
    if (m_layoutValid && SameRect(rect, m_clientRect))
        return true;
    // Stored before LayoutPanes, which reads the rectangle from the member.
    m_clientRect = rect;
    LayoutPanes();
    m_layoutValid = true;
    return true;
}

void CdwGraph::LayoutPanes() {
    // The count is a divisor below, so it must be at least 1.
    const int count = GetPaneCount();
    const bool sideBySide = LayoutCode() == 3;
    for (CdwGraphPane& pane : m_panes)
        pane.MeasureMargins();
    // The plot areas line up: panes beside each other share top and bottom margins,
    // stacked panes their left and right margins.
    RECT most{};
    for (int i = 0; i < count; ++i) {
        const RECT m = m_panes[i].GetMargins();
        most.left = std::max(most.left, m.left);
        most.top = std::max(most.top, m.top);
        most.right = std::max(most.right, m.right);
        most.bottom = std::max(most.bottom, m.bottom);
    }
    // Panes beyond the count are measured and get margins too, but the loop above leaves them out
    // of the maxima so that they cannot widen the used ones.
    for (CdwGraphPane& pane : m_panes) {
        RECT m = pane.GetMargins();
        if (sideBySide) {
            m.top = most.top;
            m.bottom = most.bottom;
        } else {
            m.left = most.left;
            m.right = most.right;
        }
        pane.SetMargins(m);
    }
    CDC* dc = m_graphDC.GetDC();
    const CxxTString title = m_graphPart->param.title;
    const int titleHeight = title.empty() ? 0 : m_graphDC.GetTextExtent(title).cy;
    TEXTMETRICW tm{};
    dc->GetTextMetrics(&tm);
    const RECT& c = m_clientRect;
    // The footer strip is one text line high and lies inside the bottom of the panes' rectangle,
    // so the two overlap; the title, in contrast, takes its height away from the panes.
    m_titleRect = RECT{c.left, c.top, c.right, c.top + titleHeight};
    m_panesRect = RECT{c.left, c.top + titleHeight, c.right, c.bottom};
    m_footerRect = RECT{c.left, c.bottom - tm.tmHeight, c.right, c.bottom};
    const RECT& p = m_panesRect;
    for (int i = 0; i < 3; ++i) {
        RECT r;
        if (sideBySide) {
            // Neighbours are 5 pixels apart, so count panes have count - 1 gaps. With a width of
            // 610 and 3 panes, w is (610 - 15 + 5) / 3 = 200 and the panes start at 0, 205 and
            // 410. Pixels lost in the division stay free at the right edge.
            const int w = (p.right - p.left - 5 * count + 5) / count;
            r = RECT{p.left + i * (w + 5), p.top, p.left + i * (w + 5) + w, p.bottom};
        } else {
            const int h = (p.bottom - p.top - 5 * count + 5) / count;
            r = RECT{p.left, p.top + i * (h + 5), p.right, p.top + i * (h + 5) + h};
        }
        // SetRect turns the margins into the plot area and the bands that PlaceAxes then works
        // from, so the margins must be final and the order kept.
        m_panes[i].SetRect(r);
        m_panes[i].PlaceAxes();
    }
}

bool CdwGraph::BeginPass(CDC* dc) {
    if (!m_graphPart || !m_graphPart->doc)
        return false;
    // The pens and fonts are prepared from the document's graph font before the pass begins. After
    // a true result the caller must call End; after false it must not.
    m_graphDC.CreateObjects(dc, m_graphPart->doc->GetGraphFont());
    return m_graphDC.Begin(dc);
}

bool CdwGraph::LayoutWithDC(CDC* dc, const RECT& rect) {
    if (!BeginPass(dc)) {
        m_layoutValid = false;
        return false;
    }
    // Layout measures text, which is why it runs inside a pass.
    const bool ok = Layout(rect);
    m_graphDC.End();
    return ok;
}

// A null update draws both texts. The alignment is put back at the end because the panes draw on
// the same DC afterwards.
void CdwGraph::DrawFooterAndTitle(const RECT* update) {
    CDC* dc = m_graphDC.GetDC();
    const UINT align = dc->GetTextAlign();
    if (!update || Meets(*update, m_footerRect)) {
        dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
        m_graphDC.DrawTString(m_footerRect.left, m_footerRect.bottom, m_graphPart->doc->GetFooterText());
    }
    if (!update || Meets(*update, m_titleRect)) {
        dc->SetTextAlign(TA_CENTER | TA_TOP);
        m_graphDC.DrawTString(m_titleRect.left + (m_titleRect.right - m_titleRect.left) / 2, m_titleRect.top,
                              m_graphPart->param.title);
    }
    dc->SetTextAlign(align);
}

void CdwGraph::DrawSeparators() {
    CDC* dc = m_graphDC.GetDC();
    const COLORREF bk = dc->GetBkColor();
    const COLORREF colours[3] = {kSeparatorLight, kSeparatorDark, kSeparatorLight};
    const int count = GetPaneCount();
    for (int i = 0; i + 1 < count; ++i) {
        const RECT& r = m_panes[i].PaneRect();
        for (int k = 0; k < 3; ++k) {
            // Three one-pixel lines fill the middle of the 5 pixel gap. If a pane ends at 200,
            // they stand at 201, 202 and 203, and the next pane starts at 205, which leaves a
            // blank pixel on either side.
            if (LayoutCode() == 3)
                dc->FillSolidRect(r.right + 1 + k, m_panesRect.top, 1, m_panesRect.bottom - m_panesRect.top,
                                  colours[k]);
            else
                dc->FillSolidRect(m_panesRect.left, r.bottom + 1 + k, m_panesRect.right - m_panesRect.left, 1,
                                  colours[k]);
        }
    }
    // FillSolidRect changes the DC's background colour, so the former one is restored.
    dc->SetBkColor(bk);
}

bool CdwGraph::Paint(CDC* dc, const RECT& clientRect, const RECT& updateRect) {
    if (!BeginPass(dc))
        return false;
    // BeginPass has already made sure of the graph part, so this fails when no cursor is attached;
    // the area is then cleared to white.
    if (!Layout(clientRect)) {
        dc->FillSolidRect(&clientRect, kWhite);
        m_graphDC.End();
        return false;
    }
    DrawFooterAndTitle(&updateRect);
    for (int i = 0; i < GetPaneCount(); ++i)
        m_panes[i].Paint(updateRect);
    DrawSeparators();
    m_graphDC.End();
    return true;
}

bool CdwGraph::DrawAll(CDC* dc, CPrintInfo*, const RECT& rect) {
    if (!BeginPass(dc))
        return false;
    // The cached layout is tied to a rectangle, not to a device. The same rectangle on another DC
    // can have other text sizes, so the layout is made anew.
    m_layoutValid = false;
    if (!Layout(rect)) {
        m_graphDC.End();
        return false;
    }
    DrawFooterAndTitle(nullptr);
    for (int i = 0; i < GetPaneCount(); ++i)
        m_panes[i].DrawAll();
    // Printed and recorded pictures carry the figure the screen shows.
    for (int i = 0; i < GetPaneCount(); ++i)
        m_panes[i].DrawOverlayForPrint();
    DrawSeparators();
    m_graphDC.End();
    return true;
}

bool CdwGraph::DrawItems(CDC* dc, int firstItem, int lastItem) {
    // Draws over the existing picture, so it refuses a stale layout instead of making a new one,
    // which would not match what is on screen.
    if (!m_layoutValid || !BeginPass(dc))
        return false;
    for (int i = 0; i < GetPaneCount(); ++i)
        m_panes[i].DrawItems(firstItem, lastItem);
    m_graphDC.End();
    return true;
}

bool CdwGraph::GetItemRect(int pane, RECT& rect, int item) {
    rect = RECT{};
    if (!m_layoutValid || pane < 0 || pane >= GetPaneCount())
        return false;
    return m_panes[pane].GetItemRect(item, rect);
}

// Picks the last pane that starts at or before the point. A gap thus belongs to the pane before
// it: with panes at 0 and 205, x = 203 gives pane 0. Points ahead of the first pane, and layout
// code 0, also give 0.
int CdwGraph::PaneAt(int x, int y) const {
    const int layout = LayoutCode();
    int found = 0;
    for (int i = 0; i < GetPaneCount(); ++i) {
        const RECT& r = m_panes[i].PaneRect();
        if ((layout == 3 && r.left <= x) || ((layout == 1 || layout == 2) && r.top <= y))
            found = i;
    }
    return found;
}

// The point is the one input; the other fields are reset first. Later tests overwrite earlier
// ones, so an axis hit (6, 7, 8) beats a band (3, 4, 5), and a band beats the footer (1).
void CdwGraph::HitTest(CdwGraphHit& hit) {
    const POINT point = hit.point;
    hit = CdwGraphHit{};
    hit.point = point;
    if (!m_graphPart || !m_cursor || !m_layoutValid)
        return;
    if (CRect(m_footerRect).PtInRect(point))
        hit.code = 1;
    const int index = PaneAt(point.x, point.y);
    CdwGraphPane& pane = m_panes[index];
    hit.pane = index;
    const bool right = m_graphPart->param.HasRightAxis();
    if (CRect(pane.XAxis().GetBand()).PtInRect(point))
        hit.code = 5;
    if (CRect(pane.RightBand()).PtInRect(point))
        hit.code = 4;
    if (CRect(pane.LeftAxis().GetBand()).PtInRect(point))
        hit.code = 3;
    struct {
        const CdwAxis* axis;
        int code;
        bool used;
    } axes[] = {{&pane.XAxis(), 8, true}, {&pane.RightAxis(), 7, right}, {&pane.LeftAxis(), 6, true}};
    for (const auto& a : axes) {
        if (!a.used)
            continue;
        double value = 0;
        const int zone = a.axis->HitTest(point.x, point.y, value);
        if (zone != 0) {
            hit.code = a.code;
            hit.subCode = zone;
            hit.value = value;
            hit.axis = a.axis;
        }
    }
    // The side bands reach down over the footer strip; a click there must still reach the
    // footer, or the graph settings could not be opened from it. Below the x axis the
    // strip stays the axis's, whose title is drawn there.
    if (CRect(m_footerRect).PtInRect(point) && hit.code != 5 && hit.code != 8) {
        hit.code = 1;
        hit.subCode = 0;
        hit.value = kMissingValue;
        hit.axis = nullptr;
    }
    // The caption is reported beside the code and does not change it, so a caller has to look at
    // both.
    hit.caption = pane.CaptionAt(point);
}

double CdwGraph::RelativeY(int x, int y) const {
    const CdwAxis& a = m_panes[PaneAt(x, y)].LeftAxis();
    // The cast keeps the fraction: 50 pixels along an axis of 200 gives 0.25. Nothing is clamped,
    // so points beyond the axis ends give values below 0 or above 1.
    return static_cast<double>(y - a.GetStart()) / a.GetLength();
}

double CdwGraph::RelativeX(int x, int y) const {
    const CdwAxis& a = m_panes[PaneAt(x, y)].XAxis();
    return static_cast<double>(x - a.GetStart()) / a.GetLength();
}

bool CdwGraph::IsThrottled() const {
    return m_graphPart && m_graphPart->updateActive && m_graphPart->updateRegionMode;
}

// --- the cursor's figure ----------------------------------------------------------------------

template <class Fn>
void CdwGraph::OverlayPasses(CDC* dc, Fn fn) {
    // With a stale layout no pane is called, so the panes' overlay state stays as it was.
    if (!m_layoutValid || !BeginPass(dc))
        return;
    for (int i = 0; i < GetPaneCount(); ++i)
        fn(m_panes[i], i);
    m_graphDC.End();
}

void CdwGraph::ShowOverlay(CDC* dc) {
    OverlayPasses(dc, [](CdwGraphPane& pane, int) { pane.ShowOverlay(); });
}

void CdwGraph::HideOverlay(CDC* dc) {
    OverlayPasses(dc, [](CdwGraphPane& pane, int) { pane.HideOverlay(); });
}

void CdwGraph::MoveOverlay(CDC* dc, const CdwCursorPos& from, const CdwCursorPos& to) {
    OverlayPasses(dc, [&](CdwGraphPane& pane, int) { pane.MoveOverlay(from, to); });
}

void CdwGraph::RedrawOverlay(CDC* dc) {
    OverlayPasses(dc, [](CdwGraphPane& pane, int) { pane.RedrawOverlay(); });
}

void CdwGraph::HideOverlayQuiet(CDC* dc) {
    OverlayPasses(dc, [this](CdwGraphPane& pane, int i) {
        // Noted per pane before hiding, so that RestoreOverlayQuiet brings back just the figures
        // that were there. A second hide before the restore would overwrite these notes.
        m_liftedOverlay[i] = pane.IsOverlayShown();
        pane.HideOverlay();
    });
}

void CdwGraph::RestoreOverlayQuiet(CDC* dc) {
    OverlayPasses(dc, [this](CdwGraphPane& pane, int i) {
        if (m_liftedOverlay[i])
            pane.ShowOverlay();
        // Clearing the note makes a repeated restore harmless; with XOR drawing, a second stroke
        // would wipe the figure out again.
        m_liftedOverlay[i] = false;
    });
}

bool CdwGraph::IsOverlayShown() const {
    for (int i = 0; i < GetPaneCount(); ++i)
        if (m_panes[i].IsOverlayShown())
            return true;
    return false;
}
