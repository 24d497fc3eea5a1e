// Documents: the data behind the views. Here a document is a command target on the route
// from its views to the frame, with its views, title, path and modified flag; the document
// templates and file commands build on it.
#pragma once

#include "platform/CCmdTarget.h"

#include <string>
#include <vector>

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
    const std::u16string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char16_t* lpszPathName, BOOL bAddToMRU = TRUE);
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    // The route goes on from a document to its template; a document without one ends it.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The next target after the document (its template), or null.
    virtual CCmdTarget* GetRouteAfterDocument() { return nullptr; }

protected:
    std::vector<CView*> m_views;
    std::u16string m_strTitle;
    std::u16string m_strPathName;
    BOOL m_bModified = FALSE;
};
