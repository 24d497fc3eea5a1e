// The "Sensor calibration" dialog on a box the test scripts: which inputs it offers, the
// live signal and its bar, the two ranges it computes, what OK refuses, and the live values
// it starts and stops.
#include "app/dialogs/CdgCalibration.h"

#include "core/CxxGlobal.h"
#include "engine/driver/CjeInput.h"
#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The two colours the bar is made of, compared exactly with what AtClient returns: red for the
// part the signal has reached, yellow for the rest.
constexpr unsigned kRed = 0xFF0000;
constexpr unsigned kYellow = 0xFFFF00;

// Runs the modal dialog against a scripted box. A test prepares the box, calls Connect, queues
// steps in a ModalScript and only then calls Run, which returns once a step has closed the dialog.
// Results are therefore collected in locals inside the steps and checked after Run.
class CalibrationDialog : public ::testing::Test {
protected:
    CalibrationDialog() {
        // A used voltage input, an unused one, and a used temperature input.
        box.inputs = {RecordOf(MakeInput(0, u"Voltage", u"V", -10, 10)),
                      RecordOf(MakeInput(1, u"Light", u"lux", 0, 1000, false)),
                      RecordOf(MakeInput(2, u"Temperature", u"C", -20, 110))};
        // Signals are fractions of the full range in the order of the inputs, so 0.4 belongs to
        // the voltage and is shown as 40.0%.
        box.signals = {0.4, 0.1, 0.25};
    }
    // Kept out of the constructor so that a test can still change box.inputs or box.defaults
    // before the box is connected. Forget then drops the traffic of connecting, which leaves the
    // dialog's own commands for the tests to count. A failed ASSERT returns from Connect only, not
    // from the test that called it.
    void Connect() {
        ASSERT_TRUE(box.Connect());
        box.Forget();
    }
    // The request points at the fixture's own face, so what OK stores can be read back from
    // box.face.m_inputs after Run.
    CalibrationRequest Request() {
        CalibrationRequest request;
        request.face = &box.face;
        request.mode = 1;
        return request;
    }
    // The cast to a reference throws std::bad_cast when the script meets another dialog, instead
    // of going on with a wrong object.
    static CdgCalibration& Calibration(CDialog& d) { return dynamic_cast<CdgCalibration&>(d); }
    // Sends the timer message directly, so a test neither waits for the timer nor depends on its
    // period. SendMessage returns after the handler has run, and the texts and the bar can be read
    // at once.
    static void Tick(CDialog& d) { d.SendMessage(WM_TIMER, CdgCalibration::kTimerId); }
    static std::u16string Text(UINT id) { return CxxMessages().GetText(id); }
    // The colours down the middle of the bar, top to bottom.
    static std::vector<unsigned> BarColumn(CDialog& d) {
        const WindowPicture picture = TakePicture(d);
        const CRect bar = Calibration(d).BarRect();
        std::vector<unsigned> column;
        // The bottom edge is exclusive, so the column has one entry for each pixel row of the bar
        // and its size is the bar's height.
        for (int y = bar.top; y < bar.bottom; ++y)
            column.push_back(picture.AtClient((bar.left + bar.right) / 2, y));
        return column;
    }

    FakeFace box;
};

} // namespace

TEST_F(CalibrationDialog, OnlyUsedLinearInputsWithACalibrationAreOffered) {
    CjeInputs inputs;
    inputs.push_back(MakeInput(0, u"Voltage", u"V", -10, 10));
    // Left out because it is not in use.
    inputs.push_back(MakeInput(1, u"Light", u"lux", 0, 1000, false));
    inputs.push_back(MakeInput(2, u"Switch", u"", 0, 1));
    // Left out because its sensor is not linear.
    inputs.back().SetSensorLinear(false);
    inputs.push_back(MakeInput(3, u"Flat", u"V", 0, 1));
    SensorCalibration flat;
    // Both points lie at signal 50, so no line can be drawn through them and the input is left out
    // although it is used.
    flat.sig0 = flat.sig1 = 50;
    inputs.back().SetSensorCalibration(flat);
    const std::vector<CalibrationRow> rows = CdgCalibration::RowsOf(inputs);
    // Only the voltage input passes all the conditions. The ASSERT also guards the access to
    // rows[0] below.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].input, 0);
    EXPECT_EQ(rows[0].scale.axis1, 10);
}

