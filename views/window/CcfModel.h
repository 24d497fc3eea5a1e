// The Model window's frame: a data-window frame that carries the model-run bar across its
// top. The bar belongs to the program (it reads the modeller and the document's mode), so
// the program gives it to the frame at construction and the frame knows it only by what a
// frame needs of it.
#pragma once

#include "views/window/CcfBase.h"

#include <memory>

class CControlBar;
class CFrameWnd;
class CjeDoc;

class CcfModelRunBar {
public:
    virtual ~CcfModelRunBar() = default;
    // The bar in the frame, owned by it: false when the bar or its tool bars cannot be made.
    virtual BOOL Create(CWnd* frame) = 0;
    virtual void SetDocument(CjeDoc* doc) = 0;
    virtual CControlBar& GetControlBar() = 0;
    // The Model view's zoom-to-fit and values-shown flags, for the bar's pictures.
    virtual void SetViewFlags(bool, bool) {}
};

class CcfModel : public CcfBase {
public:
    // The frame owns the bar; its window is made with the frame's.
    explicit CcfModel(std::unique_ptr<CcfModelRunBar> runBar);

    CcfModelRunBar* GetRunBar() const { return m_runBar.get(); }

protected:
    // A run bar that cannot be made leaves no Model window: creation fails.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<CcfModelRunBar> m_runBar;
};
