/*
 * Pins down the memory layout of the records that pass between the program and its drivers, and
 * the helpers that fill, compare and update them. The layout test compares sizes and measured
 * field positions with fixed numbers, since both sides reach the records through bare pointers.
 * The other tests often fill a record with a known pattern first, so that a field the helper left
 * alone can be told from one it set. Large records are made on the heap, the largest being 665612
 * bytes. Only the sensor defaults need a started CjdGlobal, because their texts stay empty without
 * one.
 */
#include "engine/records/CjdGlobal.h"
#include "engine/records/CjdRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {
// Where a field's bytes really lie: writes a marker through the field and looks for it in
// the record's bytes, so the table checks memory, not only what the compiler says.
template <class R, class F>
std::size_t FoundAt(F R::*field) {
    // The record goes on the heap because R can be as large as IdentifyScanRecord with its 665612
    // bytes, too much to put on the stack for each row of the table.
    auto record = std::make_unique<R>();
    // Zeroing the whole record, padding included, leaves the marker as the only 0xA5 byte, so the
    // first match in the scan below is the field itself.
    std::memset(record.get(), 0, sizeof(R));
    auto* bytes = reinterpret_cast<unsigned char*>(record.get());
    // Only the first byte is marked, which works for a field of any type. For an array or a nested
    // block this is the first byte of its first element, so the result is where the whole field
    // begins: PortRecord::kind is found at 160.
    std::memset(&(record.get()->*field), 0xA5, 1);
    for (std::size_t i = 0; i < sizeof(R); ++i)
        if (bytes[i] == 0xA5)
            return i;
    // No expected offset equals SIZE_MAX, so a marker that was not found shows up as a failed row
    // and is not mistaken for offset 0.
    return SIZE_MAX;
}

// One row of either table below. In the table of sizes, at holds the sizeof of the record and
// expected the size it must have; in the table of offsets they hold the measured and the required
// position.
struct Field {
    const char* name;
    std::size_t at;
    std::size_t expected;
};

std::u16string Text(std::u16string_view v) {
    return std::u16string(v);
}
} // namespace

