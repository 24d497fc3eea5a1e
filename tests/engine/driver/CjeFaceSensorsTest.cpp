/*
 * Drives an interface object against a scripted fake driver and checks how sensors, calibrations,
 * timespan lists and scope selections pass between the two. A test connects first, then sets the
 * results or counts the fake shall give, calls the interface, and compares what it left behind:
 * the log of driver commands, the message box texts and the events the host received. Log and
 * texts pile up from call to call, so they are cleared before a later stage is compared exactly. A
 * driver result with 0x8000 set, such as 0x8006, counts as a failure; a small one such as 3 does
 * not.
 */
#include "engine/driver/CjeFace.h"

#include "core/CxxFileSpec.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/driver/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class FaceSensors : public FaceFixture {};

// Flattens the selection into one flag per input, in input order, so that a whole selection can be
// compared at once and a mismatch in length shows too.
std::vector<bool> Selected(const CjeInputs& inputs) {
    std::vector<bool> flags;
    for (const CjeInput& input : inputs)
        flags.push_back(input.IsSelected());
    return flags;
}

// Points the program data folder at a temporary one, where the standard timespan list
// may lie.
class DataFolder {
public:
    // The old folder is saved in the initialiser list, before the body replaces it. The temporary
    // directory is declared ahead of it and therefore already exists when its path is used.
    DataFolder() : m_previous(CxxFileSpec::GetProgramDataFolder()) {
        CxxFileSpec::SetProgramDataFolder(CxxTString().AssignNarrow(dir.path() + "/"));
    }
    // The body runs before the members are destroyed, so the global folder setting no longer
    // points at the temporary directory when that goes away.
    ~DataFolder() { CxxFileSpec::SetProgramDataFolder(m_previous); }
    void WriteStandardTimespans() const {
        // Three rows, where the fake driver offers two entries: the size of a list tells which
        // source it came from.
        const std::string text = "10,s,1\n60,s,5\n120,s,10\n";
        WriteBytes(dir.file("timespan.csv"), std::vector<unsigned char>(text.begin(), text.end()));
    }
    TempDir dir;

private:
    CxxTString m_previous;
};

} // namespace

TEST_F(FaceSensors, SendingSensorsReadsTheInputsBackWhateverTheDriverSaid) {
    ConnectFresh();
    face.m_inputs[0].SetSensorName(u"Changed");
    fake->result[DriverCommand::kSendInputSensors] = 0x8007;
    EXPECT_FALSE(face.SendInputSensors(face.m_inputs));
    // One send, then two reads although the send failed. The exact match also relies on the log
    // being empty after connecting.
    const std::vector<std::int32_t> expected{
        DriverCommand::kSendInputSensors, DriverCommand::kReadInputSensors, DriverCommand::kReadInputSensors};
    EXPECT_EQ(fake.Calls(), expected);
    // The local name "Changed" is gone: the read after the refused send put the driver's own name
    // back.
    EXPECT_EQ(face.m_inputs[0].GetSensorName(), u"Light");
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"Information for sensor not found"}));

    boxes.texts.clear();
    fake->result[DriverCommand::kSendCalibrations] = 0x8001;
    EXPECT_FALSE(face.SetCalibration(face.m_inputs));
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"Could not set the interface calibration."}));

    // Refused while busy: nothing is sent.
    ASSERT_TRUE(face.StartLiveValues(LoggingRegimeRecord{}));
    // Starting live values talks to the driver itself, so its commands are dropped before the log
    // is expected to be empty.
    fake.ForgetCalls();
    EXPECT_FALSE(face.SendInputSensors(face.m_inputs));
    EXPECT_FALSE(face.RescanInputs());
    EXPECT_FALSE(face.EnsureInputsRead(true));
    EXPECT_TRUE(fake.Calls().empty());
}

TEST_F(FaceSensors, AnInterfaceWithoutInputsKeepsTheListAndSaysSo) {
    ConnectFresh();
    fake->inputCount = 0;
    EXPECT_FALSE(face.ReadInputSensors(face.m_inputs));
    // A count of zero is treated as a failed read, and the three inputs from before stay in place.
    EXPECT_EQ(face.m_inputs.size(), 3u);
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"Could not read the interface inputs."}));
}

