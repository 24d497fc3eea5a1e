// The "Input sensors" dialog on a box the test scripts: the rows it shows for few and for
// many inputs, the labels that tell sensors of one name apart, the sensor picker, and the
// automatic identification it keeps running (paused around every other command) whose
// reports replace the list only when they say so.
#include "app/dialogs/CdgInputs.h"

#include "platform/windows/CMenu.h"
#include "resources/resource.h"
#include "tests/app/dialogs/DialogFixtures.h"
#include "tests/app/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Plays the measuring box for the input sensors dialog and checks both what the dialog shows and
// which driver commands it sends. A test fills the box's inputs, and its catalogue if it needs
// one, then calls Connect, which copies the inputs into the list to be edited; Request then points
// the dialog at that list and at the box. Scripted steps click, or send timer messages in place of
// waiting. Afterwards the test looks at the edited list, which OK changes and Cancel does not, and
// at the recorded commands.
class InputsDialog : public ::testing::Test {
protected:
    // n inputs of voltage sensors named "V1", "V2", ..., all used.
    void Inputs(int n) {
        box.inputs.clear();
        for (int i = 0; i < n; ++i) {
            // The digit starts again after nine: the tenth input is "V1" once more and the
            // eleventh "V2", with the same unit and range as the first ones.
            const std::u16string name = u"V" + std::u16string(1, static_cast<char16_t>(u'1' + i % 9));
            box.inputs.push_back(RecordOf(MakeInput(i, name.c_str(), u"V", -10, 10)));
        }
    }
    void Connect(std::int32_t features = 0) {
        ASSERT_TRUE(box.Connect());
        // The tests choose the driver's abilities by these bits: 0x01 for automatic identification
        // and 0x40 for its own sensor chooser. They are set after connecting and before a dialog
        // is made.
        box.face.m_spec.m_faceInfo.capabilities = features;
        edited = box.face.m_inputs;
        // Comes last, so that the commands sent while connecting stay out of what the tests count.
        box.Forget();
    }
    InputSensorsRequest Request(std::int32_t kind = 0) {
        InputSensorsRequest request;
        request.caller = 0;
        request.kind = kind;
        // A pointer to the fixture's list, not a copy: after OK the test finds the result in
        // edited.
        request.inputs = &edited;
        request.face = &box.face;
        return request;
    }
    // The cast to a reference throws if the open dialog is of another class, so a wrong window
    // cannot go unnoticed.
    static CdgInputs& Inputs(CDialog& d) { return dynamic_cast<CdgInputs&>(d); }
    // SendMessage returns after the handler has run, so a test can read the new labels on its next
    // line without waiting for the real timer.
    static void Tick(CDialog& d) { d.SendMessage(WM_TIMER, CdgInputs::kTimerId); }
    // An identification report of the given sensors, with the change bit or without it.
    static InputSensorsRecord Report(const std::vector<CjeInput>& sensors, bool changed, int count = -1) {
        InputSensorsRecord record;
        // Cleared first, so that no field or unused sensor entry holds leftover stack contents.
        std::memset(&record, 0, sizeof record);
        InitInputSensorsRecord(&record);
        // With the default of -1 the count is the number of sensors given. A count of 0 or more is
        // written as it stands, so a report can claim 25 sensors and carry one.
        record.count = count >= 0 ? count : static_cast<std::int32_t>(sensors.size());
        record.sensorsChanged = changed ? 0x80 : 0;
        for (std::size_t i = 0; i < sensors.size(); ++i)
            SetSensorEntry(record, static_cast<int>(i), RecordOf(sensors[i]));
        return record;
    }

    FakeFace box;
    CjeInputs edited;
};

} // namespace

// The dialog has nine rows. OK keeps the list at eleven entries but deselects those at index 9 and
// 10, which had no row in which the user could have seen them.
TEST_F(InputsDialog, ElevenInputsShowNineRowsAndSwitchTheOthersOff) {
    Inputs(11);
    Connect();
    std::vector<bool> shown;
    ModalScript script({
        Act([&](CDialog& d) {
            for (int row = 0; row < 9; ++row)
                shown.push_back(IsShown(d, IDC_INPUTS_USE_FIRST + row) &&
                                IsShown(d, IDC_INPUTS_SENSOR_FIRST + row) &&
                                IsShown(d, IDC_INPUTS_PICTURE_FIRST + row));
        }),
        Press(IDOK),
    });
    InputSensorsRequest request = Request();
    CdgInputs dialog(box.face);
    ASSERT_TRUE(dialog.RunOn(request));
    EXPECT_EQ(shown, std::vector<bool>(9, true));
    ASSERT_EQ(edited.size(), 11u);
    for (std::size_t i = 0; i < edited.size(); ++i)
        EXPECT_EQ(edited[i].IsSelected(), i < 9) << i;
}

