// The "Virtual logging from a file" dialog: how long the replay of the stored data lasts,
// one of ten durations from 5 seconds to 10 minutes. Its OK button shows the Start picture
// of the control panel. The logger sets the current duration, and whether the dialog stands
// at the mouse pointer, and reads the chosen duration after OK.
#pragma once

#include "framework/CaaDialog.h"
#include "framework/CwacBitmapButton.h"

#include <array>
#include <cstdint>

class CdgReplay : public CaaDialog {
public:
    static constexpr std::array<std::int32_t, 10> kSeconds = {5, 10, 20, 30, 40, 50, 60, 120, 300, 600};

    explicit CdgReplay(CWnd* parent = nullptr);

    // --- the rules, without a window ---
    // The first duration not shorter than the one given; the first when all are shorter.
    static int IndexOf(std::int32_t durationMs);
    // The duration of the position in milliseconds; a position outside the list counts as 0.
    static std::int32_t DurationAt(int index);

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;

    std::int32_t m_durationMs = 5000;
    bool m_placeAtCursor = false;

private:
    CwacBitmapButton m_ok;
    std::uint8_t m_started = 0;
};
