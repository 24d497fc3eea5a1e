/*
 * Edits a copy of the interface's input list in a modal dialog and hands it back only on OK. RunOn
 * prepares the copy and the feature flags, then the window shows one row per input through
 * RefreshRows and RefreshRow. Meanwhile a timer drives Poll, which replaces the copy when the
 * interface reports other sensors than last time. The timer and the interface's own identification
 * are switched together by StopPoll and RestartPoll, and these bracket the sensor list reads, the
 * forced read and the driver's chooser once the window is up. User choices go straight into
 * m_working, after which the rows are refreshed from it.
 */
#include "app/dialogs/CdgInputs.h"

#include "app/dialogs/CdgExchange.h"
#include "engine/driver/CjeFace.h"
#include "resources/resource.h"
#include "views/common/SensorIcons.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::int32_t kAutoIdentifyFeature = 0x01;
constexpr std::int32_t kDriverChooserFeature = 0x40;
constexpr UINT kMoreCommand = 35001;
} // namespace

CdgInputs::CdgInputs(CjeFace& face, CWnd* parent) : CaaDialog(IDD_INPUTS, parent), m_face(face) {}

CdgInputs::~CdgInputs() = default;

bool CdgInputs::Run(InputSensorsRequest& request) {
    if (!request.face)
        return false;
    CdgInputs dialog(*request.face);
    return dialog.RunOn(request);
}

// The order matters: the sensor set must be known before the lists are read, and m_autoIdentify
// before ReadInputSensors, which does nothing without it. On anything but OK the request's list
// stays as it was.
bool CdgInputs::RunOn(InputSensorsRequest& request) {
    if (!request.inputs)
        return false;
    m_forceRead = request.caller;
    m_sensorSet = std::clamp(request.kind, 0, 2);
    m_working = *request.inputs;
    m_firstPollDone = false;
    FillSensorList(-1);
    m_autoIdentify = HasFeature(kAutoIdentifyFeature);
    ReadInputSensors(m_forceRead != 0);
    // The first poll takes only a change the interface reports: what it holds before it has
    // identified anything must not replace the user's list.
    m_firstPollDone = false;
    m_rowCount = std::min(static_cast<int>(m_working.size()), kRows);
    // Inputs past the ninth have no row in which the user could switch them off, so they are
    // unselected here. With 12 inputs, indexes 9 to 11 lose their selection.
    for (std::size_t i = kRows; i < m_working.size(); ++i)
        m_working[i].SetSelected(false);
    if (DoModal() != IDOK)
        return false;
    *request.inputs = m_working;
    return true;
}

// A long name of exactly 40 characters is still used; one of 41 falls back to the short name even
// when that is ambiguous.
CxxTString CdgInputs::RowLabel(const CjdSensor& sensor, bool ambiguous) {
    CxxTString shortName, longName;
    sensor.DescribeBoth(shortName, longName);
    if (ambiguous && longName.size() <= kLongLabel)
        return longName;
    return shortName;
}

// The count comes from the interface and is used to size lists and index entries, so a negative or
// too large one is cut to the record's bounds.
int CdgInputs::IdentifiedCount(const InputSensorsRecord& record) {
    return std::clamp(record.count, 0, InputSensorsRecord::kEntries);
}

bool CdgInputs::HasFeature(std::int32_t bit) const {
    return (m_face.m_spec.m_faceInfo.capabilities & bit) != 0;
}

// The timer stands for both halves of polling: if it is not running, the interface was not started
// either and gets no stop. Calling this twice is therefore harmless.
void CdgInputs::StopPoll() {
    if (!m_timer.IsRunning())
        return;
    m_timer.Stop(this);
    m_face.StopAutoIdentify();
}

// Without a window there is nothing for the timer to report to, so calls made before the dialog is
// created or without automatic identification do nothing.
void CdgInputs::RestartPoll() {
    if (!m_autoIdentify || !m_hWnd)
        return;
    m_face.StartAutoIdentify(IdentifyMode());
    m_timer.m_nTimerId = kTimerId;
    m_timer.Start(this, 200);
}

void CdgInputs::FillSensorList(int input) {
    m_face.ReadSensorList(m_sensorSet, m_sensors, input);
}

void CdgInputs::ReadInputSensors(bool force) {
    if (!m_autoIdentify)
        return;
    m_face.ReadInputList(m_sensorSet, m_working, force);
    // Poll compares against this snapshot, not against m_working, so that a sensor the user picks
    // by hand does not look like a change at the interface.
    m_lastIdentified = m_working;
    m_firstPollDone = true;
}

BOOL CdgInputs::OnInitDialog() {
    for (int row = 0; row < kRows; ++row) {
        m_sensorButtons[static_cast<std::size_t>(row)].SubclassDlgItem(IDC_INPUTS_SENSOR_FIRST + row, this);
        m_pictures[static_cast<std::size_t>(row)].SubclassDlgItem(IDC_INPUTS_PICTURE_FIRST + row, this);
    }
    RestartPoll();
    CaaDialog::OnInitDialog();
    RefreshRows();
    return TRUE;
}