TEST_F(InputsDialog, FewInputsHideTheOtherRowsAndTheDialogShrinks) {
    int heights[2] = {0, 0};
    std::vector<bool> shown;
    for (int n : {9, 3}) {
        Inputs(n);
        Connect();
        ModalScript script({
            Act([&](CDialog& d) {
                CRect client;
                d.GetClientRect(&client);
                // The comparison serves as the index: 0 for nine inputs and 1 for three.
                heights[n == 3] = client.Height();
                if (n == 3)
                    for (int row = 0; row < 9; ++row)
                        shown.push_back(IsShown(d, IDC_INPUTS_USE_FIRST + row));
                // Hidden rows are left out of the layout check, since they may lie outside the
                // window once it has shrunk.
                EXPECT_TRUE(CheckDialogLayout(d, {}, LayoutScope::ShownControls).empty());
            }),
            Press(IDCANCEL),
        });
        InputSensorsRequest request = Request();
        CdgInputs dialog(box.face);
        dialog.RunOn(request);
        // The box has to be disconnected before the next round connects it with another number of
        // inputs.
        box.face.Disconnect();
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false, false, false, false, false}));
    // Hiding six rows of nine must bring the window to less than half its height; hiding the
    // controls without shrinking it would fail here.
    EXPECT_LT(heights[1], heights[0] / 2);
}

// Both Temperature rows carry their range because the name occurs twice, while Light shows just
// its unit. The length is judged row by row: the range -123456 to 987654 furlongs would make a
// label of 47 characters and is dropped, while its namesake with 0 to 1 needs 36 and keeps it.
TEST_F(InputsDialog, SensorsOfOneNameShowTheirRangesUnlessThatIsTooLong) {
    box.inputs = {RecordOf(MakeInput(0, u"Temperature", u"C", -20, 110)),
                  RecordOf(MakeInput(1, u"Temperature", u"C", -200, 1200)),
                  RecordOf(MakeInput(2, u"Light", u"lux", 0, 1000)),
                  RecordOf(MakeInput(3, u"Long named sensor", u"furlongs", -123456, 987654)),
                  RecordOf(MakeInput(4, u"Long named sensor", u"furlongs", 0, 1))};
    Connect();
    std::vector<std::u16string> labels;
    ModalScript script({
        Act([&](CDialog& d) {
            for (int row = 0; row < 5; ++row)
                labels.push_back(TextOf(d, IDC_INPUTS_SENSOR_FIRST + row));
        }),
        Press(IDCANCEL),
    });
    InputSensorsRequest request = Request();
    CdgInputs dialog(box.face);
    dialog.RunOn(request);
    EXPECT_EQ(labels, (std::vector<std::u16string>{
                          u"Temperature ( -20 to 110 C)", u"Temperature ( -200 to 1200 C)", u"Light (lux)",
                          u"Long named sensor (furlongs)", u"Long named sensor ( 0 to 1 furlongs)"}));
    // With a catalogue, a name is ambiguous when the catalogue tells two sensors of it apart.
    CjdSensor plain, same;
    plain.SetBlock(MakeSensorBlock(u"Pressure", u"kPa", 15, 115));
    // The second argument says whether the name is ambiguous; the label itself does not look at
    // other sensors.
    EXPECT_EQ(CdgInputs::RowLabel(plain, false), u"Pressure (kPa)");
    EXPECT_EQ(CdgInputs::RowLabel(plain, true), u"Pressure ( 15 to 115 kPa)");
}

