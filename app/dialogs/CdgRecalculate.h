// The "Re-calculation" question: what to do with calculated data when the model changes,
// clear it or re-calculate it automatically, and whether to ask again. It insists on an
// answer: OK stays disabled until one of the two is chosen, and closing the window any other
// way shows the question again.
#pragma once

#include "framework/CaaDialog.h"

#include <cstdint>

struct RecalculateChoice {
    // 1 re-calculate data automatically, 0 clear calculated data.
    std::uint8_t recalculate = 1;
    std::uint8_t dontAskAgain = 0;
};

class CdgRecalculate : public CaaDialog {
public:
    explicit CdgRecalculate(CWnd* parent = nullptr);

    // Asks until the user chooses and presses OK, then writes the choice: true. When the
    // dialog cannot be made at all the choice becomes "re-calculate", which clears nothing,
    // and the answer is false.
    static bool Run(RecalculateChoice& choice);

    // The entry state: nothing chosen, re-calculate, ask again (the record's values are not
    // read: the user answers afresh).
    void Load();
    bool Chosen() const { return m_chosen != 0; }

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    std::uint8_t m_chosen = 0;
    std::uint8_t m_recalculate = 1;
    std::uint8_t m_dontAskAgain = 0;

private:
    bool m_made = false;
};
