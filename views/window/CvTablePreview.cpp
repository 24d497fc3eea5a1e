/*
 * Ties the preview view's type to the class name its runtime class carries.
 */
#include "views/window/CvTablePreview.h"

#include "platform/docview/CDocTemplate.h"

CRuntimeClass* CvTablePreview::RuntimeClass() {
    return AfxRuntimeClassOf<CvTablePreview>("CvTablePreview");
}
