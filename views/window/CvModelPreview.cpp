/*
 * Keeps an open print preview in step with the model view it shows. The view and the preview point
 * at each other, and each clears the other's pointer when it goes, so either may be destroyed
 * first. Hints from the document arrive through the view in OnUpdate, which ignores ticks and
 * printer changes, tries RedrawBox for a changed object and otherwise redraws the pages. RedrawBox
 * repeats the view's own page setup on a scratch device context to find the pixels the box covers.
 */
#include "views/window/CvModelPreview.h"

#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "platform/docview/CPrintInfo.h"
#include "views/model/CvModelData.h"
#include "views/window/CvModel.h"

#include <algorithm>

CcvPreview::~CcvPreview() {
    // The view may already have another preview, whose link must stay.
    if (m_owner && m_owner->GetPreview() == this)
        m_owner->SetPreview(nullptr);
}

void CcvPreview::SetModelView(CvModelRoot* view) {
    // The old view is released before the new one is linked, so it does not keep a pointer to this
    // preview.
    if (m_owner && m_owner->GetPreview() == this)
        m_owner->SetPreview(nullptr);
    m_owner = view;
    if (view)
        view->SetPreview(this);
}

CvModelRoot* CcvPreview::ModelView() const {
    return dynamic_cast<CvModelRoot*>(GetPrintView());
}

void CcvPreview::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    CvModelRoot* view = ModelView();
    if (!view || !view->GetModelData())
        return;
    const CjeHintNote note = CjeViewHint::NoteOf(lHint, pHint);
    switch (note.hint) {
    case CjeHint::IdleTick:
    case CjeHint::RunningTick:
    case CjeHint::PrinterDC:
        return;
    case CjeHint::OpenModelObject:
        // With no page on screen there is nothing to bring up to date.
        if (!GetShownPage(0) || !m_hWnd || !IsWindowVisible())
            return;
        if (RedrawBox(view, note.Object()))
            return;
        CPreviewView::OnUpdate(pSender, lHint, pHint);
        return;
    default:
        // The pages are drawn again from the model as it is now.
        CPreviewView::OnUpdate(pSender, lHint, pHint);
        return;
    }
}

bool CcvPreview::RedrawBox(CvModelRoot* view, CjeSOB* object) {
    CvModelData* data = view->GetModelData();
    CvModelVOB* box = data && object ? data->CheckVOB(data->VOBOf(object)) : nullptr;
    if (!box || !m_pPreviewInfo)
        return false;
    // A hidden box needs no drawing, so this counts as done and spares the full redraw that false
    // would cause.
    if (!data->IsVOBShown(box))
        return true;
    for (int slot = 0; slot < 2; ++slot) {
        const UINT page = GetShownPage(slot);
        if (!page)
            continue;
        // The page set up as the preview draws it, to find where the box lands on it.
        CDC dc;
        if (!dc.CreateCompatibleDC(nullptr))
            return false;
        // Measurements now come from the printer, and the printing flag makes OnPrepareDC use the
        // printer's resolution instead of the screen's.
        dc.SetAttribDC(GetPrinterDC().GetSafeHdc());
        dc.m_bPrinting = TRUE;
        m_pPreviewInfo->m_nCurPage = page;
        view->OnPrepareDC(&dc, m_pPreviewInfo.get());
        RECT clip{};
        view->PreparePage(&dc, static_cast<int>(page), clip);
        const RECT& r = box->Rect();
        // Only the part of the box on this page counts; an empty result means the box lies on
        // another page.
        RECT onPage{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                    std::min(r.bottom, clip.bottom)};
        dc.SetAttribDC(dc.GetSafeHdc());
        dc.m_bPrinting = FALSE;
        if (onPage.left >= onPage.right || onPage.top >= onPage.bottom)
            continue;
        POINT corners[2] = {{onPage.left, onPage.top}, {onPage.right, onPage.bottom}};
        dc.LPtoDP(corners, 2);
        // A pixel around it for the frame's pen.
        const RECT pixels{std::min(corners[0].x, corners[1].x) - 1, std::min(corners[0].y, corners[1].y) - 1,
                          std::max(corners[0].x, corners[1].x) + 1, std::max(corners[0].y, corners[1].y) + 1};
        // A failure on either page sends OnUpdate back to redrawing everything.
        if (!RedrawPageArea(slot, pixels))
            return false;
    }
    return true;
}

CRuntimeClass* CvModelRootPreview::RuntimeClass() {
    return AfxRuntimeClassOf<CvModelRootPreview>("CvModelRootPreview");
}
