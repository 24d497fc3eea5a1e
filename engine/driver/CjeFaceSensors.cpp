// The face's commands about the inputs' sensors, calibration, automatic identification and
// the lists that the driver offers.
#include "engine/document/settings/CjeGlobal.h"
#include "engine/driver/CjeFace.h"
#include "engine/records/CjdSensor.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {
std::int32_t LastErrorCode() {
    const CjdGlobal* global = CjdGlobal::Get();
    return global ? (global->GetLastResult() & DriverResult::kErrorMask) : 0;
}

// Without a global object this answers false, so ReadInputList then treats a refused second call
// as one that still delivered its records.
bool LastResultFailed() {
    const CjdGlobal* global = CjdGlobal::Get();
    return global && DriverResult::IsFailure(global->GetLastResult());
}

// An array for a count that a driver reported. A count that no interface could have is
// refused as an allocation that cannot be had would be.
template <class T>
bool AllocateFor(std::int32_t count, std::vector<T>& out, T* (*init)(T*)) {
    // The count is checked before the cast and the resize, so a negative one can't turn into a
    // huge size. On refusal the vector is left as it was; the callers turn the false into
    // std::bad_alloc, which lands in their own catch.
    if (count <= 0 || count > CjeFace::kMaxListEntries)
        return false;
    out.resize(static_cast<std::size_t>(count));
    for (T& entry : out) {
        // Clearing comes first, so whatever init doesn't set goes to the driver as zero instead of
        // as leftover bytes.
        std::memset(&entry, 0, sizeof entry);
        init(&entry);
    }
    return true;
}

// How many entries the second call gave back: never more than were allocated.
std::size_t Returned(std::int32_t reported, std::size_t allocated) {
    // With 8 entries allocated, a report of 12 gives 8, 5 gives 5 and -1 gives 0. The sign test
    // has to precede the cast, as a negative count made unsigned would pass the minimum as the
    // full allocation.
    if (reported <= 0)
        return 0;
    return std::min(static_cast<std::size_t>(reported), allocated);
}

// Needs count to be no larger than records.size(); the callers get it from Returned. The list is
// cut or extended to exactly count inputs, and those that were already there are updated in place.
void TakeRecords(CjeInputs& list, const std::vector<SensorInfoRecord>& records, std::size_t count) {
    list.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        list[i].ApplySensorInfo(records[i]);
}

// An empty list gives an empty vector, so the driver is then sent a count of 0.
std::vector<SensorInfoRecord> RecordsOf(const CjeInputs& list) {
    std::vector<SensorInfoRecord> records(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::memset(&records[i], 0, sizeof records[i]);
        list[i].FillSensorInfo(records[i]);
    }
    return records;
}
} // namespace

// Asks the driver twice: with a null array for the count, then with an array of that size for the
// records. A count of 0 is a failure here, unlike in ReadSensorList. The list isn't touched until
// the second call has succeeded, so a driver failure leaves the caller's inputs as they were.
bool CjeFace::ReadInputSensors(CjeInputs& list) {
    bool result = false;
    try {
        std::int32_t count = 0;
        std::vector<SensorInfoRecord> records;
        if (m_driver.ReadInputSensors(nullptr, count) && count != 0) {
            if (!AllocateFor(count, records, &InitSensorInfoRecord))
                throw std::bad_alloc();
            // The driver may change this count during the second call, so it is kept apart from
            // the allocated one and bounded by Returned.
            std::int32_t second = count;
            if (m_driver.ReadInputSensors(records.data(), second)) {
                TakeRecords(list, records, Returned(second, records.size()));
                result = true;
            }
        }
    } catch (...) {
        result = false;
    }
    // The message is held back only when both hold: a start is opening the interface and the
    // command threw. A plain refusal during the start, or a throw at another time, is still
    // reported here.
    if (!result && !(m_quietDriverFailure && LastCallThrew()))
        CjeGlobal::ReportInputsError();
    return result;
}

// Sends the list and then overwrites it with what the driver reports, so the caller's list may
// differ afterwards from what it asked for. True needs both the send and the read to succeed.
bool CjeFace::SendInputSensors(CjeInputs& list) {
    if (m_busy)
        return false;
    bool sent = false;
    try {
        std::vector<SensorInfoRecord> records = RecordsOf(list);
        sent = m_driver.SendInputSensors(records.data(), static_cast<std::int32_t>(records.size()));
        if (!sent)
            CjeGlobal::ReportInterfaceError(LastErrorCode());
    } catch (const std::bad_alloc&) {
        sent = false;
    }
    // Runs even after a failed send, to bring the list back to the driver's own state. Folding it
    // into the return expression would skip it in just that case.
    const bool read = ReadInputSensors(list);
    return sent && read;
}

