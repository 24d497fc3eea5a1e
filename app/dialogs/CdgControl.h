// The "Control Switch" dialog: the sensing logger's switched output. Whether it is used,
// the state the output is switched to and for how many seconds, and one condition on an
// input or two joined by AND or OR that switch it. It edits a copy of the control record and
// writes it back only on OK.
#pragma once

#include "framework/CaaDialog.h"
#include "engine/records/CjdControl.h"

class CjeInputs;

// The logger's control record, and the interface's inputs that give the conditions' units
// and decimal places.
struct ControlSwitchRequest {
    CjdControl* control = nullptr;
    CjeInputs* inputs = nullptr;
};

class CdgControl : public CaaDialog {
public:
    explicit CdgControl(CWnd* parent = nullptr);

    static bool Run(ControlSwitchRequest& request);
    bool RunOn(ControlSwitchRequest& request);

    // --- the rules, without a window ---
    // The text of a condition's test (0 "is above" to 5 "falls by"; none outside) and of
    // the combination (nothing, "AND", "OR").
    static CxxTString TestText(int test);
    static CxxTString CombineText(int combine);
    // The next test and the next combination, round again after the last.
    static int NextTest(int test) { return test >= 0 && test < 5 ? test + 1 : 0; }
    static int NextCombine(int combine) { return combine >= 0 && combine < 2 ? combine + 1 : 0; }

    const CjdControl& Control() const { return m_control; }

    void ExchangeData(DialogExchange& dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // OK takes the record only when its numbers are ones the interface can use: a duration
    // from 0 to 4294967 seconds (the interface counts it in milliseconds of 32 bits), and,
    // while the switch is on, each condition's level inside its input's range (an amount
    // for "rises by" and "falls by" from 0 to the range's width).
    void OnOK() override;
    // The id of the box at fault and its message, or 0 when the record is usable.
    int CheckRanges(CxxTString& message) const;

private:
    void ExchangeCondition(DialogExchange& dx, CjdCondition& condition, int testId, int levelId, int unitsId);

    CjdControl m_control;
    CjeInputs* m_inputs = nullptr;
};