// Only one V1 is connected, yet its label shows the range, because the catalogue holds a second V1
// from 0 to 5. V2 is listed once and shows its unit alone.
TEST_F(InputsDialog, TheCatalogueTellsApartSensorsItListsTwice) {
    Inputs(2);
    box.catalogue = {MakeSensorBlock(u"V1", u"V", -10, 10), MakeSensorBlock(u"V1", u"V", 0, 5),
                     MakeSensorBlock(u"V2", u"V", -10, 10)};
    Connect();
    std::vector<std::u16string> labels;
    ModalScript script({
        Act([&](CDialog& d) {
            for (int row = 0; row < 2; ++row)
                labels.push_back(TextOf(d, IDC_INPUTS_SENSOR_FIRST + row));
        }),
        Press(IDCANCEL),
    });
    InputSensorsRequest request = Request();
    CdgInputs dialog(box.face);
    dialog.RunOn(request);
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"V1 ( -10 to 10 V)", u"V2 (V)"}));
}

TEST_F(InputsDialog, ThePickerPutsTheChosenSensorOnTheRowsInput) {
    Inputs(2);
    box.catalogue = {MakeSensorBlock(u"Light", u"lux", 0, 1000), MakeSensorBlock(u"Sound", u"dB", 40, 110)};
    Connect();
    std::vector<UINT> offered;
    // Stands in for the popup menu, which would otherwise wait for a user. It notes the item ids
    // and returns the one to be taken as chosen: sensors are numbered from 57000 in catalogue
    // order, so 57001 is Sound.
    MenuTrackHook previous = SetMenuTrackHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        for (int k = 0; k < GetMenuItemCount(menu); ++k)
            offered.push_back(CMenu::FromHandle(menu)->GetMenuItemID(k));
        return 57001;
    });
    std::u16string label;
    ModalScript script({
        Press(IDC_INPUTS_SENSOR_FIRST + 1),
        Act([&](CDialog& d) { label = TextOf(d, IDC_INPUTS_SENSOR_FIRST + 1); }),
        Press(IDOK),
    });
    InputSensorsRequest request = Request();
    CdgInputs dialog(box.face);
    ASSERT_TRUE(dialog.RunOn(request));
    // The hook refers to local variables of this test, so it must not stay installed after they
    // are gone.
    SetMenuTrackHook(previous);
    // No "More..." without the driver's own chooser.
    EXPECT_EQ(offered, (std::vector<UINT>{57000, 57001}));
    EXPECT_EQ(label, u"Sound (dB)");
    EXPECT_EQ(edited[1].GetSensorName(), u"Sound");
    // A sensor picked from the catalogue is put in place by the dialog itself, without asking the
    // driver to identify the input.
    EXPECT_EQ(box.Count(DriverCommand::kIdentifyInput), 0);
}

TEST_F(InputsDialog, MoreHandsTheChoiceToTheDriversOwnChooser) {
    Inputs(2);
    box.catalogue = {MakeSensorBlock(u"Light", u"lux", 0, 1000)};
    // This ability bit adds "More..." to the menu. Its id, 35001, lies outside the numbers given
    // to the sensors.
    Connect(0x40);
    int offered = 0;
    MenuTrackHook previous = SetMenuTrackHook([&](HMENU menu, UINT, POINT, HWND) -> UINT {
        offered = GetMenuItemCount(menu);
        return 35001;
    });
    ModalScript script({Press(IDC_INPUTS_SENSOR_FIRST), Press(IDOK)});
    InputSensorsRequest request = Request();
    CdgInputs dialog(box.face);
    ASSERT_TRUE(dialog.RunOn(request));
    SetMenuTrackHook(previous);
    EXPECT_EQ(offered, 3); // the sensor, a line and "More..."
    // Choosing "More..." sends the driver a single command for the pressed row's input.
    EXPECT_EQ(box.Count(DriverCommand::kIdentifyInput), 1);
}

TEST_F(InputsDialog, WithoutAutomaticIdentificationNothingIsPolled) {
    Inputs(3);
    Connect(0);
    // Starts as true, so the test fails if the script never reads the button.
    bool identifyEnabled = true;
    ModalScript script({
        Act([&](CDialog& d) {
            identifyEnabled = IsEnabled(d, IDC_INPUTS_IDENTIFY);
            // Even when timer messages arrive, a driver without this ability must get no start, no
            // poll and no end.
            Tick(d);
            Tick(d);
        }),
        Press(IDOK),
    });
    InputSensorsRequest request = Request();
    CdgInputs dialog(box.face);
    ASSERT_TRUE(dialog.RunOn(request));
    EXPECT_FALSE(identifyEnabled);
    EXPECT_EQ(box.Count(DriverCommand::kAutoIdentifyStart), 0);
    EXPECT_EQ(box.Count(DriverCommand::kAutoIdentifyPoll), 0);
    EXPECT_EQ(box.Count(DriverCommand::kAutoIdentifyEnd), 0);
}

