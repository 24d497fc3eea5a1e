// The document the window benchmarks give their views: a framework document that owns an
// engine document on the shared test double's services and dialogs, and answers the views'
// site with nothing, so that only the view's own work is measured.
#pragma once

#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeViewHint.h"
#include "platform/docview/CDocument.h"
#include "tests/common/DocDouble.h"
#include "views/window/CvDocSite.h"

#include <string>
#include <utility>

namespace upex_bench {

class ViewDoc : public CDocument, public CjeDocOwner, public CvDocSite {
public:
    explicit ViewDoc(CjeDocPartCreators parts) : seams(std::move(parts)) { engine.SetOwner(this); }
    ~ViewDoc() override { engine.SetOwner(nullptr); }
    void UpdateAllViews(const CjeHintNote& note) override {
        engine.DispatchHint(note);
        UpdateViews(note);
    }
    void UpdateViews(const CjeHintNote& note) override {
        CjeViewHint wrapped(note);
        CDocument::UpdateAllViews(nullptr, static_cast<LPARAM>(note.hint), &wrapped);
    }
    bool SaveCopyAs() override { return false; }
    bool SaveAs() override { return false; }
    bool SaveSelectionAs() override { return false; }
    using CDocument::UpdateAllViews;
    using CjeDocOwner::UpdateAllViews;
    CjeDoc& GetEngineDoc() override { return engine; }
    void OnWindowPosChange(CWnd*, const WINDOWPOS*) override {}
    bool AreWindowsTiled() const override { return false; }
    void BroadcastPrinterDC(CDC*, CPrintInfo*) override {}
    void OnPopupMenuCommand(unsigned) override {}
    void ShowScopeMenu(POINT) override {}
    void ShowCursorPaneText(const std::u16string&) override {}
    void UpdateScopeBars() override {}
    void OpenLink(const std::u16string&) override {}
    void RecalcMainLayout() override {}

    DocDouble seams;
    CjeDoc engine{seams.services, seams.dialogs};
};

} // namespace upex_bench
