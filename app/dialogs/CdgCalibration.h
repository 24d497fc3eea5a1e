// The "Sensor calibration" dialog: a two-point calibration for each used input whose sensor
// the user may calibrate. For a high and a low point it pairs a signal level (percent of the
// input's range) with a physical value, and it sets the axis limits that go with it. While
// it is open the interface streams live values, and a bar and a percentage show the chosen
// input's signal every 200 ms, so that the user can take the signal of the moment as either
// point. On OK the inputs keep the new calibrations; sending them is the caller's.
#pragma once

#include "engine/driver/CjeFace.h"
#include "engine/records/CjdSensor.h"
#include "framework/CaaDialog.h"

#include <vector>

// One input's calibration as the dialog edits it: the sensor's six numbers (high signal and
// value, low signal and value, upper and lower axis limit) and where the input stands.
struct CalibrationRow {
    SensorCalibration scale;
    int input = 0;
};

class CdgCalibration : public CaaDialog {
public:
    static constexpr UINT_PTR kTimerId = 1;

    explicit CdgCalibration(const CalibrationRequest& request, CWnd* parent = nullptr);

    // The dialog on the request's interface; without an input to calibrate it says so and is
    // not shown. True on OK, with the calibrations in the inputs.
    static bool Run(CalibrationRequest& request);

    // --- the rules, without a window ---
    // An input qualifies when it is used, its sensor is linear (two points describe it) and it
    // has a calibration line (two different signals).
    static bool Qualifies(const CjeInput& input);
    // The rows of the qualifying inputs, in list order.
    static std::vector<CalibrationRow> RowsOf(const CjeInputs& inputs);
    // The signal shown for a fraction of the range: percent, within 0 to 100.
    static double SignalPercent(double fraction);
    // The axis limits that the two points give at 0 % and 100 %; false, and nothing changed,
    // when the two signals or the two values are equal.
    static bool SignalRange(SensorCalibration& scale);
    // The message that refuses a row on OK (0: accepted).
    static UINT Check(const SensorCalibration& scale);

    const std::vector<CalibrationRow>& Rows() const { return m_rows; }
    int Current() const { return m_current; }
    double Shown() const { return m_shown; }
    // The bar's rectangle in client coordinates and the height of its red part.
    CRect BarRect() const;

    BOOL OnInitDialog() override;
    void ExchangeData(DialogExchange& dx) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;
    void OnDestroy() override;

private:
    CjeInput* InputOf(const CalibrationRow& row) const;
    void ReadSignal();
    // Takes the boxes into the current row, runs the change, and shows the row again.
    template <class Change>
    void Edit(Change change);

    CjeFace* m_face = nullptr;
    int m_signalDecimals = 1;
    std::vector<CalibrationRow> m_rows;
    int m_current = 0;
    double m_live = -1.0;
    double m_shown = -1.0;
    UINT_PTR m_timer = 0;
};
