// The Chart window's print preview: the framework's preview, made by its own class so that
// the framework can create it by name.
#pragma once

#include "framework/CaaPreview.h"
#include "platform/docview/CDocTemplate.h"

class CvChartPreview : public CaaPreview {
public:
    static CRuntimeClass* RuntimeClass();
};
