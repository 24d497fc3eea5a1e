#include "engine/acquisition/CjeScopeLink.h"

#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/driver/CjeFace.h"

namespace {

// The document's own face, when its services hand one out: each document is handed the
// link on its face as it asks for it, so a link never talks to a face it was not handed.
class FaceLink : public CjeScopeLink {
public:
    FaceLink& On(CjeFace* face) {
        m_face = face;
        return *this;
    }
    const FaceInfoRecord* GetFaceInfo() override {
        CjeFace* face = Face();
        return face && face->IsConnected() ? &face->m_spec.m_faceInfo : nullptr;
    }
    CjeInputs* GetInputs() override {
        CjeFace* face = Face();
        return face ? &face->m_inputs : nullptr;
    }
    bool IsBusy() override {
        CjeFace* face = Face();
        return face && face->IsBusy();
    }
    bool ScopePrepare(ScopeSetupRecord& r) override { return Face() && Face()->ScopePrepare(r); }
    bool ScopeSetReady(ScopeSetupRecord& r, std::int32_t ready) override {
        return Face() && Face()->ScopeSetReady(r, ready);
    }
    bool ExchangeRecord(ScopeSetupRecord& r, ScopeFrameSink* sink) override {
        return Face() && Face()->ExchangeRecord(r, sink);
    }
    bool ScopeRestart(ScopeSetupRecord& r) override { return Face() && Face()->ScopeRestart(r); }
    bool ScopeStop() override { return Face() && Face()->ScopeStop(); }
    bool ScopeApply(ScopeSetupRecord& r) override { return Face() && Face()->ScopeApply(r); }
    bool PollLink() override { return Face() && Face()->PollLink(); }
    bool ConfirmDataLossInAllDocs() override {
        CjeFace* face = Face();
        return !face || face->ConfirmDataLoss();
    }
    bool MarkScopeInputs(int first, int second) override {
        return Face() && Face()->MarkScopeInputs(first, second);
    }
    bool SetScopeInputSensors(const CjeInputs& inputs, int first, int second) override {
        return Face() && Face()->SetScopeInputSensors(inputs, first, second);
    }
    bool RunInputsDialog(InputSensorsRequest& request) override {
        CjeFace* face = Face();
        CjeFaceDialogs* dialogs = face ? face->GetContext().dialogs : nullptr;
        request.face = face;
        return dialogs && dialogs->RunInputs(request);
    }

private:
    CjeFace* Face() const { return m_face; }
    CjeFace* m_face = nullptr;
};

// A document without the main window's screen (a program run without windows, a test that
// gives none) has nowhere to show the scope: it says so and never starts a sweep.
class NoScreen : public CjeScopeScreen {
public:
    bool CreateScopeView(CjeDoc*) override { return false; }
    void CloseScopeView(CjeDoc*) override {}
    void RecalcLayout() override {}
    void RedrawScopeView(CjeDoc*, bool) override {}
    void ClearSensorCombos() override {}
    CWnd* GetMainFrame() override { return nullptr; }
};

FaceLink g_faceLink;
NoScreen g_noScreen;

} // namespace

CjeScopeLink& CjeScopeLinkOf(const CjeDoc* doc) {
    CjeScopeLink* link = doc ? doc->Services().ScopeLink() : nullptr;
    return link ? *link : g_faceLink.On(CjeFaceOf(doc));
}

CjeScopeScreen& CjeScopeScreenOf(const CjeDoc* doc) {
    CjeScopeScreen* screen = doc ? doc->Services().ScopeScreen() : nullptr;
    return screen ? *screen : g_noScreen;
}