// The numbers are written out and not derived from the structs, so a field that is added, moved or
// widened fails here. A driver built against the old layout would otherwise read and write the
// wrong bytes without any error.
TEST(DriverRecords, EverySizeAndOffsetIsTheBoundarysLayout) {
    // Sizes catch what offsets miss, such as padding after the last field. InputSensorsRecord
    // shows the sum: 20 entries of 680 bytes starting at 16 end at 13616, and the 4 bytes of
    // applying make 13620, with no padding behind them. The sizes hold for 8-byte pointers only:
    // HostServiceRecord has its texts 8 bytes apart and two 4-byte numbers after them, which gives
    // 40.
    const Field sizes[] = {
        {"HostServiceRecord", sizeof(HostServiceRecord), 40},
        {"DriverHandshakeRecord", sizeof(DriverHandshakeRecord), 12},
        {"FaceInfoRecord", sizeof(FaceInfoRecord), 2252},
        {"PortRecord", sizeof(PortRecord), 172},
        {"SensorBlock", sizeof(SensorBlock), 648},
        {"InputReading", sizeof(InputReading), 24},
        {"InputRecord", sizeof(InputRecord), 32},
        {"SensorInfoRecord", sizeof(SensorInfoRecord), 680},
        {"InputIdentifyRecord", sizeof(InputIdentifyRecord), 688},
        {"InputSensorsRecord", sizeof(InputSensorsRecord), 13620},
        {"TimespanBlock", sizeof(TimespanBlock), 40},
        {"StartBlock", sizeof(StartBlock), 40},
        {"ConditionBlock", sizeof(ConditionBlock), 32},
        {"ControlBlock", sizeof(ControlBlock), 88},
        {"LoggingRegimeRecord", sizeof(LoggingRegimeRecord), 184},
        {"RemoteRegimeRecord", sizeof(RemoteRegimeRecord), 1208},
        {"ScopeSetupRecord", sizeof(ScopeSetupRecord), 1504},
        {"FaceSessionRecord", sizeof(FaceSessionRecord), 1744},
        {"IdentifyScanRecord", sizeof(IdentifyScanRecord), 665612},
        {"ScopeFrameRecord", sizeof(ScopeFrameRecord), 200048},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(s.at, s.expected) << s.name;

    // Each offset counts from the start of the record named in the row, so a field inside a nested
    // block needs both added up. Neighbouring rows also fix the array lengths: the name in
    // PortRecord fills the 160 bytes before kind, which is 80 UTF-16 units, and the ports in
    // IdentifyScanRecord run from 8 to 44040, which is 256 records of 172 bytes. Changing the size
    // of a nested record therefore moves the later fields of each record that holds it.
    const Field offsets[] = {
        {"HostServiceRecord.textB", FoundAt(&HostServiceRecord::textB), 8},
        {"HostServiceRecord.outText", FoundAt(&HostServiceRecord::outText), 16},
        {"HostServiceRecord.outText2", FoundAt(&HostServiceRecord::outText2), 24},
        {"HostServiceRecord.number", FoundAt(&HostServiceRecord::number), 32},
        {"HostServiceRecord.capacity", FoundAt(&HostServiceRecord::capacity), 36},
        {"DriverHandshakeRecord.flags", FoundAt(&DriverHandshakeRecord::flags), 8},
        {"FaceInfoRecord.interfaceId", FoundAt(&FaceInfoRecord::interfaceId), 4},
        {"FaceInfoRecord.fastestInterval", FoundAt(&FaceInfoRecord::fastestInterval), 24},
        {"FaceInfoRecord.name", FoundAt(&FaceInfoRecord::name), 28},
        {"FaceInfoRecord.picturePath", FoundAt(&FaceInfoRecord::picturePath), 188},
        {"FaceInfoRecord.scopeMaxDuration", FoundAt(&FaceInfoRecord::scopeMaxDuration), 2236},
        {"FaceInfoRecord.scopeOptions", FoundAt(&FaceInfoRecord::scopeOptions), 2248},
        {"PortRecord.kind", FoundAt(&PortRecord::kind), 160},
        {"PortRecord.number", FoundAt(&PortRecord::number), 164},
        {"PortRecord.present", FoundAt(&PortRecord::present), 168},
        {"SensorBlock.unit", FoundAt(&SensorBlock::unit), 160},
        {"SensorBlock.classKeyword", FoundAt(&SensorBlock::classKeyword), 240},
        {"SensorBlock.code1", FoundAt(&SensorBlock::code1), 400},
        {"SensorBlock.code3", FoundAt(&SensorBlock::code3), 404},
        {"SensorBlock.code2", FoundAt(&SensorBlock::code2), 408},
        {"SensorBlock.linear", FoundAt(&SensorBlock::linear), 412},
        {"SensorBlock.sig1", FoundAt(&SensorBlock::sig1), 416},
        {"SensorBlock.axis1", FoundAt(&SensorBlock::axis1), 424},
        {"SensorBlock.sig0", FoundAt(&SensorBlock::sig0), 432},
        {"SensorBlock.axis0", FoundAt(&SensorBlock::axis0), 440},
        {"SensorBlock.rangeMax", FoundAt(&SensorBlock::rangeMax), 448},
        {"SensorBlock.rangeMin", FoundAt(&SensorBlock::rangeMin), 456},
        {"SensorBlock.extra", FoundAt(&SensorBlock::extra), 464},
        {"SensorBlock.tag", FoundAt(&SensorBlock::tag), 468},
        {"SensorBlock.label", FoundAt(&SensorBlock::label), 472},
        {"SensorBlock.option1", FoundAt(&SensorBlock::option1), 632},
        {"SensorBlock.option2", FoundAt(&SensorBlock::option2), 636},
        {"SensorBlock.option3", FoundAt(&SensorBlock::option3), 640},
        {"InputReading.fraction", FoundAt(&InputReading::fraction), 8},
        {"InputReading.value", FoundAt(&InputReading::value), 16},
        {"InputRecord.number", FoundAt(&InputRecord::number), 4},
        {"InputRecord.reading", FoundAt(&InputRecord::reading), 8},
        {"SensorInfoRecord.input", FoundAt(&SensorInfoRecord::input), 648},
        {"InputIdentifyRecord.windowToken", FoundAt(&InputIdentifyRecord::windowToken), 680},
        {"InputIdentifyRecord.controlId", FoundAt(&InputIdentifyRecord::controlId), 684},
        {"InputSensorsRecord.interfaceStatus", FoundAt(&InputSensorsRecord::interfaceStatus), 1},
        {"InputSensorsRecord.status2", FoundAt(&InputSensorsRecord::status2), 2},
        {"InputSensorsRecord.status3", FoundAt(&InputSensorsRecord::status3), 3},
        {"InputSensorsRecord.sensorsChanged", FoundAt(&InputSensorsRecord::sensorsChanged), 4},
        {"InputSensorsRecord.count", FoundAt(&InputSensorsRecord::count), 8},
        {"InputSensorsRecord.entries", FoundAt(&InputSensorsRecord::entries), 16},
        {"InputSensorsRecord.applying", FoundAt(&InputSensorsRecord::applying), 13616},
        {"TimespanBlock.itemPeriod", FoundAt(&TimespanBlock::itemPeriod), 4},
        {"TimespanBlock.duration", FoundAt(&TimespanBlock::duration), 8},
        {"TimespanBlock.items", FoundAt(&TimespanBlock::items), 12},
        {"TimespanBlock.axisUnit", FoundAt(&TimespanBlock::axisUnit), 16},
        {"TimespanBlock.axisMax", FoundAt(&TimespanBlock::axisMax), 24},
        {"TimespanBlock.noLimit", FoundAt(&TimespanBlock::noLimit), 32},
        {"TimespanBlock.noLimitItems", FoundAt(&TimespanBlock::noLimitItems), 36},
        {"StartBlock.mode", FoundAt(&StartBlock::mode), 4},
        {"StartBlock.input", FoundAt(&StartBlock::input), 8},
        {"StartBlock.threshold", FoundAt(&StartBlock::threshold), 16},
        {"StartBlock.delayHours", FoundAt(&StartBlock::delayHours), 24},
        {"StartBlock.delayMinutes", FoundAt(&StartBlock::delayMinutes), 28},
        {"StartBlock.clockHours", FoundAt(&StartBlock::clockHours), 32},
        {"StartBlock.clockMinutes", FoundAt(&StartBlock::clockMinutes), 36},
        {"ConditionBlock.type", FoundAt(&ConditionBlock::type), 4},
        {"ConditionBlock.level", FoundAt(&ConditionBlock::level), 8},
        {"ConditionBlock.reference", FoundAt(&ConditionBlock::reference), 16},
        {"ConditionBlock.met", FoundAt(&ConditionBlock::met), 24},
        {"ControlBlock.outputOn", FoundAt(&ControlBlock::outputOn), 4},
        {"ControlBlock.seconds", FoundAt(&ControlBlock::seconds), 8},
        {"ControlBlock.combine", FoundAt(&ControlBlock::combine), 16},
        {"ControlBlock.condition1", FoundAt(&ControlBlock::condition1), 24},
        {"ControlBlock.condition2", FoundAt(&ControlBlock::condition2), 56},
        {"LoggingRegimeRecord.timespan", FoundAt(&LoggingRegimeRecord::timespan), 40},
        {"LoggingRegimeRecord.control", FoundAt(&LoggingRegimeRecord::control), 80},
        {"LoggingRegimeRecord.cursorMode", FoundAt(&LoggingRegimeRecord::cursorMode), 168},
        {"LoggingRegimeRecord.cursorFactor", FoundAt(&LoggingRegimeRecord::cursorFactor), 176},
        {"RemoteRegimeRecord.buttonStartText", FoundAt(&RemoteRegimeRecord::buttonStartText), 184},
        {"RemoteRegimeRecord.conditionStartText", FoundAt(&RemoteRegimeRecord::conditionStartText), 696},
        {"ScopeSetupRecord.triggerMode", FoundAt(&ScopeSetupRecord::triggerMode), 40},
        {"ScopeSetupRecord.triggerInput", FoundAt(&ScopeSetupRecord::triggerInput), 44},
        {"ScopeSetupRecord.triggerLevel", FoundAt(&ScopeSetupRecord::triggerLevel), 48},
        {"ScopeSetupRecord.triggerDelay", FoundAt(&ScopeSetupRecord::triggerDelay), 56},
        {"ScopeSetupRecord.input1", FoundAt(&ScopeSetupRecord::input1), 64},
        {"ScopeSetupRecord.input2", FoundAt(&ScopeSetupRecord::input2), 744},
        {"ScopeSetupRecord.generatorOn", FoundAt(&ScopeSetupRecord::generatorOn), 1424},
        {"ScopeSetupRecord.generatorKind", FoundAt(&ScopeSetupRecord::generatorKind), 1428},
        {"ScopeSetupRecord.periodMs", FoundAt(&ScopeSetupRecord::periodMs), 1432},
        {"ScopeSetupRecord.frequency", FoundAt(&ScopeSetupRecord::frequency), 1440},
        {"ScopeSetupRecord.phase", FoundAt(&ScopeSetupRecord::phase), 1448},
        {"ScopeSetupRecord.amplitude", FoundAt(&ScopeSetupRecord::amplitude), 1456},
        {"ScopeSetupRecord.offset", FoundAt(&ScopeSetupRecord::offset), 1464},
        {"ScopeSetupRecord.waveMax", FoundAt(&ScopeSetupRecord::waveMax), 1472},
        {"ScopeSetupRecord.waveMin", FoundAt(&ScopeSetupRecord::waveMin), 1480},
        {"ScopeSetupRecord.volume", FoundAt(&ScopeSetupRecord::volume), 1488},
        {"ScopeSetupRecord.soundOn", FoundAt(&ScopeSetupRecord::soundOn), 1492},
        {"ScopeSetupRecord.inputNumber1", FoundAt(&ScopeSetupRecord::inputNumber1), 1496},
        {"ScopeSetupRecord.inputNumber2", FoundAt(&ScopeSetupRecord::inputNumber2), 1500},
        {"FaceSessionRecord.readingCount", FoundAt(&FaceSessionRecord::readingCount), 184},
        {"FaceSessionRecord.state", FoundAt(&FaceSessionRecord::state), 192},
        {"FaceSessionRecord.reserved", FoundAt(&FaceSessionRecord::reserved), 196},
        {"FaceSessionRecord.reservedValue", FoundAt(&FaceSessionRecord::reservedValue), 200},
        {"FaceSessionRecord.timerBits", FoundAt(&FaceSessionRecord::timerBits), 208},
        {"FaceSessionRecord.timerDelta", FoundAt(&FaceSessionRecord::timerDelta), 216},
        {"FaceSessionRecord.timerFailed", FoundAt(&FaceSessionRecord::timerFailed), 224},
        {"FaceSessionRecord.streaming", FoundAt(&FaceSessionRecord::streaming), 228},
        {"FaceSessionRecord.scope", FoundAt(&FaceSessionRecord::scope), 232},
        {"FaceSessionRecord.readingBuffer", FoundAt(&FaceSessionRecord::readingBuffer), 1736},
        {"IdentifyScanRecord.pass", FoundAt(&IdentifyScanRecord::pass), 4},
        {"IdentifyScanRecord.ports", FoundAt(&IdentifyScanRecord::ports), 8},
        {"IdentifyScanRecord.taken", FoundAt(&IdentifyScanRecord::taken), 44040},
        {"IdentifyScanRecord.foundCount", FoundAt(&IdentifyScanRecord::foundCount), 45064},
        {"IdentifyScanRecord.found", FoundAt(&IdentifyScanRecord::found), 45068},
        {"IdentifyScanRecord.foundPorts", FoundAt(&IdentifyScanRecord::foundPorts), 621580},
        {"ScopeFrameRecord.values1", FoundAt(&ScopeFrameRecord::values1), 80008},
        {"ScopeFrameRecord.times", FoundAt(&ScopeFrameRecord::times), 160016},
        {"ScopeFrameRecord.timeStep", FoundAt(&ScopeFrameRecord::timeStep), 200020},
        {"ScopeFrameRecord.timeUnit", FoundAt(&ScopeFrameRecord::timeUnit), 200024},
        {"ScopeFrameRecord.inputCount", FoundAt(&ScopeFrameRecord::inputCount), 200028},
        {"ScopeFrameRecord.firstIndex", FoundAt(&ScopeFrameRecord::firstIndex), 200032},
        {"ScopeFrameRecord.count", FoundAt(&ScopeFrameRecord::count), 200036},
        {"ScopeFrameRecord.sweepLength", FoundAt(&ScopeFrameRecord::sweepLength), 200040},
    };
    // EXPECT and not ASSERT, so that one run lists each field that moved. A single widened field
    // usually shifts a whole group, and the first name in the output points at the cause.
    for (const auto& f : offsets)
        EXPECT_EQ(f.at, f.expected) << f.name;
    // The timer delta is one little-endian 64-bit count: low word first.
    FaceSessionRecord session{};
    // The value is 2 * 2^32 + 1, so its halves differ and a swapped order would show: the low word
    // 1 must lie at byte 216 and the high word 2 at byte 220.
    session.timerDelta = 0x0000000200000001LL;
    std::int32_t words[2];
    // The bytes are copied out with memcpy because reading the 64-bit field through an int32
    // pointer would break the aliasing rules. The 216 is the offset of timerDelta from the table
    // above and has to change with it.
    std::memcpy(words, reinterpret_cast<const char*>(&session) + 216, 8);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 2);
}

