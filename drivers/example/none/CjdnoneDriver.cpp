#include "drivers/example/none/CjdnoneDriver.h"

#include "core/CxxSID.h"
#include "core/CxxTextFile.h"
#include "drivers/example/CjdLink.h"
#include "drivers/example/CjdSampling.h"
#include "drivers/example/CjdxGlobal.h"
#include "drivers/example/none/CjdSensorInfo.h"
#include "drivers/example/none/CnoneData.h"
#include "platform/system/CaseFold.h"
#include "platform/system/Utf.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr UINT kNameText = 16106;       // "None"
constexpr UINT kDataFolderText = 16109; // "Data"
constexpr UINT kListText = 16110;       // "DATA.CSV"
constexpr UINT kPictureText = 19200;    // "NONE.PNG"
constexpr UINT kInputsText = 16111;     // "INPUTS.CSV"

// A port name holds 79 characters.
constexpr std::size_t kMaxExampleName = 79;

CxxTString Text(UINT id) {
    return CjdxGlobal::Get().GetText(id);
}

CxxFileSpec DataFile(UINT id) {
    const CjdxGlobal& global = CjdxGlobal::Get();
    return CxxFileSpec(global.ResolveDataFile(global.GetText(id)));
}

// "DATA.CSV" when it reads as a table of two columns with at least one row.
bool ReadExampleList(CxxSID& list) {
    return list.ReadCsvFile(DataFile(kListText)) && list.GetColumnCount() == 2 && list.GetRowCount() >= 1;
}

CxxTString ListText(const CxxSID& list, int column, int row) {
    return list.m_columns[static_cast<std::size_t>(column)].m_values[static_cast<std::size_t>(row)];
}

// Relative paths compare without regard to case or to the kind of separator.
bool SameExamplePath(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    CxxTString x(a);
    CxxTString y(b);
    std::replace(x.begin(), x.end(), u'/', u'\\');
    std::replace(y.begin(), y.end(), u'/', u'\\');
    return x.EqualsNoCase(y);
}

// The sensor names "INPUTS.CSV" gives the columns of a recording: its lines hold the
// recording's path under "Data" and then one name of "sensors.csv" per column. False when the
// table is missing or does not name the recording.
bool ReadRecordingSensors(std::u16string_view relative, std::vector<CxxTString>& names) {
    CxxTStringStream text;
    if (!ReadTextFileUtf8(text, DataFile(kInputsText)))
        return false;
    CxxTString line;
    CxxTString field;
    while (ReadWideLine(text, line)) {
        if (!line.GetTrimmedField(field, u',', 0) || !SameExamplePath(field, relative))
            continue;
        names.clear();
        for (int i = 1; line.GetTrimmedField(field, u',', i); ++i)
            names.push_back(field);
        return true;
    }
    return false;
}

// The definition of that name (without regard to case), or none.
const CjdSensor* FindSensorNamed(const CxxTString& name) {
    CjdSensorInfo& definitions = SensorDefinitions();
    definitions.Load(false);
    if (const CjdSenList* list = definitions.GetList())
        for (const CjdSensor& sensor : *list)
            if (!name.empty() && sensor.GetName().EqualsNoCase(name))
                return &sensor;
    return nullptr;
}

CjdnoneFace* g_samplingFace = nullptr;

bool NoneSampleCallback() {
    CjdnoneFace* face = g_samplingFace;
    if (!face)
        return true;
    const int n = ClampToFreeSlots(DueSampleCount());
    CjdInputArray* inputs = face->GetInputs();
    for (int made = 0; made < n; ++made) {
        for (int k = 0; k < inputs->Count(); ++k) {
            CjdxInput* input = inputs->InputAt(k);
            std::int32_t raw = -1;
            if (!input || !input->ReadSample(raw)) {
                SuspendSampling();
                return true;
            }
            if (input->IsInUse())
                SetCurrentRaw(k, raw);
        }
        TickSample();
    }
    return true;
}

bool NoOutputWork() {
    return true;
}

} // namespace

// --- sensor ------------------------------------------------------------------------------------

CjdnoneSensor::CjdnoneSensor() {
    SensorDefinitions().Retain();
    m_fullScale = kRawResolution;
}

CjdnoneSensor::CjdnoneSensor(const CjdnoneSensor& other) : CjdSensor(other) {
    SensorDefinitions().Retain();
    m_fullScale = kRawResolution;
}

CjdnoneSensor& CjdnoneSensor::operator=(const CjdnoneSensor& other) {
    CjdSensor::operator=(other);
    m_fullScale = kRawResolution;
    return *this;
}

CjdnoneSensor::~CjdnoneSensor() {
    SensorDefinitions().Release();
}

void CjdnoneSensor::Assign(const CjdSensor& other) {
    CjdSensor::Assign(other);
    m_fullScale = kRawResolution;
}

