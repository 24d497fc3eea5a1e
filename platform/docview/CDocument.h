// Documents: the data behind the views. Here a document is a command target on the route
// from its views to the frame, with its views, title, path and modified flag; the document
// templates and file commands build on it.
#pragma once

#include "platform/windows/CCmdTarget.h"

#include <string>
#include <vector>

class CArchive;
class CDocTemplate;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Tells every view but the sender what changed.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    const std::u16string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char16_t* lpszTitle);
    // The captions of the document's frames and of the main window, after its name changed.
    void UpdateFrameTitles();
    const std::u16string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char16_t* lpszPathName, BOOL bAddToMRU = TRUE);
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    // File life: a new document, one read from a file, one written to a file (through a new
    // file that replaces the old one only when complete), and one closed with its windows.
    // Failures are told to the user and answered FALSE; what was there stays.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char16_t* lpszPathName);
    virtual BOOL OnSaveDocument(const char16_t* lpszPathName);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Before the last frame of a modified document closes: asks whether to save it. FALSE
    // (cancel) keeps everything open; a failed save keeps it open too.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    // The Save command: the document's own file unless it has none or it is read-only, in
    // which case the Save As prompt runs first.
    virtual BOOL DoFileSave();
    // Writes the document to the path, or to a name the user is asked for when the path is
    // null or empty (titled Save As when bReplace, else Save Copy As); with bReplace the
    // document takes the new name. FALSE after Cancel or a failed write.
    virtual BOOL DoSave(const char16_t* lpszPathName, BOOL bReplace = TRUE);
    // A view came or went. Here a framework-made document whose last view went closes.
    virtual void OnChangedViewList();
    virtual void Serialize(CArchive&) {}
    virtual void OnIdle() {}

    // The route goes on from a document to its template; a document without one ends it.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The next target after the document (its template), or null.
    virtual CCmdTarget* GetRouteAfterDocument() { return nullptr; }

protected:
    std::vector<CView*> m_views;
    std::u16string m_strTitle;
    std::u16string m_strPathName;
    BOOL m_bModified = FALSE;
    CDocTemplate* m_pDocTemplate = nullptr;
    friend class CDocTemplate;

public:
    BOOL m_bAutoDelete = TRUE; // closing deletes the document
};
