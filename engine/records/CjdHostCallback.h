// The host's side of the callback that drivers use: the sensor-class and unit look-ups
// (services 0-6), the scope sweep delivery (7), the quiet-step question (8) and a service
// that always succeeds (9).
//
// The tables behind services 0-6 and the receiver of scope sweeps live above this library
// (the engine globals and the interface face); they install themselves here. Without them the
// services fail.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdRecords.h"

#include <cstdint>

// The engine's sensor-class and unit tables as the host services ask them. Each answers
// whether the name or code is known; the out texts are written whatever the answer.
class CjdHostTables {
public:
    virtual ~CjdHostTables() = default;
    // Service 0: "Unknown", then the name of the class with that code.
    virtual bool GetSensorClassName(std::int32_t code, CxxTString& out) = 0;
    // Service 1: the class's code, 0 when not found.
    virtual bool SensorClassIndex(const CxxTString& name, std::int32_t& code) = 0;
    // Service 2.
    virtual bool IsSensorClass(const CxxTString& name) = 0;
    // Service 3: the name, then the class's name as the table writes it.
    virtual bool SensorClassText(const CxxTString& name, CxxTString& out) = 0;
    // Service 4: the unit's code (for that class, when one is given).
    virtual bool UnitTableLookup(std::int32_t& code, const CxxTString& unit, const CxxTString& className) = 0;
    // Service 5: the unit, then its text in the program's language.
    virtual bool TranslateUnit(const CxxTString& unit, const CxxTString& className, CxxTString& out) = 0;
    // Service 6.
    virtual bool IsKnownUnitInClass(const CxxTString& unit, const CxxTString& className) = 0;
};

// Receives the scope sweeps that a driver delivers from its streaming thread (service 7); it
// is called on that thread and must guard what it touches.
class CjdHostFrames {
public:
    virtual ~CjdHostFrames() = default;
    // True when the sweep was taken.
    virtual bool ForwardFrame(const void* frameRecord) = 0;
};

// Install (not owned) or remove (null) the tables and the sweep receiver.
void SetHostTables(CjdHostTables* tables);
CjdHostTables* GetHostTables();
void SetHostFrames(CjdHostFrames* frames);
CjdHostFrames* GetHostFrames();

// The address handed to every driver with command 102. Sets lastResult to 0, runs the
// service and returns its result; an exception becomes 0x8003. Service 7 (on a driver's
// streaming thread) and every service asked on a library's own thread (inside a command
// with a time limit) leave lastResult alone and answer 0, or 0x8000 when the service failed.
std::int32_t HostCallback(std::int32_t service, void* record, std::intptr_t a, std::intptr_t b);
// The service itself: 0x8001 without the driver layer's global object or for a service
// outside 0-9; else lastResult, with the failure bit when the service failed.
std::int32_t HostServiceDispatch(std::int32_t service, void* record, std::intptr_t a, std::intptr_t b);

// Longest text a service reads through a record's text pointers.
inline constexpr std::size_t kHostTextLimit = 1024;
