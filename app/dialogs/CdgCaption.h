// "Caption": the text of a caption on the Graph (kind 19), Chart (27) or Model (18) window,
// whether it points at its anchor and, on the Graph, whether it is fixed to an x value and
// to a channel. It also ends asking for the caption, or every caption, to go; the edits are
// applied first in every case but Cancel.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/objects/CjeSOBKind.h"
#include "framework/CaaDialog.h"

#include <cstdint>
#include <vector>

class CjeCaption;
class CjeChannel;
class CjeChannelList;

struct CaptionEditRequest {
    CjeChannelList* channels = nullptr;
    // Proposed when the caption is fixed to no channel: the graph's first left Y channel.
    CjeChannel* defaultChannel = nullptr;
    // The graph's first X channel: "Fix to X value" fixes to it, and the list leaves it out.
    CjeChannel* xChannel = nullptr;
    CjeCaption* caption = nullptr;
    std::uint8_t deleteRequested = 0;
    std::uint8_t deleteAllRequested = 0;
};

class CdgCaption : public CaaDialog {
public:
    explicit CdgCaption(CWnd* parent = nullptr);

    // True on OK, Delete or Delete all, with the edits applied to the caption and the
    // request's flags telling which; false (nothing changed) on Cancel.
    static bool Run(CaptionEditRequest& request);

    void Load(const CaptionEditRequest& request);
    // The channels the list offers: shown, and not the x channel, in list order.
    const std::vector<CjeChannel*>& Offered() const { return m_offered; }
    CjeChannel* Chosen() const { return m_chosen; }
    // Writes the dialog's state into the caption, keeping it where it is drawn.
    void Apply();

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CxxTString m_text;
    bool m_pointer = false;
    bool m_fixToX = false;
    bool m_fixToChannel = false;

private:
    CaptionEditRequest m_request;
    CjeSOBKind m_kind = CjeSOBKind::GraphCaption;
    std::vector<CjeChannel*> m_offered;
    CjeChannel* m_chosen = nullptr;
};
