#include "engine/acquisition/CjeScopeLink.h"

#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"
#include "engine/driver/CjeInterface.h"

namespace {

// The engine's own face, when the application has one up.
class FaceLink : public CjeScopeLink {
public:
    const FaceInfoRecord* GetFaceInfo() override {
        CjeFace* face = GetInterfaceLink();
        return face && face->IsConnected() ? &face->m_spec.m_faceInfo : nullptr;
    }
    CjeInputs* GetInputs() override {
        CjeFace* face = GetInterfaceLink();
        return face ? &face->m_inputs : nullptr;
    }
    bool IsBusy() override {
        CjeFace* face = GetInterfaceLink();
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
        return dialogs && dialogs->RunInputs(request);
    }

private:
    static CjeFace* Face() { return GetInterfaceLink(); }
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
    return link ? *link : g_faceLink;
}

CjeScopeScreen& CjeScopeScreenOf(const CjeDoc* doc) {
    CjeScopeScreen* screen = doc ? doc->Services().ScopeScreen() : nullptr;
    return screen ? *screen : g_noScreen;
}
