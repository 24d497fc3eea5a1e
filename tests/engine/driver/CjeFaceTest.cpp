#include "engine/driver/CjeFace.h"

#include "core/CxxArchiveMem.h"
#include "engine/driver/CjeDocFace.h"
#include "engine/driver/CjeInterface.h"
#include "engine/driver/ScopeFrameSink.h"
#include "engine/records/CjdDriverEntry.h"
#include "platform/system/Profile.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/driver/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

class RecordingSink : public ScopeFrameSink {
public:
    bool OnFrame(const ScopeFrameRecord& record) override {
        lastValue = record.values0[0];
        ++frames;
        return true;
    }
    std::atomic<int> frames{0};
    double lastValue = 0;
};

ScopeSetupRecord NewScopeRecord() {
    ScopeSetupRecord record;
    std::memset(&record, 0, sizeof record);
    InitScopeSetupRecord(&record);
    record.triggerDelay = 1;
    return record;
}

LoggingRegimeRecord NewRegime() {
    LoggingRegimeRecord regime;
    std::memset(&regime, 0, sizeof regime);
    InitLoggingRegime(&regime);
    return regime;
}

class Face : public FaceFixture {};

} // namespace

TEST_F(Face, ConnectReadsTheInputsOnlyWhenTheOpenSucceeded) {
    fake->result[DriverCommand::kOpenFace] = 5;
    EXPECT_TRUE(face.Connect());
    EXPECT_TRUE(face.IsConnected());
    EXPECT_TRUE(face.m_driver.IsLoaded());
    ASSERT_EQ(face.m_inputs.size(), 3u);
    EXPECT_EQ(face.m_inputs[0].GetSensorName(), u"Light");
    EXPECT_TRUE(boxes.texts.empty());

    fake->result[DriverCommand::kOpenFace] = 0x8006;
    fake->inputCount = 1;
    EXPECT_FALSE(face.Connect());
    EXPECT_FALSE(face.IsConnected());
    EXPECT_FALSE(face.m_driver.IsLoaded());
    EXPECT_EQ(face.m_inputs.size(), 3u);
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"The link to the interface has been lost."}));
    face.m_spec.m_faceInfo.interfaceId = 40;
    EXPECT_FALSE(face.CanAutoIdentify());
}

TEST_F(Face, BusyRulesOfLiveValuesScopeStreamsAndRecordingStarts) {
    ConnectFresh();
    global.SetFast(false);
    EXPECT_FALSE(face.StartRecordingNow());
    EXPECT_EQ(fake.Count(DriverCommand::kTimedBeginNow), 0);

    ScopeSetupRecord scope = NewScopeRecord();
    RecordingSink sink;
    ASSERT_TRUE(face.ExchangeRecord(scope, &sink));
    EXPECT_TRUE(face.IsBusy());
    EXPECT_TRUE(global.IsFast());
    EXPECT_EQ(scope.triggerDelay, 77);
    EXPECT_FALSE(face.StartLiveValues(NewRegime()));
    EXPECT_EQ(fake.Count(DriverCommand::kLiveStart), 0);
    EXPECT_TRUE(face.StartRecordingNow());
    EXPECT_EQ(fake.Count(DriverCommand::kTimedBeginNow), 1);

    // Any stop command clears the mark, whichever run set it.
    EXPECT_TRUE(face.StopSensing());
    EXPECT_FALSE(face.IsBusy());
    ASSERT_TRUE(face.StartLiveValues(NewRegime()));
    EXPECT_TRUE(face.IsBusy());
    EXPECT_TRUE(face.StartRecordingNow());
    EXPECT_EQ(fake.Count(DriverCommand::kTimedBeginNow), 2);
    RemoteRegimeRecord remote;
    std::memset(&remote, 0, sizeof remote);
    EXPECT_FALSE(face.SetUpRemoteLogging(remote));
    EXPECT_EQ(fake.Count(DriverCommand::kRemoteSetup), 0);
    EXPECT_TRUE(face.StopLiveValues());
    EXPECT_FALSE(face.IsBusy());
}

