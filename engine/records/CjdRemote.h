// A recording that a data logger made on its own: when, with which timespan and time base,
// the inputs with their sensors, the values, the timing set-up and events, and its SID
// document. The program only reads and writes it inside archives.
#pragma once

#include "core/CxxSID.h"
#include "engine/records/CjdDate.h"
#include "engine/records/CjdInput.h"
#include "engine/records/CjdRealV.h"
#include "engine/records/CjdTimeBase.h"
#include "engine/records/CjdTimer.h"
#include "engine/records/CjdTimespan.h"

#include <cstdint>
#include <vector>

// One input of a remote recording, with its own copy of the sensor.
class CjdRemoteInput : public CjdInput {
public:
    CjdRemoteInput() = default;
    CjdRemoteInput(const CjdRemoteInput& other) = default;
    CjdRemoteInput& operator=(const CjdRemoteInput& other);
    ~CjdRemoteInput() override = default;

    const CjdSensor* GetSensorForReading() const override { return &m_sensor; }
    CjdSensor* GetSensor() override { return &m_sensor; }
    // The input part, and the other's sensor when it has one.
    void Assign(const CjdInput& input) override;
    void AssignFromInput(const CjdInput& input) { Assign(input); }
    // None when the copy cannot be made.
    CjdInput* Clone() const override;

    CjdSensor m_sensor;
};

class CjdRemoteInputs : public std::vector<CjdRemoteInput> {
public:
    virtual ~CjdRemoteInputs() = default;
    // A count, then each input in the input archive form.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CjdRemote {
public:
    CjdRemote();
    virtual ~CjdRemote();
    // Version 2 adds the events, the set-up and the last two flags after the SID document.
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    std::int32_t m_count = 0;
    bool m_flags[8] = {};
    CjdDate m_date;
    CjdTimespan m_timespan;
    CjdTimeBase m_timeBase;
    CjdRemoteInputs m_inputs;
    CjdRealVV m_values;
    CjdItemV m_items;
    CxxSID m_sid;
    CjdTimerSetup m_timerSetup;
    CjdTimerEventV m_events;
};
