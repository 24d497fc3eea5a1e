// The document's graph part: owns the Graph window's parameters, keeps the channel choice
// valid while channels come, go, are shown or hidden, and announces every change.
#pragma once

#include "engine/analysis/CjeGraphParam.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeUpdate.h"

class CjeSys;

class CjeGraph : public CjeGraphPart {
public:
    CjeGraph() = default;

    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    static CxxDynamic& Creator();

    // --- what the document asks of its graph part ---
    void GetJoinChannels(CjeChannel*& first, CjeChannel*& second, bool& smooth) const override;
    void ClearZoomFlag() override { m_params.zoomView = false; }
    void ValidateParams() override;
    void GetAxes(CjeGraphAxes& axes) const override { m_params.GetAxes(axes); }
    // The display switches the document's commands set are the parameters' own.
    void SetJoinDisplay(bool join, bool smooth) override {
        m_params.joinPoints = join;
        m_params.smoothJoin = smooth;
    }
    bool GetJoinDisplay() const override { return m_params.joinPoints; }
    bool GetSmoothFlag() const override { return m_params.smoothJoin; }
    void SetSmoothFlag(bool smooth) override { m_params.smoothJoin = smooth; }
    bool GetZoomFlag() const override { return m_params.zoomView; }
    void SetZoomFlag(bool zoom) override { m_params.zoomView = zoom; }
    int GetPointStyle() const override { return m_params.pointSize; }
    void SetPointStyle(int style) override { m_params.pointSize = style; }
    // The first, second and third axis of the first pane: x, left and right.
    void SetAxisChannel(int slot, CjeChannel* channel) override;
    bool ShowsOnYAxis(const CjeChannel* channel) const override {
        return channel && m_params.ShowsChannel(channel) && !m_params.IsXChannel(channel);
    }

    // --- operations; each marks the document modified and announces a change ---
    bool SetXChannel(int pane, CjeChannel* channel);
    bool SetLeftChannel(int pane, CjeChannel* channel);
    bool SetRightChannel(int pane, CjeChannel* channel);
    bool SetActivePane(int pane);
    // On OK the parameters take the dialog's and every channel shows its normal range.
    bool RunSettings();
    void ChooseDefaults();
    void ChooseAll();
    void PutOnRightAxis(CjeChannel* channel);
    void HideRightAxis();
    void AddRightOfPartner(CjeChannel* shown, CjeChannel* channel);
    void AssignNewChannel(CjeChannel* channel);
    // A single shown bound variable becomes pane 0's x channel.
    void UseOnlyVariable();
    // A channel was shown or hidden.
    void OnChannelShown(CjeChannel* channel);

    CjeGraphParam& GetParams() { return m_params; }
    const CjeGraphParam& GetParams() const { return m_params; }
    CjeUpdate& GetThrottle() { return m_update; }

private:
    // Modified and the hint when the parameters changed; passes the answer on.
    bool Changed(bool changed, CjeHint hint);
    CjeChannelVector SystemChannels() const;
    // Slots holding the channel (or, with none, any channel that is not usable) take the
    // item channel; then the x channel is shared and the choice validated.
    void ReplaceChannel(CjeChannel* gone, bool unusable);

    CjeGraphParam m_params;
    CjeUpdate m_update;
    // Every change marks the document modified, which comes back as a hint that validates
    // the choice again; one round is enough.
    bool m_revalidating = false;
};
