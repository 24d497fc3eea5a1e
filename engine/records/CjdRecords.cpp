/*
 * Puts the plain data records into their starting state and holds the small operations on them.
 * The larger initialisers are built from the smaller ones and return the pointer they were given;
 * they assign fields and free nothing. In an InputSensorsRecord the interface status keeps its
 * value in the low seven bits and a change mark in the top bit, which SetInterfaceStatus sets and
 * ClearSensorChangeFlags removes. Its sensor entries are read and written by byte copies.
 */
#include "engine/records/CjdRecords.h"

#include "core/CxxGlobal.h"
#include "resources/resource.h"

FaceInfoRecord* InitFaceInfoRecord(FaceInfoRecord* r) {
    r->reserved = 0;
    r->interfaceId = 7;
    r->version = 0;
    r->portKind = 0;
    r->inputCount = 0;
    r->capabilities = 0;
    r->fastestInterval = 0;
    SetRecordText(r->name, u"");
    SetRecordText(r->picturePath, u"");
    r->scopeMaxDuration = 50000000;
    r->scopeMinDuration = 5000;
    r->scopeDurationStep = 5000;
    r->scopeOptions = 0;
    return r;
}

PortRecord* InitPortRecord(PortRecord* r) {
    SetRecordText(r->name, u"");
    r->kind = 0;
    r->number = 0;
    r->present = 1;
    return r;
}

SensorBlock* InitSensorInfo(SensorBlock* b) {
    // Before the global object is started the message table may not be reachable (a driver
    // library builds records while it loads), so the texts stay empty.
    const CxxGlobal* global = CxxGlobal::Get();
    // The texts depend on when this runs, so a block made before the start can differ from a later
    // one when SameSensorInfo compares them.
    if (global && global->m_started) {
        const CxxTString name = CxxMessages().GetText(IDS_DRV_SENSOR);
        const CxxTString unit = CxxMessages().GetText(IDS_DRV_PERCENT);
        SetRecordText(b->name, name);
        SetRecordText(b->classKeyword, name);
        SetRecordText(b->unit, unit);
    } else {
        SetRecordText(b->name, u"");
        SetRecordText(b->classKeyword, u"");
        SetRecordText(b->unit, u"");
    }
    b->code1 = b->code3 = b->code2 = 0;
    b->linear = 1;
    InitScaleRecord(b);
    b->extra = 1;
    b->tag = kSensorBlockTag;
    SetRecordText(b->label, u"");
    b->option1 = b->option2 = b->option3 = 1;
    return b;
}

InputReading* InitInputReading(InputReading* r) {
    r->raw = -1;
    r->fraction = kMissingValue;
    r->value = kMissingValue;
    return r;
}

InputRecord* InitInputRecord(InputRecord* r) {
    r->selected = 0;
    r->number = -1;
    InitInputReading(&r->reading);
    return r;
}

SensorInfoRecord* InitSensorInfoRecord(SensorInfoRecord* r) {
    InitSensorInfo(&r->sensor);
    InitInputRecord(&r->input);
    return r;
}

InputSensorsRecord* InitSensorStatus(InputSensorsRecord* r) {
    // 127 fills the low seven bits and leaves the top one, which ClearSensorChangeFlags clears, at
    // 0.
    r->status2 = 127;
    r->status3 = 127;
    return r;
}

InputSensorsRecord* InitInputSensorsRecord(InputSensorsRecord* r) {
    r->mode = 0;
    r->interfaceStatus = 0;
    InitSensorStatus(r);
    // Also sets sensorsChanged and count, so they are not set here.
    ResetSensorEntries(*r);
    r->applying = 0;
    return r;
}

SensorBlock* InitScaleRecord(SensorBlock* b) {
    b->sig1 = 100;
    b->axis1 = 100;
    b->sig0 = 0;
    b->axis0 = 0;
    b->rangeMax = 100;
    b->rangeMin = 0;
    return b;
}

void ClearTriple(std::int32_t* codes) {
    codes[0] = codes[1] = codes[2] = 0;
}

