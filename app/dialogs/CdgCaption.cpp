/*
 * Copies a caption's text, pointer flag and channel fixings into dialog members, lets the user
 * edit them, and writes them back unless the dialog is cancelled. The order is Load, DoModal,
 * Apply: Load also gathers the channels to offer, and Apply works on the caption that Load
 * remembered. The delete buttons end the dialog with their own ids as the result, which Run turns
 * into flags on the caller's request; removing captions is left to the caller.
 */
#include "app/dialogs/CdgCaption.h"

#include "app/dialogs/CdgExchange.h"
#include "core/CxxMsg.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeCaption.h"
#include "engine/document/objects/CjeChannelList.h"
#include "resources/resource.h"

#include <algorithm>

namespace {} // namespace

CdgCaption::CdgCaption(CWnd* parent) : CaaDialog(IDD_CAPTION, parent) {}

bool CdgCaption::Run(CaptionEditRequest& request) {
    if (!request.caption)
        return false;
    CdgCaption dialog;
    dialog.Load(request);
    const INT_PTR result = dialog.DoModal();
    if (result != IDOK && result != IDC_CAPTION_DELETE && result != IDC_CAPTION_DELETE_ALL &&
        result != IDC_CAPTION_DELETE_ALL_GRAPH)
        return false;
    dialog.Apply();
    // The flags go into the caller's request, not into the copy that Load keeps. Both are written
    // on each accepted result, so a plain OK sets both to 0.
    request.deleteRequested = result == IDC_CAPTION_DELETE ? 1 : 0;
    request.deleteAllRequested =
        result == IDC_CAPTION_DELETE_ALL || result == IDC_CAPTION_DELETE_ALL_GRAPH ? 1 : 0;
    return true;
}

void CdgCaption::Load(const CaptionEditRequest& request) {
    m_request = request;
    CjeCaption* caption = request.caption;
    m_kind = caption ? caption->GetKind() : CjeSOBKind::GraphCaption;
    m_text = caption ? caption->m_text : CxxTString();
    m_pointer = caption && caption->HasPointer();
    m_fixToX = caption && caption->GetXChannel();
    m_fixToChannel = caption && caption->GetYChannel();
    // The caption's own Y channel wins over the proposed one; the default only gives an unfixed
    // caption a starting choice in the list.
    m_chosen = caption && caption->GetYChannel() ? caption->GetYChannel() : request.defaultChannel;
    m_offered.clear();
    if (request.channels)
        for (int k = 0; k < request.channels->Count(); ++k)
            if (CjeChannel* c = request.channels->ChannelAt(k); c && c->m_displayed && c != request.xChannel)
                m_offered.push_back(c);
}

void CdgCaption::Apply() {
    CjeCaption* caption = m_request.caption;
    if (!caption)
        return;
    // The place on the screen is read before the fixing changes and written back after it,
    // so that the caption stays where the user sees it.
    CjeCaptionPoint anchor, box, size;
    CjeChannel* oldX = caption->GetXChannel();
    CjeChannel* oldY = caption->GetYChannel();
    // The old channels are passed explicitly, here and again to SetPosition, because the setters
    // in between can change which channels the caption itself returns.
    caption->GetPosition(anchor, box, size, oldX, oldY);
    caption->m_text = m_text;
    caption->m_option = m_pointer;
    // Only the Graph's captions are fixed to channels; the others keep what they have.
    if (m_kind == CjeSOBKind::GraphCaption) {
        caption->SetXChannel(m_fixToX ? m_request.xChannel : nullptr);
        caption->SetYChannel(m_fixToChannel ? m_chosen : nullptr);
    }
    caption->SetPosition(anchor, box, size, oldX, oldY);
}

BOOL CdgCaption::OnInitDialog() {
    CaaDialog::OnInitDialog();
    const bool graph = m_kind == CjeSOBKind::GraphCaption;
    const bool model = m_kind == CjeSOBKind::ModelCaption;
    if (graph || m_kind == CjeSOBKind::ChartCaption)
        SetDlgItemText(this, IDOK, CxxMessages().GetText(IDS_CAPTION_PLACE));
    // One of the two "delete all" buttons is hidden: the Graph keeps its own, the Chart and the
    // Model share the other.
    CdgShowControl(this, graph ? IDC_CAPTION_DELETE_ALL : IDC_CAPTION_DELETE_ALL_GRAPH, false);
    if (!graph) {
        for (int id : {IDC_CAPTION_FIX_X, IDC_CAPTION_FIX_CHANNEL, IDC_CAPTION_CHANNEL})
            CdgShowControl(this, id, false);
    }
    if (model)
        CdgShowControl(this, IDC_CAPTION_POINTER, false);
    // Fitting comes after the hiding and before the placing, so that both work with the final set
    // of controls.
    FitToChildren(this);
    PlaceAtCursor(nullptr);
    return TRUE;
}

void CdgCaption::ExchangeData(DialogExchange& dx) {
    int pointer = m_pointer ? 1 : 0, fixX = m_fixToX ? 1 : 0, fixChannel = m_fixToChannel ? 1 : 0;
    if (!dx.Saving()) {
        ComboReset(this, IDC_CAPTION_CHANNEL);
        int selected = -1;
        for (std::size_t k = 0; k < m_offered.size(); ++k) {
            CxxTString label;
            m_offered[k]->GetFullLabel(label);
            ComboAddItem(this, IDC_CAPTION_CHANNEL, label.c_str(), static_cast<DWORD>(k));
            // The chosen channel may be missing from the list, for instance when it is not
            // displayed; selected then stays -1 and the box shows no choice.
            if (m_offered[k] == m_chosen)
                selected = static_cast<int>(k);
        }
        ComboSetCurSel(this, IDC_CAPTION_CHANNEL, selected);
    } else {
        const int selected = ComboGetCurSel(this, IDC_CAPTION_CHANNEL);
        // Without a selection the index is -1 and m_chosen keeps its channel. The index goes
        // straight into m_offered, so the box must keep the order it was filled in.
        if (selected >= 0 && selected < static_cast<int>(m_offered.size()))
            m_chosen = m_offered[static_cast<std::size_t>(selected)];
    }
    DDX_Text(dx, IDC_CAPTION_TEXT, m_text);
    DDX_Check(dx.pDX, IDC_CAPTION_POINTER, pointer);
    DDX_Check(dx.pDX, IDC_CAPTION_FIX_X, fixX);
    DDX_Check(dx.pDX, IDC_CAPTION_FIX_CHANNEL, fixChannel);
    if (dx.Saving()) {
        m_pointer = pointer != 0;
        m_fixToX = fixX != 0;
        m_fixToChannel = fixChannel != 0;
        return;
    }
    CdgEnableControl(this, IDC_CAPTION_DELETE, true);
    // Without a channel to offer, fixing to one means nothing.
    const bool any = !m_offered.empty();
    if (m_kind == CjeSOBKind::GraphCaption) {
        CdgEnableControl(this, IDC_CAPTION_FIX_CHANNEL, any);
        CdgEnableControl(this, IDC_CAPTION_CHANNEL, any);
    }
}

BOOL CdgCaption::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (code == BN_CLICKED &&
        (id == IDC_CAPTION_DELETE || id == IDC_CAPTION_DELETE_ALL || id == IDC_CAPTION_DELETE_ALL_GRAPH)) {
        // The boxes are read before the dialog ends, since Run applies the members afterwards. If
        // the exchange fails, the dialog stays open.
        if (UpdateData(TRUE))
            EndDialog(id);
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