TEST_F(Face, ScopeStreamFailuresAndTheFrameSink) {
    ConnectFresh();
    RecordingSink sink;
    ScopeSetupRecord scope = NewScopeRecord();
    fake->result[DriverCommand::kScopeBegin] = 0x8001;
    EXPECT_FALSE(face.ExchangeRecord(scope, &sink));
    EXPECT_FALSE(face.IsBusy());
    EXPECT_EQ(scope.triggerDelay, 1);
    // The sink stays set after the failure: a sweep delivered now still reaches it.
    EXPECT_EQ(fake.DeliverFrame(), 0);
    EXPECT_EQ(sink.frames, 1);
    EXPECT_EQ(sink.lastValue, 1.5);

    fake->result[DriverCommand::kScopeBegin] = 0;
    ASSERT_TRUE(face.ExchangeRecord(scope, &sink));
    fake->result[DriverCommand::kScopeRestart] = 0x8001;
    EXPECT_FALSE(face.ScopeRestart(scope));
    EXPECT_FALSE(face.IsBusy());

    ScopeSetupRecord applied = NewScopeRecord();
    EXPECT_TRUE(face.ScopeApply(applied));
    EXPECT_EQ(applied.triggerDelay, 1);

    // Once stopped, sweeps find no sink and the driver hears of the failure.
    EXPECT_TRUE(face.ScopeStop());
    EXPECT_TRUE(DriverResult::IsFailure(fake.DeliverFrame()));
    EXPECT_EQ(sink.frames, 1);
}

// A sink that holds each sweep until the test lets it go.
class HoldingSink : public ScopeFrameSink {
public:
    bool OnFrame(const ScopeFrameRecord&) override {
        inside = true;
        while (!release)
            std::this_thread::yield();
        ++frames;
        return true;
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<int> frames{0};
};

TEST_F(Face, ScopeStopWaitsForTheSweepOnItsWayToTheOldSink) {
    ConnectFresh();
    HoldingSink sink;
    ScopeSetupRecord scope = NewScopeRecord();
    ASSERT_TRUE(face.ExchangeRecord(scope, &sink));
    std::thread streaming([&] { fake.DeliverFrame(); });
    while (!sink.inside)
        std::this_thread::yield();
    std::atomic<bool> stopped{false};
    std::thread stopping([&] {
        face.ScopeStop();
        stopped = true;
    });
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(stopped) << "ScopeStop returned while a sweep was in the sink";
        std::this_thread::yield();
    }
    sink.release = true;
    stopping.join();
    streaming.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(sink.frames, 1);
    EXPECT_TRUE(DriverResult::IsFailure(fake.DeliverFrame()));
    EXPECT_EQ(sink.frames, 1);
}

TEST_F(Face, LinkPollKeepsThePreviousResultForTheErrorMessage) {
    ConnectFresh();
    fake->result[DriverCommand::kLiveRead] = 0x8005;
    EXPECT_FALSE(face.ReadLiveValues());
    fake->result[DriverCommand::kPollLink] = 0x8006;
    EXPECT_FALSE(face.PollLink());
    CjeGlobal::ReportInterfaceError(global.GetLastResult() & DriverResult::kErrorMask);
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"Sorry! Could not link to the interface."}));
    // The engine tick polls the same way.
    fake.ForgetCalls();
    global.Tick();
    EXPECT_EQ(fake.Calls(), (std::vector<std::int32_t>{DriverCommand::kPollLink}));
}

TEST_F(Face, ReadingsBeforeAnyLiveValuesCopyNothing) {
    ConnectFresh();
    const std::int32_t before = face.m_inputs[0].GetRaw();
    EXPECT_TRUE(face.ReadSnapshot());
    EXPECT_EQ(fake->seenReadingCount, 0);
    EXPECT_EQ(fake->seenBufferNull, 1);
    EXPECT_EQ(face.m_inputs[0].GetRaw(), before);
    EXPECT_TRUE(face.ReadSensingData());
}

