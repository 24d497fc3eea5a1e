// The Model window's base layer: the mouse and the keys routed to the current tool, the lines
// between related boxes, and creating new objects.
#include "views/window/CvModel.h"

#include "core/CxxRuntime.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeUpdateHint.h"
#include "platform/windows/CCmdUI.h"
#include "resources/resource.h"
#include "views/model/CvModelData.h"
#include "views/window/CvDocSite.h"
#include "views/window/CvModelShared.h"
#include "views/window/CvModelTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Routes mouse and keyboard input to the current tool, draws and invalidates the lines between
// related boxes, and creates and deletes objects. Drawing and invalidating both get their lines
// from ForEachLine and the same line geometry, so what is invalidated matches what is painted.
// During a batch the found lines are kept as pairs of boxes, which holds only while the relations
// do not change. A new object is created in the document first, then announced, selected and
// handed to the drag-create tool, in that order.
CRuntimeClass* CvModelBase::RuntimeClass() {
    return AfxRuntimeClassOf<CvModelBase>("CvModelBase");
}

// Chained to the scroll view's map and itself the parent of the concrete view's map. The formula
// id is registered apart from the variable-to-rule range, so both ranges need the command and the
// update entry.
const CCommandMap& CvModelBase::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CScrollView::ClassCommandMap());
        m.OnRange(ID_MODEL_DRAG_VARIABLE, ID_MODEL_DRAG_RULE, &CvModelBase::OnCreateCommand);
        m.OnRange(ID_MODEL_DRAG_FORMULA, ID_MODEL_DRAG_FORMULA, &CvModelBase::OnCreateCommand);
        m.OnUpdateRange(ID_MODEL_DRAG_VARIABLE, ID_MODEL_DRAG_RULE, &CvModelBase::OnUpdateCreate);
        m.OnUpdateRange(ID_MODEL_DRAG_FORMULA, ID_MODEL_DRAG_FORMULA, &CvModelBase::OnUpdateCreate);
        return m;
    }();
    return map;
}

// Without model data the select tool is chosen even if the logger runs. The current tool is
// shared, so this also changes it for other model views.
void CvModelBase::SelectTool() {
    if (GetModelData() && IsLoggerRunning())
        CvModelTool::MakeCurrent(CvModelTool::kRun);
    else
        CvModelTool::MakeCurrent(CvModelTool::kSelect);
}

