// The driver boundary as both sides compile it: the one exported entry point, its results,
// command codes and host services, and the fixed records that cross it. The program and
// every driver library are built from this header, so each record's size and offsets are
// checked here at compile time; a change that moves a byte stops the build on both sides.
//
// The layout is the 64-bit Linux variant of the boundary: int32 little-endian, doubles at
// multiples of 8, texts as fixed arrays of UTF-16 units ending with 0 (an 80-unit text holds
// 79 characters), pointers 8 bytes. Padding is never read. Records are plain standard-layout
// data: copy them with memcpy or plain assignment, never through a polymorphic object.
#pragma once

#include "core/CxxSentinel.h" // the two marks a reading carries in place of a value

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

// --- entry point and callback ----------------------------------------------------------------

// The one function a driver library exports (everything else in a driver stays hidden). The
// host callback has the same form. `a` carries an address where a command needs one (a
// count to fill, a PortRecord), so it is pointer-sized.
using DriverEntryFunction = std::int32_t (*)(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b);
inline constexpr const char* kDriverEntryName = "wjdx_VexloraDriver";

#define UPEX_DRIVER_EXPORT extern "C" __attribute__((visibility("default")))
UPEX_DRIVER_EXPORT std::int32_t wjdx_VexloraDriver(std::int32_t code, void* p, std::intptr_t a,
                                                   std::intptr_t b);

// Results of every driver command and host service: 0 success; a value without the failure
// bit is success with the driver's status code; the failure bit with the interface error
// code in the low 15 bits; two codes of the boundary itself.
namespace DriverResult {
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kFailure = 0x8000;
inline constexpr std::int32_t kErrorMask = 0x7fff;
inline constexpr std::int32_t kNotBound = 0x8001; // also: not handled, no interface, nested call
inline constexpr std::int32_t kException = 0x8003;
inline bool IsFailure(std::int32_t result) {
    return (result & kFailure) != 0;
}
} // namespace DriverResult

// The interface error codes a driver reports in the low bits of a failed result (the engine
// shows a message for most of them); a code without the failure bit is a status.
namespace DriverError {
enum : std::int32_t {
    kNotSupported = 1,
    kOutOfMemory = 2,
    kDriverFailed = 3,
    // The user gave up waiting for the link.
    kCancelled = 4,
    kLinkFailed = 5,
    kLinkLost = 6,
    kSensorInfoMissing = 7,
    kNoRemoteOrFastLogging = 8,
    kNoSuitableSensors = 9,
    kTimespanTooFastForSensors = 10,
    kNoClockForTimeCondition = 11,
    kRegimeNotSupported = 12,
    kTimespanNotForRemote = 13,
    kLoggerMemoryFull = 14,
    kTriggerInputNotLogged = 15,
    kNoRemoteFiles = 16,
    kRemoteFileMissing = 17,
    kRemoteFileWhileLogging = 18,
    kRemoteFileUnreadable = 19,
    kRemoteFileEmpty = 20,
    kRemoteFileOverwritten = 21,
    kRemoteFileNoSensors = 22,
    kIdentifyError = 23,
    // The light-gate timer reported a fault of its own.
    kTimingFault = 25,
    // A status: no new reading or event was waiting.
    kNothingNew = 26,
    kTimespanListUnreadable = 32,
    kRemoteFileNotDeleted = 33,
    kSensorInfoCheckPower = 34,
    kTimespanTooFast = 35,
    kScopeNotSupported = 36,
};
} // namespace DriverError