TEST_F(FaceSensors, AutomaticIdentificationRefusalsReportTheirReason) {
    ConnectFresh();
    // The example-data interface: nothing is sent, status 1 with its change bit, count 4.
    face.m_spec.m_faceInfo.interfaceId = 7;
    // A value other than the expected 4, so that the check below proves the refusal wrote the
    // count.
    face.m_inputSensors.count = 9;
    EXPECT_FALSE(face.PollAutoIdentify());
    EXPECT_EQ(face.m_inputSensors.interfaceStatus, 0x81);
    EXPECT_EQ(face.m_inputSensors.status2, 127);
    EXPECT_EQ(face.m_inputSensors.count, 4);
    // The same reason again keeps the bit as it was, cleared or not.
    EXPECT_FALSE(face.StartAutoIdentify(3));
    EXPECT_EQ(face.m_inputSensors.interfaceStatus, 0x81);
    // Takes 0x81 down to 0x01; the next refusal has the same reason 1 and so leaves the change bit
    // off.
    ClearSensorChangeFlags(face.m_inputSensors);
    EXPECT_FALSE(face.StopAutoIdentify());
    EXPECT_EQ(face.m_inputSensors.interfaceStatus, 0x01);
    EXPECT_TRUE(fake.Calls().empty());
    // Another reason sets it.
    face.m_spec.m_faceInfo.interfaceId = 40;
    face.SetBusy(true, false);
    EXPECT_FALSE(face.PollAutoIdentify());
    // The reason went from 1 to 2, so the change bit comes back: 0x80 + 2.
    EXPECT_EQ(face.m_inputSensors.interfaceStatus, 0x82);
    face.SetBusy(false, false);

    EXPECT_TRUE(face.StartAutoIdentify(9));
    EXPECT_EQ(face.m_inputSensors.mode, 9);
    EXPECT_TRUE(face.PollAutoIdentify());
    EXPECT_EQ(fake.Calls(), (std::vector<std::int32_t>{DriverCommand::kAutoIdentifyStart,
                                                       DriverCommand::kAutoIdentifyPoll}));

    // The identified sensors become the inputs, at most the record's twenty.
    fake->autoCount = 300;
    EXPECT_TRUE(face.ApplyIdentifiedSensors());
    EXPECT_EQ(face.m_inputs.size(), 20u);
    EXPECT_EQ(face.m_inputSensors.applying, 0);
    // The documents are asked before the inputs are replaced and told afterwards; the order of the
    // two events matters.
    EXPECT_EQ(host.events, (std::vector<std::string>{"confirm", "inputs"}));
}

TEST_F(FaceSensors, TimespanListsFromTheDriverOrTheStandardList) {
    DataFolder data;
    ConnectFresh();
    // The user's default timespan, which the lists take their no-limit choice from, is the
    // one the engine globals' profile keeps.
    global.GetProfile()->m_user.m_timespan.m_block.noLimit = 1;
    CjdTimespanList list;

    struct Case {
        const char* what;
        std::int32_t driverCount;
        std::int32_t result;
        bool standardFile;
        std::size_t entries;
        std::vector<std::u16string> boxes;
    };
    const Case cases[] = {
        {"driver list", 2, 0, true, 2, {}},
        {"driver offers none", 0, 0, true, 3, {}},
        {"driver fails",
         2,
         0x8001,
         true,
         3,
         {u"Could not read the timespan list. The standard list will be used instead."}},
        {"both fail", 2, 0x8001, false, 0, {u"Could not read the timespan list."}},
    };
    // The same list goes through all cases, so the last one, expecting 0 entries after 3, also
    // shows that old entries are dropped when both sources fail.
    for (const Case& c : cases) {
        if (c.standardFile)
            data.WriteStandardTimespans();
        else
            std::remove(data.dir.file("timespan.csv").c_str());
        fake->timespanCount = c.driverCount;
        fake->result[DriverCommand::kListTimespans] = c.result;
        boxes.texts.clear();
        // The call succeeds even with no list to offer; the failure is told by the box alone.
        EXPECT_TRUE(face.ReadTimespanList(list)) << c.what;
        EXPECT_EQ(list.size(), c.entries) << c.what;
        EXPECT_EQ(boxes.texts, c.boxes) << c.what;
        for (const CjdTimespan& timespan : list)
            EXPECT_EQ(timespan.m_block.noLimit, 1) << c.what;
    }

    // No interface open (its driver could not open it, or was given up, and the user was
    // told): every new document takes the standard list without a box of its own.
    data.WriteStandardTimespans();
    face.Disconnect();
    boxes.texts.clear();
    EXPECT_TRUE(face.ReadTimespanList(list));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FaceSensors, ScopeInputsAreSelectedOnlyWhileTheDocumentsLook) {
    ConnectFresh();
    ASSERT_EQ(Selected(face.m_inputs), (std::vector<bool>{true, true, true}));
    std::vector<bool> seen;
    // Takes the selection at the moment the host is notified, since it is back to its former state
    // once the call returns.
    host.onInputs = [&] { seen = Selected(face.m_inputs); };
    // The inputs are numbered 0 to 2, so -1 matches none and 2 marks the last one.
    EXPECT_TRUE(face.MarkScopeInputs(-1, 2));
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Selected(face.m_inputs), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(fake.Calls().empty());

    // The scope's own list goes to the driver, which then reports its inputs again.
    CjeInputs scope;
    scope.resize(2);
    scope[0].SetSelected(true);
    EXPECT_TRUE(face.SetScopeInputSensors(scope, 1, 5));
    // The selection seen comes from the numbers passed, not from the flag set on entry 0 of the
    // scope's list: 1 marks the second of two inputs and 5 matches none.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(fake.Count(DriverCommand::kSendInputSensors), 1);
}

