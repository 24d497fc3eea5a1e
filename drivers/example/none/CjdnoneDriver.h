// The example-data driver: one interface type, "None", whose ports are the stored example
// recordings. Opening a port loads that recording; sampling then plays its columns to the
// inputs, one row per sample interval, as if sensors delivered them.
//
// The example recordings are listed from "DATA.CSV" (display name, file under "Data") in
// the base folder, or, without a usable list, from the files under "Data" themselves.
// "INPUTS.CSV" names the sensor each recording's columns were made with (the recording's
// file under "Data", then a name of "sensors.csv" per column), which the inputs then carry.
#pragma once

#include "core/CxxFileSpec.h"
#include "drivers/example/CjdFace.h"
#include "drivers/example/CjdxInput.h"
#include "drivers/example/CjdInputArray.h"
#include "drivers/example/CjdxDriver.h"
#include "engine/records/CjdSensor.h"
#include "platform/base/WinDef.h"
#include "platform/system/Resources.h"

#include <array>
#include <string_view>
#include <vector>

// A sensor of the example inputs: a raw reading spans ten million steps of its signal
// range, so the played values keep their digits. Holds the shared sensor definitions while
// it exists.
class CjdnoneSensor : public CjdSensor {
public:
    static constexpr std::int32_t kRawResolution = 10000000;

    CjdnoneSensor();
    CjdnoneSensor(const CjdnoneSensor& other);
    CjdnoneSensor& operator=(const CjdnoneSensor& other);
    ~CjdnoneSensor() override;

    // A definition's full scale never replaces the example resolution.
    void Assign(const CjdSensor& other) override;
    void Reset() override;
    // Takes the definition that its own code names (the first definition when none does,
    // keeping the code); true when one matched.
    bool IdentifyFromCode();
};

class CjdnoneInput : public CjdxInput {
public:
    // The next value of the example column with this input's index, as a raw reading of
    // its sensor (-1 where the column has no value); true.
    bool ReadSample(std::int32_t& raw) override;
    // No sensor is plugged in: the input reports the code of the sensor it was given.
    bool ReadIdentity(SensorCode& code) override;
    // The sensor the code names, in use exactly when the input is one of the first two.
    bool ApplyIdentity(const SensorCode& code) override;
    CjdxInput* Clone() const override;
    CjdSensor* GetSensor() override { return &m_noneSensor; }
    const CjdSensor* GetSensorForReading() const override { return &m_noneSensor; }

    CjdnoneSensor m_noneSensor;
};

class CjdnoneInputArray : public CjdInputArray {
public:
    static constexpr int kSlots = 8;

    int Count() const override { return count; }
    CjdxInput* InputAt(int index) override;
    // Every input reset; the first two then in use, as an example has at least two columns
    // worth showing.
    bool Reset() override;

    std::array<CjdnoneInput, kSlots> inputs;
    int count = 4;
};

class CjdnoneFace : public CjdFace {
public:
    bool Describe(FaceInfoRecord* info) override;
    bool GetSensorInfo(void* buffer, std::int32_t* count) override;
    bool IdentifySensor(void* sensor) override;
    bool SelectPort(const PortRecord* port) override;
    // Loads the chosen example afresh, so every run starts at its first row.
    bool Connect() override;
    void ReleaseLink() override;
    bool PauseSampling() override;
    bool EndSampling() override;
    bool SetOutput(int level) override;
    bool BeginSampling(int period, int unit, bool control) override;
    CjdInputArray* GetInputs() override { return &m_inputs; }
    CjdInputArray* GetInputs2() override { return &m_inputs; }

    // Chooses the example the port names and loads it once to learn its columns; its
    // inputs take the sensors the recording was made with.
    bool SelectExample(const PortRecord* record);
    // Each input takes the sensor "INPUTS.CSV" names for its column of the recording (a
    // column without a known sensor, the plain sensor); a recording the table does not name
    // leaves the inputs as they are.
    void GiveInputsTheRecordingsSensors(std::u16string_view relative);
    bool StartSampling(int period, int unit, bool control);
    void StopSampling();

    CjdnoneInputArray m_inputs;
    int channelCount = 0;
};

class CjdnoneDriver : public CjdxDriver {
public:
    CjdnoneDriver();
    ~CjdnoneDriver() override;

    bool Init() override;
    UINT GetDataFolderId() const override { return 1000; }
    bool GetFaceInfo(FaceInfoRecord* info, int type) override;
    // Port `index` is example `index`; false past the last one.
    bool GetPort(const FaceInfoRecord* info, PortRecord* port, int index) override;
    bool OpenFace(FaceInfoRecord* info, PortRecord* port) override;

    bool GetExampleName(const FaceInfoRecord* info, PortRecord* port, int index);

    CjdnoneFace m_face;
};

// The example interface's description: ID 7, "None", eight inputs in its input field, and
// the full path of its picture in the base folder.
void FillNoneFaceDescription(FaceInfoRecord* info);

// One example file under "Data": its path relative to that folder (with '\' between the
// parts, as stored names have it) and where it is.
struct ExampleFile {
    CxxTString relative;
    CxxFileSpec file;
};
// Every file below "Data" in the base folder, sorted by relative path; linked folders are
// not entered, and a file whose relative path would not fit a port name is left out.
std::vector<ExampleFile> ListExampleFiles();

// The library's resource tables, made from Krevane.rc.
HINSTANCE KrevaneResources();