// Items a recording read ahead belong to its run: its stop, or the next start whatever run
// was stopped before, drops them, and the next read asks the driver.
TEST_F(Face, ItemsReadAheadDoNotOutliveTheirRun) {
    ConnectFresh();
    fake->readingCount = 2;
    const CjdReadAheadBound five{5, nullptr, 0};
    const auto run = [&](std::int32_t rawBase, bool stop) {
        fake->rawBase = rawBase;
        if (stop) {
            EXPECT_TRUE(face.StopLiveValues());
        }
        ASSERT_TRUE(face.StartTimedRecording(NewRegime()));
        EXPECT_TRUE(face.ReadSensingData(five));
        ASSERT_EQ(face.SensedReadings().size(), 2u);
        EXPECT_EQ(face.SensedReadings()[0].raw, rawBase);
        EXPECT_EQ(face.SensedReadings()[1].raw, rawBase + 1);
        EXPECT_TRUE(face.HasSensingReadAhead());
    };
    run(500, false);
    EXPECT_EQ(fake.Count(DriverCommand::kTimedRead), 5);
    run(900, true);
    EXPECT_EQ(fake.Count(DriverCommand::kTimedRead), 10);
    // A start refused for being busy keeps the run, and what it read.
    fake->rawBase = 300;
    EXPECT_FALSE(face.StartTimedRecording(NewRegime()));
    EXPECT_TRUE(face.ReadSensingData(five));
    EXPECT_EQ(face.SensedReadings()[0].raw, 900);
    EXPECT_EQ(fake.Count(DriverCommand::kTimedRead), 10);
    EXPECT_TRUE(face.StopSensing());
    EXPECT_FALSE(face.HasSensingReadAhead());
}

// A recording takes each item's readings where the run read ahead keeps them; the inputs
// show the last item's once the run is handed out, and the driver finds that item's
// readings in the buffer at its next command, whether the run was handed out whole or
// stopped half way.
TEST_F(Face, ItemsReadAheadAreHandedOutInPlaceAndTheLastReachesTheBufferAndInputs) {
    ConnectFresh();
    fake->readingCount = 2;
    fake->rawBase = 500;
    fake->rawStep = 10;
    ASSERT_TRUE(face.StartTimedRecording(NewRegime()));
    const CjdReadAheadBound four{4, nullptr, 0};
    std::vector<std::int32_t> firsts;
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(face.ReadSensingData(four));
        ASSERT_EQ(face.SensedReadings().size(), 2u);
        EXPECT_EQ(face.SensedReadings()[1].raw, face.SensedReadings()[0].raw + 1);
        firsts.push_back(face.SensedReadings()[0].raw);
    }
    EXPECT_EQ(firsts, (std::vector<std::int32_t>{500, 510, 520, 530}));
    EXPECT_FALSE(face.HasSensingReadAhead());
    EXPECT_EQ(face.m_inputs[0].GetRaw(), 530);
    EXPECT_EQ(face.m_inputs[1].GetRaw(), 531);
    EXPECT_EQ(face.m_inputs[2].GetRaw(), 102) << "an input without a reading keeps its own";

    ASSERT_TRUE(face.ReadSensingData(CjdReadAheadBound{}));
    EXPECT_EQ(fake->seenFirstRaw, 530) << "the next read was given the last item";
    EXPECT_EQ(face.SensedReadings()[0].raw, 540);
    ASSERT_TRUE(face.ReadSensingData(four));
    EXPECT_EQ(fake->seenFirstRaw, 570) << "the run's reads followed one another in the driver";
    EXPECT_TRUE(face.HasSensingReadAhead());
    EXPECT_TRUE(face.StopSensing());
    EXPECT_EQ(fake->seenFirstRaw, 550) << "a run stopped half way gives the item handed out last";
    EXPECT_EQ(face.m_inputs[0].GetRaw(), 550);
}

