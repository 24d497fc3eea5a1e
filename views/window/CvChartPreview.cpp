/*
 * Supplies the runtime class that creates the Chart window's preview by name.
 */
#include "views/window/CvChartPreview.h"

#include "platform/docview/CDocTemplate.h"

CRuntimeClass* CvChartPreview::RuntimeClass() {
    return AfxRuntimeClassOf<CvChartPreview>("CvChartPreview");
}
