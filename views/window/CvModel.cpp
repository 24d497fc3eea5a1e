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
    auto* caption = dynamic_cast<CjeCaption*>(doc->GetSys()->CreateSOB(18));
    if (!caption)
        return;
    doc->UpdateAllViews(this, CjeHint::CursorTracking, caption);
    caption->EditNew();
}

void CvModel::OnUpdateCaption(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsLoggerRunning());
}
