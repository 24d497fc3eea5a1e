/*
 * Runs a face's inputs as a group through the virtual Count and InputAt, so a derived face
 * supplies only the storage. Identification reads all sensor codes first and applies them
 * afterwards, either to the inputs or to throwaway copies. Readings come from the shared sampling
 * engine or straight from the inputs; the raw value is stored in the input, which then writes its
 * own record. m_sample is the buffer shared by the two sample-based reads.
 */
#include "drivers/example/CjdInputArray.h"

#include "drivers/example/CjdSampling.h"
#include "drivers/example/CjdxGlobal.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

void CheckCount(std::int32_t count, int limit) {
    // A count equal to the limit passes. The check comes before the loops that index the caller's
    // records with this count.
    if (count < 0 || count > limit)
        throw std::out_of_range("more records asked for than the face has inputs");
}

} // namespace

bool CjdInputArray::Reset() {
    for (int i = 0; i < Count(); ++i) {
        if (CjdxInput* input = InputAt(i)) {
            input->Reset();
            input->SetIndex(i);
        }
    }
    return true;
}

bool CjdInputArray::ReadIdentitiesInto(SensorCode* entries, int n) {
    bool all = true;
    for (int i = 0; i < n; ++i) {
        CjdxInput* input = InputAt(i);
        // A failed input only clears the result; the loop goes on, so the later inputs are still
        // read.
        if (!input || !input->ReadIdentity(entries[i]))
            all = false;
    }
    return all;
}

bool CjdInputArray::ReadIdentities(SensorCode* entries) {
    return ReadIdentitiesInto(entries, Count());
}

bool CjdInputArray::IdentifyAll() {
    // The entries start as empty codes. An input that is null or writes nothing leaves its entry
    // empty, and the base ApplyIdentity refuses that.
    std::vector<SensorCode> entries(static_cast<std::size_t>(Count()));
    const bool read = ReadIdentities(entries.data());
    bool applied = true;
    for (int i = 0; i < Count(); ++i) {
        CjdxInput* input = InputAt(i);
        if (!input || !input->ApplyIdentity(entries[static_cast<std::size_t>(i)]))
            applied = false;
    }
    // An error kSensorInfoCheckPower already recorded is kept instead of being replaced by the
    // more general missing-sensor result.
    if (!applied && (DriverLastResult() & DriverResult::kErrorMask) != DriverError::kSensorInfoCheckPower)
        SetDriverResult(DriverError::kSensorInfoMissing);
    // Set last, after the missing-sensor result. The return value follows the reading alone: a
    // code that was read but not applied still gives true.
    if (!read)
        SetDriverResult(DriverError::kIdentifyError);
    return read;
}

bool CjdInputArray::IdentifyInto(SensorInfoRecord* records, std::int32_t* count) {
    if (!records) {
        if (!count)
            return IdentifyAll();
        *count = Count();
        return true;
    }
    const std::int32_t n = count ? *count : Count();
    CheckCount(n, Count());
    // Sized by Count and not by n, because ReadIdentities fills an entry for each input. With 4
    // inputs and n = 2, four codes are read and two records written.
    std::vector<SensorCode> entries(static_cast<std::size_t>(Count()));
    const bool read = ReadIdentities(entries.data());
    bool applied = true;
    for (int i = 0; i < n; ++i) {
        CjdxInput* input = InputAt(i);
        if (!input) {
            applied = false;
            // A missing input still gets an initialised record, so the caller finds no stale data
            // at its place.
            InitSensorInfoRecord(&records[i]);
            continue;
        }
        // A copy takes the identity, so the inputs keep the sensors the host chose.
        std::unique_ptr<CjdxInput> copy(input->Clone());
        if (!copy->ApplyIdentity(entries[static_cast<std::size_t>(i)]))
            applied = false;
        // Written even when the identity was refused; the record then shows the sensor the copy
        // brought along from the input.
        copy->WriteSensorRecord(records[i]);
    }
    if (!applied && (DriverLastResult() & DriverResult::kErrorMask) != DriverError::kSensorInfoCheckPower)
        SetDriverResult(DriverError::kSensorInfoMissing);
    if (!read)
        SetDriverResult(DriverError::kIdentifyError);
    return read;
}

