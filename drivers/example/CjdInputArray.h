// A face's inputs as the driver sees them: their sensor records for the host, the sensors
// the host chose, identification of the sensors plugged in, and readings made from samples.
#pragma once

#include "drivers/example/CjdSampling.h"
#include "drivers/example/CjdxInput.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdRoot.h"

#include <cstdint>
#include <vector>

class CjdInputArray : public CjdRoot {
public:
    virtual int Count() const = 0;
    virtual int Count2() const { return Count(); }
    // The input with that index; null outside 0 ... Count - 1.
    virtual CjdxInput* InputAt(int index) = 0;
    virtual CjdxInput* InputAt2(int index) { return InputAt(index); }

    // Every input reset and given its index; true.
    virtual bool Reset();
    // Entry i gets input i's sensor code; true when all were read.
    virtual bool ReadIdentities(SensorCode* entries);
    virtual bool IdentifyAll();
    // Null buffer and count: IdentifyAll; null buffer: the count only, nothing is read;
    // else the identified sensors of the first *count inputs, the inputs left unchanged.
    // A count above Count is refused with std::out_of_range.
    virtual bool IdentifyInto(SensorInfoRecord* records, std::int32_t* count);
    virtual bool IdentifyAll2() { return IdentifyAll(); }
    virtual bool IdentifyInto2(SensorInfoRecord* records, std::int32_t* count) {
        return IdentifyInto(records, count);
    }
    // From the current sample while the clock runs, else from each input directly.
    virtual bool ReadNow(InputReading* readings);
    virtual bool ReadFromCurrentSample(InputReading* readings);
    virtual bool ReadDirect(InputReading* readings);
    virtual bool ApplySensorRecords(const SensorInfoRecord* records, int count);
    virtual bool UpdateSensorRecords(const SensorInfoRecord* records, int count);

    // Null buffer: writes Count; else the records of the first *count inputs (a count
    // above Count is refused with std::out_of_range).
    bool GetInputRecords(SensorInfoRecord* records, std::int32_t* count);
    // The oldest waiting sample into the places of the inputs in use (-1 without one):
    // code 26 and true when none was waiting, code 6 and false while sampling is suspended.
    bool ReadLogged(InputReading* readings);

private:
    // The sample read by ReadLogged and ReadFromCurrentSample, kept from read to read: a
    // recording reads one for every item. Sized to the ring's channels at each read, so a
    // run begun with other inputs still gets all of them.
    SampleEntry* SampleBuffer();
    std::vector<SampleEntry> m_sample;

    // Hands each input the record at its place, as far as both lists reach; true when every
    // input took its record.
    bool ForEachSensorRecord(const SensorInfoRecord* records, int count,
                             bool (CjdxInput::*take)(const SensorInfoRecord&));
    bool ReadIdentitiesInto(SensorCode* entries, int n);
};
