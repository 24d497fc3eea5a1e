#include "app/dialogs/CdgSmooth.h"

#include "app/dialogs/CdgExchange.h"
#include "engine/analysis/CjeGraph.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeScale.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// The line kind that draws a smoothing of the channel.
constexpr std::int32_t kSmoothLine = 3;
// The lines that carry the smoothing. The first entry is also the line read back to recover a
// channel's earlier settings.
constexpr int kSmoothLines[] = {1, 2};

// The cast yields null for a null pointer and for an object that is no channel, so list entries
// can be passed in untested.
CjeChannel* ShownChannel(CjeSOB* object) {
    auto* channel = dynamic_cast<CjeChannel*>(object);
    return channel && channel->m_displayed ? channel : nullptr;
}

} // namespace

CdgSmooth::CdgSmooth(CjeDialog* owner) : CdgToolWindow(IDD_SMOOTH, owner) {}

CdgSmooth::~CdgSmooth() {
    Detach();
}

std::unique_ptr<CdgSmooth> CdgSmooth::Open(const ToolWindowRequest& request, CWnd* parent) {
    return OpenFrom<CdgSmooth>(request, parent);
}

bool CdgSmooth::Load(const ToolWindowRequest& request) {
    m_channels = request.channels;
    m_graph = request.graph;
    // The requested channel is only a proposal: PickChannel keeps it if it is in the list and
    // shown. Its function must be read here, because PickChannel reads one only when its choice
    // differs from m_current.
    if (auto* channel = dynamic_cast<CjeChannel*>(request.object)) {
        m_function = channel->GetLine(kSmoothLines[0]).function;
        m_plotCount = 0;
        m_current = channel;
    }
    return PickChannel();
}

bool CdgSmooth::PickChannel() {
    if (!m_channels || m_channels->Count() == 0)
        return false;
    CjeChannel* chosen = nullptr;
    for (CjeSOB* object : *m_channels)
        if (object && object == m_current && ShownChannel(object))
            chosen = m_current;
    // A shown channel that already draws a smoothing is the one the user was working on.
    for (CjeSOB* object : *m_channels) {
        if (chosen)
            break;
        if (CjeChannel* c = ShownChannel(object);
            c && c->GetLine(kSmoothLines[0]).function.lineKind == kSmoothLine)
            chosen = c;
    }
    for (CjeSOB* object : *m_channels) {
        if (chosen)
            break;
        chosen = ShownChannel(object);
    }
    if (!chosen)
        return false;
    // A different channel brings its own settings and starts at zero presses. Staying on the same
    // one keeps the count, so choosing again after an axis change does not lose the passes
    // reached.
    if (chosen != m_current) {
        m_function = chosen->GetLine(kSmoothLines[0]).function;
        m_plotCount = 0;
    }
    m_current = m_lineOwner = chosen;
    RefreshPartner();
    // Set after the copy above, since the function taken from the channel's line may be of another
    // kind.
    m_function.lineKind = kSmoothLine;
    return true;
}

// Asked again before each use rather than kept, as the graph's pairing can change between presses.
// Without a graph or a current channel the partner is null.
void CdgSmooth::RefreshPartner() {
    auto* graph = dynamic_cast<CjeGraph*>(m_graph);
    m_partner = graph && m_current ? graph->GetParams().GetPartner(m_current) : nullptr;
}

// Needs m_lineOwner set and the functions of both lines already written; Plot and Clear see to
// both before calling. Without a graph the lines are prepared with null join channels and no
// smooth flag.
void CdgSmooth::PrepareLines() {
    CjeChannel* first = nullptr;
    CjeChannel* second = nullptr;
    bool smooth = false;
    if (m_graph)
        m_graph->GetJoinChannels(first, second, smooth);
    // The memo holds this window's last smoothing: a Plot that only adds a pass goes on from it.
    m_lineOwner->GetLine(kSmoothLines[0]).Prepare(first, smooth, &m_memo);
    m_lineOwner->GetLine(kSmoothLines[1]).Prepare(second, smooth, &m_memo);
    if (CjeDoc* doc = m_lineOwner->GetDoc()) {
        // The flag only: the hint of a modified document would reach this window too.
        doc->m_modified = true;
        doc->UpdateAllViews(this, CjeHint::FitApplied, static_cast<CjeSOB*>(m_lineOwner));
    }
}

void CdgSmooth::Plot() {
    if (!m_lineOwner)
        return;
    ++m_plotCount;
    RefreshPartner();
    // Each press smooths once more: the passes follow the presses since the last reset.
    m_function.yChannel = m_lineOwner;
    m_function.xChannel = m_partner;
    m_function.lineKind = kSmoothLine;
    // The first press gives one pass and the third gives three. At the limit the passes stay at
    // kMaxSmoothingPasses while the count goes on rising.
    m_function.smoothingPasses = std::clamp(m_plotCount, 1, CjeFunction::kMaxSmoothingPasses);
    for (int index : kSmoothLines) {
        CjeLine& line = m_lineOwner->GetLine(index);
        line.function = m_function;
        line.Invalidate();
    }
    PrepareLines();
}

void CdgSmooth::Clear() {
    m_plotCount = 0;
    RefreshPartner();
    if (!m_lineOwner)
        return;
    // The smooth flag of the graph decides what the lines fall back to: kind 4 when it is set,
    // otherwise 0. Only the kind in the lines changes; m_function stays as it is, so Store still
    // works after a Clear.
    const bool smooth = m_graph && m_graph->GetSmoothFlag();
    for (int index : kSmoothLines) {
        CjeLine& line = m_lineOwner->GetLine(index);
        line.Invalidate();
        line.function.lineKind = smooth ? 4 : 0;
    }
    PrepareLines();
}