TEST_F(CalibrationDialog, WithoutAnInputToCalibrateItSaysSoAndDoesNotOpen) {
    // Deselects the inputs before Connect, so the box already reports none in use when the dialog
    // looks for one.
    for (SensorInfoRecord& input : box.inputs)
        input.input.selected = 0;
    Connect();
    BoxRecorder boxes;
    bool shown = false;
    // This step is not meant to run. Should the dialog open all the same, it ends it, and the test
    // fails on `shown` instead of hanging in a modal loop.
    ModalScript script({Act([&](CDialog& d) {
        shown = true;
        d.EndDialog(IDOK);
    })});
    CalibrationRequest request = Request();
    EXPECT_FALSE(CdgCalibration::Run(request));
    EXPECT_FALSE(shown);
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{Text(IDS_CAL_NONE)}));
    // The refusal comes before live values are started, so the box has received no command.
    EXPECT_TRUE(box.Commands().empty());
}

TEST_F(CalibrationDialog, TheLiveSignalIsShownWithinTheRangeAndTheBarFillsToIt) {
    Connect();
    std::vector<std::u16string> texts;
    std::vector<std::vector<unsigned>> columns;
    std::vector<std::u16string> sensors;
    ModalScript script({
        Act([&](CDialog& d) {
            sensors = ComboEntries(d, IDC_CAL_SENSOR);
            // The values cover both ends and what lies beyond them: 1.3 is held at 100 % and -0.2
            // at 0 %, while 0.0 and 1.0 hit the limits exactly. The checks below use the position
            // in this list, so columns[3] belongs to 0.4.
            for (double signal : {1.3, 0.0, -0.2, 0.4, 1.0}) {
                box.signals[0] = signal;
                Tick(d);
                texts.push_back(TextOf(d, IDC_CAL_LIVE));
                columns.push_back(BarColumn(d));
            }
        }),
        Press(IDCANCEL),
    });
    CalibrationRequest request = Request();
    EXPECT_FALSE(CdgCalibration::Run(request));
    EXPECT_EQ(sensors, (std::vector<std::u16string>{u"Voltage", u"Temperature"}));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"100.0%", u"0.0%", u"0.0%", u"40.0%", u"100.0%"}));
    ASSERT_EQ(columns.size(), 5u);
    const std::vector<unsigned>& full = columns[0];
    // all_of is true for an empty range, so a bar without height would pass the colour checks
    // unnoticed.
    ASSERT_FALSE(full.empty());

    EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](unsigned c) { return c == kRed; }));
    EXPECT_TRUE(std::all_of(columns[1].begin(), columns[1].end(), [](unsigned c) { return c == kYellow; }));
    // At 40 % the upper part is yellow and the lower red, split where 40 % of the height is.
    const std::vector<unsigned>& split = columns[3];
    // If there is no red at all, firstRed is the end of the column; `reached` is then 0 and the
    // comparison with 0.4 fails.
    const auto firstRed = std::find(split.begin(), split.end(), kRed);
    EXPECT_TRUE(std::all_of(split.begin(), firstRed, [](unsigned c) { return c == kYellow; }));
    EXPECT_TRUE(std::all_of(firstRed, split.end(), [](unsigned c) { return c == kRed; }));
    const double reached = static_cast<double>(split.end() - firstRed) / static_cast<double>(split.size());
    // The split can only fall between two pixel rows, so one row of tolerance is allowed: a bar
    // 100 rows high may have 39 to 41 red ones.
    EXPECT_NEAR(reached, 0.4, 1.0 / static_cast<double>(split.size()));
    // Live values run exactly while the dialog is open.
    const std::vector<std::int32_t> calls = box.Commands();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), DriverCommand::kLiveStart);
    EXPECT_EQ(calls.back(), DriverCommand::kLiveStop);
    EXPECT_FALSE(box.face.IsBusy());
}