void CjdnoneSensor::Reset() {
    CjdSensor::Reset();
    m_fullScale = kRawResolution;
}

bool CjdnoneSensor::IdentifyFromCode() {
    SensorCode code;
    GetCode(code);
    const bool matched = SensorDefinitions().FindAndApply(*this, code);
    m_fullScale = kRawResolution;
    return matched;
}

// --- inputs ------------------------------------------------------------------------------------

bool CjdnoneInput::ReadSample(std::int32_t& raw) {
    raw = m_noneSensor.RawOfValue(ExampleData().NextValue(GetIndex()));
    return true;
}

bool CjdnoneInput::ReadIdentity(SensorCode& code) {
    m_noneSensor.GetCode(code);
    return true;
}

bool CjdnoneInput::ApplyIdentity(const SensorCode& code) {
    // An input that was never given a sensor reports the empty code: there is nothing to
    // look up and nothing wrong, so it keeps the sensor it has.
    const bool empty = code.code1 == 0 && code.code2 == 0 && code.code3 == 0;
    const bool applied = empty || CjdxInput::ApplyIdentity(code);
    if (applied && !empty)
        m_noneSensor.IdentifyFromCode();
    SetInUse(GetIndex() < 2);
    return applied;
}

CjdxInput* CjdnoneInput::Clone() const {
    return new CjdnoneInput(*this);
}

CjdxInput* CjdnoneInputArray::InputAt(int index) {
    if (index < 0 || index >= kSlots)
        return nullptr;
    return &inputs[static_cast<std::size_t>(index)];
}

bool CjdnoneInputArray::Reset() {
    CjdInputArray::Reset();
    inputs[0].SetInUse(true);
    inputs[1].SetInUse(true);
    return true;
}

// --- face --------------------------------------------------------------------------------------

void FillNoneFaceDescription(FaceInfoRecord* info) {
    if (!info)
        return;
    InitFaceInfoRecord(info);
    info->interfaceId = 7;
    info->version = 0;
    SetRecordText(info->name, Text(kNameText));
    info->inputCount = 8;
    const CjdxGlobal& global = CjdxGlobal::Get();
    SetRecordText(info->picturePath, global.ResolveDataFile(global.GetText(kPictureText)));
}

bool CjdnoneFace::Describe(FaceInfoRecord* info) {
    FillNoneFaceDescription(info);
    return info != nullptr;
}

bool CjdnoneFace::GetSensorInfo(void* buffer, std::int32_t* count) {
    return SensorDefinitions().GetSensors(buffer, count);
}

bool CjdnoneFace::IdentifySensor(void* sensor) {
    return SensorDefinitions().Identify(sensor);
}

bool CjdnoneFace::SelectPort(const PortRecord* port) {
    return SelectExample(port);
}

bool CjdnoneFace::SelectExample(const PortRecord* record) {
    if (record)
        port.m_record = *record;
    const CxxTString wanted(RecordText(port.m_record.name));
    const std::vector<ExampleFile> files = ListExampleFiles();

    // Which file: by the list's display names when there is a list, else by the files'
    // own relative paths. A name that finds nothing plays the first file.
    std::size_t index = 0;
    CxxSID list;
    if (ReadExampleList(list)) {
        CxxTString fileName;
        const int rows = list.GetRowCount();
        for (int k = 0; k < rows; ++k) {
            // Port names hold 79 characters, so a longer display name is compared as offered.
            const CxxTString shown(ListText(list, 0, k).substr(0, kMaxExampleName));
            fileName = ListText(list, 0, k);
            if (shown.EqualsNoCase(wanted)) {
                fileName = ListText(list, 1, k);
                break;
            }
        }
        for (std::size_t i = 0; i < files.size(); ++i)
            if (SameExamplePath(files[i].relative, fileName)) {
                index = i;
                break;
            }
    } else {
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i].relative == wanted)
                index = i;
    }

    CnoneData& data = ExampleData();
    // Without any example file nothing may stay chosen from an earlier port.
    data.file = index < files.size() ? files[index].file : CxxFileSpec();
    if (index < files.size())
        GiveInputsTheRecordingsSensors(files[index].relative);
    if (data.Load()) {
        channelCount = data.GetColumnCount();
        data.Clear();
    }
    return true;
}

void CjdnoneFace::GiveInputsTheRecordingsSensors(std::u16string_view relative) {
    std::vector<CxxTString> names;
    if (!ReadRecordingSensors(relative, names))
        return;
    for (std::size_t k = 0; k < m_inputs.inputs.size(); ++k) {
        CjdnoneSensor& sensor = m_inputs.inputs[k].m_noneSensor;
        if (const CjdSensor* made = k < names.size() ? FindSensorNamed(names[k]) : nullptr)
            sensor.Assign(*made);
        else
            sensor.Reset();
    }
}

