// The document template of every window kind, and the main template's own frame: a
// minimised MDI child with an empty view that keeps the document open while no data
// window is shown.
#pragma once

#include "platform/docview/CDocTemplate.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/docview/CView.h"

class CVexloraPlate : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;

    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE) override;
    CDocument* OpenDocumentFile(const char16_t* lpszPathName, BOOL bMakeVisible = TRUE) override;
};

class CcfJSM : public CMDIChildWnd {
public:
    static CRuntimeClass* RuntimeClass();
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Whatever is asked, the frame shows minimised.
    void ActivateFrame(int nCmdShow = -1) override;
};

class CvJSM : public CView {
public:
    static CRuntimeClass* RuntimeClass();
    void OnDraw(CDC*) override {}
    // It draws nothing, so no hint (the idle tick least of all) gives it anything to paint.
    void OnUpdate(CView*, LPARAM, CObject*) override {}
};