// Works as SendInputSensors does, with the calibration command and its own message. That message
// also appears when the records couldn't be allocated, a case in which SendInputSensors reports
// nothing itself.
bool CjeFace::SetCalibration(CjeInputs& list) {
    if (m_busy)
        return false;
    bool sent = false;
    try {
        std::vector<SensorInfoRecord> records = RecordsOf(list);
        sent = m_driver.SendCalibrations(records.data(), static_cast<std::int32_t>(records.size()));
    } catch (const std::bad_alloc&) {
        sent = false;
    }
    if (!sent)
        CjeGlobal::ReportCalibrationError();
    const bool read = ReadInputSensors(list);
    return sent && read;
}

bool CjeFace::RescanInputs() {
    if (m_busy)
        return false;
    const bool ok = m_driver.RescanInputs();
    // The last error code is passed on whether or not the rescan succeeded.
    CjeGlobal::ReportInterfaceError(LastErrorCode());
    return ok;
}

// True means only that the face wasn't busy: the results of the rescan and the read are not passed
// on.
bool CjeFace::EnsureInputsRead(bool force) {
    if (m_busy)
        return false;
    if (force || !m_inputsRead) {
        // Set before the driver is asked, so a failed attempt isn't repeated at each call; only
        // force tries again. ReadInputList sets and tests the same flag.
        m_inputsRead = true;
        RescanInputs();
        ReadInputSensors(m_inputs);
    }
    return true;
}

bool CjeFace::ChangeInputSensor(std::uint8_t callerByte, std::int32_t kind) {
    if (m_busy || !m_context.dialogs)
        return false;
    CjeGlobal::NoteUserCommand();
    // The dialog edits a copy: the face's list changes only once the documents agreed to
    // lose their data, so a refusal leaves the face and the driver in step.
    CjeInputs edited = m_inputs;
    InputSensorsRequest request;
    request.caller = callerByte;
    request.kind = kind;
    request.inputs = &edited;
    request.face = this;
    // The order matters: a cancelled dialog ends here without the data-loss question being asked.
    if (!m_context.dialogs->RunInputs(request) || !ConfirmDataLoss())
        return false;
    m_inputs = edited;
    // This reads the driver's inputs back into m_inputs, so it has to come before the notice for
    // the documents to find the final list.
    SendInputSensors(m_inputs);
    if (m_context.app)
        m_context.app->NotifyAllDocsInputs();
    return true;
}

void CjeFace::Calibrate() {
    if (m_busy || !m_context.dialogs)
        return;
    CjeGlobal::NoteUserCommand();
    // The dialog gives its calibrations to the inputs on OK; when the documents may not lose
    // their data the inputs take their old ones back, so that the face and the driver agree.
    const CjeInputs before = m_inputs;
    CalibrationRequest request;
    request.face = this;
    request.mode = 1;
    if (!m_context.dialogs->RunCalibration(request))
        return;
    if (!ConfirmDataLoss()) {
        m_inputs = before;
        return;
    }
    // As in ChangeInputSensor, the send and the read-back come before the documents are told.
    SetCalibration(m_inputs);
    if (m_context.app)
        m_context.app->NotifyAllDocsCalibration();
}

bool CjeFace::ReadInputList(std::int32_t kind, CjeInputs& list, bool force) {
    if (m_busy || kind < 0 || kind > 2)
        return false;
    // True here means that the inputs were read earlier; the caller's list is not filled. A caller
    // that needs its list filled must pass force.
    if (!force && m_inputsRead)
        return true;
    m_inputsRead = true;
    bool result = false;
    try {
        std::int32_t count = 0;
        std::vector<SensorInfoRecord> records;
        if (m_driver.InputList(kind, nullptr, count) && count != 0) {
            if (!AllocateFor(count, records, &InitSensorInfoRecord))
                throw std::bad_alloc();
            std::int32_t second = count;
            // A refusal without the failure bit still delivered the records.
            if (m_driver.InputList(kind, records.data(), second) || !LastResultFailed()) {
                TakeRecords(list, records, Returned(second, records.size()));
                result = true;
            }
        }
    } catch (...) {
        result = false;
    }
    CjeGlobal::ReportInterfaceError(LastErrorCode());
    return result;
}