TEST(DriverRecords, TextsAreCutToTheirArrayAndReadUpToTheirTerminator) {
    PortRecord port;
    // The fill leaves no zero anywhere in the record, so the terminator found at name[79] below
    // must have been written by SetRecordText.
    std::memset(&port, 0x7f, sizeof port);
    // The array holds 80 units and one is kept for the terminator, so 79 of the 100 units remain.
    SetRecordText(port.name, std::u16string(100, u'x'));
    EXPECT_EQ(RecordText(port.name).size(), 79u);
    EXPECT_EQ(port.name[79], 0);
    // A surrogate pair is never cut in half.
    std::u16string pair = std::u16string(78, u'a') + u"\U0001F600";
    // The text is 78 letters and a pair of two units, 80 in all, one more than fits. A plain cut
    // at 79 would keep the first half of the pair at index 78, so the cut moves back to 78 and
    // drops the whole character.
    SetRecordText(port.name, pair);
    EXPECT_EQ(Text(RecordText(port.name)), std::u16string(78, u'a'));
    // A text a driver left without a terminator ends with its array.
    for (auto& c : port.name)
        c = u'z';
    // Each of the 80 units is now non-zero. RecordText has to stop at the array's length, or it
    // would run on into kind, which follows the name directly.
    EXPECT_EQ(RecordText(port.name).size(), 80u);
}