TimespanBlock* InitTimespanBlock(TimespanBlock* b) {
    // The numbers depend on each other: 60000 / 100 + 1 = 601 items, counting both ends, and 60000
    // / 1000 is the axis end of 60.0. Changing one means changing the others.
    b->itemUnit = -1000;
    b->itemPeriod = 100;
    b->duration = 60000;
    b->items = 601;
    b->axisUnit = 1;
    b->axisMax = 60.0;
    b->noLimit = 0;
    b->noLimitItems = 601;
    return b;
}

StartBlock* InitStartBlock(StartBlock* b) {
    b->enabled = 0;
    b->mode = 0;
    b->input = 0;
    b->threshold = 0;
    b->delayHours = b->delayMinutes = 0;
    b->clockHours = b->clockMinutes = 0;
    return b;
}

ConditionBlock* InitConditionBlock(ConditionBlock* b, std::int32_t input) {
    b->input = input;
    b->type = 0;
    b->level = 0;
    b->reference = kMissingValue;
    b->met = 0;
    return b;
}

ControlBlock* InitControlBlock(ControlBlock* b) {
    b->enabled = 0;
    b->outputOn = 1;
    b->seconds = 5.0;
    b->combine = 0;
    InitConditionBlock(&b->condition1, 0);
    InitConditionBlock(&b->condition2, 1);
    return b;
}

LoggingRegimeRecord* InitLoggingRegime(LoggingRegimeRecord* r) {
    InitStartBlock(&r->start);
    InitTimespanBlock(&r->timespan);
    InitControlBlock(&r->control);
    r->cursorMode = 4;
    r->cursorFactor = 1.0;
    return r;
}

RemoteRegimeRecord* InitRemoteRegimeRecord(RemoteRegimeRecord* r) {
    InitLoggingRegime(&r->regime);
    SetRecordText(r->buttonStartText, u"");
    SetRecordText(r->conditionStartText, u"");
    return r;
}

ScopeSetupRecord* InitScopeTrigger(ScopeSetupRecord* r) {
    r->triggerMode = 0;
    r->triggerInput = 0;
    r->triggerLevel = 50.0;
    r->triggerDelay = 0;
    return r;
}

ScopeSetupRecord* InitSignalGenerator(ScopeSetupRecord* r) {
    r->generatorOn = 0;
    r->generatorKind = 1; // sine
    // Period and frequency state the same thing twice, 1000 / 440 being about 2.27, and must be
    // changed together. The wave limits likewise match offset and amplitude: 0 + 1 and 0 - 1.
    r->periodMs = 1000.0 / 440.0;
    r->frequency = 440.0;
    r->phase = 0.0;
    r->amplitude = 1.0;
    r->offset = 0.0;
    r->waveMax = 1.0;
    r->waveMin = -1.0;
    r->volume = 50;
    r->soundOn = 0;
    r->inputNumber1 = 0;
    r->inputNumber2 = 1;
    return r;
}

ScopeSetupRecord* InitScopeSetupRecord(ScopeSetupRecord* r) {
    InitTimespanBlock(&r->timespan);
    InitScopeTrigger(r);
    // Both sensor records begin with input number -1; the default choice of inputs 0 and 1 is in
    // inputNumber1 and inputNumber2, set by InitSignalGenerator.
    InitSensorInfoRecord(&r->input1);
    InitSensorInfoRecord(&r->input2);
    InitSignalGenerator(r);
    return r;
}

FaceSessionRecord* ClearSessionWords(FaceSessionRecord* r) {
    r->timerBits = 0;
    r->timerDelta = 0;
    return r;
}

FaceSessionRecord* InitFaceSessionRecord(FaceSessionRecord* r) {
    InitLoggingRegime(&r->regime);
    r->readingCount = 0;
    r->padding1 = 0;
    r->state = 0;
    r->reserved = 0;
    // The pointer is overwritten, not freed, so a buffer the record still owns must be released
    // before this call.
    r->readingBuffer = nullptr;
    r->reservedValue = kMissingValue;
    ClearSessionWords(r);
    r->timerFailed = 0;
    r->streaming = 0;
    InitScopeSetupRecord(&r->scope);
    return r;
}