// Asks each shown box for its relations and passes on those whose two ends both have a shown box.
// With `only` set, just the relations touching that box are passed on, but every box is still
// asked, so the cost is that of a full walk.
void CvModelBase::ForEachLine(const std::function<void(CvModelVOB*, CvModelVOB*, bool, bool, bool)>& fn,
                              CvModelVOB* only) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    // Walks a copy of the list, so a change to the list during the walk cannot invalidate the
    // loop's iterators.
    const std::vector<CvModelVOB*> boxes(data->GetVOBs().begin(), data->GetVOBs().end());
    for (CvModelVOB* box : boxes) {
        CallTimerHook();
        if (!data->IsVOBShown(box))
            continue;
        box->EnumerateLinks(
            [&](CjeSOB* from, CjeSOB* to, bool solid, bool out, bool in) {
                // Either end may be null or have no box in this window; such a relation has no
                // line.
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

// Draws every line that can touch the clip. The pens and the brush are locals, so the old ones
// must be selected back before the function ends: GDI does not delete an object that is still
// selected into a context.
void CvModelBase::DrawLines(CDC* dc, const RECT& clip) {
    CvModelData* data = GetModelData();
    if (!data)
        return;
    const COLORREF colour = cvmodel::ModelColour(m_foreColour);
    CPen solidPen, dottedPen;
    // A pen of width 0 is one device pixel wide at any mapping, so the lines do not thicken with
    // the zoom.
    solidPen.CreatePen(PS_SOLID, 0, colour);
    dottedPen.CreatePen(PS_DOT, 0, colour);
    CBrush brush;
    brush.CreateSolidBrush(colour);
    CPen* oldPen = dc->SelectObject(&solidPen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int oldFill = dc->SetPolyFillMode(ALTERNATE);
    // The system's dotted pen only where one unit is one pixel; elsewhere the dashes are
    // drawn unit by unit, so they scale with the zoom and print.
    const bool systemDots =
        !dc->IsPrinting() && GetZoom() == 1.0 && DpiX() == cvmodel::kModelDpi && !m_picture;
    ForEachLine([&](CvModelVOB* self, CvModelVOB* other, bool solid, bool out, bool in) {
        // A relation that only points out is not drawn; one with `in` set, or with neither flag,
        // is.
        if (out && !in)
            return;
        const RECT& a = self->Rect();
        const RECT& b = other->Rect();
        // The rectangle around both boxes stands in for the line's extent. If a box or the clip is
        // empty the test says nothing, so the line is drawn rather than dropped.
        if (!cvmodel::IsEmptyModelRect(a) && !cvmodel::IsEmptyModelRect(b) &&
            !cvmodel::IsEmptyModelRect(clip) && !cvmodel::ModelRectsMeet(cvmodel::UnionModelRect(a, b), clip))
            return;
        const cvmodel::ModelLine line = cvmodel::LineBetween(*data, self, other, self);
        if (solid || systemDots) {
            dc->SelectObject(solid ? &solidPen : &dottedPen);
            dc->MoveTo(line.from);
            dc->LineTo(line.to);
        } else {
            dc->SelectObject(&solidPen);
            const LONG dx = line.to.x - line.from.x, dy = line.to.y - line.from.y;
            // One step for each unit of the longer side. With dx = 10 and dy = 4 there are 10
            // steps, and at(5) lies 5 across and 2 down from the start. A line of no length has 0
            // steps, so the loop never calls `at` and nothing is divided by zero.
            const LONG steps = std::max(std::abs(dx), std::abs(dy));
            auto at = [&](LONG i) {
                return POINT{
                    line.from.x + static_cast<LONG>(std::lround(static_cast<double>(dx) * i / steps)),
                    line.from.y + static_cast<LONG>(std::lround(static_cast<double>(dy) * i / steps))};
            };
            // Three units drawn, two left out: over 10 steps the strokes run from 0 to 3 and from
            // 5 to 8.
            for (LONG i = 0; i < steps; ++i)
                if (i % 5 < 3) {
                    dc->MoveTo(at(i));
                    dc->LineTo(at(i + 1));
                }
        }
        // The dotted pen may still be selected and would break up the outline of the heads.
        dc->SelectObject(&solidPen);
        // An `out` without `in` has already returned above, so this head is drawn only on lines
        // with a head at both ends.
        if (out)
            dc->Polygon(line.outHead, 3);
        if (in)
            dc->Polygon(line.inHead, 3);
    });
    dc->SetPolyFillMode(oldFill);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Uses the boxes' present rectangles, so a move needs one call before it and one after it to cover
// both the old and the new line.
void CvModelBase::InvalidateLine(CvModelVOB* box, CvModelVOB* other) {
    CvModelData* data = GetModelData();
    if (!data || !m_hWnd || !IsWindowVisible() || !box || !other)
        return;
    RECT r = RectToDevice(cvmodel::LineBounds(cvmodel::LineBetween(*data, box, other, box)));
    // One more device pixel on each side for the pen's width and rounding: 10, 20, 50, 60 becomes
    // 9, 19, 51, 61.
    r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    InvalidateRect(&r, FALSE);
}

// Outside a batch the relations are walked again for each call. Inside one, the first call
// collects all lines and later calls only filter them; since boxes and not coordinates are kept,
// each line is still measured at its current place.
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

// Batches nest, and only the outermost end drops the lines, so that no box pointers are kept
// beyond the batch. An end without a begin is ignored and cannot push the count below zero.
void CvModelBase::EndLineBatch() {
    if (m_lineBatch > 0 && --m_lineBatch == 0) {
        m_batchLines.clear();
        m_batchFound = false;
    }
}

// An id inside the registered range but without a case here creates nothing.
void CvModelBase::OnCreateCommand(UINT id) {
    CjeSOBKind kind = CjeSOBKind::None;
    switch (id) {
    case ID_MODEL_DRAG_VARIABLE:
        kind = CjeSOBKind::Variable;
        break;
    case ID_MODEL_DRAG_CONSTANT:
        kind = CjeSOBKind::Constant;
        break;
    case ID_MODEL_DRAG_TIME_VARIABLE:
        kind = CjeSOBKind::TimeChannel;
        break;
    case ID_MODEL_DRAG_OBJECT:
        kind = CjeSOBKind::Group;
        break;
    case ID_MODEL_DRAG_RULE:
        kind = CjeSOBKind::Rule;
        break;
    case ID_MODEL_DRAG_FORMULA:
        kind = CjeSOBKind::Formula;
        break;
    default:
        return;
    }
    CreateObject(kind);
}

void CvModelBase::OnUpdateCreate(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetModelData() && !IsLoggerRunning());
}

// Checks the logger itself, although the commands are greyed, and puts the default tool back when
// it refuses. If no object results, neither the selection nor the tool changes.
void CvModelBase::CreateObject(CjeSOBKind kind) {
    CjeDoc* doc = GetEngineDoc();
    CvModelData* data = GetModelData();
    if (!doc || !data || !doc->GetSys())
        return;
    if (IsLoggerRunning()) {
        CvModelTool::RestoreDefault();
        return;
    }
    // Clears m_creating on every way out. It lives to the end of the function, so the flag is
    // still set during the hints, the selection and the tool's Begin.
    struct Creating {
        bool& flag;
        explicit Creating(bool& f) : flag(f) { flag = true; }
        ~Creating() { flag = false; }
    } creating(m_creating);
    CjeSOB* object = nullptr;
    // The time channel is not created but shown and fetched from the document. It sends no
    // creation hint from here; its box is refitted directly instead.
    if (kind == CjeSOBKind::TimeChannel) {
        doc->ShowTimeChannel();
        object = doc->GetSys()->GetTimeChannel();
        if (object)
            data->RefitVOB(object);
    } else {
        object = doc->GetSys()->CreateSOB(kind);
        if (object) {
            // RuleCreated is also the fallback for a kind not named here, so a new kind needs its
            // own branch. The hint goes to this view too, which answers with new scroll sizes and
            // a repaint.
            const CjeHint hint = kind == CjeSOBKind::Variable   ? CjeHint::ChannelCreated
                                 : kind == CjeSOBKind::Constant ? CjeHint::ConstantCreated
                                 : kind == CjeSOBKind::Formula  ? CjeHint::FormulaCreated
                                 : kind == CjeSOBKind::Group    ? CjeHint::GroupCreated
                                                                : CjeHint::RuleCreated;
            doc->UpdateAllViews(nullptr, hint, object);
        }
    }
    if (!object)
        return;
    if (CvDocSite* site = GetSite())
        site->RecalcMainLayout();
    // The object replaces the selection instead of joining it, and is selected before the tool
    // takes over.
    SelectObject(object, false);
    if (auto* tool = dynamic_cast<CvModelToolDragCreate*>(CvModelTool::FindTool(CvModelTool::kDragCreate)))
        tool->Begin(this, object, kind);
}

// Reached from the menu commands and from the keys, so it tests the selection itself. The two
// hints must stay a pair around the deletion; the checks come first so that neither is sent when
// nothing can be deleted.
void CvModelBase::DeleteSelection() {
    CvModelData* data = GetModelData();
    CjeDoc* doc = GetEngineDoc();
    if (!data || !doc || !data->CanDeleteSelection())
        return;
    doc->UpdateAllViews(this, CjeHint::DeleteSelectionBegin, nullptr);
    data->DeleteSelection();
    doc->UpdateAllViews(this, CjeHint::DeleteSelectionEnd, nullptr);
}

// Like the other button handlers, passes the event to the current tool together with this view,
// because the tool is shared between views. Without a tool the event is dropped; the base class is
// not called.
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

// The tooltip hears of the move even when there is no tool, and before the tool can act on it. It
// is also told whether an object is being placed.
void CvModelBase::OnMouseMove(UINT nFlags, CPoint point) {
    CvModelTool* tool = CvModelTool::Current();
    m_tooltip.OnViewMouseMove(this, point, tool && tool->GetKind() == CvModelTool::kDragCreate);
    if (tool)
        tool->OnMove(this, nFlags, point);
}

// Relays moves and the presses and releases of the three buttons. The left and right double-clicks
// lie inside the same range of message numbers and are taken out by name. Relaying does not
// consume the message, which still goes through the normal translation.
BOOL CvModelBase::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && pMsg->hwnd == m_hWnd && m_tooltip.m_hWnd && pMsg->message >= WM_MOUSEMOVE &&
        pMsg->message <= WM_MBUTTONUP && pMsg->message != WM_LBUTTONDBLCLK &&
        pMsg->message != WM_RBUTTONDBLCLK)
        m_tooltip.RelayEvent(pMsg);
    return CvModelRoot::PreTranslateMessage(pMsg);
}

void CvModelBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Bit 14 of the flags is the key's previous state: clear on the first press, set on the
    // repeats while the key is held. OnArrowKey can thus tell the start of a move from its
    // continuation.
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
    // Called for handled keys as well, so the scroll view sees every key press.
    CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Releasing any arrow key ends the move, even if another arrow is still held.
void CvModelBase::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_LEFT || nChar == VK_UP || nChar == VK_RIGHT || nChar == VK_DOWN)
        OnArrowKeyUp();
    CScrollView::OnKeyUp(nChar, nRepCnt, nFlags);
}
