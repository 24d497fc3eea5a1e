/*
 * Supplies the runtime class record that identifies CvGraphPreview to the view framework.
 */
#include "views/window/CvGraphPreview.h"

#include "platform/docview/CDocTemplate.h"

CRuntimeClass* CvGraphPreview::RuntimeClass() {
    return AfxRuntimeClassOf<CvGraphPreview>("CvGraphPreview");
}