TEST(DriverRecords, InitialisersGiveTheDescribedRecords) {
    auto face = std::make_unique<FaceInfoRecord>();
    // With 0x55 in each byte, a number the initialiser forgets reads as 0x55555555. The fresh
    // record from make_unique is all zeros, which would hide a forgotten field that is expected to
    // be 0.
    std::memset(face.get(), 0x55, sizeof(FaceInfoRecord));
    InitFaceInfoRecord(face.get());
    EXPECT_EQ(face->reserved, 0);
    EXPECT_EQ(face->interfaceId, 7);
    // The bitwise OR is 0 only if all five fields are 0; a sum could also come to 0 with values
    // that cancel each other.
    EXPECT_EQ(face->version | face->portKind | face->inputCount | face->capabilities | face->fastestInterval,
              0);
    EXPECT_TRUE(RecordText(face->name).empty());
    EXPECT_TRUE(RecordText(face->picturePath).empty());
    EXPECT_EQ(face->scopeMaxDuration, 50000000);
    EXPECT_EQ(face->scopeMinDuration, 5000);
    EXPECT_EQ(face->scopeDurationStep, 5000);
    EXPECT_EQ(face->scopeOptions, 0);

    // Before the global object is started the sensor block's texts stay empty.
    SensorInfoRecord info;
    InitSensorInfoRecord(&info);
    EXPECT_TRUE(RecordText(info.sensor.name).empty());
    EXPECT_TRUE(RecordText(info.sensor.unit).empty());
    EXPECT_TRUE(RecordText(info.sensor.classKeyword).empty());
    {
        CjdGlobal global;
        // The default texts are available only between Start and Shutdown, so the record is
        // initialised again inside this block. The texts are stored in the record's own arrays,
        // which is why the checks after the block still find them once the global is gone.
        ASSERT_TRUE(global.Start());
        InitSensorInfoRecord(&info);
        global.Shutdown();
    }
    const SensorBlock& s = info.sensor;
    EXPECT_EQ(Text(RecordText(s.name)), u"Sensor");
    EXPECT_EQ(Text(RecordText(s.classKeyword)), u"Sensor");
    EXPECT_EQ(Text(RecordText(s.unit)), u"%");
    // The defaults describe a straight line through the points (sig0, axis0) = (0, 0) and (sig1,
    // axis1) = (100, 100), which maps a value to itself: 40 stays 40. The range checked below, 0
    // to 100, covers the same span.
    EXPECT_EQ(s.linear, 1);
    EXPECT_EQ(s.sig0, 0);
    EXPECT_EQ(s.axis0, 0);
    EXPECT_EQ(s.sig1, 100);
    EXPECT_EQ(s.axis1, 100);
    EXPECT_EQ(s.rangeMin, 0);
    EXPECT_EQ(s.rangeMax, 100);
    EXPECT_EQ(s.extra, 1);
    EXPECT_EQ(s.tag, 0x22051977);
    EXPECT_TRUE(RecordText(s.label).empty());
    EXPECT_EQ(s.option1 + s.option2 + s.option3, 3);
    EXPECT_EQ(info.input.selected, 0);
    // The number -1 marks an entry that belongs to no input. Input numbers can be 0, so a zeroed
    // record would not do as an empty one; GetSensorEntry also answers with -1 for an index
    // outside the array.
    EXPECT_EQ(info.input.number, -1);
    EXPECT_EQ(info.input.reading.raw, -1);
    // The starting value lies far outside the default range of 0 to 100, so an input that has not
    // been read yet is not mistaken for one that reads 0.
    EXPECT_EQ(info.input.reading.value, -999999);

    auto session = std::make_unique<FaceSessionRecord>();
    InitFaceSessionRecord(session.get());
    EXPECT_EQ(session->regime.cursorMode, 4);
    EXPECT_EQ(session->regime.cursorFactor, 1.0);
    EXPECT_EQ(session->regime.timespan.items, 601);
    EXPECT_EQ(session->regime.control.condition2.input, 1);
    EXPECT_EQ(session->reservedValue, -999999);
    EXPECT_EQ(session->readingBuffer, nullptr);
    EXPECT_EQ(session->scope.triggerLevel, 50.0);
    // The expected period is 1000 / 440, a repeating fraction with no exact double, so it is
    // compared within a few units in the last place. The values around it, such as 50.0 and -1.0,
    // are exact in binary and can be compared with ==.
    EXPECT_DOUBLE_EQ(session->scope.periodMs, 2.272727272727273);
    EXPECT_EQ(session->scope.waveMin, -1.0);
    EXPECT_EQ(session->scope.inputNumber2, 1);
    EXPECT_EQ(session->scope.input2.input.number, -1);

    auto frame = std::make_unique<ScopeFrameRecord>();
    // A sample is planted before the initialiser runs and must still be there afterwards:
    // InitScopeFrame resets the fields that describe the frame but leaves this sample alone. After
    // a reset the stored samples therefore mean nothing by themselves, and count, which is 0,
    // tells how many to use.
    frame->values0[0] = 3.5;
    InitScopeFrame(frame.get());
    EXPECT_EQ(frame->timeUnit, -1000000);
    EXPECT_EQ(frame->sweepLength, 1001);
    EXPECT_EQ(frame->count, 0);
    EXPECT_EQ(frame->values0[0], 3.5);

    auto sensors = std::make_unique<InputSensorsRecord>();
    InitInputSensorsRecord(sensors.get());
    EXPECT_EQ(sensors->status2, 127);
    EXPECT_EQ(sensors->status3, 127);
    EXPECT_EQ(sensors->count, 4);
    // The count is 4, yet index 19, the last of the 20 entries, is initialised too. Raising count
    // later does not expose entries with leftover contents.
    EXPECT_EQ(GetSensorEntry(*sensors, 19).input.number, -1);
}