// Every other command the dialog sends finds the identification stopped: 138 before it
// since the last 137, and no poll between.
TEST_F(InputsDialog, TheIdentificationRunsWhileOpenAndPausesAroundEveryOtherCommand) {
    for (std::int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Inputs(3);
        box.catalogue = {MakeSensorBlock(u"V1", u"V", -10, 10)};
        // The catalogue is filled and the ability set before the dialog is made, so identification
        // begins as it opens.
        Connect(0x01);
        ModalScript script({
            Act([](CDialog& d) {
                // Three ticks give the three polls counted below. The clicks between them each
                // make the dialog send other commands, so identification has to be ended and
                // started again before the next tick.
                Tick(d);
                ClickButton(d, IDC_INPUTS_USE_FIRST + 1);
                Tick(d);
                ClickButton(d, IDC_INPUTS_IDENTIFY);
                Tick(d);
            }),
            Press(IDOK),
        });
        InputSensorsRequest request = Request(kind);
        CdgInputs dialog(box.face);
        ASSERT_TRUE(dialog.RunOn(request));
        const std::vector<std::int32_t> calls = box.Commands();
        ASSERT_FALSE(calls.empty());
        // Commands sent while loading, before identification first starts, are not held to the
        // pairing rule, so the walk begins here.
        const auto first137 = std::find(calls.begin(), calls.end(), DriverCommand::kAutoIdentifyStart);
        ASSERT_NE(first137, calls.end());
        // Closing the dialog must end the identification, and nothing may be sent after that.
        EXPECT_EQ(calls.back(), DriverCommand::kAutoIdentifyEnd);
        EXPECT_EQ(box.Count(DriverCommand::kAutoIdentifyPoll), 3);
        // Follows the state through the recorded commands: start is right only when stopped, end
        // and poll only when running, and other commands only when stopped. Start, poll, end,
        // input command, start passes; start followed by an input command fails.
        bool polling = false;
        for (auto it = first137; it != calls.end(); ++it) {
            switch (*it) {
            case DriverCommand::kAutoIdentifyStart:
                EXPECT_FALSE(polling);
                polling = true;
                break;
            case DriverCommand::kAutoIdentifyEnd:
                EXPECT_TRUE(polling);
                polling = false;
                break;
            case DriverCommand::kAutoIdentifyPoll:
                EXPECT_TRUE(polling);
                break;
            default:
                EXPECT_FALSE(polling) << "command " << *it << " while identifying";
            }
        }
        // The command for kind 1 is the one numbered right after that for kind 0, so adding the
        // kind picks the right one.
        EXPECT_GE(box.Count(DriverCommand::kSensorsForSensing + kind), 3);
        // Read at load and by Identify, each a count and then the records.
        EXPECT_EQ(box.Count(DriverCommand::kInputsForSensing + kind), 4);
        EXPECT_EQ(box.face.m_inputSensors.mode, kind == 0 ? 3 : 9);
        box.face.Disconnect();
    }
}

// Two sensors are reported where three inputs are listed. Without the change bit this first report
// is not used, although it differs from the list; with it, the list becomes Light and Sound.
TEST_F(InputsDialog, TheFirstReportReplacesTheListOnlyWhenItSaysItChanged) {
    const std::vector<CjeInput> found = {MakeInput(0, u"Light", u"lux", 0, 1000),
                                         MakeInput(1, u"Sound", u"dB", 40, 110)};
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        Inputs(3);
        Connect(0x01);
        box.identified = {Report(found, changed)};
        std::u16string first;
        ModalScript script({
            Act([&](CDialog& d) {
                Tick(d);
                // The label must already be right when the tick returns, since the list is
                // replaced while the report is handled.
                first = TextOf(d, IDC_INPUTS_SENSOR_FIRST);
            }),
            Press(IDOK),
        });
        InputSensorsRequest request = Request();
        CdgInputs dialog(box.face);
        ASSERT_TRUE(dialog.RunOn(request));
        EXPECT_EQ(first, changed ? u"Light (lux)" : u"V1 (V)");
        EXPECT_EQ(edited.size(), changed ? 2u : 3u);
        box.face.Disconnect();
    }
}

