// The print preview of the model views. While it is open, the pages follow the model: a box
// whose value changed is drawn again where it stands on the pages shown, and only there;
// other changes draw the pages again, but not the idle and running ticks nor a printer
// change.
#pragma once

#include "framework/CaaPreview.h"
#include "platform/docview/CDocTemplate.h"

class CjeSOB;
class CvModelRoot;

class CcvPreview : public CaaPreview {
public:
    ~CcvPreview() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // Ends the preview as the framework does: the frame's normal mode, the view that was
    // active and the layout come back.
    void ClosePreview() { CPreviewView::ClosePreview(); }

    // The Model view this preview shows; it hands the document's hints on while the
    // preview lives.
    void SetModelView(CvModelRoot* view);
    // The view goes first: nothing is told to it any more.
    void ForgetModelView() { m_owner = nullptr; }

protected:
    // The Model view being previewed, or null.
    CvModelRoot* ModelView() const;
    // Draws the object's box again on every page shown that holds it; false when that
    // cannot be worked out.
    bool RedrawBox(CvModelRoot* view, CjeSOB* object);

private:
    CvModelRoot* m_owner = nullptr;
};

class CvModelRootPreview : public CcvPreview {
public:
    static CRuntimeClass* RuntimeClass();
};
