// One binding to a loaded driver library, and the command methods that the face sends
// through it. Every method stores the driver's result as the driver layer's lastResult and
// succeeds on 0, except the link poll, which leaves lastResult alone.
#pragma once

#include "core/CxxFileSpec.h"
#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdRecords.h"
#include "platform/system/SharedLibrary.h"

#include <cstdint>

class CjeFaceSpec;

class CjeDriverBase {
public:
    CjeDriverBase() = default;
    CjeDriverBase(const CjeDriverBase&) = delete;
    CjeDriverBase& operator=(const CjeDriverBase&) = delete;
    // Unbinds.
    virtual ~CjeDriverBase();
    virtual void Unload();

    // Loads the library, binds its entry point, hands it the host callback (102) and asks
    // for its handshake (103). Any failure leaves nothing bound.
    bool Load(const CxxFileSpec& file, DriverHandshakeRecord& handshake);
    bool IsLoaded() const { return m_entry.IsBound(); }
    const CjdDriverEntry& Entry() const { return m_entry; }
    // True once a call of the library's was given up at its time limit.
    bool IsAbandoned() const { return m_entry.IsAbandoned(); }
    // True with null when nothing is bound.
    bool GetProc(const char* name, void*& out) const;
    std::int32_t Call(std::int32_t code, void* p = nullptr, std::intptr_t a = 0, std::intptr_t b = 0) const {
        return m_entry.Call(code, p, a, b);
    }
    bool Open(FaceInfoRecord& faceInfo, PortRecord& port) const { return m_entry.Open(faceInfo, port); }
    bool Close() const { return Command(DriverCommand::kCloseFace); }
    bool Shutdown() const { return Command(DriverCommand::kShutDown); }
    bool Identify(IdentifyScanRecord& scan) const { return Command(DriverCommand::kScanForFaces, &scan); }
    // Closes what was open, loads the chosen interface's library and opens its interface; a failed
    // open (the failure bit) unloads the library again. `loaded` (when given) tells whether
    // the library itself could be loaded, that is whether an open was tried.
    bool Connect(CjeFaceSpec& spec, bool* loaded = nullptr);

    // Any command, its result stored as lastResult; true on 0.
    bool Command(std::int32_t code, void* p = nullptr, std::intptr_t a = 0, std::intptr_t b = 0) const {
        return m_entry.Command(code, p, a, b);
    }

protected:
    static std::intptr_t Address(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

    SharedLibrary m_module;
    CjdDriverEntry m_entry;
};

class CjeDriver : public CjeDriverBase {
public:
    bool CheckTimespan(TimespanBlock& block, std::int32_t mode) const {
        return Command(DriverCommand::kCheckTimespan, &block, 0, mode);
    }
    bool ListTimespans(TimespanBlock* blocks, std::int32_t& count) const {
        return Command(DriverCommand::kListTimespans, blocks, Address(&count));
    }
    bool ReadInputSensors(SensorInfoRecord* records, std::int32_t& count) const {
        return Command(DriverCommand::kReadInputSensors, records, Address(&count));
    }
    bool SendInputSensors(SensorInfoRecord* records, std::int32_t count) const {
        return Command(DriverCommand::kSendInputSensors, records, 0, count);
    }
    bool SendCalibrations(SensorInfoRecord* records, std::int32_t count) const {
        return Command(DriverCommand::kSendCalibrations, records, 0, count);
    }
    bool RescanInputs() const { return Command(DriverCommand::kRescanInputs); }
    bool PollLink(FaceSessionRecord& session) const { return m_entry.PollLink(session); }
    // The run commands with the session record (117-125, 129, 141-144, 146).
    bool Session(std::int32_t code, FaceSessionRecord& session) const { return Command(code, &session); }
    bool TimingStop() const { return Command(DriverCommand::kTimingStop); }
    bool OptionsDialog(LoggingRegimeRecord& regime) const {
        return Command(DriverCommand::kOptionsDialog, &regime);
    }
    bool RemoteSetup(RemoteRegimeRecord& record) const {
        return Command(DriverCommand::kRemoteSetup, &record);
    }
    bool IdentifyInput(InputIdentifyRecord& record) const {
        return Command(DriverCommand::kIdentifyInput, &record);
    }
    // 137, 138 and 139.
    bool AutoIdentify(std::int32_t code, InputSensorsRecord& record) const { return Command(code, &record); }
    bool ScopeReady(FaceSessionRecord& session, std::int32_t ready) const {
        return Command(DriverCommand::kScopeReady, &session, 0, ready);
    }
    // 147-149 by kind 0-2.
    bool SensorList(std::int32_t kind, SensorBlock* blocks, std::int32_t& count, std::int32_t input) const {
        return Command(DriverCommand::kSensorsForSensing + kind, blocks, Address(&count), input);
    }
    // 150-152 by kind 0-2.
    bool InputList(std::int32_t kind, SensorInfoRecord* records, std::int32_t& count) const {
        return Command(DriverCommand::kInputsForSensing + kind, records, Address(&count));
    }
    bool CompleteSensor(SensorBlock& block, std::int32_t input) const {
        return Command(DriverCommand::kCompleteSensor, &block, 0, input);
    }
};