// Failures differ in what they leave behind: when the count can't be had the list is emptied, but
// when the second call is refused the old entries stay. There is no busy check, so it also runs
// during a recording.
bool CjeFace::ReadSensorList(std::int32_t kind, CjdSenList& list, std::int32_t input) {
    if (kind < 0 || kind > 2)
        return false;
    std::int32_t count = 0;
    if (!m_driver.SensorList(kind, nullptr, count, input)) {
        list.clear();
        CjeGlobal::ReportSensorListError();
        return false;
    }
    // An empty sensor list is a valid answer, so it succeeds without a message.
    if (count == 0) {
        list.clear();
        return true;
    }
    bool result = false;
    try {
        std::vector<SensorBlock> blocks;
        if (!AllocateFor(count, blocks, &InitSensorInfo))
            throw std::bad_alloc();
        std::int32_t second = count;
        if (m_driver.SensorList(kind, blocks.data(), second, input)) {
            const std::size_t n = Returned(second, blocks.size());
            list.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                list[i].SetBlock(blocks[i]);
            result = true;
        }
    } catch (...) {
        result = false;
    }
    if (!result)
        CjeGlobal::ReportSensorListError();
    return result;
}

// Lets the driver complete a copy of the input's sensor block and takes the six numbers from it;
// the input itself stays unchanged.
bool CjeFace::ReadDefaultCalibration(const CjdInput& input, double out[6]) {
    SensorBlock block;
    std::memset(&block, 0, sizeof block);
    input.GetSensorBlock(block);
    const bool ok = m_driver.CompleteSensor(block, input.GetNumber());
    // The caller depends on this order. The numbers are copied out even when the command failed,
    // so only a true result says that the driver completed them.
    const double numbers[6] = {block.sig1,  block.axis1,    block.sig0,
                               block.axis0, block.rangeMax, block.rangeMin};
    std::copy(numbers, numbers + 6, out);
    return ok;
}

bool CjeFace::IdentifyInputSensor(InputIdentifyRecord& record) {
    return m_driver.IdentifyInput(record);
}

// More than a query: when it refuses, it rewrites the status and resets the entries in
// m_inputSensors, so whoever reads that record sees why nothing is identified. The None interface
// (7) is refused even while connected.
bool CjeFace::CanAutoIdentify() {
    if (!m_busy && m_connected && m_spec.m_faceInfo.interfaceId != 7)
        return true;
    // Busy takes precedence: a busy face gives 2 even if it isn't connected, and the other
    // refusals give 1.
    SetInterfaceStatus(m_inputSensors, m_busy ? 2 : 1);
    InitSensorStatus(&m_inputSensors);
    // One call clears sensorsChanged, counted as one byte, and padding1 with it, so it depends on
    // the two lying next to each other in the record.
    std::memset(&m_inputSensors.sensorsChanged, 0, 1 + sizeof m_inputSensors.padding1);
    ResetSensorEntries(m_inputSensors);
    return false;
}

bool CjeFace::StartAutoIdentify(std::uint8_t mode) {
    // The mode travels in the record that the stop and poll commands pass as well.
    m_inputSensors.mode = mode;
    if (!CanAutoIdentify())
        return false;
    return m_driver.AutoIdentify(DriverCommand::kAutoIdentifyStart, m_inputSensors);
}

bool CjeFace::StopAutoIdentify() {
    if (!CanAutoIdentify())
        return false;
    return m_driver.AutoIdentify(DriverCommand::kAutoIdentifyEnd, m_inputSensors);
}

bool CjeFace::PollAutoIdentify() {
    if (!CanAutoIdentify())
        return false;
    return m_driver.AutoIdentify(DriverCommand::kAutoIdentifyPoll, m_inputSensors);
}

bool CjeFace::ApplyIdentifiedSensors() {
    if (m_busy || !ConfirmDataLoss())
        return false;
    // The mark is up for this one poll only, so the regular polls of PollAutoIdentify don't carry
    // it.
    m_inputSensors.applying = 1;
    m_driver.AutoIdentify(DriverCommand::kAutoIdentifyPoll, m_inputSensors);
    m_inputSensors.applying = 0;
    // The driver fills in this count, so it is held to the record's entries: -3 becomes 0, which
    // empties the inputs, and a count above kEntries becomes kEntries.
    const std::int32_t count = std::clamp(m_inputSensors.count, 0, InputSensorsRecord::kEntries);
    m_inputs.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        m_inputs[static_cast<std::size_t>(i)].ApplySensorInfo(GetSensorEntry(m_inputSensors, i));
    if (m_context.app)
        m_context.app->NotifyAllDocsInputs();
    return true;
}