void CdgInputs::OnDestroy() {
    // Stopped before the base call, while the timer's window can still be named.
    StopPoll();
    CaaDialog::OnDestroy();
}

void CdgInputs::RefreshRows() {
    for (int row = 0; row < kRows; ++row) {
        const bool shown = row < m_rowCount;
        for (int id :
             {IDC_INPUTS_USE_FIRST + row, IDC_INPUTS_SENSOR_FIRST + row, IDC_INPUTS_PICTURE_FIRST + row})
            if (CWnd* control = GetDlgItem(id); control && ((control->GetStyle() & WS_VISIBLE) != 0) != shown)
                control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        // A hidden row must not leave its input in use. This matters after a poll that found more
        // inputs than m_rowCount, which was fixed when the dialog started.
        if (!shown && static_cast<std::size_t>(row) < m_working.size())
            m_working[static_cast<std::size_t>(row)].SetSelected(false);
    }
    CdgEnableControl(this, IDC_INPUTS_IDENTIFY, m_autoIdentify);
    FitToChildren(this);
    for (int row = 0; row < kRows; ++row) {
        // Refreshing a row reads the sensor list from the interface through IsAmbiguous, so
        // polling pauses for each row and resumes between them.
        StopPoll();
        RefreshRow(row);
        RestartPoll();
    }
}

// Decides whether the short name is enough. It refills m_sensors for this row's input as a side
// effect, so whoever needs the list afterwards must fill it again.
bool CdgInputs::IsAmbiguous(int row, const CjdSensor& sensor) {
    const CjeInput& input = m_working[static_cast<std::size_t>(row)];
    FillSensorList(input.GetNumber());
    CxxTString shortName, longName;
    sensor.DescribeBoth(shortName, longName);
    // With a list from the driver, the long name is wanted when it is one of the listed names.
    // Without one, the short name is ambiguous if another shown row has the same.
    if (!m_sensors.empty()) {
        for (std::size_t i = 0; i < m_sensors.size(); ++i) {
            CxxTString shown;
            m_sensors.GetDisplayName(static_cast<int>(i), shown, false);
            if (shown == longName)
                return true;
        }
        return false;
    }
    const int rows = std::min(m_rowCount, static_cast<int>(m_working.size()));
    for (int other = 0; other < rows; ++other) {
        if (other == row)
            continue;
        CxxTString otherShort, otherLong;
        m_working[static_cast<std::size_t>(other)].m_sensor.DescribeBoth(otherShort, otherLong);
        if (otherShort == shortName)
            return true;
    }
    return false;
}

void CdgInputs::RefreshRow(int row) {
    const int useId = IDC_INPUTS_USE_FIRST + row;
    const int sensorId = IDC_INPUTS_SENSOR_FIRST + row;
    const int pictureId = IDC_INPUTS_PICTURE_FIRST + row;
    if (row < static_cast<int>(m_working.size()) && row < m_rowCount) {
        CjeInput& input = m_working[static_cast<std::size_t>(row)];
        const bool used = input.IsSelected();
        CdgSetTextIfChanged(this, sensorId, RowLabel(input.m_sensor, IsAmbiguous(row, input.m_sensor)));
        CheckDlgButton(useId, used ? BST_CHECKED : BST_UNCHECKED);
        CdgEnableControl(this, useId, true);
        CdgEnableControl(this, sensorId, used);
        m_pictures[static_cast<std::size_t>(row)].SetIcon(
            SensorIconFromQuantity(row, input.GetSensorClassKeyword()), 0x02000000);
        CdgShowControl(this, pictureId, used);
        return;
    }
    // A row beyond the list, for instance after a poll that found fewer inputs, is blanked and
    // disabled but not hidden.
    CdgSetTextIfChanged(this, sensorId, CxxTString());
    CheckDlgButton(useId, BST_UNCHECKED);
    CdgEnableControl(this, useId, false);
    CdgEnableControl(this, sensorId, false);
    CdgEnableControl(this, pictureId, false);
}

void CdgInputs::OnTimer(UINT_PTR id) {
    if (id == kTimerId && m_timer.IsRunning())
        Poll();
    else
        CaaDialog::OnTimer(id);
}

