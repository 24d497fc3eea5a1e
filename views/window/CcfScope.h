// The Scope window's own frame: a data-window frame that carries the scope acquisition bar
// while it is attached to a document. The bar belongs to the program, so the program gives it
// to the frame at construction and the frame knows it only by what a frame needs of it.
// Its close box stops the scope rather than closing the window.
#pragma once

#include "views/window/CcfBase.h"

#include <memory>

class CControlBar;
class CjeDoc;

class CcfScopeBar {
public:
    virtual ~CcfScopeBar() = default;
    // The bar in the frame, owned by it; false when it cannot be made.
    virtual BOOL Create(CWnd* frame) = 0;
    virtual void SetDocument(CjeDoc* doc) = 0;
    virtual CjeDoc* GetDocument() const = 0;
    virtual CControlBar& GetControlBar() = 0;
};

class CcfScope : public CcfBase {
public:
    // The frame owns the bar; its window is made with the frame's.
    explicit CcfScope(std::unique_ptr<CcfScopeBar> bar);
    ~CcfScope() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    CcfScopeBar* GetBar() const { return m_bar.get(); }

protected:
    // A bar that cannot be made leaves no Scope window: creation fails.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The close box stops the scope; the frame stays.
    void OnClose() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The document of the creation context, attached to the bar when it has none yet.
    void AttachContextDocument(const void* createParams);

    std::unique_ptr<CcfScopeBar> m_bar;
};
