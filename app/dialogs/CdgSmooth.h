// "Smooth": a small modeless window beside the Graph that draws a smoothed line over a shown
// channel ("Plot", once more smoothing with each press), takes it away ("Clear") and stores
// the smoothed values as a new channel ("Store").
#pragma once

#include "app/bars/CcmChannel.h"
#include "app/dialogs/CdgToolWindow.h"
#include "engine/document/channels/CjeFunction.h"
#include "engine/document/parts/CjeDialog.h"
#include "framework/CwactButton.h"

#include <cstdint>
#include <memory>

class CjeChannel;

class CdgSmooth : public CdgToolWindow, public CjeChannelToolWindow {
public:
    explicit CdgSmooth(CjeDialog* owner = nullptr);
    ~CdgSmooth() override;

    // The window shown, or null (nothing left behind) without a shown channel to smooth or
    // when the window cannot be made.
    static std::unique_ptr<CdgSmooth> Open(const ToolWindowRequest& request, CWnd* parent = nullptr);

    // --- the window's work, without a window ---
    bool Load(const ToolWindowRequest& request);
    bool PickChannel();
    void Plot();
    void Clear();
    void Store();
    void UseChannel(CjeChannel* channel);
    CjeChannel* Current() const { return m_current; }
    std::int32_t PlotCount() const { return m_plotCount; }
    const CjeFunction& Function() const { return m_function; }

    // --- the owner's interface ---
    void Close() override { DestroyNow(); }
    void OnDocumentChange(const CjeHintNote& note) override { FollowDocument(note); }
    CjeChannel* GetState() override { return m_current; }

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

protected:
    void OnObjectGone(CjeSOB* gone) override;
    void OnAxisChannels(CjeHint hint) override;
    CjeToolWindow* Face() override { return this; }

private:
    void RefreshPartner();
    void PrepareLines();
    void Repick();

    CwactButtonPopup m_channelButton;
    CcmChannel m_channelMenu;
    CjeChannelList* m_channels = nullptr;
    CjeGraphPart* m_graph = nullptr;
    CjeFunction m_function;
    CjeChannel* m_partner = nullptr;
    CjeChannel* m_current = nullptr;
    CjeChannel* m_lineOwner = nullptr;
    std::int32_t m_plotCount = 0;
    // The last smoothing Plot made, which the next press takes one pass further.
    CjeSmoothingMemo m_memo;
};