TEST(DriverRecords, AFreshScanTakesEveryPortUntilPortsAreCopiedIn) {
    auto scan = std::make_unique<IdentifyScanRecord>();
    // The zero fill makes sure that the ones found in taken come from the initialiser.
    std::memset(scan.get(), 0, sizeof(IdentifyScanRecord));
    InitIdentifyScanRecord(scan.get());
    // ASSERT stops at the first wrong slot, so a broken initialiser gives one message and not one
    // for each slot.
    for (int i = 0; i < IdentifyScanRecord::kSlots; ++i)
        ASSERT_EQ(scan->taken[i], 1) << i;
    // Index 255 is the last slot: the found array covers 621580 - 45068 = 576512 bytes, which is
    // 256 records of 2252. Checking the last one shows that the initialiser went through the whole
    // array.
    EXPECT_EQ(scan->found[255].interfaceId, 7);
    EXPECT_EQ(scan->ports[0].present, 1);

    // Taking a port marks every slot holding it: kind and number exact, name in any case.
    for (int i = 0; i < 4; ++i)
        scan->taken[i] = 0;
    // Only the first four slots were freed above; the initialiser left the others taken, so they
    // play no part in what follows.
    SetRecordText(scan->ports[0].name, u"COM3");
    scan->ports[0].kind = 1;
    scan->ports[0].number = 3;
    // Slots 1 to 3 start as copies of slot 0 and each then changes one thing: the spelling of the
    // name, the number, the kind. A slot that stays free below is therefore kept free by that one
    // difference.
    scan->ports[1] = scan->ports[0];
    SetRecordText(scan->ports[1].name, u"com3");
    scan->ports[2] = scan->ports[0];
    scan->ports[2].number = 4;
    scan->ports[3] = scan->ports[0];
    scan->ports[3].kind = 2;
    // The port handed in is itself an element of the scan, so it matches its own slot and is
    // marked along with the one spelled "com3". This is looser than CjdPortVector::AddPort, which
    // keeps "COM3" and "com3" as two ports.
    MarkPortTaken(*scan, scan->ports[0]);
    EXPECT_EQ(scan->taken[0], 1);
    EXPECT_EQ(scan->taken[1], 1);
    EXPECT_EQ(scan->taken[2], 0);
    EXPECT_EQ(scan->taken[3], 0);
}

