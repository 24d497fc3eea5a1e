// Document templates: each binds a kind of document to the frame and view that show it,
// by resource id (its string-table text names the kind, its menu and keys serve the frame).
// The classes are made by run-time class records, which the program's own class registry
// can fill as well as the typed helper below.
#pragma once

#include "platform/windows/CCmdTarget.h"
#include "platform/docview/CDocument.h"

#include <string>
#include <vector>

class CFrameWnd;
class CView;

// Creation by class: a name and a function that makes a new object of the class.
struct CRuntimeClass {
    const char* m_lpszClassName = nullptr;
    CObject* (*m_pfnCreateObject)() = nullptr;
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

// The run-time class record of a default-constructible class T.
template <class T>
CRuntimeClass* AfxRuntimeClassOf(const char* name) {
    static CRuntimeClass rc{name, []() -> CObject* { return new T(); }};
    return &rc;
}

// What a frame is created with: the document and the view class it shows.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    class CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocTemplate : public CCmdTarget {
public:
    // The parts of the template's string, separated by line breaks, in this order.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                 CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    virtual BOOL GetDocString(std::u16string& rString, DocStringIndex index) const;
    virtual CDocument* CreateNewDocument();
    // A frame (with its view) for the document; null when any part cannot be made.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // Makes the frame's view active, tells the views their first update and shows it.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual CDocument* OpenDocumentFile(const char16_t* lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    const std::vector<CDocument*>& GetDocuments() const { return m_docList; }
    // Closes every document of the template (their frames and views go with them).
    virtual void CloseAllDocuments(BOOL bEndSession);
    // Idle time for each open document.
    virtual void OnIdle();

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    HMENU m_hMenuShared = nullptr; // the menu bar while a frame of this kind is active
    HACCEL m_hAccelTable = nullptr;

protected:
    std::vector<CDocument*> m_docList;
    std::u16string m_strDocStrings; // the template's string-table text
};

class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    ~CMultiDocTemplate() override;

    CDocument* OpenDocumentFile(const char16_t* lpszPathName, BOOL bMakeVisible = TRUE) override;
    // "<kind name><n>" with n counting the untitled documents of this template.
    void SetDefaultTitle(CDocument* pDocument) override;

    UINT m_nUntitledCount = 0;
};
