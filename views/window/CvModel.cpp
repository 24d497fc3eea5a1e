// The Model window's concrete view: the document's part bound, its hints and commands
// answered, and pictures made.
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
#include "platform/windows/CCmdUI.h"
#include "views/model/CvModelData.h"
#include "views/window/CcfModel.h"
#include "views/window/CvModelPreview.h"
#include "views/window/CvModelTool.h"

// Binds the view to the document's model data and answers the document's hints and the window's
// commands. Hints enter through OnUpdate, where UpdateView turns them into repaints, new scroll
// sizes, a change of tool or a closed value setter, and the open preview then hears the same hint.
// Zoom-to-fit goes the long way round: the command only flips the flag in the shared data and
// broadcasts a hint, and the zoom changes when that hint comes back. Model data, document and
// dialog are looked up anew on each use and may be null, so the handlers test them first.
CRuntimeClass* CvModel::RuntimeClass() {
    return AfxRuntimeClassOf<CvModel>("CvModel");
}

// Built once, on the first call, and chained to the base layer's map, so a command without an
// entry here is looked up there. Both delete commands share one handler and one update handler and
// so cannot drift apart.
const CCommandMap& CvModel::ClassCommandMap() {
    static const CCommandMap map = [] {
        CCommandMap m(&CvModelBase::ClassCommandMap());
        // Five consecutive ids, one for each entry of the zoom tables in OnZoomCommand and
        // OnUpdateZoom; another zoom needs the range and both tables widened together.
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

// Null without a document, and also when the document's part is not a CvModelData, so callers must
// test the result.
CvModelData* CvModel::GetModelData() {
    CjeDoc* doc = GetEngineDoc();
    return doc ? dynamic_cast<CvModelData*>(&doc->GetModelData()) : nullptr;
}

// Can be called before the window exists: only the repaint needs a handle, the scroll sizes are
// updated either way.
void CvModel::InvalidateAll() {
    if (m_hWnd)
        Invalidate(FALSE);
    UpdateScrollSizes();
}

// UpdateView returns from many places, so the preview is served out here, where no early return
// can skip it. It comes second and finds the view already brought up to date.
void CvModel::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    UpdateView(pSender, lHint, pHint);
    OnUpdateWithPreview(pSender, lHint, pHint);
}

// Sorts a hint in three steps: the switch for hints with an answer of their own, then ranges of
// hints, then the root layer for what is left. The range tests rely on the order of the CjeHint
// values, so a value inserted there may fall into a range unnoticed.
void CvModel::UpdateView(CView* pSender, LPARAM lHint, CObject* pHint) {
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    const CjeHint hint = note.hint;
    CvModelData* data = GetModelData();
    switch (hint) {
    // The full set-up of the view. The scroll sizes are zeroed and then computed by force before
    // RestoreArea runs, so the saved area meets sizes that fit the current model.
    case CjeHint::None:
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
    case CjeHint::Reserved5:
        SaveArea();
        return;
    // The list is invalidated while the selection still stands; DeselectAll comes after it.
    case CjeHint::LoggerStarted:
        InvalidateList(nullptr, false);
        if (data)
            data->DeselectAll();
        CvModelTool::MakeCurrent(CvModelTool::kRun);
        InvalidateAll();
        return;
    // The run tool stays current at this point; LoggerStoppedMonitor is the hint that brings back
    // the select tool.
    case CjeHint::LoggerStopped:
        return;
    case CjeHint::LoggerStoppedMonitor:
        CloseValueSetter();
        CvModelTool::MakeCurrent(CvModelTool::kSelect);
        InvalidateAll();
        return;
    case CjeHint::GroupEdited:
        if (m_hWnd)
            Invalidate(FALSE);
        UpdateScrollSizesForced();
        return;
    // The object may have no box to show; OnBoxChanged takes null and does nothing.
    case CjeHint::OpenModelObject:
        if (data)
            OnBoxChanged(data->CheckVOB(data->VOBOf(note.Object())));
        return;
    case CjeHint::OptionsChanged:
    case CjeHint::ModelDataFlag:
        Refresh();
        InvalidateAll();
        FeedToolBar();
        return;
    // Follows a flip of the zoom-to-fit flag. Turned on, the model is fitted; turned off, the view
    // goes to zoom 1, not to the zoom it had before fitting.
    case CjeHint::ModelData2:
        CloseValueSetter();
        if (IsZoomToFit())
            ZoomToFit();
        else
            SetViewZoom(1.0);
        InvalidateAll();
        FeedToolBar();
        return;
    case CjeHint::Reserved120:
        CloseValueSetter();
        ZoomToFit();
        return;
    // The activation names one view, and the others that receive the hint must ignore it.
    case CjeHint::ViewActivated:
        if (const CjeViewActivation* a = note.Activation(); a && a->view == this)
            OnActivateView(a->activate, a->activated, a->deactivated);
        return;
    case CjeHint::CursorEmptied:
    case CjeHint::CursorMonitorSet:
    case CjeHint::AxisChannelChanged:
    case CjeHint::TableCompacted:
    case CjeHint::RangeSet:
    case CjeHint::CompactBegin:
    case CjeHint::CompactEnd:
    case CjeHint::SimpleJoins:
    case CjeHint::SmoothJoins:
    case CjeHint::FitApplied:
    case CjeHint::ChartParameters:
    case CjeHint::ChartPosition:
    case CjeHint::CaptionEdited:
    case CjeHint::Reserved117:
    case CjeHint::CursorTracking:
    case CjeHint::AxisChannelsSet:
        InvalidateAll();
        return;
    default:
        break;
    }
    if (IsHintBetween(hint, CjeHint::CursorShown, CjeHint::ZoomSet) ||
        IsHintBetween(hint, CjeHint::TableEdit1, CjeHint::TableEdit3)) {
        InvalidateAll();
        return;
    }
    // New objects: their boxes appear where the part placed them.
    if (IsHintBetween(hint, CjeHint::ChannelCreated, CjeHint::RuleCreated)) {
        UpdateScrollSizesForced();
        if (m_hWnd)
            Invalidate(FALSE);
        return;
    }
    // The base view answers the mode, the printer and the boxes' own hints.
    const bool baseHandles = hint == CjeHint::ModeChanging || hint == CjeHint::ModeChanged ||
                             hint == CjeHint::Modified || hint == CjeHint::PrinterDC ||
                             IsHintBetween(hint, CjeHint::OpenModelObject, CjeHint::ModelWindow1);
    // A hint goes on to the root layer if it is listed in baseHandles or asks for no redraw.
    // Modified, for example, gets there even if IsRedrawHint accepts it, while an unlisted redraw
    // hint ends here with a full repaint.
    if (hint != CjeHint::None && !baseHandles && IsRedrawHint(hint)) {
        InvalidateAll();
        return;
    }
    CvModelRoot::OnUpdate(pSender, lHint, pHint);
}

// Does nothing unless the window sits in a CcfModel frame that has a run bar. Without model data
// the bar is told that fitting is off and the data flag is on.
void CvModel::FeedToolBar() {
    CvModelData* data = GetModelData();
    auto* frame = m_hWnd ? dynamic_cast<CcfModel*>(GetParentFrame()) : nullptr;
    if (CcfModelRunBar* bar = frame ? frame->GetRunBar() : nullptr)
        bar->SetViewFlags(data && data->GetZoomToFit(), !data || data->GetDataFlag());
}

// While the logger runs, only the box is repainted, and its lines and the scroll sizes are left
// alone. Otherwise the change may have moved or resized the box, so both are brought up to date.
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

// Mode 0 requires CanSetValue, every other mode CanSetValueGuarded. A refused request returns
// before CloseValueSetter and leaves a setter that is already open untouched.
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
    // A channel starts the setter at its latest monitor reading; any other object starts at 0.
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

// A visual that is not a model box is ignored. If CheckVOB yields no box, nothing is repainted or
// scrolled to, but the scroll sizes are still recomputed.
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
    // The area is saved and the setter closed while the view is still whole; the base class's
    // OnDestroy must stay last.
    SaveArea();
    CloseValueSetter();
    // The current tool is not owned by this view, so it is only asked to let go of a capture held
    // for this one.
    if (CvModelTool* tool = CvModelTool::Current())
        tool->ReleaseIfCaptured(this);
    CvModelBase::OnDestroy();
}