namespace DriverCommand {
enum : std::int32_t {
    kPreTranslate = 100,
    kIdle = 101,
    kSetHostCallback = 102,
    kHandshake = 103,
    kDescribeFace = 104,
    kDescribePort = 105,
    kOpenFace = 106,
    kCheckTimespan = 107,
    kListTimespans = 108,
    kSensorInformation = 109,
    kReadInputSensors = 110,
    kSendInputSensors = 111,
    kSendCalibrations = 112,
    kRescanInputs = 113,
    kCompleteSensorInternal = 114,
    kPollLink = 115,
    kStartLogging = 116,
    kTimedStop = 117,
    kTimedRead = 118,
    kTimedBeginNow = 119,
    kLiveStart = 120,
    kLiveStop = 121,
    kLiveRead = 122,
    kSnapshotStart = 123,
    kSnapshotStop = 124,
    kSnapshotRead = 125,
    kScopeStartInternal = 126,
    // What the drivers make of 126: the start of light-gate timing, whose events 129 reads.
    kTimingStart = 126,
    kScopeSettingsInternal = 127,
    kTimingStop = 128,
    kTimingRead = 129,
    kOptionsDialog = 130,
    kRemoteSetup = 131,
    kReserved132 = 132,
    kReserved133 = 133,
    kShutDown = 134,
    kCloseFace = 135,
    kIdentifyInput = 136,
    kAutoIdentifyStart = 137,
    kAutoIdentifyEnd = 138,
    kAutoIdentifyPoll = 139,
    kScanForFaces = 140,
    kScopeBegin = 141,
    kScopeRestart = 142,
    kScopeStop = 143,
    kScopePrepare = 144,
    kScopeReady = 145,
    kScopeApply = 146,
    kSensorsForSensing = 147,
    kSensorsForScope = 148,
    kSensorsForBlocks = 149,
    kInputsForSensing = 150,
    kInputsForScope = 151,
    kInputsForBlocks = 152,
    kCompleteSensor = 153,
};
} // namespace DriverCommand

namespace HostService {
enum : std::int32_t {
    kSensorClassName = 0,
    kSensorClassIndex = 1,
    kIsSensorClass = 2,
    kSensorClassText = 3,
    kUnitLookup = 4,
    kTranslateUnit = 5,
    kIsKnownUnit = 6,
    kScopeFrame = 7,
    kQuietStep = 8,
    kAlwaysTrue = 9,
    kCount = 10,
};
} // namespace HostService

// The record that host services 0-6 read and write.
struct HostServiceRecord {
    const char16_t* textA; // a unit name (services 4-6)
    const char16_t* textB; // a sensor-class name (services 1-6)
    char16_t* outText;     // filled by service 0
    char16_t* outText2;    // filled by services 3 and 5
    std::int32_t number;   // class code in (0), class or unit code out (1, 4)
    std::int32_t capacity; // units the output buffer holds, terminator included
};

// --- common values ----------------------------------------------------------------------------

inline constexpr std::int32_t kSensorBlockTag = 0x22051977;
// Copies a text into a fixed array, cut to N - 1 units (never between the halves of a
// surrogate pair) and padded with zeros.
template <std::size_t N>
void SetRecordText(char16_t (&out)[N], std::u16string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    std::memset(out + n, 0, (N - n) * sizeof(char16_t));
    // A cut text whose last unit is the first half of a pair loses that half too; the test
    // reads the copy, which is in bounds whatever the text's length.
    if (n > 0 && n < text.size() && out[n - 1] >= 0xD800 && out[n - 1] <= 0xDBFF)
        out[n - 1] = 0;
}
// The text of a fixed array: up to its terminator, or the whole array when a writer left
// none.
template <std::size_t N>
std::u16string_view RecordText(const char16_t (&text)[N]) {
    std::size_t n = 0;
    while (n < N && text[n] != 0)
        ++n;
    return std::u16string_view(text, n);
}

// --- records ------------------------------------------------------------------------------------

struct DriverHandshakeRecord {
    std::int32_t status; // 0: the driver can be used
    std::int32_t reserved;
    std::int32_t flags; // bit 0 identification; bit 1 re-read port lists
};