TEST_F(FaceSensors, InputsAreReadOncePerConnectionUnlessForced) {
    ConnectFresh();
    CjeInputs offered;
    EXPECT_TRUE(face.ReadInputList(1, offered, false));
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(fake.Calls(),
              (std::vector<std::int32_t>{DriverCommand::kInputsForScope, DriverCommand::kInputsForScope}));
    fake.ForgetCalls();
    // Neither of these two calls reaches the driver, as the inputs were already read on this
    // connection and nothing forces a new reading.
    EXPECT_TRUE(face.EnsureInputsRead(false));
    EXPECT_TRUE(face.ReadInputList(0, offered, false));
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_TRUE(face.EnsureInputsRead(true));
    EXPECT_EQ(fake.Calls(),
              (std::vector<std::int32_t>{DriverCommand::kRescanInputs, DriverCommand::kReadInputSensors,
                                         DriverCommand::kReadInputSensors}));

    // A second call refused without the failure bit still delivers its records; one with it
    // does not, and its error is shown.
    fake->result[DriverCommand::kInputsForSensing] = 3;
    EXPECT_TRUE(face.ReadInputList(0, offered, true));
    fake->result[DriverCommand::kInputsForSensing] = 0x8006;
    // Five entries serve as a marker: a failed reading must leave the caller's list untouched.
    offered.resize(5);
    boxes.texts.clear();
    EXPECT_FALSE(face.ReadInputList(0, offered, true));
    EXPECT_EQ(offered.size(), 5u);
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"The link to the interface has been lost."}));
}

TEST_F(FaceSensors, SensorListsAndTheirFailures) {
    ConnectFresh();
    CjdSenList list;
    list.resize(4);
    fake->listCount = 0;
    EXPECT_TRUE(face.ReadSensorList(2, list, 1));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(boxes.texts.empty());
    // A count of zero ends the reading after one command, and an empty list is a success without a
    // box.
    EXPECT_EQ(fake.Calls(), (std::vector<std::int32_t>{DriverCommand::kSensorsForBlocks}));

    list.resize(4);
    fake->result[DriverCommand::kSensorsForBlocks] = 0x8001;
    EXPECT_FALSE(face.ReadSensorList(2, list, 1));
    // Unlike the input list, the sensor list is emptied when its reading fails.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"Could not read the interface sensors list."}));
}

TEST_F(FaceSensors, SetUpDialogsChangeTheInputsOnlyWithTheDocumentsConsent) {
    ConnectFresh();
    host.inputsAnswer = true;
    // Stands in for the dialog by cutting the inputs to one. When the documents refuse, the
    // interface must still have its three and send nothing.
    host.editInputs = [](CjeInputs& inputs) { inputs.resize(1); };
    host.confirm = false;
    EXPECT_FALSE(face.ChangeInputSensor(0, 1));
    EXPECT_EQ(face.m_inputs.size(), 3u);
    EXPECT_TRUE(fake.Calls().empty());

    host.confirm = true;
    EXPECT_TRUE(face.ChangeInputSensor(0, 1));
    EXPECT_EQ(fake.Count(DriverCommand::kSendInputSensors), 1);
    EXPECT_EQ(host.events.back(), "inputs");

    host.calibrationAnswer = true;
    face.Calibrate();
    EXPECT_EQ(fake.Count(DriverCommand::kSendCalibrations), 1);
    EXPECT_EQ(host.events.back(), "calibration");

    // Refused by the documents, a calibration the dialog gave the inputs is taken back.
    SensorCalibration before;
    face.m_inputs[0].GetSensorCalibration(before);
    // Changes the first input's calibration as the dialog would, so the old axis value afterwards
    // proves that it was put back.
    host.editCalibration = [](CjeInputs& inputs) {
        SensorCalibration changed;
        changed.axis1 = 42;
        inputs[0].SetSensorCalibration(changed);
    };
    host.confirm = false;
    face.Calibrate();
    SensorCalibration after;
    face.m_inputs[0].GetSensorCalibration(after);
    EXPECT_EQ(after.axis1, before.axis1);
    // Still the one send from the accepted calibration above; the refused one never reached the
    // driver.
    EXPECT_EQ(fake.Count(DriverCommand::kSendCalibrations), 1);
}