IdentifyScanRecord* InitIdentifyScanRecord(IdentifyScanRecord* r) {
    r->findAll = 0;
    r->pass = 0;
    r->foundCount = 0;
    for (int i = 0; i < IdentifyScanRecord::kSlots; ++i) {
        InitFaceInfoRecord(&r->found[i]);
        InitPortRecord(&r->foundPorts[i]);
        InitPortRecord(&r->ports[i]);
        // Each slot starts out taken, with the value MarkPortTaken writes, so its flag must be
        // cleared before the slot counts as open.
        r->taken[i] = 1;
    }
    return r;
}

ScopeFrameRecord* InitScopeFrame(ScopeFrameRecord* r) {
    r->timeStep = 0;
    r->timeUnit = -1000000;
    r->inputCount = 0;
    r->firstIndex = 0;
    r->count = 0;
    r->sweepLength = 1001;
    return r;
}

bool SameSensorInfo(const SensorInfoRecord& a, const SensorInfoRecord& b) {
    const SensorBlock& x = a.sensor;
    const SensorBlock& y = b.sensor;
    // Compared field by field, since padding bytes may differ between records that are otherwise
    // equal. The reading, the tag and the three options are left out, so records that differ only
    // in a new reading count as the same.
    return RecordText(x.label) == RecordText(y.label) && RecordText(x.name) == RecordText(y.name) &&
           RecordText(x.unit) == RecordText(y.unit) &&
           RecordText(x.classKeyword) == RecordText(y.classKeyword) && x.code1 == y.code1 &&
           x.code3 == y.code3 && x.code2 == y.code2 && x.linear == y.linear && x.sig1 == y.sig1 &&
           x.axis1 == y.axis1 && x.sig0 == y.sig0 && x.axis0 == y.axis0 && x.rangeMax == y.rangeMax &&
           x.rangeMin == y.rangeMin && x.extra == y.extra && a.input.selected == b.input.selected &&
           a.input.number == b.input.number;
}

void ClearSensorChangeFlags(InputSensorsRecord& r) {
    r.interfaceStatus &= 0x7f;
    r.status2 &= 0x7f;
    r.status3 &= 0x7f;
    r.sensorsChanged &= 0x7f;
}

void SetInterfaceStatus(InputSensorsRecord& r, std::uint8_t value) {
    // A repeated value leaves the mark as it is, so a change not yet handled stays marked. From 3,
    // setting 5 stores 0x85, and setting 5 again changes nothing. The value must lie in 0 to 127,
    // since the top bit is the mark.
    if ((r.interfaceStatus & 0x7f) == value)
        return;
    r.interfaceStatus = static_cast<std::uint8_t>(value | 0x80);
}

void ResetSensorEntries(InputSensorsRecord& r) {
    r.sensorsChanged = 0;
    r.count = 4;
    SensorInfoRecord entry;
    InitSensorInfoRecord(&entry);
    for (auto& slot : r.entries)
        std::memcpy(slot, &entry, sizeof entry);
}

SensorInfoRecord GetSensorEntry(const InputSensorsRecord& r, int index) {
    SensorInfoRecord entry;
    // The limit is the number of slots, not the record's count, so an entry past the count can be
    // read. A bad index gives a default entry, which the caller cannot tell from a slot that was
    // just reset.
    if (index < 0 || index >= InputSensorsRecord::kEntries)
        return *InitSensorInfoRecord(&entry);
    std::memcpy(&entry, r.entries[index], sizeof entry);
    return entry;
}

bool SetSensorEntry(InputSensorsRecord& r, int index, const SensorInfoRecord& entry) {
    if (index < 0 || index >= InputSensorsRecord::kEntries)
        return false;
    std::memcpy(r.entries[index], &entry, sizeof entry);
    return true;
}

void MarkPortTaken(IdentifyScanRecord& scan, const PortRecord& port) {
    const CxxTString name(RecordText(port.name));
    for (int i = 0; i < IdentifyScanRecord::kSlots; ++i) {
        const PortRecord& p = scan.ports[i];
        // Case is ignored in the name here, unlike in CjdPortVector::FindPort, and the loop goes
        // on after a match so that duplicate slots are marked too.
        if (p.kind == port.kind && p.number == port.number && name.EqualsNoCase(RecordText(p.name)))
            scan.taken[i] = 1;
    }
}
