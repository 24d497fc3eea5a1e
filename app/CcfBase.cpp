/*
 * Passes a view's position changes on to its document once the base view has handled them, and
 * defines CvModel's runtime class.
 */
#include "app/CcfBase.h"

#include "app/CVexloraDoc.h"

namespace {

void ReportMove(CWnd* window, CDocument* document, WINDOWPOS* position) {
    // The cast is null for a missing document or another class, and the move then goes unreported.
    if (auto* doc = dynamic_cast<CVexloraDoc*>(document))
        doc->OnWindowPosChange(window, position);
}

} // namespace

void CvDataStandIn::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CView::OnWindowPosChanged(lpwndpos);
    ReportMove(this, GetDocument(), lpwndpos);
}

#define UPEX_STAND_IN_CLASS(name)                                                                            \
    CRuntimeClass* name::RuntimeClass() {                                                                    \
        return AfxRuntimeClassOf<name>(#name);                                                               \
    }

UPEX_STAND_IN_CLASS(CvModel)