bool CjdInputArray::ReadNow(InputReading* readings) {
    return IsClockRunning() ? ReadFromCurrentSample(readings) : ReadDirect(readings);
}

bool CjdInputArray::ReadFromCurrentSample(InputReading* readings) {
    const int n = Count();
    SampleEntry* sample = SampleBuffer();
    const bool copied = ReadCurrentSample(sample);
    for (int i = 0; i < n; ++i) {
        CjdxInput* input = InputAt(i);
        if (!input)
            continue;
        // An input not in use keeps its last raw value, but its reading is still written below.
        // ReadDirect, by contrast, leaves the reading of such an input untouched.
        if (input->IsInUse()) {
            // The ring may have fewer channels than the face has inputs. With 2 channels and 4
            // inputs, inputs 2 and 3 get -1 and nothing is read past the buffer.
            const bool have = copied && i < static_cast<int>(m_sample.size());
            input->SetRaw(have ? sample[i].raw : -1);
        }
        input->WriteReading(readings[i]);
    }
    return copied;
}

bool CjdInputArray::ReadDirect(InputReading* readings) {
    bool all = true;
    for (int i = 0; i < Count(); ++i) {
        CjdxInput* input = InputAt(i);
        if (!input || !input->IsInUse())
            continue;
        std::int32_t raw = -1;
        if (!input->ReadSample(raw))
            all = false;
        // Stored after a failure too, so the reading shows what the input produced, or -1 if it
        // left raw alone.
        input->SetRaw(raw);
        input->WriteReading(readings[i]);
    }
    return all;
}

bool CjdInputArray::ForEachSensorRecord(const SensorInfoRecord* records, int count,
                                        bool (CjdxInput::*take)(const SensorInfoRecord&)) {
    if (!records)
        return false;
    // With 5 records and 3 inputs, n is 3 and the last two records are ignored. A count of 0 or
    // less handles none and returns true.
    const int n = count < Count() ? count : Count();
    bool all = true;
    for (int i = 0; i < n; ++i) {
        CjdxInput* input = InputAt(i);
        // The call through the member pointer is still virtual, so a derived input's override
        // runs.
        if (!input || !(input->*take)(records[i]))
            all = false;
    }
    return all;
}

bool CjdInputArray::ApplySensorRecords(const SensorInfoRecord* records, int count) {
    return ForEachSensorRecord(records, count, &CjdxInput::ReadSensorRecord);
}

bool CjdInputArray::UpdateSensorRecords(const SensorInfoRecord* records, int count) {
    return ForEachSensorRecord(records, count, &CjdxInput::ReadSensorRecord2);
}

bool CjdInputArray::GetInputRecords(SensorInfoRecord* records, std::int32_t* count) {
    if (!count)
        return false;
    if (!records) {
        *count = Count();
        return true;
    }
    CheckCount(*count, Count());
    for (int i = 0; i < *count; ++i) {
        if (CjdxInput* input = InputAt(i))
            input->WriteSensorRecord(records[i]);
        else
            InitSensorInfoRecord(&records[i]);
    }
    return true;
}

SampleEntry* CjdInputArray::SampleBuffer() {
    const int channels = GetSampleEngine().ring.channels;
    // The returned pointer holds only until the next resize, so each read has to fetch it again.
    m_sample.resize(channels > 0 ? static_cast<std::size_t>(channels) : 0);
    return m_sample.data();
}

bool CjdInputArray::ReadLogged(InputReading* readings) {
    SampleEntry* sample = SampleBuffer();
    // The sample is taken and the readings are written before suspension is tested, so a call that
    // returns false has still filled the readings of the inputs in use.
    const bool had = PopLoggedSample(sample);
    for (int i = 0; i < Count(); ++i) {
        CjdxInput* input = InputAt(i);
        if (!input || !input->IsInUse())
            continue;
        const bool have = had && i < static_cast<int>(m_sample.size());
        input->SetRaw(have ? sample[i].raw : -1);
        input->WriteReading(readings[i]);
    }
    if (IsSamplingSuspended()) {
        SetDriverResult(DriverError::kLinkLost);
        return false;
    }
    if (!had)
        SetDriverResult(DriverError::kNothingNew);
    return true;
}