// Puts the smoothed values into a newly created channel. It returns without a message when there
// is no channel, document or CjeSys, or when the created object is no channel.
void CdgSmooth::Store() {
    CjeDoc* doc = m_lineOwner ? m_lineOwner->GetDoc() : nullptr;
    CjeSys* sys = doc ? doc->GetSys() : nullptr;
    if (!sys)
        return;
    auto* made = dynamic_cast<CjeChannel*>(sys->CreateSOB(CjeSOBKind::Variable));
    if (!made)
        return;
    // A source with 6 decimals gives a new channel with 4.
    made->m_decimals = std::clamp(m_lineOwner->m_decimals, 0, 4);
    made->GetScale().CopyRanges(m_lineOwner->GetScale());
    // The test keeps the new channel from being added to a graph that shows it already. The
    // partner is read after this step, so the smoothing uses the pairing as it then stands.
    if (auto* graph = dynamic_cast<CjeGraph*>(m_graph); graph && !graph->GetParams().ShowsChannel(made))
        graph->AddRightOfPartner(m_current, made);
    RefreshPartner();
    m_function.yChannel = m_lineOwner;
    m_function.xChannel = m_partner;
    // Without a Plot since the last reset the count is 0, which the clamp turns into one pass.
    m_function.smoothingPasses = std::clamp(m_plotCount, 1, CjeFunction::kMaxSmoothingPasses);
    m_function.SmoothIntoChannel(made);
    // Comes after the smoothing, because the range depends on the values just written.
    made->RefreshShownRange();
    doc->m_modified = true;
    doc->UpdateAllViews(this, CjeHint::ChannelCreated, static_cast<CjeSOB*>(made));
}

// Picking the current channel again keeps its function but still resets the count, so the next
// Plot starts over with one pass. PickChannel, in contrast, keeps the count in that case.
void CdgSmooth::UseChannel(CjeChannel* channel) {
    if (!channel)
        return;
    if (channel != m_current)
        m_function = channel->GetLine(kSmoothLines[0]).function;
    m_current = m_lineOwner = channel;
    m_function.lineKind = kSmoothLine;
    m_plotCount = 0;
    RefreshPartner();
}

void CdgSmooth::Repick() {
    if (!PickChannel()) {
        EndSoon();
        return;
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

// If the lost channel was merely the x channel of the function, the current channel stays and can
// be chosen again. If it was the current one, both pointers become null first, so PickChannel
// takes the function of its new choice and restarts the count.
void CdgSmooth::OnObjectGone(CjeSOB* gone) {
    if (!gone || !(m_function.UsesChannel(gone) || gone == m_current || gone == m_lineOwner))
        return;
    m_function.ForgetChannel(gone);
    if (gone == m_current || gone == m_lineOwner)
        m_current = m_lineOwner = nullptr;
    if (gone == m_partner)
        m_partner = nullptr;
    Repick();
}

void CdgSmooth::OnAxisChannels(CjeHint hint) {
    if (hint == CjeHint::AxisChannelChanged)
        Repick();
}

BOOL CdgSmooth::OnInitDialog() {
    m_channelButton.SubclassDlgItem(IDC_SMOOTH_CHANNEL, this);
    CaaDialog::OnInitDialog();
    FitToChildren(this);
    PlaceAtCursor(nullptr);
    return TRUE;
}

// Data goes only towards the window: the channel changes through the menu, so there is nothing to
// read back.
void CdgSmooth::ExchangeData(DialogExchange& dx) {
    if (dx.Saving())
        return;
    CdgSetTextIfChanged(this, IDC_SMOOTH_CHANNEL, m_current ? m_current->GetSymbol() : CxxTString());
    if (m_channelButton.m_hWnd)
        m_channelButton.Invalidate();
}

// The base handler is not called, so Enter leaves the window open.
void CdgSmooth::OnOK() {
    // Enter presses the default button, "Plot".
    Plot();
}

BOOL CdgSmooth::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    const UINT command = static_cast<UINT>(id);
    // Menu entries arrive as consecutive command ids, so kPickerFirstId + 2 stands for entry 2.
    // Ids in this range end here even when the pick is ignored.
    if (command >= kPickerFirstId && command < kPickerFirstId + kPickerMaxEntries) {
        // Only a pick from this window's own menu: another window's picker is not ours.
        if (CaaPopupMenu::GetTrackedMenu() == &m_channelMenu) {
            CjeSOB* object = nullptr;
            if (m_channelMenu.GetChannelAt(object, static_cast<int>(command - kPickerFirstId))) {
                UseChannel(dynamic_cast<CjeChannel*>(object));
                UpdateData(FALSE);
            }
        }
        return TRUE;
    }
    if (code != BN_CLICKED)
        return CaaDialog::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_SMOOTH_PLOT:
        Plot();
        return TRUE;
    case IDC_SMOOTH_CLEAR:
        Clear();
        return TRUE;
    case IDC_SMOOTH_STORE:
        Store();
        return TRUE;
    case IDC_SMOOTH_CLOSE:
        EndSoon();
        return TRUE;
    case IDC_SMOOTH_CHANNEL:
        if (m_channels) {
            // Filled anew at each press, so the menu follows the channels as they are now.
            m_channelMenu.Clear();
            m_channelMenu.ResetFilters();
            m_channelMenu.m_objects = m_channels;
            m_channelMenu.m_visibleOnly = true;
            m_channelMenu.m_checked = m_current;
            m_channelMenu.SetPositionAtItem(this, IDC_SMOOTH_CHANNEL);
            if (m_channelMenu.Build())
                m_channelMenu.Track();
        }
        return TRUE;
    default:
        return CaaDialog::OnCommand(wParam, lParam);
    }
}
