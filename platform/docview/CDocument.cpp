#include "platform/docview/CDocument.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/CArchive.h"
#include "platform/docview/CDocManager.h"
#include "platform/docview/CDocTemplate.h"
#include "platform/system/CFile.h"
#include "platform/docview/CFrameWnd.h"
#include "platform/base/Exceptions.h"
#include "platform/windows/MessageBox.h"
#include "platform/docview/CView.h"
#include "platform/windows/CWinApp.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include <sys/stat.h>

CDocument::~CDocument() {
    // Views outlive no document: they keep a pointer that must not dangle. The view-list
    // hook must not close a document that is already going.
    m_bAutoDelete = FALSE;
    for (CView* v : std::vector<CView*>(m_views))
        v->SetDocument(nullptr);
}

void CDocument::AddView(CView* pView) {
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    if (pView->m_pDocument && pView->m_pDocument != this)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    // Only documents a template made and keeps are closed here; while one closes its
    // frames, m_bAutoDelete is off so the views going do not close it twice.
    if (m_views.empty() && m_bAutoDelete && m_pDocTemplate)
        OnCloseDocument();
}

void CDocument::SetTitle(const char16_t* lpszTitle) {
    m_strTitle = lpszTitle ? lpszTitle : u"";
    UpdateFrameTitles();
}