TEST_F(CalibrationDialog, TheSignalRangeRunsThroughBothPointsAndEqualPointsChangeNothing) {
    Connect();
    BoxRecorder boxes;
    std::u16string upper, lower, upperAfterEqual;
    ModalScript script({
        Act([&](CDialog& d) {
            SetText(d, IDC_CAL_HIGH_SIGNAL, u"80");
            SetText(d, IDC_CAL_HIGH_VALUE, u"60");
            SetText(d, IDC_CAL_LOW_SIGNAL, u"20");
            SetText(d, IDC_CAL_LOW_VALUE, u"0");
            // The line through (80 %, 60) and (20 %, 0) rises by 1 for each per cent. Carried on
            // to the ends of the signal it gives -20 at 0 % and 80 at 100 %.
            ClickButton(d, IDC_CAL_SIGNAL_RANGE);
            upper = TextOf(d, IDC_CAL_UPPER);
            lower = TextOf(d, IDC_CAL_LOWER);
            // Now both points have the signal 80, so no line is defined. The button answers with
            // the one message expected below and leaves the upper limit of the first calculation
            // in its box.
            SetText(d, IDC_CAL_LOW_SIGNAL, u"80");
            ClickButton(d, IDC_CAL_SIGNAL_RANGE);
            upperAfterEqual = TextOf(d, IDC_CAL_UPPER);
        }),
        Press(IDCANCEL),
    });
    CalibrationRequest request = Request();
    CdgCalibration::Run(request);
    EXPECT_EQ(upper, u"80.00");
    EXPECT_EQ(lower, u"-20.00");
    EXPECT_EQ(upperAfterEqual, u"80.00");
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{Text(IDS_CAL_DIFFERENT)}));

    // The order is high signal, high value, low signal, low value, upper limit, lower limit. The 1
    // and 2 are placeholders that SignalRange must overwrite.
    SensorCalibration scale{80, 60, 20, 0, 1, 2};
    ASSERT_TRUE(CdgCalibration::SignalRange(scale));
    EXPECT_DOUBLE_EQ(scale.rangeMin, -20);
    EXPECT_DOUBLE_EQ(scale.rangeMax, 80);
    SensorCalibration level{50, 1, 50, 0, 7, 3};
    EXPECT_FALSE(CdgCalibration::SignalRange(level));
    // A refused calculation must not touch the limits it was given.
    EXPECT_EQ(level.rangeMax, 7);
}

TEST_F(CalibrationDialog, OkRefusesEqualPointsAndEqualLimitsAndThenKeepsTheCalibrations) {
    Connect();
    BoxRecorder boxes;
    std::vector<std::u16string> shownSensor;
    ModalScript script({
        Act([&](CDialog& d) {
            // The high point is at 100 %, so the low signal now equals it and OK is refused. The
            // dialog stays open after each refusal, which lets the same step go on.
            SetText(d, IDC_CAL_LOW_SIGNAL, u"100");
            ClickButton(d, IDOK);
            SetText(d, IDC_CAL_LOW_SIGNAL, u"0");
            // The signals differ again, but both points now have the value 10, which is refused
            // with the same message.
            SetText(d, IDC_CAL_LOW_VALUE, u"10");
            ClickButton(d, IDOK);
            SetText(d, IDC_CAL_LOW_VALUE, u"-5");
            // The points are valid now, but the lower limit equals the upper limit of 10, which
            // has a message of its own.
            SetText(d, IDC_CAL_LOWER, u"10");
            ClickButton(d, IDOK);
            SetText(d, IDC_CAL_LOWER, u"-5");
            // Row 1 of the combo box is the temperature, which is input 2 of the box, because the
            // unused light input takes no row.
            ChooseComboEntry(d, IDC_CAL_SENSOR, 1);
            SetText(d, IDC_CAL_UPPER, u"100");
            shownSensor.push_back(TextOf(d, IDC_CAL_HIGH_UNIT));
            ChooseComboEntry(d, IDC_CAL_SENSOR, 0);
            // Coming back must show the -5 typed before the switch: edits are kept for each sensor
            // until OK or Cancel.
            shownSensor.push_back(TextOf(d, IDC_CAL_LOW_VALUE));
            // The live signal taken as the high point, unrounded.
            box.signals[0] = 0.12345;
            ClickButton(d, IDC_CAL_HIGH_TAKE);
        }),
        Press(IDOK),
    });
    CalibrationRequest request = Request();
    ASSERT_TRUE(CdgCalibration::Run(request));
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{Text(IDS_CAL_DIFFERENT), Text(IDS_CAL_DIFFERENT),
                                                        Text(IDS_CAL_LIMITS)}));
    EXPECT_EQ(shownSensor, (std::vector<std::u16string>{u"C", u"-5.00"}));
    SensorCalibration voltage, temperature;
    box.face.m_inputs[0].GetSensorCalibration(voltage);
    // Read by input number, not by combo box row. The limit of 100 was typed before switching back
    // to the voltage, and OK stores both sensors.
    box.face.m_inputs[2].GetSensorCalibration(temperature);
    EXPECT_DOUBLE_EQ(voltage.sig1, 12.3); // as the box shows it, with the signal's one decimal place
    EXPECT_EQ(voltage.axis0, -5);
    EXPECT_EQ(voltage.rangeMin, -5);
    EXPECT_EQ(temperature.rangeMax, 100);
}