TEST_F(Face, ReadingCountsFromTheDriverNeverReachPastTheBuffer) {
    ConnectFresh();
    // Two readings at the start, then the driver claims a thousand.
    fake->readingCount = 2;
    fake->rawBase = 500;
    ASSERT_TRUE(face.StartLiveValues(NewRegime()));
    fake->laterReadingCount = 1000;
    EXPECT_TRUE(face.ReadLiveValues());
    EXPECT_TRUE(face.ReadLiveValues());
    EXPECT_EQ(face.m_inputs[0].GetRaw(), 500);
    EXPECT_EQ(face.m_inputs[1].GetRaw(), 501);
    EXPECT_EQ(face.m_inputs[2].GetRaw(), 102);
    EXPECT_TRUE(face.StopLiveValues());

    // Counts that no interface has fail the start and stop the driver's live values; an
    // empty buffer still counts as one.
    struct Case {
        std::int32_t count;
        bool starts;
    };
    for (const Case& c : {Case{-1, false}, Case{4097, false}, Case{0, true}, Case{4096, true}}) {
        fake->readingCount = c.count;
        fake->laterReadingCount = -1;
        fake.ForgetCalls();
        EXPECT_EQ(face.StartLiveValues(NewRegime()), c.starts) << c.count;
        EXPECT_EQ(face.IsBusy(), c.starts) << c.count;
        if (!c.starts) {
            EXPECT_EQ(fake.Count(DriverCommand::kLiveStop), 1) << c.count;
        }
        face.StopLiveValues();
    }
}

// The reads and the link poll of a recording go through copies of the record on the
// driver's thread: a count the driver raised is lowered to the buffer's before the next
// command, so that no copy reaches past the buffer, whether the items come one by one or
// read ahead.
TEST_F(Face, ARaisedReadingCountIsLoweredToTheBufferBeforeTheNextCommand) {
    ConnectFresh();
    for (const std::int32_t ahead : {1, 5}) {
        SCOPED_TRACE(ahead);
        fake->readingCount = 2;
        fake->laterReadingCount = -1;
        fake->rawBase = 700;
        ASSERT_TRUE(face.StartTimedRecording(NewRegime()));
        fake->laterReadingCount = 1000;
        const CjdReadAheadBound bound{ahead, nullptr, 0};
        EXPECT_TRUE(face.ReadSensingData(bound));
        EXPECT_TRUE(face.PollLink());
        face.StopSensing();
        ASSERT_TRUE(face.StartTimedRecording(NewRegime()));
        EXPECT_TRUE(face.ReadSensingData(bound));
        EXPECT_TRUE(face.ReadSensingData(bound));
        EXPECT_EQ(fake->seenReadingCount, 2);
        EXPECT_EQ(face.m_inputs[0].GetRaw(), 700);
        EXPECT_EQ(face.m_inputs[1].GetRaw(), 701);
        EXPECT_EQ(face.m_inputs[2].GetRaw(), 102) << "the third input has no reading in the buffer";
        face.StopSensing();
    }
}

