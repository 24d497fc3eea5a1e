// The "Start condition" dialog: when a sensing run starts. At once (no condition), when the
// signal of one input crosses a threshold, after a delay, or when the clock shows a time of
// day. It edits a copy of the logger's 40-byte start record and writes it back, whole, only
// on OK; the record's reserved bytes travel through untouched.
#pragma once

#include "framework/CaaDialog.h"
#include "engine/records/CjdStart.h"

#include <ctime>
#include <functional>
#include <vector>

class CjeInputs;

// The logger's start condition and the interface's inputs the condition may watch.
struct StartConditionRequest {
    CjdStart* start = nullptr;
    CjeInputs* inputs = nullptr;
};

class CdgStart : public CaaDialog {
public:
    using LocalTime = std::function<std::tm()>;

    // The local time of the machine; tests give their own.
    explicit CdgStart(LocalTime now = nullptr, CWnd* parent = nullptr);

    static bool Run(StartConditionRequest& request);
    // The run itself, on a dialog made by the caller; true on OK.
    bool RunOn(StartConditionRequest& request);

    // --- the rules, without a window ---
    // The message that refuses the record (0: accepted): a disabled condition is always
    // accepted; a triggered one needs a usable input and a threshold inside its range; a
    // delayed one a delay that is due in the future.
    static UINT Check(const StartBlock& block, const CjeInputs* inputs, const std::tm& now);
    // The positions in the list of the inputs offered (the usable ones), in list order.
    static std::vector<int> OfferedInputs(const CjeInputs* inputs);

    const StartBlock& Block() const { return m_block; }

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    StartBlock m_block{};
    CjeInputs* m_inputs = nullptr;
    LocalTime m_now;
};
