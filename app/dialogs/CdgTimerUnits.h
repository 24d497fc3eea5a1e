// The "Units and precision" dialog of light-gate timing: for each of the six quantities a
// unit from its list and the decimal places, and the significant figures shown elsewhere. A
// unit that the list no longer holds (read from an older document) stays as it was.
#pragma once

#include "framework/CaaDialog.h"

#include <array>

class CjeTimerBases;
class CjeTimerBase;

struct TimerUnitsRequest {
    // The working block, written by every exchange in (the caller passes a copy).
    CjeTimerBases* bases = nullptr;
};

class CdgTimerUnits : public CaaDialog {
public:
    struct Row {
        int quantity;
        int unitList;
        int decimalsList;
    };
    // The dialog's rows top to bottom; momentum is shown above kinetic energy although the
    // block holds them the other way round.
    static const std::array<Row, 6> kRows;

    explicit CdgTimerUnits(CWnd* parent = nullptr);

    static bool Run(TimerUnitsRequest& request);
    bool RunOn(TimerUnitsRequest& request);

    // --- the rules, without a window ---
    // The place of the entry's unit among its quantity's choices: the first identical one,
    // else the first with the same factors; -1 when none is.
    static int ChoiceIndex(const CjeTimerBase& entry, int quantity);

    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ClearLists();

    TimerUnitsRequest m_request;
};

bool CdgRunTimerUnits(CjeTimerBases& bases);