// The id's distance from the first one is the table index: 35078 - 35076 = 2 gives zoom 1.0.
void CvModel::OnZoomCommand(UINT id) {
    static const double zooms[] = {0.25, 0.5, 1.0, 2.0, 4.0};
    if (id >= kFirstZoomCommand && id <= kFirstZoomCommand + 4)
        SetViewZoom(zooms[id - kFirstZoomCommand]);
}

// The comparison is exact, which works because the table's values are powers of two. A fitted zoom
// between them, say 0.8, ticks no item.
void CvModel::OnUpdateZoom(CCmdUI* pCmdUI) {
    static const double zooms[] = {0.25, 0.5, 1.0, 2.0, 4.0};
    CvModelData* data = GetModelData();
    const UINT id = pCmdUI->m_nID;
    const bool on = data && id >= kFirstZoomCommand && id <= kFirstZoomCommand + 4 &&
                    data->GetZoom() == zooms[id - kFirstZoomCommand];
    pCmdUI->SetCheck(on ? 1 : 0);
}

// Null as the sender leaves no view out, so this view also gets ModelData2 and changes its zoom in
// UpdateView. Setting the zoom here as well would do the work twice.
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

// Needs an active view besides a deletable selection, so the item is grey while the view is
// inactive.
void CvModel::OnUpdateDelete(CCmdUI* pCmdUI) {
    CvModelData* data = GetModelData();
    pCmdUI->Enable(m_active && data && data->CanDeleteSelection());
}

// Refuses while the logger runs, as the greyed menu item does, since a command can arrive without
// the menu. The views are told of the caption before its editing starts; in UpdateView the
// CursorTracking hint simply means a full repaint.
void CvModel::OnCaptionCommand() {
    CjeDoc* doc = GetEngineDoc();
    if (!doc || !doc->GetSys() || IsLoggerRunning())
        return;
    auto* caption = dynamic_cast<CjeCaption*>(doc->GetSys()->CreateSOB(CjeSOBKind::ModelCaption));
    if (!caption)
        return;
    doc->UpdateAllViews(this, CjeHint::CursorTracking, caption);
    caption->EditNew();
}

void CvModel::OnUpdateCaption(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsLoggerRunning());
}