TEST_F(Face, ListCountsRaisedOnTheSecondCallTakeOnlyWhatWasAllocated) {
    ConnectFresh();
    fake->secondCount = 1000;
    CjeInputs inputs;
    EXPECT_TRUE(face.ReadInputSensors(inputs));
    EXPECT_EQ(inputs.size(), 3u);
    CjeInputs offered;
    EXPECT_TRUE(face.ReadInputList(0, offered, true));
    EXPECT_EQ(offered.size(), 2u);
    CjdSenList sensors;
    EXPECT_TRUE(face.ReadSensorList(0, sensors, -1));
    ASSERT_EQ(sensors.size(), 2u);
    EXPECT_EQ(sensors[1].GetCode1(), 21);
    CjdTimespanList timespans;
    EXPECT_TRUE(face.ReadTimespanList(timespans));
    EXPECT_EQ(timespans.size(), 2u);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(FaceSpec, ArchiveKeepsTheConnectionAndLeavesTheDriverAlone) {
    CjeFaceSpec spec;
    spec.m_faceInfo.interfaceId = 40;
    spec.m_faceInfo.version = 3;
    SetRecordText(spec.m_port.name, u"/dev/ttyUSB1");
    spec.m_port.kind = 1;
    spec.m_port.number = 1;
    spec.m_prompt = true;
    CxxArchiveMem ar;
    ar.m_storing = true;
    spec.Serialize(ar);
    ar.m_storing = false;
    ar.Seek(0);
    CjeFaceSpec back;
    back.m_driverFile.SetPath(u"/kept.so");
    back.m_handshake.flags = 3;
    back.Serialize(ar);
    EXPECT_EQ(back.m_faceInfo.interfaceId, 40);
    EXPECT_EQ(back.m_faceInfo.version, 3);
    EXPECT_EQ(back.GetPortName(), u"/dev/ttyUSB1");
    EXPECT_EQ(back.m_port.kind, 1);
    EXPECT_EQ(back.m_port.number, 1);
    EXPECT_TRUE(back.m_prompt);
    EXPECT_EQ(back.m_driverFile.GetPath(), u"/kept.so");
    EXPECT_EQ(back.m_handshake.flags, 3);

    // Version 1 has no port kind or number.
    CxxArchiveMem old;
    old.m_storing = true;
    old.WriteUInt16(1);
    old.WriteUInt16(11);
    old.WriteOrFail("CjeFaceSpec", 1, 11);
    old.WriteInt32(21);
    old.WriteInt32(2);
    old.WriteTString(CxxTString(u"COM3"));
    old.WriteByte(0);
    old.m_storing = false;
    old.Seek(0);
    back.m_port.kind = 9;
    back.m_port.number = 9;
    back.Serialize(old);
    EXPECT_EQ(back.m_faceInfo.interfaceId, 21);
    EXPECT_EQ(back.GetPortName(), u"COM3");
    EXPECT_EQ(back.m_port.kind, 1);
    EXPECT_EQ(back.m_port.number, 0);
    EXPECT_FALSE(back.m_prompt);
}

TEST_F(Face, TheChoiceWrittenAtExitIsReadAndConnectedAtTheNextStart) {
    TempDir dir;
    const std::string previous = AfxGetProfile().GetPath();
    AfxGetProfile().SetPath(dir.file("uPEXa.ini"));
    ASSERT_TRUE(layer.m_drivers.AddDriverFile(fake.File()));
    layer.m_defaultSpec.m_faceInfo.interfaceId = 40;
    SetRecordText(layer.m_defaultSpec.m_port.name, u"P1");
    global.GetProfile()->m_auto.Save();

    CjeInterface next;
    next.SetApp(&host, &host);
    ASSERT_TRUE(next.m_drivers.AddDriverFile(fake.File()));
    global.GetProfile()->m_auto.Load();
    EXPECT_EQ(next.m_defaultSpec.m_faceInfo.interfaceId, 40);
    EXPECT_TRUE(next.m_face.ConnectAtStart(true));
    EXPECT_TRUE(next.m_face.IsConnected());
    EXPECT_EQ(next.m_face.m_spec.GetPortName(), u"P1");
    EXPECT_EQ(next.m_face.m_spec.m_driverFile.GetNativePath(), fake.File().GetNativePath());
    EXPECT_EQ(host.events, (std::vector<std::string>{"interface"}));
    AfxGetProfile().SetPath(previous);
}

// A driver that throws while the start opens its interface (or reads the inputs there)
// gives one box, and the program goes on with the None interface (the example data), which
// the profile keeps, so the next start does not open the failed one. One whose start ended
// inside the open (a mark left in the profile) is not opened again either. When the None
// interface itself failed, no interface is used.
TEST_F(Face, AnInterfaceThatFailsAtStartIsNotOpenedAgain) {
    static constexpr const char16_t* kThrew =
        u"The driver of the interface 'Box' failed when the interface was opened, so it is not opened at the "
        u"next start either. ";
    static constexpr const char16_t* kStopped = u"The program stopped while it opened the interface 'Box' at "
                                                u"its last start, so it is not opened now. ";
    static constexpr const char16_t* kNoneThrew = u"The driver of the interface 'Fake' failed when the "
                                                  u"interface was opened, so it is not opened at the "
                                                  u"next start either. ";
    static constexpr const char16_t* kNoneUsed =
        u"The None interface is used instead: choose the interface with Logging > Interface to try it again.";
    static constexpr const char16_t* kNothingUsed =
        u"No interface is used now: choose one with Logging > Interface.";
    // Its second interface type is the None interface: a library that offers the None
    // interface first would wait apart until a discovery ends.
    FakeDriver none("Multi");
    const struct {
        const char* name;
        std::int32_t chosen;
        std::int32_t throwAt;
        bool markLeft;
        std::u16string box;
        std::int32_t now;
    } cases[] = {
        {"the open throws", 40, DriverCommand::kOpenFace, false, std::u16string(kThrew) + kNoneUsed, 7},
        {"reading the inputs throws", 40, DriverCommand::kReadInputSensors, false,
         std::u16string(kThrew) + kNoneUsed, 7},
        {"the last start ended in the open", 40, 0, true, std::u16string(kStopped) + kNoneUsed, 7},
        {"the None interface throws", 7, DriverCommand::kOpenFace, false,
         std::u16string(kNoneThrew) + kNothingUsed, CjeFaceSpec::kNoInterfaceId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string previous = AfxGetProfile().GetPath();
        AfxGetProfile().SetPath(dir.file("uPEXa.ini"));
        FakeDriver& failing = c.chosen == 7 ? none : fake;
        {
            CjeInterface start;
            start.SetApp(&host, &host);
            ASSERT_TRUE(start.m_drivers.AddDriverFile(fake.File()));
            ASSERT_TRUE(start.m_drivers.AddDriverFile(none.File()));
            start.m_defaultSpec.m_faceInfo.interfaceId = c.chosen;
            SetRecordText(start.m_defaultSpec.m_port.name, u"P0");
            if (c.markLeft)
                CjeFaceSpec::SetOpeningMark(true);
            failing->throwAt = c.throwAt;
            fake.ForgetCalls();
            none.ForgetCalls();
            boxes.texts.clear();
            EXPECT_NO_THROW(start.m_face.ConnectAtStart(false));
            EXPECT_EQ(boxes.texts, std::vector<std::u16string>{c.box});
            EXPECT_EQ(start.m_face.m_spec.m_faceInfo.interfaceId, c.now);
            EXPECT_EQ(start.m_face.IsConnected(), c.now == 7);
            EXPECT_EQ(start.m_defaultSpec.m_faceInfo.interfaceId, c.now);
            EXPECT_FALSE(CjeFaceSpec::HasOpeningMark());
            EXPECT_EQ(fake.Count(DriverCommand::kOpenFace), c.chosen == 40 && !c.markLeft ? 1 : 0);
        }
        failing->throwAt = 0;
        CjeInterface next;
        next.SetApp(&host, &host);
        ASSERT_TRUE(next.m_drivers.AddDriverFile(fake.File()));
        ASSERT_TRUE(next.m_drivers.AddDriverFile(none.File()));
        next.m_defaultSpec.LoadFromProfile();
        fake.ForgetCalls();
        none.ForgetCalls();
        boxes.texts.clear();
        EXPECT_TRUE(next.m_face.ConnectAtStart(false));
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(next.m_face.IsConnected(), c.now == 7);
        EXPECT_EQ(failing.Count(DriverCommand::kOpenFace), c.now == 7 && c.chosen == 7 ? 1 : 0);
        AfxGetProfile().SetPath(previous);
    }
}

// The message names the interface the start asked for: by the name the profile kept with
// its number, else by that number (a profile written before names were kept).
TEST_F(Face, StartWithoutDriversTellsAndAsksEvenWithoutPrompting) {
    const struct {
        const char* name;
        std::int32_t id;
        std::u16string kept;
        std::u16string box;
    } cases[] = {
        {"the example interface", 7, u"", u"The driver for 'None' is not installed."},
        {"a name kept in the profile", 40, u"Box", u"The driver for 'Box' is not installed."},
        {"a number alone", 40, u"", u"The driver for 'interface number 40' is not installed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string previous = AfxGetProfile().GetPath();
        AfxGetProfile().SetPath(dir.file("uPEXa.ini"));
        CjeFaceSpec chosen;
        chosen.m_faceInfo.interfaceId = c.id;
        SetRecordText(chosen.m_faceInfo.name, c.kept);
        chosen.WriteToProfile();
        layer.m_defaultSpec = CjeFaceSpec();
        layer.m_defaultSpec.LoadFromProfile();
        face.m_spec = CjeFaceSpec();
        boxes.texts.clear();
        host.faceRequests.clear();
        EXPECT_TRUE(face.ConnectAtStart(false));
        // (The inputs' failure that follows is told once for the whole run.)
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts[0], c.box);
        ASSERT_EQ(host.faceRequests.size(), 1u);
        EXPECT_EQ(host.faceRequests[0].byUser, 0);
        EXPECT_FALSE(face.IsConnected());
        EXPECT_EQ(host.events.back(), "interface");
        AfxGetProfile().SetPath(previous);
    }
}

TEST_F(Face, AnUnknownDefaultIsReplacedByTheFirstTypeWithAPort) {
    ASSERT_TRUE(layer.m_drivers.AddDriverFile(fake.File()));
    layer.m_defaultSpec.m_faceInfo.interfaceId = 99;
    EXPECT_TRUE(face.ConnectAtStart(true));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(host.faceRequests.empty());
    EXPECT_EQ(face.m_spec.m_faceInfo.interfaceId, 40);
    EXPECT_EQ(face.m_spec.GetPortName(), u"P0");
    EXPECT_TRUE(face.IsConnected());
}

TEST_F(Face, ChoosingAnotherInterfaceNeedsTheDocumentsConsent) {
    ASSERT_TRUE(layer.m_drivers.AddDriverFile(fake.File()));
    CjeFaceSpec chosen;
    ASSERT_TRUE(layer.m_drivers.GetFaceSpecWithPort(chosen, nullptr, 0, 1, false));
    host.chosen = &chosen;
    host.faceAnswer = true;
    host.confirm = false;
    face.ChooseAndConnect();
    EXPECT_FALSE(face.IsConnected());
    EXPECT_EQ(face.m_spec.GetPortName(), u"P0");

    host.confirm = true;
    face.ChooseAndConnect();
    EXPECT_TRUE(face.IsConnected());
    EXPECT_EQ(face.m_spec.GetPortName(), u"P1");
    EXPECT_EQ(layer.m_defaultSpec.GetPortName(), u"P1");
    EXPECT_EQ(host.faceRequests.back().byUser, 1);
}

TEST_F(Face, TheDocumentsPartTakesTheFacesStateWhenStoredAndLoaded) {
    ConnectFresh();
    CjeDocFace stored;
    stored.m_live = &face;
    CxxArchiveMem ar;
    ar.m_storing = true;
    stored.Serialize(ar);
    EXPECT_EQ(stored.m_inputs.size(), 3u);

    // Loaded while the face has one input more: the archive's list wins.
    face.m_inputs.resize(4);
    ar.m_storing = false;
    ar.Seek(0);
    CjeDocFace loaded;
    loaded.m_live = &face;
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.m_inputs.size(), 3u);
    EXPECT_EQ(loaded.m_spec.m_driverFile.GetNativePath(), fake.File().GetNativePath());

    // In the document's place for it the part keeps its own form.
    face.m_inputs.resize(2);
    CxxArchiveMem partArchive;
    partArchive.m_storing = true;
    CjeDocFacePart part;
    part.m_face.m_live = &face;
    part.Serialize(partArchive);
    partArchive.m_storing = false;
    partArchive.Seek(0);
    face.m_inputs.resize(6);
    CjeDocFace plain;
    plain.m_live = &face;
    plain.Serialize(partArchive);
    EXPECT_EQ(plain.m_inputs.size(), 2u);
}

TEST_F(Face, TimingStartsWithItsOwnCommandAndHoldsTheFaceUntilStopped) {
    ConnectFresh();
    // A refused start leaves the face free for another run.
    fake->result[DriverCommand::kTimingStart] = 0x8006;
    EXPECT_FALSE(face.StartTiming());
    EXPECT_FALSE(face.IsBusy());
    fake->result[DriverCommand::kTimingStart] = 0;

    face.m_runRecord.timerBits = 3;
    face.m_runRecord.timerDelta = 99;
    ASSERT_TRUE(face.StartTiming());
    EXPECT_TRUE(face.IsBusy());
    EXPECT_EQ(face.m_runRecord.timerBits, 0);
    EXPECT_EQ(face.m_runRecord.timerDelta, 0);
    EXPECT_EQ(fake.Count(DriverCommand::kTimingStart), 2);
    EXPECT_FALSE(face.StartTiming());
    EXPECT_EQ(fake.Count(DriverCommand::kTimingStart), 2);
    // Reading the events needs no busy rule; the stop frees the face.
    EXPECT_TRUE(face.ReadTimerEvents());
    EXPECT_TRUE(face.StopTiming());
    EXPECT_FALSE(face.IsBusy());
}

namespace {
// The driver limits' clock, moved on by half a second at every look.
std::uint64_t g_limitNow = 0;
std::uint64_t SteppingLimitClock() {
    return g_limitNow += 500;
}
// What lets the hung drivers' threads go at the end; they read it after the test.
std::int32_t g_hungRelease[4];
} // namespace

// A driver that stops answering is waited for up to the command's limit only: the user is
// told which driver was given up, then the interface error of the failed or lost link; it
// is never called again, and the program's end does not wait on it either.
TEST_F(Face, ADriverThatStopsAnsweringIsGivenUpWithAMessage) {
    const DriverCallClock previousClock = SetDriverCallClock(&SteppingLimitClock);
    static constexpr const char16_t* kGivenUpAfterOne =
        u"The interface driver 'Face.so' did not answer within 1 second, so the program no longer uses it. "
        u"Choose an interface with Logging > Interface, or start the program again to try this one.";
    static constexpr const char16_t* kGivenUpAfterFive =
        u"The interface driver 'Face.so' did not answer within 5 seconds, so the program no longer uses it. "
        u"Choose an interface with Logging > Interface, or start the program again to try this one.";
    {
        SCOPED_TRACE("the link poll of a tick");
        TempDir dir;
        FakeDriver hung("Face", dir);
        face.m_spec.m_driverFile = hung.File();
        ASSERT_TRUE(face.Connect());
        boxes.texts.clear();
        hung.ForgetCalls();
        hung->release = &g_hungRelease[0];
        hung->hangAt = DriverCommand::kPollLink;
        global.Tick();
        EXPECT_EQ(boxes.texts, std::vector<std::u16string>{kGivenUpAfterOne});
        global.Tick();
        global.Tick();
        EXPECT_EQ(hung.Count(DriverCommand::kPollLink), 1);
        // The next tick lets the driver go: the interface is no longer connected, so what
        // needs one (Start) is not offered and nothing fails against it box after box.
        EXPECT_FALSE(face.IsConnected());
        EXPECT_FALSE(face.m_driver.IsLoaded());
        EXPECT_FALSE(face.PollLink());
        face.Disconnect();
        EXPECT_EQ(hung.Count(DriverCommand::kShutDown), 0);
        EXPECT_FALSE(face.m_driver.IsLoaded());
        EXPECT_EQ(boxes.texts.size(), 1u);
        // Loaded again (the same library), it is still not called.
        EXPECT_FALSE(face.Connect());
        EXPECT_EQ(hung.Count(DriverCommand::kOpenFace), 0);
        __atomic_store_n(&g_hungRelease[0], 1, __ATOMIC_RELEASE);
    }
    {
        SCOPED_TRACE("the open");
        TempDir dir;
        FakeDriver hung("Face", dir);
        face.m_spec.m_driverFile = hung.File();
        hung->release = &g_hungRelease[1];
        hung->hangAt = DriverCommand::kOpenFace;
        boxes.texts.clear();
        EXPECT_FALSE(face.Connect());
        EXPECT_FALSE(face.IsConnected());
        EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{kGivenUpAfterFive,
                                                            u"Sorry! Could not link to the interface."}));
        __atomic_store_n(&g_hungRelease[1], 1, __ATOMIC_RELEASE);
    }
    {
        SCOPED_TRACE("the shut-down at the end of the program");
        TempDir dir;
        FakeDriver hung("Face", dir);
        face.m_spec.m_driverFile = hung.File();
        ASSERT_TRUE(face.Connect());
        boxes.texts.clear();
        hung->release = &g_hungRelease[2];
        hung->hangAt = DriverCommand::kShutDown;
        face.Disconnect();
        EXPECT_FALSE(face.m_driver.IsLoaded());
        EXPECT_TRUE(boxes.texts.empty()) << "nobody is left to answer a box at the end";
        __atomic_store_n(&g_hungRelease[2], 1, __ATOMIC_RELEASE);
    }
    SetDriverCallClock(previousClock);
}