bool CjdnoneFace::Connect() {
    CnoneData& data = ExampleData();
    if (!data.Load()) {
        Disconnect();
        SetDriverResult(DriverError::kLinkFailed);
        return false;
    }
    channelCount = data.GetColumnCount();
    batteryLevel = -1.0f;
    state = kConnected;
    // Good: the base never asks about a battery the example has not got.
    batteryStatus = 5;
    return true;
}

void CjdnoneFace::ReleaseLink() {
    ExampleData().Clear();
}

bool CjdnoneFace::PauseSampling() {
    StopSampling();
    return true;
}

bool CjdnoneFace::EndSampling() {
    StopSampling();
    return true;
}

bool CjdnoneFace::SetOutput(int level) {
    if (IsClockRunning())
        QueueOutputByte(level != 0 ? 1 : 0);
    return true;
}

bool CjdnoneFace::BeginSampling(int period, int unit, bool control) {
    return StartSampling(period, unit, control);
}

bool CjdnoneFace::StartSampling(int period, int unit, bool) {
    if (!AllocateSampleRing(m_inputs.Count(), 1001)) {
        SetDriverResult(DriverError::kOutOfMemory);
        return false;
    }
    g_samplingFace = this;
    SampleEngine& engine = GetSampleEngine();
    engine.sampleCallback = &NoneSampleCallback;
    engine.outputCallback = &NoOutputWork;
    StartClock(period, unit);
    return true;
}

void CjdnoneFace::StopSampling() {
    StopClock();
    // A run suspended by a failed read may have left bytes on the way.
    if (!WaitAndDrain(this, 1000))
        LinkPurge(3, 50, 3000);
}

// --- driver ------------------------------------------------------------------------------------

CjdnoneDriver::CjdnoneDriver() {
    // The library's own texts answer before the base's; set before start-up reads them.
    CjdxGlobal::Get().SetResources(KrevaneResources());
    // Made now, so that the table outlives the driver whose face clears it.
    ExampleData();
}

CjdnoneDriver::~CjdnoneDriver() {
    SensorDefinitions().Unload();
    if (g_samplingFace == &m_face)
        g_samplingFace = nullptr;
}

bool CjdnoneDriver::Init() {
    CjdxDriver::Init();
    m_face.ResetInputs();
    return true;
}

bool CjdnoneDriver::GetFaceInfo(FaceInfoRecord* info, int type) {
    if (type == 0) {
        FillNoneFaceDescription(info);
        return info != nullptr;
    }
    return CjdxDriver::GetFaceInfo(info, type);
}

bool CjdnoneDriver::GetPort(const FaceInfoRecord* info, PortRecord* port, int index) {
    return GetExampleName(info, port, index);
}

bool CjdnoneDriver::GetExampleName(const FaceInfoRecord*, PortRecord* port, int index) {
    if (!port || index < 0)
        return false;
    CxxSID list;
    if (ReadExampleList(list)) {
        if (index >= list.GetRowCount())
            return false;
        SetRecordText(port->name, ListText(list, 0, index));
        return true;
    }
    const std::vector<ExampleFile> files = ListExampleFiles();
    if (static_cast<std::size_t>(index) >= files.size())
        return false;
    SetRecordText(port->name, files[static_cast<std::size_t>(index)].relative);
    return true;
}

bool CjdnoneDriver::OpenFace(FaceInfoRecord* info, PortRecord* port) {
    if (m_openFace)
        m_openFace->CloseHook();
    SetOpenFace(&m_face);
    m_face.SelectExample(port);
    FillNoneFaceDescription(info);
    return true;
}

// --- example files -----------------------------------------------------------------------------

std::vector<ExampleFile> ListExampleFiles() {
    namespace fs = std::filesystem;
    std::vector<ExampleFile> files;
    const CxxFileSpec folder = DataFile(kDataFolderText);
    const fs::path root(folder.GetNativePath());
    std::error_code error;
    if (!fs::is_directory(root, error))
        return files;
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        std::error_code statError;
        if (entry.is_symlink(statError) && entry.is_directory(statError)) {
            // A linked folder may lead back up the tree or anywhere else: not entered.
            walk.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(statError))
            continue;
        CxxTString relative(Utf8ToUtf16(entry.path().lexically_relative(root).generic_string()));
        std::replace(relative.begin(), relative.end(), u'/', u'\\');
        // A cut name would choose another file, or none.
        if (relative.size() > kMaxExampleName)
            continue;
        files.push_back({relative, CxxFileSpec(Utf8ToUtf16(entry.path().string()))});
    }
    std::sort(files.begin(), files.end(),
              [](const ExampleFile& a, const ExampleFile& b) { return a.relative < b.relative; });
    return files;
}