// One interface type as its driver describes it.
struct FaceInfoRecord {
    std::int32_t reserved;
    std::int32_t interfaceId; // 7: the example-data interface
    std::int32_t version;
    std::int32_t portKind;
    std::int32_t inputCount;
    std::int32_t capabilities;
    std::int32_t fastestInterval; // microseconds; 0 means 10000
    char16_t name[80];
    char16_t picturePath[1024];
    std::int32_t scopeMaxDuration;
    std::int32_t scopeMinDuration;
    std::int32_t scopeDurationStep;
    std::int32_t scopeOptions;
};

struct PortRecord {
    char16_t name[80];
    std::int32_t kind;
    std::int32_t number;
    std::int32_t present;
};

// The data part of a sensor definition.
struct SensorBlock {
    char16_t name[80];
    char16_t unit[40];
    char16_t classKeyword[80];
    std::int32_t code1;
    std::int32_t code3;
    std::int32_t code2;
    std::int32_t linear;
    double sig1;
    double axis1;
    double sig0;
    double axis0;
    double rangeMax;
    double rangeMin;
    std::int32_t extra;
    std::int32_t tag; // kSensorBlockTag: label and options are meaningful
    char16_t label[80];
    std::int32_t option1;
    std::int32_t option2;
    std::int32_t option3;
    std::int32_t padding;
};

struct InputReading {
    std::int32_t raw;
    std::int32_t padding;
    double fraction;
    double value;
};

struct InputRecord {
    std::int32_t selected;
    std::int32_t number; // -1: none
    InputReading reading;
};

struct SensorInfoRecord {
    SensorBlock sensor;
    InputRecord input;
};

// Command 136: one input's sensor with the window that asks (a token the program maps back
// to its window, 0 for none; never a pointer) and the control that was pressed.
struct InputIdentifyRecord {
    SensorInfoRecord info;
    std::int32_t windowToken;
    std::int32_t controlId;
};

// Automatic sensor identification. The entries sit at offset 16 with the record's size
// 13620, which no 8-aligned array of SensorInfoRecord can keep; they are stored as bytes
// and read and written whole through GetSensorEntry and SetSensorEntry.
struct InputSensorsRecord {
    static constexpr int kEntries = 20;
    std::uint8_t mode;
    std::uint8_t interfaceStatus; // low 7 bits the status, bit 7 changed
    std::uint8_t status2;         // low 7 bits a status (127 none), bit 7 changed
    std::uint8_t status3;
    std::uint8_t sensorsChanged; // bit 7: the entries changed
    std::uint8_t padding1[3];
    std::int32_t count;
    std::int32_t padding2;
    std::uint8_t entries[kEntries][sizeof(SensorInfoRecord)];
    std::int32_t applying;
};

struct TimespanBlock {
    std::int32_t itemUnit;
    std::int32_t itemPeriod;
    std::int32_t duration;
    std::int32_t items;
    std::int32_t axisUnit;
    std::int32_t padding;
    double axisMax;
    std::int32_t noLimit;
    std::int32_t noLimitItems;
};

struct StartBlock {
    std::int32_t enabled;
    std::int32_t mode;
    std::int32_t input;
    std::int32_t padding;
    double threshold;
    std::int32_t delayHours;
    std::int32_t delayMinutes;
    std::int32_t clockHours;
    std::int32_t clockMinutes;
};

struct ConditionBlock {
    std::int32_t input;
    std::int32_t type;
    double level;
    double reference;
    std::int32_t met;
    std::int32_t padding;
};

struct ControlBlock {
    std::int32_t enabled;
    std::int32_t outputOn;
    double seconds;
    std::int32_t combine;
    std::int32_t padding;
    ConditionBlock condition1;
    ConditionBlock condition2;
};

struct LoggingRegimeRecord {
    StartBlock start;
    TimespanBlock timespan;
    ControlBlock control;
    std::int32_t cursorMode; // a setting of the document's cursor analysis
    std::int32_t padding;
    double cursorFactor;
};

struct RemoteRegimeRecord {
    LoggingRegimeRecord regime;
    char16_t buttonStartText[256];
    char16_t conditionStartText[256];
};

