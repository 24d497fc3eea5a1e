/*
 * Builds sensors, inputs and records for the dialog tests, and plays an interface box that answers
 * driver commands from fields the test fills in. A FakeFace opens the relay library, publishes
 * itself in g_current and installs Dispatch as the library's handler. A command then runs through
 * Answer, which counts the caller, records the code, calls the hook, looks for a fixed result and
 * only then plays the scripted behaviour. Sensors sent to the box replace the inputs it reports,
 * so a later read returns them. As g_current is a single pointer, one box at a time can be served.
 */
#include "tests/app/dialogs/DialogFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
// The handler is a plain function without room for an object, so the static Dispatch finds its box
// here. The pointer owns nothing; while it is null, commands are answered with kNotBound.
FakeFace* g_current = nullptr;
} // namespace

// Two points fix the line: signal 0 at low and signal 100 at high. For -20 to 110, a signal of 50
// stands for 45.
SensorBlock MakeSensorBlock(const char16_t* name, const char16_t* unit, double low, double high,
                            const char16_t* keyword) {
    SensorBlock block;
    // Clearing has to come before the init call, as it would wipe whatever that call writes.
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

// The engine's own FillSensorInfo writes the record, so a box loaded with it reports what the
// engine would. Fields that the call leaves alone stay zero.
SensorInfoRecord RecordOf(const CjeInput& input) {
    SensorInfoRecord record;
    std::memset(&record, 0, sizeof record);
    input.FillSensorInfo(record);
    return record;
}

BoxRecorder::BoxRecorder() {
    // The hook captures this object, which is why a recorder cannot be copied.
    m_previous = SetMessageBoxHook([this](const MessageBoxRequest& request) {
        texts.push_back(request.text);
        return IDOK;
    });
}

BoxRecorder::~BoxRecorder() {
    // Puts back the hook found at construction, so nested recorders must go in reverse order of
    // their making, as locals do.
    SetMessageBoxHook(m_previous);
}

// --- the scripted box ------------------------------------------------------------------------------

FakeFace::FakeFace() {
    // Replaced before the library is opened, so that no driver call is timed by the real clock.
    m_previousCallClock = SetDriverCallClock([]() -> std::uint64_t { return 0; });
    // A fatal assertion cannot be used in a constructor, so after a failure construction goes on;
    // the handler pointer is tested before each use for that reason.
    EXPECT_TRUE(m_library.Open(UPEX_RELAY_DRIVER)) << m_library.LastError();
    m_setHandler = reinterpret_cast<void (*)(DriverEntryFunction)>(m_library.Symbol("RelaySetHandler"));
    // Set before the handler is installed, so that the first command already finds its box.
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
    // Disconnecting comes first, while handler and box are still in place, so that commands sent
    // on the way out are answered. The handler goes before g_current, and the clock last.
    face.Disconnect();
    if (m_setHandler)
        m_setHandler(nullptr);
    g_current = nullptr;
    SetDriverCallClock(m_previousCallClock);
}

bool FakeFace::Connect() {
    return face.Connect();
}

bool FakeFace::AddToDriverList() {
    return layer.m_drivers.AddDriverFile(face.m_spec.m_driverFile);
}

// Absent ports are given by index from 0, while names and numbers start at 1: absent {1} marks
// "P2", number 2, as not present. The name has a single digit, which suits up to nine ports.
FakeFace::Type FakeFace::MakeType(std::int32_t id, const char16_t* name, int ports, std::vector<int> absent,
                                  std::int32_t features) {
    Type type;
    std::memset(&type.info, 0, sizeof type.info);
    InitFaceInfoRecord(&type.info);
    type.info.interfaceId = id;
    type.info.capabilities = features;
    SetRecordText(type.info.name, name);
    for (int k = 0; k < ports; ++k) {
        PortRecord port;
        std::memset(&port, 0, sizeof port);
        InitPortRecord(&port);
        SetRecordText(port.name, u"P" + std::u16string(1, static_cast<char16_t>(u'1' + k)));
        port.kind = 7;
        port.number = k + 1;
        port.present = std::find(absent.begin(), absent.end(), k) == absent.end() ? 1 : 0;
        type.ports.push_back(port);
    }
    return type;
}

int FakeFace::Count(std::int32_t code) const {
    std::lock_guard<std::mutex> guard(m_callsLock);
    return static_cast<int>(std::count(calls.begin(), calls.end(), code));
}

std::vector<std::int32_t> FakeFace::Commands(bool withPolls) const {
    // The log is copied under the lock, so the caller can study the result while other threads
    // still send commands.
    std::lock_guard<std::mutex> guard(m_callsLock);
    std::vector<std::int32_t> out;
    for (std::int32_t code : calls)
        if (withPolls || (code != DriverCommand::kPollLink && code != DriverCommand::kIdle))
            out.push_back(code);
    return out;
}

std::int32_t FakeFace::Dispatch(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    return g_current ? g_current->Answer(code, p, a, b) : DriverResult::kNotBound;
}

// What p, a and b mean depends on the code: a may be the address of a count or of a port record,
// and b an index or a number of records.
std::int32_t FakeFace::Answer(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b) {
    // Counts a caller in for as long as Answer runs, hooks included; the destructor counts it out
    // on each return path.
    struct Inside {
        FakeFace& box;
        explicit Inside(FakeFace& f) : box(f) {
            const int now = box.inside.fetch_add(1) + 1;
            int most = box.mostInside.load();
            // A failed exchange reloads the stored maximum. With now 3 and a maximum that another
            // thread has just raised from 1 to 2, the first try fails, the second writes 3; a
            // stored value of 3 or more ends the loop.
            while (now > most && !box.mostInside.compare_exchange_weak(most, now)) {
            }
        }
        ~Inside() { box.inside.fetch_sub(1); }
    } counted(*this);
    {
        // The lock ends with this block, before the hook runs: a hook that calls Count or Commands
        // takes the same mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> guard(m_callsLock);
        calls.push_back(code);
    }
    if (onCommand)
        onCommand(code);
    // A fixed result skips the whole switch: no record is filled, no scan hook runs and nothing
    // sent is stored. As the hook ran before, it can still set the result of this very command.
    if (auto it = results.find(code); it != results.end())
        return it->second;
    auto* count = reinterpret_cast<std::int32_t*>(a);
    switch (code) {
    case DriverCommand::kHandshake:
        static_cast<DriverHandshakeRecord*>(p)->status = 0;
        static_cast<DriverHandshakeRecord*>(p)->flags = handshakeFlags;
        return 0;
    case DriverCommand::kDescribeFace:
        // The index starts at 0: with two types, 0 and 1 are answered and 2 gives kFailure.
        if (b < 0 || static_cast<std::size_t>(b) >= types.size())
            return DriverResult::kFailure;
        *static_cast<FaceInfoRecord*>(p) = types[static_cast<std::size_t>(b)].info;
        return 0;
    case DriverCommand::kDescribePort: {
        const auto* info = static_cast<const FaceInfoRecord*>(p);
        // The first type with the caller's interface ID decides, so types in one test need
        // different IDs for their ports to be reached.
        for (const Type& type : types)
            if (type.info.interfaceId == info->interfaceId) {
                if (b < 0 || static_cast<std::size_t>(b) >= type.ports.size())
                    return DriverResult::kFailure;
                *reinterpret_cast<PortRecord*>(a) = type.ports[static_cast<std::size_t>(b)];
                return 0;
            }
        return DriverResult::kFailure;
    }
    case DriverCommand::kScanForFaces: {
        if (onScan)
            onScan();
        auto* scan = static_cast<IdentifyScanRecord*>(p);
        // Runs after the scan hook, which can thus still change the finds. Each pair must index an
        // existing type and one of its ports, both from 0. Finds are added behind the count
        // already in the record until its slots are full.
        for (const auto& [type, port] : finds) {
            if (scan->foundCount >= IdentifyScanRecord::kSlots)
                break;
            scan->found[scan->foundCount] = types[static_cast<std::size_t>(type)].info;
            scan->foundPorts[scan->foundCount] =
                types[static_cast<std::size_t>(type)].ports[static_cast<std::size_t>(port)];
            ++scan->foundCount;
        }
        return 0;
    }
    case DriverCommand::kReadInputSensors:
    case DriverCommand::kInputsForSensing:
    case DriverCommand::kInputsForScope:
    case DriverCommand::kInputsForBlocks: {
        // Lists are fetched in two calls: without a buffer the size is reported, and with one the
        // count gives its room and comes back as the number written. Three inputs with room for
        // two yield two records and a count of 2.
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
        // With no answers scripted the poll succeeds and leaves the record as it was.
        if (identified.empty())
            return 0;
        auto* record = static_cast<InputSensorsRecord*>(p);
        // The mode belongs to the caller, so it is saved across the copy that overwrites the whole
        // record.
        const std::uint8_t mode = record->mode;
        // With two entries A and B, successive polls give A, B, B and so on.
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
            // Inputs beyond the scripted signals read as 0. A fraction of 0.5 gives the raw value
            // 32767, cut off from 32767.5, and the value 50.
            const double fraction = static_cast<std::size_t>(i) < signals.size() ? signals[i] : 0.0;
            run->readingBuffer[i].fraction = fraction;
            run->readingBuffer[i].raw = static_cast<std::int32_t>(fraction * 65535);
            run->readingBuffer[i].value = fraction * 100;
        }
        return 0;
    }
    case DriverCommand::kCompleteSensor: {
        auto* block = static_cast<SensorBlock*>(p);
        // Just the six calibration numbers are replaced; name, unit and the rest of the block stay
        // the caller's.
        block->sig1 = defaults.sig1;
        block->axis1 = defaults.axis1;
        block->sig0 = defaults.sig0;
        block->axis0 = defaults.axis0;
        block->rangeMax = defaults.rangeMax;
        block->rangeMin = defaults.rangeMin;
        return 0;
    }
    default:
        // Commands without a script succeed, so a test sets up no more than it looks at.
        return 0;
    }
}
