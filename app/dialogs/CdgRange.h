// The "Set range" dialog: for one item of a range channel (a running average or total),
// the channel it is taken from and the item the range starts at. While it is open the Table
// marks the cells the range takes in. "Remove" (offered only for an item that has a range)
// ends the dialog asking for the range to go.
#pragma once

#include "core/CxxTString.h"
#include "framework/CaaDialog.h"

#include <cstdint>

class CjeChannel;
class CjeChannelList;

struct RangeRequest {
    CjeChannelList* channels = nullptr;
    // In: the channel averaged now (null, or the range channel itself, means the list's
    // first other channel); out: the chosen one.
    CjeChannel* source = nullptr;
    CjeChannel* range = nullptr;
    // The item whose value the range gives; the range ends here.
    std::int32_t lastItem = 0;
    // In and out: the first item of the range.
    std::int32_t fromItem = 0;
    std::int32_t lowestItem = 0;
    // In: non-zero offers "Remove"; out: 1 when the dialog ended with it, 0 on OK.
    std::uint8_t remove = 0;
};

class CdgRange : public CaaDialog {
public:
    explicit CdgRange(CWnd* parent = nullptr);
    ~CdgRange() override;

    // True on OK (remove 0) or Remove (remove 1), with the choice written back.
    static bool Run(RangeRequest& request);

    void Load(const RangeRequest& request);
    // --- the rules, without a window ---
    // The channel at the position of the source list (the list without the range channel).
    CjeChannel* SourceAt(int position) const;
    // A step of the spin: +1 raises the first item while it is below the last one, -1 lowers
    // it while it is above the lowest.
    void Step(int step);
    // Marks the cells of the range in the Table, or (false) takes the marks away.
    void ShowPreview(bool show);
    const RangeRequest& Working() const { return m_request; }

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The first item as typed: false when the text is no whole number. Always within the
    // lowest and the last item.
    bool ReadFromItem(std::int32_t& item, bool& above, bool& below) const;
    int SourceCount() const;

    RangeRequest m_request;
    bool m_previewShown = false;
    bool m_typing = false;
};
