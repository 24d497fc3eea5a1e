/*
 * Gives the scope's preview view the runtime class that identifies it.
 */
#include "views/window/CvScopePreview.h"

#include "platform/docview/CDocTemplate.h"

CRuntimeClass* CvScopePreview::RuntimeClass() {
    return AfxRuntimeClassOf<CvScopePreview>("CvScopePreview");
}
