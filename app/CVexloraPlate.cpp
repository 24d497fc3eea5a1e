#include "app/CVexloraPlate.h"

#include "app/CMainFrame.h"
#include "app/CVexloraApp.h"
#include "app/CVexloraDoc.h"
#include "engine/document/objects/CjeSys.h"

namespace {

// Rows a new document's table starts with, for the user to type into.
constexpr int kNewDocumentRows = 11;
// The data column a new document starts with.
constexpr CjeSOBKind kDataColumnKind = CjeSOBKind::Variable;

} // namespace

CDocument* CVexloraPlate::OpenDocumentFile(const char16_t* lpszPathName, BOOL bMakeVisible) {
    auto* doc = dynamic_cast<CVexloraDoc*>(CMultiDocTemplate::OpenDocumentFile(lpszPathName, bMakeVisible));
    if (!doc)
        return nullptr;
    CjeDoc& engine = doc->GetEngineDoc();
    if (lpszPathName && !doc->ContentNotRead) {
        doc->RestoreLayout(doc->m_loadedLayout);
    } else {
        engine.AddColumn(kDataColumnKind);
        for (int i = 0; i < kNewDocumentRows; ++i)
            engine.AddRow();
    }
    // Reading the file, or the new document's column and empty rows, is how the document
    // starts: nobody has changed it yet. The objects' marks of change would otherwise make
    // the first idle tick count it as modified, and closing it untouched would ask to save.
    engine.GetSys()->GetAll().SetChanged(false);
    doc->SetModifiedFlag(FALSE);
    engine.AfterPathChange();
    return doc;
}

void CVexloraPlate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    CMultiDocTemplate::InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    auto* doc = dynamic_cast<CVexloraDoc*>(pDoc);
    // Only the main template's own frame opens the data windows; the data windows'
    // templates come through here too.
    if (!bMakeVisible || !doc || !dynamic_cast<CcfJSM*>(pFrame))
        return;
    switch (doc->GetEngineDoc().GetMode()) {
    case CjeDocMode::Timing:
        doc->OpenTableAt(true, nullptr);
        break;
    case CjeDocMode::Modelling:
        doc->OpenChartAt(true, nullptr);
        doc->OpenTableAt(true, nullptr);
        break;
    case CjeDocMode::Sensing:
    case CjeDocMode::ModellingStored:
        doc->OpenGraphAt(true, nullptr);
        break;
    default:
        break;
    }
    if (CMainFrame* main = GetVexloraApp() ? GetVexloraApp()->GetMainFrame() : nullptr)
        main->TileViewWindows(nullptr);
}

CRuntimeClass* CcfJSM::RuntimeClass() {
    return AfxRuntimeClassOf<CcfJSM>("CcfJSM");
}

BOOL CcfJSM::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_MINIMIZE;
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CcfJSM::ActivateFrame(int) {
    CMDIChildWnd::ActivateFrame(SW_SHOWMINIMIZED);
}

CRuntimeClass* CvJSM::RuntimeClass() {
    return AfxRuntimeClassOf<CvJSM>("CvJSM");
}
