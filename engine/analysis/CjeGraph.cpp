#include "engine/analysis/CjeGraph.h"

#include "core/CxxArchive.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocDialogs.h"
#include "engine/document/objects/CjeSys.h"

CxxDynamic& CjeGraph::Creator() {
    return CxxDynamicCreator<CjeGraph>::Instance("CjeGraph");
}

void CjeGraph::SetDoc(CjeDoc* doc) {
    CjeGraphPart::SetDoc(doc);
    m_update.SetDoc(doc);
}

void CjeGraph::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CjeDocRoot::Serialize(ar);
    m_params.Serialize(ar);
}

void CjeGraph::GetJoinChannels(CjeChannel*& first, CjeChannel*& second, bool& smooth) const {
    first = m_params.x[0];
    second = m_params.paneLayout == 3 ? m_params.x[1] : nullptr;
    smooth = m_params.smoothJoin;
}

void CjeGraph::SetAxisChannel(int slot, CjeChannel* channel) {
    switch (slot) {
    case 0:
        SetXChannel(0, channel);
        break;
    case 1:
        SetLeftChannel(0, channel);
        break;
    case 2:
        SetRightChannel(0, channel);
        break;
    default:
        break;
    }
}

bool CjeGraph::Changed(bool changed, CjeHint hint) {
    if (changed && m_doc) {
        m_doc->SetModified();
        m_doc->UpdateAllViews(nullptr, hint, CjeChangedPart{this});
    }
    return changed;
}

CjeChannelVector CjeGraph::SystemChannels() const {
    CjeChannelVector channels;
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return channels;
    const CjeChannelList& list = sys->GetChannels();
    channels.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        channels.push_back(list.ChannelAt(i));
    return channels;
}

void CjeGraph::ValidateParams() {
    Changed(m_params.AutoChooseAll(SystemChannels()), CjeHint::AxisChannelChanged);
}

bool CjeGraph::SetXChannel(int pane, CjeChannel* channel) {
    return Changed(m_params.SetX(pane, channel), CjeHint::AxisChannelChanged);
}

bool CjeGraph::SetLeftChannel(int pane, CjeChannel* channel) {
    return Changed(m_params.SetLeft(pane, channel), CjeHint::AxisChannelChanged);
}

bool CjeGraph::SetRightChannel(int pane, CjeChannel* channel) {
    return Changed(m_params.SetRight(pane, channel), CjeHint::AxisChannelChanged);
}

bool CjeGraph::SetActivePane(int pane) {
    if (pane < 0 || pane >= m_params.GetLayoutCount() || pane == m_params.activePane)
        return false;
    int source = m_doc ? m_doc->GetMonitor().GetSource() : 0;
    if (source == 0) {
        m_params.activePane = pane;
        Changed(true, CjeHint::AxisChannelChanged);
    } else if (source == 2) {
        m_doc->GetCursor().SwitchPaneQuiet(pane);
    } else if (CjeLoggerPart* logger = m_doc->GetActiveLogger()) {
        logger->SwitchPane(pane);
    }
    return true;
}

bool CjeGraph::RunSettings() {
    if (!m_doc)
        return false;
    CjeGraphParam edited(m_params);
    if (!m_doc->Dialogs().GraphSettings(edited, m_doc->GetSys()))
        return false;
    m_params = edited;
    for (CjeChannel* channel : SystemChannels())
        if (channel)
            channel->GetScale().ApplyRanges(false);
    m_params.zoomView = false;
    Changed(true, CjeHint::AxisChannelChanged);
    return true;
}

void CjeGraph::ChooseDefaults() {
    Changed(m_params.ChooseDefaultsAll(SystemChannels()), CjeHint::AxisChannelChanged);
}

void CjeGraph::ChooseAll() {
    ChooseDefaults();
    ValidateParams();
}

void CjeGraph::PutOnRightAxis(CjeChannel* channel) {
    Changed(m_params.PutOnRightAxis(channel), CjeHint::AxisChannelChanged);
}

void CjeGraph::HideRightAxis() {
    Changed(m_params.HideRightAxis(), CjeHint::AxisChannelChanged);
}