struct ScopeSetupRecord {
    TimespanBlock timespan;
    std::int32_t triggerMode;
    std::int32_t triggerInput;
    double triggerLevel;
    std::int32_t triggerDelay;
    std::int32_t padding1;
    SensorInfoRecord input1;
    SensorInfoRecord input2;
    std::int32_t generatorOn;
    std::int32_t generatorKind;
    double periodMs;
    double frequency;
    double phase;
    double amplitude;
    double offset;
    double waveMax;
    double waveMin;
    std::int32_t volume;
    std::uint8_t soundOn;
    std::uint8_t padding2[3];
    std::int32_t inputNumber1;
    std::int32_t inputNumber2;
};

// The open interface's record. The reading buffer's address moved to the end: the 4 bytes
// where a 32-bit address stood are padding.
struct FaceSessionRecord {
    LoggingRegimeRecord regime;
    std::int32_t readingCount;
    std::int32_t padding1;
    std::int32_t state;
    std::int32_t reserved;
    double reservedValue;
    std::int32_t timerBits;
    std::int32_t padding2;
    std::int64_t timerDelta; // picoseconds since the previous light-gate event
    std::int32_t timerFailed;
    std::int32_t streaming;
    ScopeSetupRecord scope;
    InputReading* readingBuffer;
};

struct IdentifyScanRecord {
    static constexpr int kSlots = 256;
    std::int32_t findAll;
    std::int32_t pass; // 0-2 running, 3 done, -1 not running
    PortRecord ports[kSlots];
    std::int32_t taken[kSlots];
    std::int32_t foundCount;
    FaceInfoRecord found[kSlots];
    PortRecord foundPorts[kSlots];
};

// One scope sweep, or part of one, as a driver delivers it through host service 7. The points
// of a record start at index 0 of its arrays; firstIndex says where they belong in the sweep.
struct ScopeFrameRecord {
    static constexpr int kPoints = 10001;
    double values0[kPoints];
    double values1[kPoints];
    std::int32_t times[kPoints]; // in timeUnit
    std::int32_t timeStep;
    std::int32_t timeUnit;
    std::uint8_t inputCount; // 1 or 2
    std::uint8_t padding1[3];
    std::int32_t firstIndex; // 0 opens a new sweep
    std::int32_t count;
    std::int32_t sweepLength;
    std::int32_t padding2;
};

// --- the layout, checked ------------------------------------------------------------------------

