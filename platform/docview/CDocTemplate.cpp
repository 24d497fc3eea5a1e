#include "platform/docview/CDocTemplate.h"

#include "platform/windows/Accelerators.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/windows/CMenu.h"
#include "platform/docview/CView.h"
#include "platform/windows/CWinApp.h"

#include <algorithm>
#include <memory>
#include <string>

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {
    char16_t text[1024];
    if (LoadStringW(nullptr, nIDResource, text, 1024) > 0)
        m_strDocStrings = text;
    if (FindMenuResource(nullptr, nIDResource)) {
        CMenu menu;
        if (menu.LoadMenu(nIDResource))
            m_hMenuShared = menu.Detach();
    }
    m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(nIDResource));
}

CDocTemplate::~CDocTemplate() {
    if (m_hMenuShared) {
        CMenu menu;
        menu.Attach(m_hMenuShared);
        menu.DestroyMenu();
    }
}

BOOL CDocTemplate::GetDocString(std::u16string& rString, DocStringIndex index) const {
    rString.clear();
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = m_strDocStrings.find(u'\n', start);
        if (start == std::u16string::npos)
            return FALSE;
        ++start;
    }
    const std::size_t end = m_strDocStrings.find(u'\n', start);
    rString = m_strDocStrings.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument() {
    std::unique_ptr<CObject> made(m_pDocClass ? m_pDocClass->CreateObject() : nullptr);
    auto* doc = dynamic_cast<CDocument*>(made.get());
    if (!doc)
        return nullptr;
    // The caller owns the new document; the template keeps it in its list until it closes.
    made.release();
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd*) {
    // The new frame and view are ours until the frame's window takes them over (it deletes
    // itself and the views it owns when it goes).
    std::unique_ptr<CObject> made(m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr);
    auto* frame = dynamic_cast<CFrameWnd*>(made.get());
    if (!frame)
        return nullptr;
    // The frame's own title is the template's window title (the window kind, for example
    // Graph); a frame that keeps FWS_ADDTOTITLE shows the document's name instead.
    std::u16string title;
    GetDocString(title, windowTitle);
    // A frame that needs the document while it is made (for bars of its own) finds it in
    // the creation context; the view comes after.
    CCreateContext context;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    BOOL created;
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
        child->m_hMenuShared = m_hMenuShared;
        created = child->Create(nullptr, title.c_str(), WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                                CFrameWnd::rectDefault, nullptr, &context);
    } else {
        created = frame->Create(nullptr, title.c_str(), WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                                CFrameWnd::rectDefault, nullptr, nullptr, 0, &context);
    }
    if (!created)
        return nullptr;
    std::unique_ptr<CObject> madeView(m_pViewClass ? m_pViewClass->CreateObject() : nullptr);
    auto* view = dynamic_cast<CView*>(madeView.get());
    if (!view) {
        frame->DestroyWindow();
        return nullptr;
    }
    view->SetDocument(pDoc);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame,
                      AFX_IDW_PANE_FIRST)) {
        madeView.reset();
        frame->DestroyWindow();
        return nullptr;
    }
    frame->m_ownedObjects.push_back(std::move(madeView));
    made.release();
    frame->m_bAutoDelete = TRUE;
    frame->RecalcLayout();
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* /*pDoc*/, BOOL bMakeVisible) {
    if (!pFrame)
        return;
    CView* view = nullptr;
    if (CWnd* pane = pFrame->GetDlgItem(AFX_IDW_PANE_FIRST))
        view = dynamic_cast<CView*>(pane);
    if (view) {
        pFrame->SetActiveView(view, FALSE);
        view->OnInitialUpdate();
    }
    pFrame->OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        pFrame->ActivateFrame();
        if (auto* child = dynamic_cast<CMDIChildWnd*>(pFrame)) {
            if (CMDIFrameWnd* main = child->GetMDIFrame())
                main->OnUpdateFrameTitle((main->GetStyle() & FWS_ADDTOTITLE) != 0);
        }
    }
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    if (!pDoc || std::find(m_docList.begin(), m_docList.end(), pDoc) != m_docList.end())
        return;
    m_docList.push_back(pDoc);
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    std::erase(m_docList, pDoc);
    if (pDoc && pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    for (CDocument* doc : std::vector<CDocument*>(m_docList))
        doc->OnCloseDocument();
}

void CDocTemplate::OnIdle() {
    for (CDocument* doc : std::vector<CDocument*>(m_docList))
        doc->OnIdle();
}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Documents still open belong to nobody now; their template pointer must not dangle.
    for (CDocument* doc : std::vector<CDocument*>(m_docList))
        RemoveDocument(doc);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    std::u16string name;
    if (!GetDocString(name, docName) || name.empty())
        name = u"Untitled";
    const std::string n = std::to_string(++m_nUntitledCount);
    pDocument->SetTitle((name + std::u16string(n.begin(), n.end())).c_str());
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char16_t* lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // A view that comes and goes while the frame is made must not close the document under
    // construction: it is this function's to delete when the frame fails.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    bool ok;
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument() != FALSE;
    } else {
        ok = doc->OnOpenDocument(lpszPathName) != FALSE;
        if (ok) {
            doc->SetPathName(lpszPathName);
            std::u16string path(lpszPathName);
            const std::size_t slash = path.find_last_of(u"/\\");
            doc->SetTitle(path.substr(slash == std::u16string::npos ? 0 : slash + 1).c_str());
        }
    }
    if (!ok) {
        doc->m_bAutoDelete = FALSE; // it is deleted here, not by its last view going
        frame->DestroyWindow();     // the frame deletes itself and its view
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
