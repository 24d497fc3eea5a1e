// The "Duplicate" dialog: which of the selected channels is copied into a new column. The
// document also asks it whether to offer the command at all.
#pragma once

#include "framework/CaaDialog.h"
#include "views/common/CccChannel.h"

class CjeChannel;
class CjeSOBList;

struct DuplicateRequest {
    // The selected objects (not owned).
    CjeSOBList* selection = nullptr;
    // In: the channel proposed (may be null); out on OK: the one chosen.
    CjeChannel* channel = nullptr;
};

class CdgDuplicate : public CaaDialog {
public:
    explicit CdgDuplicate(CWnd* parent = nullptr);

    // A selection that is not empty, with a channel proposed or a channel as its first object.
    static bool CanRun(const DuplicateRequest& request);
    // Not shown when CanRun says no; true on OK with the chosen channel.
    static bool Run(DuplicateRequest& request);

    // The proposal: the channel given, or the first selected object; false when neither.
    bool Load(const DuplicateRequest& request);
    const DuplicateRequest& Working() const { return m_request; }

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CccChannel m_channels;
    DuplicateRequest m_request;
};
