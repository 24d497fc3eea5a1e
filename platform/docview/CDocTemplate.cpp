#include "platform/docview/CDocTemplate.h"

#include "platform/windows/Accelerators.h"
#include "platform/docview/CMDIFrameWnd.h"
#include "platform/windows/CMenu.h"
#include "platform/docview/CView.h"
#include "platform/windows/CWinApp.h"

#include <algorithm>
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
    auto* doc = m_pDocClass ? dynamic_cast<CDocument*>(m_pDocClass->CreateObject()) : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd*) {
    CObject* made = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(made);
    if (!frame) {
        delete made;
        return nullptr;
    }
    std::u16string title;
    GetDocString(title, docName);
    BOOL created;
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
        child->m_hMenuShared = m_hMenuShared;
        created =
            child->Create(nullptr, title.c_str(), WS_CHILD | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault);
    } else {
        created = frame->Create(nullptr, title.c_str(), WS_OVERLAPPEDWINDOW);
    }
    if (!created) {
        delete frame;
        return nullptr;
    }
    CObject* madeView = m_pViewClass ? m_pViewClass->CreateObject() : nullptr;
    auto* view = dynamic_cast<CView*>(madeView);
    if (!view) {
        delete madeView;
        frame->DestroyWindow();
        delete frame;
        return nullptr;
    }
    view->SetDocument(pDoc);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame,
                      AFX_IDW_PANE_FIRST)) {
        delete view;
        frame->DestroyWindow();
        delete frame;
        return nullptr;
    }
    frame->m_ownedObjects.emplace_back(view);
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
        pFrame->ShowWindow(SW_SHOW);
        if (auto* child = dynamic_cast<CMDIChildWnd*>(pFrame)) {
            child->MDIActivate();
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
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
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
        frame->DestroyWindow(); // the frame deletes itself and its view
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
