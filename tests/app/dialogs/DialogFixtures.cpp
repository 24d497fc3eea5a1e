#include "tests/app/dialogs/DialogFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
FakeFace* g_current = nullptr;
} // namespace

SensorBlock MakeSensorBlock(const char16_t* name, const char16_t* unit, double low, double high,
                            const char16_t* keyword) {
    SensorBlock block;
    std::memset(&block, 0, sizeof block);
    InitSensorInfo(&block);
    SetRecordText(block.name, name);
    SetRecordText(block.unit, unit);
    SetRecordText(block.classKeyword, keyword);
    SetRecordText(block.label, u"");
    block.code1 = 20;
    block.code2 = 1;
    block.code3 = 1;
    block.linear = 1;
    block.sig0 = 0;
    block.axis0 = low;
    block.sig1 = 100;
    block.axis1 = high;
    block.rangeMin = low;
    block.rangeMax = high;
    return block;
}

CjeInput MakeInput(int number, const char16_t* name, const char16_t* unit, double low, double high, bool used,
                   const char16_t* keyword) {
    CjeInput input;
    input.SetSensorBlock(MakeSensorBlock(name, unit, low, high, keyword));
    input.SetNumber(number);
    input.SetSelected(used);
    return input;
}

SensorInfoRecord RecordOf(const CjeInput& input) {
    SensorInfoRecord record;
    std::memset(&record, 0, sizeof record);
    input.FillSensorInfo(record);
    return record;
}

BoxRecorder::BoxRecorder() {
    m_previous = SetMessageBoxHook([this](const MessageBoxRequest& request) {
        texts.push_back(request.text);
        return IDOK;
    });
}

BoxRecorder::~BoxRecorder() {
    SetMessageBoxHook(m_previous);
}

// --- the scripted box ------------------------------------------------------------------------------

FakeFace::FakeFace() {
    EXPECT_TRUE(m_library.Open(UPEX_RELAY_DRIVER)) << m_library.LastError();
    m_setHandler = reinterpret_cast<void (*)(DriverEntryFunction)>(m_library.Symbol("RelaySetHandler"));
    g_current = this;
    if (m_setHandler)
        m_setHandler(&Dispatch);
    layer.SetApp(this, nullptr);
    face.m_spec.m_driverFile = CxxFileSpec(CxxTString().AssignNarrow(UPEX_RELAY_DRIVER));
    std::memset(&face.m_spec.m_faceInfo, 0, sizeof face.m_spec.m_faceInfo);
    InitFaceInfoRecord(&face.m_spec.m_faceInfo);
    // Not the example interface, which never identifies sensors.
    face.m_spec.m_faceInfo.interfaceId = 40;
}

FakeFace::~FakeFace() {
    face.Disconnect();
    if (m_setHandler)
        m_setHandler(nullptr);
    g_current = nullptr;
}

bool FakeFace::Connect() {
    return face.Connect();
}

int FakeFace::Count(std::int32_t code) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), code));
}

std::vector<std::int32_t> FakeFace::Commands(bool withPolls) const {
    std::vector<std::int32_t> out;
    for (std::int32_t code : calls)
        if (withPolls || (code != DriverCommand::kPollLink && code != DriverCommand::kIdle))
            out.push_back(code);
    return out;
}

std::int32_t FakeFace::Dispatch(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    return g_current ? g_current->Answer(code, p, a, b) : DriverResult::kNotBound;
}

std::int32_t FakeFace::Answer(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    calls.push_back(code);
    if (onCommand)
        onCommand(code);
    if (auto it = results.find(code); it != results.end())
        return it->second;
    auto* count = reinterpret_cast<std::int32_t*>(a);
    switch (code) {
    case DriverCommand::kHandshake:
        static_cast<DriverHandshakeRecord*>(p)->status = 0;
        return 0;
    case DriverCommand::kReadInputSensors:
    case DriverCommand::kInputsForSensing:
    case DriverCommand::kInputsForScope:
    case DriverCommand::kInputsForBlocks: {
        if (!p) {
            *count = static_cast<std::int32_t>(inputs.size());
            return 0;
        }
        auto* records = static_cast<SensorInfoRecord*>(p);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(*count), inputs.size());
        for (std::size_t i = 0; i < n; ++i)
            records[i] = inputs[i];
        *count = static_cast<std::int32_t>(n);
        return 0;
    }
    case DriverCommand::kSendInputSensors:
    case DriverCommand::kSendCalibrations: {
        auto* records = static_cast<SensorInfoRecord*>(p);
        std::vector<SensorInfoRecord>& sent =
            code == DriverCommand::kSendInputSensors ? sentSensors : sentCalibrations;
        sent.assign(records, records + b);
        // The box keeps what it was sent, so that the next read gives it back.
        inputs = sent;
        return 0;
    }
    case DriverCommand::kListTimespans: {
        if (!p) {
            *count = static_cast<std::int32_t>(timespans.size());
            return 0;
        }
        auto* blocks = static_cast<TimespanBlock*>(p);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(*count), timespans.size());
        for (std::size_t i = 0; i < n; ++i)
            blocks[i] = timespans[i];
        *count = static_cast<std::int32_t>(n);
        return 0;
    }
    case DriverCommand::kSensorsForSensing:
    case DriverCommand::kSensorsForScope:
    case DriverCommand::kSensorsForBlocks: {
        if (!p) {
            *count = static_cast<std::int32_t>(catalogue.size());
            return 0;
        }
        auto* blocks = static_cast<SensorBlock*>(p);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(*count), catalogue.size());
        for (std::size_t i = 0; i < n; ++i)
            blocks[i] = catalogue[i];
        *count = static_cast<std::int32_t>(n);
        return 0;
    }
    case DriverCommand::kAutoIdentifyPoll: {
        if (identified.empty())
            return 0;
        auto* record = static_cast<InputSensorsRecord*>(p);
        const std::uint8_t mode = record->mode;
        std::memcpy(record, &identified[std::min(m_polls, identified.size() - 1)], sizeof *record);
        record->mode = mode;
        ++m_polls;
        return 0;
    }
    case DriverCommand::kLiveStart: {
        auto* run = static_cast<FaceSessionRecord*>(p);
        run->readingCount = static_cast<std::int32_t>(inputs.size());
        return 0;
    }
    case DriverCommand::kLiveRead: {
        auto* run = static_cast<FaceSessionRecord*>(p);
        for (std::int32_t i = 0; run->readingBuffer && i < run->readingCount; ++i) {
            const double fraction = static_cast<std::size_t>(i) < signals.size() ? signals[i] : 0.0;
            run->readingBuffer[i].fraction = fraction;
            run->readingBuffer[i].raw = static_cast<std::int32_t>(fraction * 65535);
            run->readingBuffer[i].value = fraction * 100;
        }
        return 0;
    }
    case DriverCommand::kCompleteSensor: {
        auto* block = static_cast<SensorBlock*>(p);
        block->sig1 = defaults.sig1;
        block->axis1 = defaults.axis1;
        block->sig0 = defaults.sig0;
        block->axis0 = defaults.axis0;
        block->rangeMax = defaults.rangeMax;
        block->rangeMin = defaults.rangeMin;
        return 0;
    }
    default:
        return 0;
    }
}
