// The print preview of the model views. While it is open, the pages are drawn again when
// the model changes, but not for the idle and running ticks nor a printer change.
#pragma once

#include "framework/CaaPreview.h"
#include "platform/docview/CDocTemplate.h"

class CvModelRoot;

class CcvPreview : public CaaPreview {
public:
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // Ends the preview as the framework does: the frame's normal mode, the view that was
    // active and the layout come back.
    void ClosePreview() { CPreviewView::ClosePreview(); }

protected:
    // The Model view being previewed, or null.
    CvModelRoot* ModelView() const;
};

class CvModelRootPreview : public CcvPreview {
public:
    static CRuntimeClass* RuntimeClass();
};