// Takes the interface's findings into m_working only on a change, so the user's choices survive
// polls that report the same sensors as before.
void CdgInputs::Poll() {
    m_face.PollAutoIdentify();
    InputSensorsRecord& record = m_face.m_inputSensors;
    const int count = IdentifiedCount(record);
    bool changed = (record.sensorsChanged & 0x80) != 0;
    // A change is either flagged by the interface or found by comparing with the last poll: first
    // the count, then entry by entry up to the first difference. The comparison waits until one
    // poll has filled m_lastIdentified.
    if (!changed && m_firstPollDone) {
        changed = count != static_cast<int>(m_lastIdentified.size());
        for (int i = 0; !changed && i < count; ++i) {
            SensorInfoRecord last;
            std::memset(&last, 0, sizeof last);
            InitSensorInfoRecord(&last);
            m_lastIdentified[static_cast<std::size_t>(i)].FillSensorInfo(last);
            changed = !SameSensorInfo(last, GetSensorEntry(record, i));
        }
    }
    if (changed) {
        m_working.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            m_working[static_cast<std::size_t>(i)].ApplySensorInfo(GetSensorEntry(record, i));
        RefreshRows();
    }
    // The snapshot is renewed even when nothing was taken over, so the next poll compares with
    // what the interface holds now.
    m_lastIdentified.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        m_lastIdentified[static_cast<std::size_t>(i)].ApplySensorInfo(GetSensorEntry(record, i));
    m_firstPollDone = true;
    ClearSensorChangeFlags(record);
}

void CdgInputs::OnSensorButton(int row) {
    if (row >= static_cast<int>(m_working.size()))
        return;
    StopPoll();
    FillSensorList(m_working[static_cast<std::size_t>(row)].GetNumber());
    RestartPoll();
    // An empty list leaves nothing to pick from, so the driver's own chooser is tried instead; it
    // does nothing if the driver lacks that feature.
    if (m_sensors.empty()) {
        OnDriverChooser(row, IDC_INPUTS_SENSOR_FIRST + row);
        return;
    }
    m_pickerRow = row;
    m_picker.m_sensors = &m_sensors;
    m_picker.m_includeFirst = true;
    m_picker.m_includeSecond = true;
    m_picker.m_more = HasFeature(kDriverChooserFeature);
    m_picker.SetPositionAtItem(this, IDC_INPUTS_SENSOR_FIRST + row);
    if (m_picker.Build())
        m_picker.Track();
}

void CdgInputs::OnPicked(UINT id) {
    if (m_pickerRow < 0 || m_pickerRow >= static_cast<int>(m_working.size()))
        return;
    CjeInput& input = m_working[static_cast<std::size_t>(m_pickerRow)];
    // Menu ids run on from m_nFirstId, so the id less that start is the position in the menu: the
    // first id gives 0, the third 2.
    const int position = static_cast<int>(id) - m_picker.m_nFirstId;
    if (m_picker.GetSensorAt(input.m_sensor, position))
        RefreshRows();
}

void CdgInputs::OnDriverChooser(int row, int controlId) {
    if (!HasFeature(kDriverChooserFeature) || row < 0 || row >= static_cast<int>(m_working.size()))
        return;
    CjeInput& input = m_working[static_cast<std::size_t>(row)];
    InputIdentifyRecord record;
    std::memset(&record, 0, sizeof record);
    InitSensorInfoRecord(&record.info);
    // The chooser starts from the sensor the input has now; the same record brings back the
    // choice, which is applied only if the call succeeds.
    input.FillSensorInfo(record.info);
    record.controlId = controlId;
    // No token: the driver's chooser has no window of ours to stand over.
    record.windowToken = 0;
    StopPoll();
    const bool chosen = m_face.IdentifyInputSensor(record);
    RestartPoll();
    if (chosen) {
        input.ApplySensorInfo(record.info);
        RefreshRows();
    }
}

BOOL CdgInputs::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const int code = HIWORD(static_cast<DWORD>(wParam));
    if (id >= IDC_INPUTS_USE_FIRST && id < IDC_INPUTS_USE_FIRST + kRows && code == BN_CLICKED) {
        const int row = id - IDC_INPUTS_USE_FIRST;
        if (row < static_cast<int>(m_working.size())) {
            CjeInput& input = m_working[static_cast<std::size_t>(row)];
            // The selection is toggled in m_working and RefreshRow sets the check box from it, so
            // the two agree afterwards.
            input.SetSelected(!input.IsSelected());
            StopPoll();
            RefreshRow(row);
            RestartPoll();
        }
        return TRUE;
    }
    if (id >= IDC_INPUTS_SENSOR_FIRST && id < IDC_INPUTS_SENSOR_FIRST + kRows && code == BN_CLICKED) {
        OnSensorButton(id - IDC_INPUTS_SENSOR_FIRST);
        return TRUE;
    }
    if (id == IDC_INPUTS_IDENTIFY && code == BN_CLICKED) {
        StopPoll();
        ReadInputSensors(true);
        RestartPoll();
        RefreshRows();
        return TRUE;
    }
    // Tested before the picker's id range, so this id opens the chooser even if that range covers
    // it. Without a tracked menu, both kinds of id go to the base class.
    if (static_cast<UINT>(id) == kMoreCommand && m_picker.IsTracked()) {
        OnDriverChooser(m_pickerRow, IDC_INPUTS_SENSOR_FIRST + m_pickerRow);
        return TRUE;
    }
    if (id >= m_picker.m_nFirstId && id <= m_picker.m_nLastId && m_picker.IsTracked()) {
        OnPicked(static_cast<UINT>(id));
        return TRUE;
    }
    return CaaDialog::OnCommand(wParam, lParam);
}