// Takes the driver's list if it can and the standard file otherwise. The result is true in each
// case; a failure shows only in the message and in what the list holds.
bool CjeFace::ReadTimespanList(CjdTimespanList& list) {
    list.clear();
    bool driverOk = true;
    bool loaded = false;
    std::int32_t count = 0;
    if (!m_driver.IsLoaded()) {
        // No interface is open: there is no driver list to miss (why the interface is not
        // open was told when it failed), so the standard list serves without a word.
        loaded = list.LoadFromFile(IDS_DRV_TIMESPAN_FILE);
    } else if (!m_driver.ListTimespans(nullptr, count)) {
        driverOk = false;
        // A driver that answers with no timespans hasn't failed, so driverOk stays true and the
        // standard list is used without the fallback notice.
        loaded = list.LoadFromFile(IDS_DRV_TIMESPAN_FILE);
    } else if (count == 0) {
        loaded = list.LoadFromFile(IDS_DRV_TIMESPAN_FILE);
    } else {
        try {
            std::vector<TimespanBlock> blocks;
            if (!AllocateFor(count, blocks, &InitTimespanBlock))
                throw std::bad_alloc();
            list.reserve(blocks.size());
            std::int32_t second = count;
            if (m_driver.ListTimespans(blocks.data(), second)) {
                const std::size_t n = Returned(second, blocks.size());
                for (std::size_t i = 0; i < n; ++i)
                    list.push_back(CjdTimespan(blocks[i]));
                loaded = true;
            } else {
                driverOk = false;
            }
        } catch (...) {
            // Some entries may already have been added when the exception came; they are dropped
            // before the standard list is loaded.
            list.clear();
            driverOk = false;
        }
        if (!loaded)
            loaded = list.LoadFromFile(IDS_DRV_TIMESPAN_FILE);
    }
    const CjdTimespan standard;
    const CjdTimespan& defaults = m_context.defaultTimespan ? *m_context.defaultTimespan : standard;
    // Both no-limit settings are overwritten in the whole list, whether it came from the driver or
    // from the file.
    list.SetNoLimitAll(defaults.m_block.noLimit);
    list.SetNoLimitItemsAll(defaults.m_block.noLimitItems);
    // The worse case is tested first: if the file failed too, only the list error is shown, not
    // the fallback notice as well.
    if (!loaded)
        CjeGlobal::ReportTimespanListError();
    else if (!driverOk)
        CjeGlobal::ReportTimespanListFallback();
    return true;
}

void CjeFace::SelectOnly(int first, int second) {
    const int count = static_cast<int>(m_inputs.size());
    for (CjeInput& input : m_inputs)
        input.SetSelected(false);
    // An index outside the list is skipped, so -1 can stand for no input, and the same index given
    // twice selects one input.
    for (int index : {first, second})
        if (index >= 0 && index < count)
            m_inputs[static_cast<std::size_t>(index)].SetSelected(true);
}

// The selection is narrowed to the two inputs only while the documents are told, then set back to
// that of scopeInputs before the sensors are sent. The result is true even if the send failed.
bool CjeFace::SetScopeInputSensors(const CjeInputs& scopeInputs, int first, int second) {
    m_inputs.resize(scopeInputs.size());
    for (std::size_t i = 0; i < scopeInputs.size(); ++i)
        m_inputs[i].CopyFrom(scopeInputs[i]);
    SelectOnly(first, second);
    if (m_context.app)
        m_context.app->NotifyAllDocsInputs();
    // Both sizes are tested, so the loop doesn't rely on m_inputs having kept its length through
    // the notice.
    for (std::size_t i = 0; i < m_inputs.size() && i < scopeInputs.size(); ++i)
        m_inputs[i].SetSelected(scopeInputs[i].IsSelected());
    SendInputSensors(m_inputs);
    return true;
}

// Tells the documents with only these inputs selected, then restores the earlier selection. Just
// the selection is restored, and nothing is sent to the driver.
bool CjeFace::MarkScopeInputs(int first, int second) {
    const CjeInputs saved = m_inputs;
    SelectOnly(first, second);
    if (m_context.app)
        m_context.app->NotifyAllDocsInputs();
    for (std::size_t i = 0; i < m_inputs.size() && i < saved.size(); ++i)
        m_inputs[i].SetSelected(saved[i].IsSelected());
    return true;
}
