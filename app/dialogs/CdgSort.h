// The "Sort" dialog: the Table column whose channel the rows are sorted by, and the
// direction. It lists every column's channel by name; a request without a column starts on
// the first, one whose column is not listed shows none and keeps it unless the user picks.
#pragma once

#include "framework/CaaDialog.h"

#include <cstdint>

class CjeChannel;
class CjeTableColumns;

struct SortRequest {
    const CjeTableColumns* columns = nullptr;
    // In: the channel proposed (null: the first column's); out: the chosen one.
    CjeChannel* column = nullptr;
    // 1 ascending or alphabetical, 0 descending or reverse.
    std::uint8_t ascending = 1;
};

class CdgSort : public CaaDialog {
public:
    explicit CdgSort(CWnd* parent = nullptr);

    // True on OK with the channel and the direction written back.
    static bool Run(SortRequest& request);

    void Load(const SortRequest& request);
    // The channel of the column at the position; null outside the columns.
    CjeChannel* ChannelAt(int position) const;
    const SortRequest& Working() const { return m_request; }

    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int ColumnCount() const;

    SortRequest m_request;
};