TEST_F(CalibrationDialog, DefaultsComeFromTheDriverAndCancelKeepsTheInputsAsTheyWere) {
    box.defaults = SensorCalibration{90, 9, 10, 1, 10, 0};
    Connect();
    std::u16string high;
    ModalScript script({
        Act([&](CDialog& d) {
            ClickButton(d, IDC_CAL_DEFAULTS);
            high = TextOf(d, IDC_CAL_HIGH_SIGNAL);
        }),
        Press(IDCANCEL),
    });
    CalibrationRequest request = Request();
    EXPECT_FALSE(CdgCalibration::Run(request));
    EXPECT_EQ(high, u"90.0");
    // Two requests for the two inputs offered, although only the voltage is showing.
    EXPECT_EQ(box.Count(DriverCommand::kCompleteSensor), 2);
    SensorCalibration voltage;
    box.face.m_inputs[0].GetSensorCalibration(voltage);
    // The defaults reached the boxes but not the input, whose high signal is still 100.
    EXPECT_EQ(voltage.sig1, 100);
}

TEST_F(CalibrationDialog, TypedTextsThatAreNoNumbersLeaveTheCalibrationsAsTheyWere) {
    Connect();
    // An empty box, a word, and a number beyond the range of a double, whose largest value is
    // about 1.8e308.
    for (const char16_t* typed : {u"", u"high", u"1e400"}) {
        BoxRecorder boxes;
        bool stillOpen = false;
        ModalScript script({
            Act([&](CDialog& d) {
                SetText(d, IDC_CAL_HIGH_VALUE, typed);
                ClickButton(d, IDC_CAL_PHYSICAL_RANGE); // a button takes the boxes first
                ClickButton(d, IDOK);
            }),
            Act([&](CDialog&) { stillOpen = true; }),
            Press(IDCANCEL),
        });
        CalibrationRequest request = Request();
        EXPECT_FALSE(CdgCalibration::Run(request));
        EXPECT_TRUE(stillOpen);
        // One message for the range button and one for OK. The recorder is made anew for each
        // text, so the counts do not add up over the loop.
        EXPECT_EQ(boxes.texts.size(), 2u);
        SensorCalibration voltage;
        box.face.m_inputs[0].GetSensorCalibration(voltage);
        EXPECT_EQ(voltage.axis1, 10);
        EXPECT_EQ(voltage.rangeMax, 10);
    }
}

// The calibration of the voltage input with the live signal near 40 %.
TEST_F(CalibrationDialog, Gallery) {
    box.signals[0] = 0.4;
    Connect();
    WindowPicture picture;
    ModalScript script({
        Act([&](CDialog& d) {
            // The bar is brought up to date before the picture is taken, without waiting for the
            // timer.
            Tick(d);
            picture = TakePicture(d);
            EXPECT_TRUE(CheckDialogLayout(d, {}, LayoutScope::ShownControls).empty());
        }),
        Press(IDCANCEL),
    });
    CalibrationRequest request = Request();
    CdgCalibration::Run(request);
    // Guards against saving a blank or barely painted picture.
    EXPECT_GT(picture.Colours(), 4u);
    SaveGalleryPicture(picture, "sensor-calibration");
}
