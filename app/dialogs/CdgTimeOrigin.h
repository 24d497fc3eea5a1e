// The "Adjust time origin" dialog: the new time origin in one of the time units, and whether
// the data before it is deleted or a new "Adjusted time" channel is made. The origin steps
// by one unit of its last decimal place with the spin.
#pragma once

#include "framework/CaaDialog.h"

#include <array>
#include <cstdint>

struct TimeOriginRequest {
    // 0 delete all previous data, 1 create a new "Adjusted time" channel.
    std::uint8_t mode = 1;
    // The new origin; a missing-value mark shows an empty box.
    double origin = 0;
    // The unit of the origin (see kUnits).
    std::int32_t unit = 1;
    // Decimal places shown; read only.
    std::int32_t decimals = 0;
};

class CdgTimeOrigin : public CaaDialog {
public:
    // Microseconds, milliseconds, hundredths, seconds, minutes, hours, days.
    static constexpr std::array<std::int32_t, 7> kUnits = {-1000000, -1000, -100, 1, 60, 3600, 86400};

    explicit CdgTimeOrigin(CWnd* parent = nullptr);

    // True on OK with the mode, origin and unit written back.
    static bool Run(TimeOriginRequest& request);

    // --- the rules, without a window ---
    // The text of an origin: empty for a missing value.
    static CxxTString OriginText(double origin, int decimals);
    // One unit of the last decimal place up (+1) or down (-1).
    static double Step(double origin, int step, int decimals);

    const TimeOriginRequest& Working() const { return m_request; }
    TimeOriginRequest m_request;

    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