TEST(DriverRecords, SameSensorInfoComparesTheDefinitionNotTheReading) {
    SensorInfoRecord a, b;
    InitSensorInfoRecord(&a);
    SetRecordText(a.sensor.name, u"Temp");
    a.input.number = 2;
    // From an exact copy, only the reading, option1 and tag are changed, and the two must still
    // count as the same sensor. A reading changes all the time, so comparing it would make an
    // unchanged sensor look new with each sample.
    b = a;
    b.input.reading.raw = 1234;
    b.input.reading.value = 12.5;
    b.sensor.option1 = 0;
    b.sensor.tag = 0;
    EXPECT_TRUE(SameSensorInfo(a, b));

    // Each row changes one field that does count. The lambdas capture nothing, which is what lets
    // them be stored as plain function pointers. The first row shows that names are compared with
    // case, "Temp" against "temp"; the last two show that selected and number count although the
    // reading beside them in the same block does not.
    struct Change {
        const char* what;
        void (*apply)(SensorInfoRecord&);
    } changes[] = {
        {"name case", [](SensorInfoRecord& r) { SetRecordText(r.sensor.name, u"temp"); }},
        {"label", [](SensorInfoRecord& r) { SetRecordText(r.sensor.label, u"T"); }},
        {"code2", [](SensorInfoRecord& r) { r.sensor.code2 = 1; }},
        {"rangeMin", [](SensorInfoRecord& r) { r.sensor.rangeMin = -1; }},
        {"extra", [](SensorInfoRecord& r) { r.sensor.extra = 0; }},
        {"selected", [](SensorInfoRecord& r) { r.input.selected = 1; }},
        {"number", [](SensorInfoRecord& r) { r.input.number = 3; }},
    };
    for (const auto& c : changes) {
        // Each change is made on a new copy of a, so the differences do not add up and each one
        // has to be noticed by itself.
        SensorInfoRecord other = a;
        c.apply(other);
        EXPECT_FALSE(SameSensorInfo(a, other)) << c.what;
    }
}