void CjeGraph::AddRightOfPartner(CjeChannel* shown, CjeChannel* channel) {
    Changed(m_params.AddRightOfPartner(shown, channel), CjeHint::AxisChannelsSet);
}

void CjeGraph::AssignNewChannel(CjeChannel* channel) {
    Changed(m_params.AssignNewChannel(channel, SystemChannels()), CjeHint::AxisChannelChanged);
}

void CjeGraph::UseOnlyVariable() {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return;
    CjeChannel* only = nullptr;
    int count = 0;
    const CjeChannelList& values = sys->GetValues();
    for (int i = 0; i < values.Count(); ++i) {
        CjeChannel* c = values.ChannelAt(i);
        if (c && c->GetKind() == CjeSOBKind::SteppedVariable && c->m_shown) {
            only = c;
            ++count;
        }
    }
    if (count == 1)
        SetXChannel(0, only);
}

void CjeGraph::OnChannelShown(CjeChannel* channel) {
    if (!channel)
        return;
    if (m_params.GetLayoutCount() > 1) {
        bool available = channel->m_shown && channel->m_inUse;
        AssignNewChannel(available && !m_params.ShowsChannel(channel) ? channel : nullptr);
        if (channel->m_shown && !m_params.ShowsChannel(channel))
            SetLeftChannel(0, channel);
        return;
    }
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    if (!sys)
        return;
    CjeChannel* only = nullptr;
    int shown = 0;
    const CjeChannelList& values = sys->GetValues();
    for (int i = 0; i < values.Count(); ++i) {
        CjeChannel* c = values.ChannelAt(i);
        if (c && c->m_shown) {
            only = c;
            ++shown;
        }
    }
    if (shown == 1 && only != m_params.x[0])
        SetLeftChannel(0, only);
}

void CjeGraph::ReplaceChannel(CjeChannel* gone, bool unusable) {
    CjeSys* sys = m_doc ? m_doc->GetSys() : nullptr;
    CjeChannel* itemChannel = sys ? sys->GetItemChannel() : nullptr;
    bool changed = false;
    auto replace = [&](CjeChannel*& slot) {
        bool hit = unusable ? (slot && !slot->m_inUse) : (gone && slot == gone);
        if (hit && slot != itemChannel) {
            slot = itemChannel;
            changed = true;
        }
    };
    for (std::size_t k = 0; k < CjeGraphParam::kPanes; ++k) {
        replace(m_params.left[k]);
        replace(m_params.right[k]);
        replace(m_params.x[k]);
    }
    m_params.ShareXChannel(0);
    Changed(changed, CjeHint::AxisChannelChanged);
    ValidateParams();
}

void CjeGraph::OnUpdate(const CjeHintNote& note) {
    const CjeHint hint = note.hint;
    if (IsObjectGoneHint(hint)) {
        // The object may be a model object of any kind; only a channel can sit in a slot.
        ReplaceChannel(dynamic_cast<CjeChannel*>(note.Object()), false);
        return;
    }
    switch (hint) {
    case CjeHint::TimingUnits:
    case CjeHint::TimingParameters:
    case CjeHint::TimingSetting:
    case CjeHint::TimingSetupType:
    case CjeHint::ChannelCreated:
        ValidateParams();
        break;
    case CjeHint::ObjectHidden:
    case CjeHint::ObjectShown:
        OnChannelShown(dynamic_cast<CjeChannel*>(note.Object()));
        break;
    case CjeHint::ModeChanged:
    case CjeHint::Modified:
        if (!m_revalidating) {
            m_revalidating = true;
            ReplaceChannel(nullptr, true);
            m_revalidating = false;
        }
        break;
    case CjeHint::LoggerStarted:
        m_update.Init(100, 4, m_doc ? m_doc->GetMonitor().GetDisplayFlag() : true);
        break;
    case CjeHint::LoggerStoppedMonitor:
        m_update.ClearActive();
        break;
    case CjeHint::ModellerChanged:
        if (m_doc)
            SetXChannel(0, m_doc->GetModeller().GetXChannel());
        break;
    default:
        break;
    }
}