#define UPEX_RECORD_AT(type, field, offset)                                                                  \
    static_assert(offsetof(type, field) == (offset), #type "::" #field)
#define UPEX_RECORD_SIZE(type, size)                                                                         \
    static_assert(sizeof(type) == (size), #type " size");                                                    \
    static_assert(std::is_standard_layout_v<type> && std::is_trivially_copyable_v<type>, #type " plain")

UPEX_RECORD_SIZE(HostServiceRecord, 40);
UPEX_RECORD_AT(HostServiceRecord, textA, 0);
UPEX_RECORD_AT(HostServiceRecord, textB, 8);
UPEX_RECORD_AT(HostServiceRecord, outText, 16);
UPEX_RECORD_AT(HostServiceRecord, outText2, 24);
UPEX_RECORD_AT(HostServiceRecord, number, 32);
UPEX_RECORD_AT(HostServiceRecord, capacity, 36);

UPEX_RECORD_SIZE(DriverHandshakeRecord, 12);
UPEX_RECORD_AT(DriverHandshakeRecord, status, 0);
UPEX_RECORD_AT(DriverHandshakeRecord, reserved, 4);
UPEX_RECORD_AT(DriverHandshakeRecord, flags, 8);

UPEX_RECORD_SIZE(FaceInfoRecord, 2252);
UPEX_RECORD_AT(FaceInfoRecord, reserved, 0);
UPEX_RECORD_AT(FaceInfoRecord, interfaceId, 4);
UPEX_RECORD_AT(FaceInfoRecord, version, 8);
UPEX_RECORD_AT(FaceInfoRecord, portKind, 12);
UPEX_RECORD_AT(FaceInfoRecord, inputCount, 16);
UPEX_RECORD_AT(FaceInfoRecord, capabilities, 20);
UPEX_RECORD_AT(FaceInfoRecord, fastestInterval, 24);
UPEX_RECORD_AT(FaceInfoRecord, name, 28);
UPEX_RECORD_AT(FaceInfoRecord, picturePath, 188);
UPEX_RECORD_AT(FaceInfoRecord, scopeMaxDuration, 2236);
UPEX_RECORD_AT(FaceInfoRecord, scopeMinDuration, 2240);
UPEX_RECORD_AT(FaceInfoRecord, scopeDurationStep, 2244);
UPEX_RECORD_AT(FaceInfoRecord, scopeOptions, 2248);

UPEX_RECORD_SIZE(PortRecord, 172);
UPEX_RECORD_AT(PortRecord, name, 0);
UPEX_RECORD_AT(PortRecord, kind, 160);
UPEX_RECORD_AT(PortRecord, number, 164);
UPEX_RECORD_AT(PortRecord, present, 168);

UPEX_RECORD_SIZE(SensorBlock, 648);
UPEX_RECORD_AT(SensorBlock, name, 0);
UPEX_RECORD_AT(SensorBlock, unit, 160);
UPEX_RECORD_AT(SensorBlock, classKeyword, 240);
UPEX_RECORD_AT(SensorBlock, code1, 400);
UPEX_RECORD_AT(SensorBlock, code3, 404);
UPEX_RECORD_AT(SensorBlock, code2, 408);
UPEX_RECORD_AT(SensorBlock, linear, 412);
UPEX_RECORD_AT(SensorBlock, sig1, 416);
UPEX_RECORD_AT(SensorBlock, axis1, 424);
UPEX_RECORD_AT(SensorBlock, sig0, 432);
UPEX_RECORD_AT(SensorBlock, axis0, 440);
UPEX_RECORD_AT(SensorBlock, rangeMax, 448);
UPEX_RECORD_AT(SensorBlock, rangeMin, 456);
UPEX_RECORD_AT(SensorBlock, extra, 464);
UPEX_RECORD_AT(SensorBlock, tag, 468);
UPEX_RECORD_AT(SensorBlock, label, 472);
UPEX_RECORD_AT(SensorBlock, option1, 632);
UPEX_RECORD_AT(SensorBlock, option2, 636);
UPEX_RECORD_AT(SensorBlock, option3, 640);

UPEX_RECORD_SIZE(InputReading, 24);
UPEX_RECORD_AT(InputReading, raw, 0);
UPEX_RECORD_AT(InputReading, fraction, 8);
UPEX_RECORD_AT(InputReading, value, 16);

UPEX_RECORD_SIZE(InputRecord, 32);
UPEX_RECORD_AT(InputRecord, selected, 0);
UPEX_RECORD_AT(InputRecord, number, 4);
UPEX_RECORD_AT(InputRecord, reading, 8);

UPEX_RECORD_SIZE(SensorInfoRecord, 680);
UPEX_RECORD_AT(SensorInfoRecord, sensor, 0);
UPEX_RECORD_AT(SensorInfoRecord, input, 648);

UPEX_RECORD_SIZE(InputIdentifyRecord, 688);
UPEX_RECORD_AT(InputIdentifyRecord, info, 0);
UPEX_RECORD_AT(InputIdentifyRecord, windowToken, 680);
UPEX_RECORD_AT(InputIdentifyRecord, controlId, 684);

UPEX_RECORD_SIZE(InputSensorsRecord, 13620);
UPEX_RECORD_AT(InputSensorsRecord, mode, 0);
UPEX_RECORD_AT(InputSensorsRecord, interfaceStatus, 1);
UPEX_RECORD_AT(InputSensorsRecord, status2, 2);
UPEX_RECORD_AT(InputSensorsRecord, status3, 3);
UPEX_RECORD_AT(InputSensorsRecord, sensorsChanged, 4);
UPEX_RECORD_AT(InputSensorsRecord, count, 8);
UPEX_RECORD_AT(InputSensorsRecord, entries, 16);
UPEX_RECORD_AT(InputSensorsRecord, applying, 13616);

UPEX_RECORD_SIZE(TimespanBlock, 40);
UPEX_RECORD_AT(TimespanBlock, itemUnit, 0);
UPEX_RECORD_AT(TimespanBlock, itemPeriod, 4);
UPEX_RECORD_AT(TimespanBlock, duration, 8);
UPEX_RECORD_AT(TimespanBlock, items, 12);
UPEX_RECORD_AT(TimespanBlock, axisUnit, 16);
UPEX_RECORD_AT(TimespanBlock, axisMax, 24);
UPEX_RECORD_AT(TimespanBlock, noLimit, 32);
UPEX_RECORD_AT(TimespanBlock, noLimitItems, 36);

UPEX_RECORD_SIZE(StartBlock, 40);
UPEX_RECORD_AT(StartBlock, enabled, 0);
UPEX_RECORD_AT(StartBlock, mode, 4);
UPEX_RECORD_AT(StartBlock, input, 8);
UPEX_RECORD_AT(StartBlock, threshold, 16);
UPEX_RECORD_AT(StartBlock, delayHours, 24);
UPEX_RECORD_AT(StartBlock, delayMinutes, 28);
UPEX_RECORD_AT(StartBlock, clockHours, 32);
UPEX_RECORD_AT(StartBlock, clockMinutes, 36);

UPEX_RECORD_SIZE(ConditionBlock, 32);
UPEX_RECORD_AT(ConditionBlock, input, 0);
UPEX_RECORD_AT(ConditionBlock, type, 4);
UPEX_RECORD_AT(ConditionBlock, level, 8);
UPEX_RECORD_AT(ConditionBlock, reference, 16);
UPEX_RECORD_AT(ConditionBlock, met, 24);

UPEX_RECORD_SIZE(ControlBlock, 88);
UPEX_RECORD_AT(ControlBlock, enabled, 0);
UPEX_RECORD_AT(ControlBlock, outputOn, 4);
UPEX_RECORD_AT(ControlBlock, seconds, 8);
UPEX_RECORD_AT(ControlBlock, combine, 16);
UPEX_RECORD_AT(ControlBlock, condition1, 24);
UPEX_RECORD_AT(ControlBlock, condition2, 56);

UPEX_RECORD_SIZE(LoggingRegimeRecord, 184);
UPEX_RECORD_AT(LoggingRegimeRecord, start, 0);
UPEX_RECORD_AT(LoggingRegimeRecord, timespan, 40);
UPEX_RECORD_AT(LoggingRegimeRecord, control, 80);
UPEX_RECORD_AT(LoggingRegimeRecord, cursorMode, 168);
UPEX_RECORD_AT(LoggingRegimeRecord, cursorFactor, 176);

UPEX_RECORD_SIZE(RemoteRegimeRecord, 1208);
UPEX_RECORD_AT(RemoteRegimeRecord, regime, 0);
UPEX_RECORD_AT(RemoteRegimeRecord, buttonStartText, 184);
UPEX_RECORD_AT(RemoteRegimeRecord, conditionStartText, 696);

UPEX_RECORD_SIZE(ScopeSetupRecord, 1504);
UPEX_RECORD_AT(ScopeSetupRecord, timespan, 0);
UPEX_RECORD_AT(ScopeSetupRecord, triggerMode, 40);
UPEX_RECORD_AT(ScopeSetupRecord, triggerInput, 44);
UPEX_RECORD_AT(ScopeSetupRecord, triggerLevel, 48);
UPEX_RECORD_AT(ScopeSetupRecord, triggerDelay, 56);
UPEX_RECORD_AT(ScopeSetupRecord, input1, 64);
UPEX_RECORD_AT(ScopeSetupRecord, input2, 744);
UPEX_RECORD_AT(ScopeSetupRecord, generatorOn, 1424);
UPEX_RECORD_AT(ScopeSetupRecord, generatorKind, 1428);
UPEX_RECORD_AT(ScopeSetupRecord, periodMs, 1432);
UPEX_RECORD_AT(ScopeSetupRecord, frequency, 1440);
UPEX_RECORD_AT(ScopeSetupRecord, phase, 1448);
UPEX_RECORD_AT(ScopeSetupRecord, amplitude, 1456);
UPEX_RECORD_AT(ScopeSetupRecord, offset, 1464);
UPEX_RECORD_AT(ScopeSetupRecord, waveMax, 1472);
UPEX_RECORD_AT(ScopeSetupRecord, waveMin, 1480);
UPEX_RECORD_AT(ScopeSetupRecord, volume, 1488);
UPEX_RECORD_AT(ScopeSetupRecord, soundOn, 1492);
UPEX_RECORD_AT(ScopeSetupRecord, inputNumber1, 1496);
UPEX_RECORD_AT(ScopeSetupRecord, inputNumber2, 1500);

UPEX_RECORD_SIZE(FaceSessionRecord, 1744);
UPEX_RECORD_AT(FaceSessionRecord, regime, 0);
UPEX_RECORD_AT(FaceSessionRecord, readingCount, 184);
UPEX_RECORD_AT(FaceSessionRecord, state, 192);
UPEX_RECORD_AT(FaceSessionRecord, reserved, 196);
UPEX_RECORD_AT(FaceSessionRecord, reservedValue, 200);
UPEX_RECORD_AT(FaceSessionRecord, timerBits, 208);
UPEX_RECORD_AT(FaceSessionRecord, timerDelta, 216);
UPEX_RECORD_AT(FaceSessionRecord, timerFailed, 224);
UPEX_RECORD_AT(FaceSessionRecord, streaming, 228);
UPEX_RECORD_AT(FaceSessionRecord, scope, 232);
UPEX_RECORD_AT(FaceSessionRecord, readingBuffer, 1736);

UPEX_RECORD_SIZE(IdentifyScanRecord, 665612);
UPEX_RECORD_AT(IdentifyScanRecord, findAll, 0);
UPEX_RECORD_AT(IdentifyScanRecord, pass, 4);
UPEX_RECORD_AT(IdentifyScanRecord, ports, 8);
UPEX_RECORD_AT(IdentifyScanRecord, taken, 44040);
UPEX_RECORD_AT(IdentifyScanRecord, foundCount, 45064);
UPEX_RECORD_AT(IdentifyScanRecord, found, 45068);
UPEX_RECORD_AT(IdentifyScanRecord, foundPorts, 621580);

UPEX_RECORD_SIZE(ScopeFrameRecord, 200048);
UPEX_RECORD_AT(ScopeFrameRecord, values0, 0);
UPEX_RECORD_AT(ScopeFrameRecord, values1, 80008);
UPEX_RECORD_AT(ScopeFrameRecord, times, 160016);
UPEX_RECORD_AT(ScopeFrameRecord, timeStep, 200020);
UPEX_RECORD_AT(ScopeFrameRecord, timeUnit, 200024);
UPEX_RECORD_AT(ScopeFrameRecord, inputCount, 200028);
UPEX_RECORD_AT(ScopeFrameRecord, firstIndex, 200032);
UPEX_RECORD_AT(ScopeFrameRecord, count, 200036);
UPEX_RECORD_AT(ScopeFrameRecord, sweepLength, 200040);

#undef UPEX_RECORD_AT
#undef UPEX_RECORD_SIZE

// --- initialisers -------------------------------------------------------------------------------
// Each sets the fields its record's description names and returns the record; other bytes
// (padding) are left as they lie.

FaceInfoRecord* InitFaceInfoRecord(FaceInfoRecord* record);
PortRecord* InitPortRecord(PortRecord* record);
// "Sensor", "%" and class "Sensor" once the global object is started, else three empty
// texts; linear from 0 % -> 0 to 100 % -> 100, range 0 to 100, the tag, options 1.
SensorBlock* InitSensorInfo(SensorBlock* block);
InputReading* InitInputReading(InputReading* reading);
InputRecord* InitInputRecord(InputRecord* record);
SensorInfoRecord* InitSensorInfoRecord(SensorInfoRecord* record);
InputSensorsRecord* InitInputSensorsRecord(InputSensorsRecord* record);
InputSensorsRecord* InitSensorStatus(InputSensorsRecord* record);
// The six calibration and range numbers of a block.
SensorBlock* InitScaleRecord(SensorBlock* block);
// The three code words.
void ClearTriple(std::int32_t* codes);
TimespanBlock* InitTimespanBlock(TimespanBlock* block);
StartBlock* InitStartBlock(StartBlock* block);
ConditionBlock* InitConditionBlock(ConditionBlock* block, std::int32_t input);
ControlBlock* InitControlBlock(ControlBlock* block);
LoggingRegimeRecord* InitLoggingRegime(LoggingRegimeRecord* record);
RemoteRegimeRecord* InitRemoteRegimeRecord(RemoteRegimeRecord* record);
ScopeSetupRecord* InitScopeTrigger(ScopeSetupRecord* record);
ScopeSetupRecord* InitSignalGenerator(ScopeSetupRecord* record);
ScopeSetupRecord* InitScopeSetupRecord(ScopeSetupRecord* record);
FaceSessionRecord* ClearSessionWords(FaceSessionRecord* record);
FaceSessionRecord* InitFaceSessionRecord(FaceSessionRecord* record);
IdentifyScanRecord* InitIdentifyScanRecord(IdentifyScanRecord* record);
// The header only (time step 0, microseconds, no inputs, first index 0, no points, sweeps of
// 1001 points); the arrays are left as they are.
ScopeFrameRecord* InitScopeFrame(ScopeFrameRecord* record);

// A large record that starts all zeros, made by the allocator's zeroed allocation: a block of
// this size comes straight from the system already zeroed, so only the pages the program
// writes later become resident, where zeroing it by hand would make all of it resident at
// once. Throws std::bad_alloc like new.
struct ZeroedRecordFree {
    void operator()(void* record) const { std::free(record); }
};
template <typename T>
using ZeroedRecordPtr = std::unique_ptr<T, ZeroedRecordFree>;
template <typename T>
ZeroedRecordPtr<T> MakeZeroedRecord() {
    static_assert(std::is_trivial_v<T> && std::is_standard_layout_v<T>, "a record of plain data");
    void* block = std::calloc(1, sizeof(T));
    if (!block)
        throw std::bad_alloc();
    return ZeroedRecordPtr<T>(static_cast<T*>(block));
}

// --- operations ---------------------------------------------------------------------------------

// Same texts (case mattering), code and linear words, numbers, extra, and selected and input
// number; the tag, the options and the reading do not count.
bool SameSensorInfo(const SensorInfoRecord& a, const SensorInfoRecord& b);
// Clears the change bits of the four status bytes, keeping their values.
void ClearSensorChangeFlags(InputSensorsRecord& record);
// A new status value gets the change bit; the same value again keeps the bit as it was.
void SetInterfaceStatus(InputSensorsRecord& record, std::uint8_t value);
// sensorsChanged 0, count 4, every entry initialised.
void ResetSensorEntries(InputSensorsRecord& record);
// One entry, copied whole; an index outside 0..19 reads an initialised record and writes
// nothing (false).
SensorInfoRecord GetSensorEntry(const InputSensorsRecord& record, int index);
bool SetSensorEntry(InputSensorsRecord& record, int index, const SensorInfoRecord& entry);
// Marks every slot holding the same port (kind, number, name without regard to case) taken.
void MarkPortTaken(IdentifyScanRecord& scan, const PortRecord& port);