TEST(DriverRecords, StatusBytesKeepTheirChangeBits) {
    auto r = std::make_unique<InputSensorsRecord>();
    InitInputSensorsRecord(r.get());
    // Bit 7 of a status byte says that the value changed and the lower seven bits hold the value,
    // so a status can be at most 127. Setting 5 over a different value stores 0x80 + 5 = 0x85.
    SetInterfaceStatus(*r, 5);
    EXPECT_EQ(r->interfaceStatus, 0x85);
    // The comparison has to leave out bit 7: 0x85 without it is 5, equal to the new value, so
    // nothing changes. Comparing whole bytes would see a change each time, and clearing the bit
    // here would lose a change that nobody has handled yet.
    SetInterfaceStatus(*r, 5); // the same value again keeps the change bit
    EXPECT_EQ(r->interfaceStatus, 0x85);
    r->status2 = 0x83;
    r->sensorsChanged = 0x80;
    // Clearing drops bit 7 and keeps the value: 0x85 becomes 5 and 0x83 becomes 3. The 127 in
    // status3 is 0x7F, which has no change bit, so it stays as it is. In sensorsChanged only the
    // bit was set, so 0 remains.
    ClearSensorChangeFlags(*r);
    EXPECT_EQ(r->interfaceStatus, 5);
    EXPECT_EQ(r->status2, 3);
    EXPECT_EQ(r->status3, 127);
    EXPECT_EQ(r->sensorsChanged, 0);
    SetInterfaceStatus(*r, 5); // unchanged value, cleared bit stays clear
    EXPECT_EQ(r->interfaceStatus, 5);
    // A really different value sets the bit again: 6 over 5 gives 0x80 + 6 = 0x86.
    SetInterfaceStatus(*r, 6);
    EXPECT_EQ(r->interfaceStatus, 0x86);

    SensorInfoRecord e;
    InitSensorInfoRecord(&e);
    e.input.number = 9;
    // The valid indexes are 0 to 19. Outside them SetSensorEntry returns false, so a caller that
    // works out an index must check the result or the entry is lost without notice.
    EXPECT_TRUE(SetSensorEntry(*r, 19, e));
    EXPECT_FALSE(SetSensorEntry(*r, 20, e));
    EXPECT_FALSE(SetSensorEntry(*r, -1, e));
    EXPECT_EQ(GetSensorEntry(*r, 19).input.number, 9);
    // Reading past the end gives an entry with number -1, just like a slot that was never filled,
    // so the answer alone does not tell a bad index from an empty slot.
    EXPECT_EQ(GetSensorEntry(*r, 20).input.number, -1);
}