// A later report is compared with the one before it. The first, Light without the bit, leaves the
// three inputs alone; the second, Sound, has no bit either but differs from the first and replaces
// the list with one row; the third has the bit and claims 25 sensors, of which 20 are taken.
TEST_F(InputsDialog, LaterReportsThatDifferReplaceTheListAndCountsBeyondTheRecordAreClamped) {
    Inputs(3);
    Connect(0x01);
    const std::vector<CjeInput> found = {MakeInput(0, u"Light", u"lux", 0, 1000)};
    box.identified = {Report(found, false), Report({MakeInput(0, u"Sound", u"dB", 40, 110)}, false),
                      Report(found, true, 25)};
    std::vector<std::u16string> firstRow;
    std::vector<int> rows;
    ModalScript script({
        Act([&](CDialog& d) {
            for (int k = 0; k < 3; ++k) {
                Tick(d);
                firstRow.push_back(TextOf(d, IDC_INPUTS_SENSOR_FIRST));
                // Reads the dialog's working list, because the request's own list must stay as it
                // was until OK.
                rows.push_back(static_cast<int>(Inputs(d).Working().size()));
            }
        }),
        Press(IDCANCEL),
    });
    // Copied before the run, as the dialog is given edited itself.
    const CjeInputs before = edited;
    InputSensorsRequest request = Request();
    CdgInputs dialog(box.face);
    EXPECT_FALSE(dialog.RunOn(request));
    EXPECT_EQ(firstRow, (std::vector<std::u16string>{u"V1 (V)", u"Sound (dB)", u"Light (lux)"}));
    EXPECT_EQ(rows, (std::vector<int>{3, 1, 20}));
    // Cancel keeps the request's list whatever was identified meanwhile.
    ASSERT_EQ(edited.size(), before.size());
    EXPECT_EQ(edited[0].GetSensorName(), u"V1");
    // The same limit tested without a dialog: 25 becomes 20, the most sensors that are taken from
    // one report.
    EXPECT_EQ(CdgInputs::IdentifiedCount(Report({}, true, 25)), 20);
    EXPECT_EQ(CdgInputs::IdentifiedCount(Report({}, true, -3)), 0);
}

// Three inputs with two of them used, and nine.
TEST_F(InputsDialog, Gallery) {
    // Saves pictures of the dialog for people to look at, with realistic sensors in place of V1,
    // V2 and so on. The checks are light: a sound layout and a picture that is not blank.
    for (int n : {3, 9}) {
        box.inputs.clear();
        const struct {
            const char16_t *name, *unit, *keyword;
            double low, high;
        } sensors[] = {{u"Temperature", u"°C", u"temperature", -20, 110},
                       {u"Light", u"lux", u"light", 0, 1000},
                       {u"Sound level", u"dB", u"sound", 40, 110},
                       {u"Voltage", u"V", u"voltage", -10, 10},
                       {u"Current", u"mA", u"current", -10, 10},
                       {u"Relative humidity", u"%RH", u"humidity", 0, 100},
                       {u"Air pressure", u"kPa", u"pressure", 15, 115},
                       {u"pH", u"pH", u"pH", 0, 14},
                       {u"Heart rate", u"bpm", u"heart", 0, 250}};
        // The third input is left unused in both rounds, so each picture shows a cleared check box
        // beside the ticked ones.
        for (int i = 0; i < n; ++i)
            box.inputs.push_back(RecordOf(MakeInput(i, sensors[i].name, sensors[i].unit, sensors[i].low,
                                                    sensors[i].high, i != 2, sensors[i].keyword)));
        Connect();
        WindowPicture picture;
        ModalScript script({
            Act([&](CDialog& d) {
                // Taken while the dialog is open, as its window no longer exists after Run
                // returns.
                picture = TakePicture(d);
                EXPECT_TRUE(CheckDialogLayout(d, {}, LayoutScope::ShownControls).empty());
            }),
            Press(IDCANCEL),
        });
        InputSensorsRequest request = Request();
        CdgInputs dialog(box.face);
        dialog.RunOn(request);
        // A window that was not painted would have just a few colours.
        EXPECT_GT(picture.Colours(), 10u);
        SaveGalleryPicture(picture, n == 3 ? "input-sensors-three" : "input-sensors-nine");
        box.face.Disconnect();
    }
}
