// The "Input sensors" dialog: up to nine inputs of the connected interface, one row each with
// whether the input is used, the sensor on it (chosen from the driver's sensors, or by the
// driver's own chooser) and a picture of the sensor's kind. When the interface identifies its
// sensors itself, the dialog keeps that running while it is open (paused around every other
// command it sends) and takes over the sensors the interface reports. It edits a copy of the
// input list and writes it back only on OK.
#pragma once

#include "app/bars/CcmChannel.h"
#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInput.h"
#include "engine/records/CjdSensor.h"
#include "framework/CaaDialog.h"
#include "framework/CaaWndTimer.h"
#include "framework/CwactButton.h"
#include "views/common/CcbInputsGeneric.h"

#include <array>

class CdgInputs : public CaaDialog {
public:
    static constexpr int kRows = 9;
    static constexpr UINT_PTR kTimerId = 1;
    // Longest label that may stand for an ambiguous short name.
    static constexpr std::size_t kLongLabel = 40;

    explicit CdgInputs(CjeFace& face, CWnd* parent = nullptr);
    ~CdgInputs() override;

    // The dialog on the connected interface; true on OK with the request's list replaced.
    static bool Run(InputSensorsRequest& request);
    bool RunOn(InputSensorsRequest& request);

    // --- the rules, without a window ---
    // The label of a sensor: its short name, or its long name with the range when the short
    // one does not tell it apart and the long one is at most 40 characters.
    static CxxTString RowLabel(const CjdSensor& sensor, bool ambiguous);
    // How many identified records a poll may take: the record's count within 0 to 20.
    static int IdentifiedCount(const InputSensorsRecord& record);

    const CjeInputs& Working() const { return m_working; }
    int RowCount() const { return m_rowCount; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    // The sensor set's identification mode: 3 for sensing, 9 for the scope and blocks.
    std::uint8_t IdentifyMode() const { return m_sensorSet == 0 ? 3 : 9; }
    bool HasFeature(std::int32_t bit) const;
    void StopPoll();
    void RestartPoll();
    void FillSensorList(int input);
    void ReadInputSensors(bool force);
    void Poll();
    void RefreshRows();
    void RefreshRow(int row);
    bool IsAmbiguous(int row, const CjdSensor& sensor);
    void OnSensorButton(int row);
    void OnDriverChooser(int row, int controlId);
    void OnPicked(UINT id);

    CjeFace& m_face;
    std::array<CwactButtonPopup, kRows> m_sensorButtons;
    std::array<CcbInputsGeneric, kRows> m_pictures;
    int m_forceRead = 0;
    int m_sensorSet = 0;
    CjeInputs m_working;
    CjdSenList m_sensors;
    bool m_autoIdentify = false;
    bool m_firstPollDone = false;
    CjeInputs m_lastIdentified;
    int m_rowCount = 0;
    CcmSensor m_picker;
    int m_pickerRow = -1;
    CaaWndTimer m_timer;
};
