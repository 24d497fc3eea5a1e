// The print preview of every data window. Document changes do not repaint a preview (its
// pages are a snapshot of the moment it opened); its page text goes to the frame it stands
// in; and its Print button closes it and hands the print command to the frame of the view
// being previewed, so that frame's own print handling runs.
#pragma once

#include "platform/docview/CPreviewView.h"

class CaaPreview : public CPreviewView {
public:
    // Page texts are cut to this many characters.
    static constexpr std::size_t kMaxPageText = 80;

    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed) override;
    void OnPreviewPrintInFrame();

    static const CCommandMap& ClassCommandMap();
    const CCommandMap& GetCommandMap() const override { return ClassCommandMap(); }
};
