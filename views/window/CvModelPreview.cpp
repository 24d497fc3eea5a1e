#include "views/window/CvModelPreview.h"

#include "engine/document/parts/CjeUpdateHint.h"
#include "engine/document/parts/CjeViewHint.h"
#include "views/window/CvModel.h"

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
    default:
        // The pages are drawn again from the model as it is now.
        CPreviewView::OnUpdate(pSender, lHint, pHint);
        return;
    }
}

CRuntimeClass* CvModelRootPreview::RuntimeClass() {
    return AfxRuntimeClassOf<CvModelRootPreview>("CvModelRootPreview");
}