void CDocument::UpdateFrameTitles() {
    // Every frame that names the document follows a new name at once (after Save As, say),
    // and so does the main window, which names its active document.
    std::vector<CFrameWnd*> frames;
    for (CView* view : m_views)
        if (CFrameWnd* frame = view->GetParentFrame();
            frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    for (CFrameWnd* frame : frames)
        frame->OnUpdateFrameTitle(TRUE);
    CWinApp* app = AfxGetApp();
    if (auto* main = app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
        main && std::find(frames.begin(), frames.end(), main) == frames.end())
        main->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(const char16_t* lpszPathName, BOOL bAddToMRU) {
    m_strPathName = lpszPathName ? lpszPathName : u"";
    if (bAddToMRU && !m_strPathName.empty())
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName.c_str());
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CCmdTarget* next = GetRouteAfterDocument();
    if (!next)
        next = m_pDocTemplate;
    return next && next->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // A view may close others while it updates: walk a copy and skip the ones gone.
    const std::vector<CView*> views = m_views;
    for (CView* view : views) {
        if (view == pSender)
            continue;
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(pSender, lHint, pHint);
    }
}

// --- file life ---------------------------------------------------------------------------

namespace {

// The bytes of a save go to a new file that replaces the old one only when complete.
class ReplacingFile : public CFile {
public:
    bool Start(const std::u16string& path) {
        m_target = path;
        return m_writer.Open(ToNativePath(path));
    }
    void Write(const void* buffer, UINT count) override {
        if (!m_writer.Write(buffer, count))
            AfxThrowFileException(CFileException::diskFull, -1, m_target);
    }
    void Flush() override {}
    void Close() override {
        if (!m_writer.Commit())
            AfxThrowFileException(CFileException::genericException, -1, m_target);
    }
    void Abort() override { m_writer.Abandon(); }

private:
    AtomicFileWriter m_writer;
    std::u16string m_target;
};

void TellFailure(const CException& e) {
    AfxMessageBox(e.GetErrorMessage().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// What a reader or writer threw that is not the framework's own (the standard library's,
// or anything else), said as the framework says it about the file.
void TellOtherFailure(const std::u16string& path) {
    TellFailure(CArchiveException(CArchiveException::genericException, path));
}

} // namespace

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char16_t* lpszPathName) {
    CFile file;
    CFileException error;
    if (!lpszPathName || !file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        TellFailure(error);
        return FALSE;
    }
    DeleteContents();
    // An empty file holds no archive at all: it opens as an empty document, not as a
    // damaged one.
    bool empty = false;
    try {
        empty = file.GetLength() == 0;
    } catch (const CException&) {
    }
    if (empty) {
        file.Close();
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    SetModifiedFlag(TRUE); // a half-read document must not pass for a saved one
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_strFileName = lpszPathName;
        Serialize(ar);
        ar.Close();
    } catch (const CException& e) {
        file.Abort();
        DeleteContents();
        TellFailure(e);
        return FALSE;
    } catch (const std::bad_alloc&) {
        file.Abort();
        DeleteContents();
        TellFailure(CMemoryException());
        return FALSE;
    } catch (...) {
        file.Abort();
        DeleteContents();
        TellOtherFailure(lpszPathName);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char16_t* lpszPathName) {
    ReplacingFile file;
    if (!lpszPathName || !file.Start(lpszPathName)) {
        TellFailure(CFileException(CFileException::accessDenied, errno, lpszPathName ? lpszPathName : u""));
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_strFileName = lpszPathName;
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (const CException& e) {
        file.Abort();
        TellFailure(e);
        return FALSE;
    } catch (const std::bad_alloc&) {
        file.Abort();
        TellFailure(CMemoryException());
        return FALSE;
    } catch (...) {
        // Whatever a part threw, the new file is incomplete: the old one stays.
        file.Abort();
        TellOtherFailure(lpszPathName);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // The frames showing the document go with it.
    // Only documents a template made are deleted: they are the ones on the heap.
    const BOOL wasAutoDelete = m_bAutoDelete;
    const bool autoDelete = m_bAutoDelete && m_pDocTemplate;
    m_bAutoDelete = FALSE; // the frames going below must not close the document again
    std::vector<CWnd*> frames;
    for (CView* view : std::vector<CView*>(m_views))
        if (CFrameWnd* frame = view->GetParentFrame();
            frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    for (CWnd* frame : frames)
        frame->DestroyWindow();
    DeleteContents();
    m_bAutoDelete = wasAutoDelete;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
    if (autoDelete)
        delete this;
}

namespace {

// The frames that show views of the document.
std::vector<CFrameWnd*> FramesOf(const std::vector<CView*>& views) {
    std::vector<CFrameWnd*> frames;
    for (CView* view : views)
        if (CFrameWnd* frame = view->GetParentFrame();
            frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    return frames;
}

} // namespace

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
    const std::vector<CFrameWnd*> frames = FramesOf(m_views);
    const bool last = std::all_of(frames.begin(), frames.end(), [&](CFrameWnd* f) { return f == pFrame; });
    return !last || SaveModified();
}

BOOL CDocument::SaveModified() {
    if (!IsModified())
        return TRUE;
    const std::u16string name = m_strPathName.empty() ? m_strTitle : m_strPathName;
    const std::u16string question = u"Save changes to " + name + u"?";
    switch (AfxMessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE; // not saved, as the user chose
    }
}

namespace {

// A file the Save command must not write over in place: no name yet, or a read-only file.
// A name whose file went meanwhile is written again where it was.
bool NeedsNewName(const std::u16string& path) {
    struct stat st {};
    if (path.empty())
        return true;
    if (::stat(ToNativePath(path).c_str(), &st) != 0)
        return false;
    return (st.st_mode & S_IWUSR) == 0;
}

} // namespace

BOOL CDocument::DoFileSave() {
    if (NeedsNewName(m_strPathName))
        return DoSave(nullptr);
    return DoSave(m_strPathName.c_str());
}

BOOL CDocument::DoSave(const char16_t* lpszPathName, BOOL bReplace) {
    std::u16string path = lpszPathName ? lpszPathName : u"";
    if (path.empty()) {
        CDocManager fallback;
        CWinApp* app = AfxGetApp();
        CDocManager* manager = app && app->m_pDocManager ? app->m_pDocManager : &fallback;
        path = m_strPathName.empty() ? m_strTitle : m_strPathName;
        if (!manager->DoPromptFileName(path, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY, 0, FALSE,
                                       m_pDocTemplate))
            return FALSE;
    }
    if (!OnSaveDocument(path.c_str()))
        return FALSE;
    if (bReplace)
        SetPathName(path.c_str(), FALSE);
    return TRUE;
}
