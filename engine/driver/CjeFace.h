// The program's one live connection to an interface box: the connected specification, the
// loaded driver, the inputs it reported, the busy mark of live values and scope streams,
// and every command that reaches the open interface. The loggers, the scope, the engine
// tick and the set-up dialogs call it instead of the driver.
//
// What the face asks of the application (the data-loss question and the notices to every
// open document) and the dialogs it runs are small interfaces set by the application; tests
// set recording doubles. Without them every document agrees, nobody is told and every
// dialog is cancelled.
#pragma once

#include "engine/driver/CjeDriver.h"
#include "engine/driver/CjeFaceSpec.h"
#include "engine/driver/CjeInput.h"
#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdHostCallback.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdTimespan.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

class CjdSenList;
class CjeDoc;
class CjeDrivers;
class CjeFace;
class ScopeFrameSink;

// The interface dialog's request: the interface choice to edit, who asked (1 the Interface
// command, 0 start-up), the prompt flag in and out, and whether a choice was accepted.
struct InterfaceChoiceRequest {
    CjeFaceSpec* spec = nullptr;
    std::uint8_t byUser = 0;
    std::uint8_t prompt = 0;
    std::uint8_t accepted = 0;
};

// The input dialog's request: who asked, the kind of recording (0 sensing, 1 scope, 2 fast
// block sensing), the input list it edits and the interface it identifies sensors on.
class CjeFace;
struct InputSensorsRequest {
    std::uint8_t caller = 0;
    std::int32_t kind = 0;
    CjeInputs* inputs = nullptr;
    CjeFace* face = nullptr;
};

// The calibration dialog's request.
struct CalibrationRequest {
    CjeFace* face = nullptr;
    std::int32_t mode = 1;
};

// The application's side.
class CjeFaceApp {
public:
    virtual ~CjeFaceApp() = default;
    // True when every open document may lose its data.
    virtual bool ConfirmDataLossInAllDocs() = 0;
    // Each open document clears itself for the new interface (ClearedForInterface), for the
    // inputs' new sensors (ClearedForSensors and ZoomReset), or for a new calibration
    // (ClearedForCalibration).
    virtual void NotifyAllDocsInterface() = 0;
    virtual void NotifyAllDocsInputs() = 0;
    virtual void NotifyAllDocsCalibration() = 0;
};

// The dialogs that the face runs; each answers true on OK.
class CjeFaceDialogs {
public:
    virtual ~CjeFaceDialogs() = default;
    // The "Interface" dialog: on OK writes the chosen specification and sets accepted and
    // prompt.
    virtual bool RunFace(InterfaceChoiceRequest& request) = 0;
    // The "Input sensors" dialog: on OK the request's list holds the chosen sensors.
    virtual bool RunInputs(InputSensorsRequest& request) = 0;
    // The "Sensor calibration" dialog.
    virtual bool RunCalibration(CalibrationRequest& request) = 0;
};

// What the face reaches beyond itself: the driver list, the profile's default
// specification and default timespan, the application and the dialogs. Any may be null.
struct CjeFaceContext {
    CjeDrivers* drivers = nullptr;
    CjeFaceSpec* defaultSpec = nullptr;
    const CjdTimespan* defaultTimespan = nullptr;
    CjeFaceApp* app = nullptr;
    CjeFaceDialogs* dialogs = nullptr;
};

class CjeFace {
public:
    // Live values report at most this many readings: one per input of any interface made.
    static constexpr std::int32_t kMaxReadings = 4096;
    // Record arrays are refused beyond this many entries, as an allocation that cannot be
    // had would be.
    static constexpr std::int32_t kMaxListEntries = 65536;

    CjeFace();
    CjeFace(const CjeFace&) = delete;
    CjeFace& operator=(const CjeFace&) = delete;
    // Frees the reading buffer and unloads the driver without shutting it down; returns once
    // no frame is being forwarded.
    virtual ~CjeFace();

    void SetContext(const CjeFaceContext& context) { m_context = context; }
    const CjeFaceContext& GetContext() const { return m_context; }

    // --- connection -----------------------------------------------------------------------------
    // Opens the profile's interface. One whose driver fails in the open (or during the
    // last start, which ended inside it) is not opened again: the face falls back to the
    // None interface (to no interface when that was the one), the profile keeps it, and a
    // box says so.
    bool ConnectAtStart(bool allowPrompt);
    void ChooseAndConnect();
    bool ChooseInterface(CjeFaceSpec& spec, bool& accepted, bool byUser);
    // Connects to the face's spec. Only an interface that opened counts as connected; a
    // failed open shows the interface error of its result and keeps the old inputs. No
    // interface (CjeFaceSpec::IsNoInterface) opens nothing and says nothing.
    bool Connect();
    void Disconnect();
    bool ConfirmDataLoss();
    void NotifyInterfaceChanged();

    // --- state ----------------------------------------------------------------------------------
    void SetBusy(bool busy, bool fast);
    bool IsBusy() const { return m_busy; }
    bool IsConnected() const { return m_connected; }
    bool IsInputsRead() const { return m_inputsRead; }
    // The redraw throttle's question: busy and the driver says that it streams.
    bool IsStreaming() const { return m_busy && m_runRecord.streaming > 0; }

    // --- run commands ---------------------------------------------------------------------------
    bool StartSensing(const CjdTimespan& timespan, std::int32_t mode);
    bool StopSensing();
    // One item of a timed recording. With none read ahead, the driver may be asked for more
    // items at once within `ahead` (see CjdTimedReadAhead): the caller says how many the run
    // can still take and when its poll has had its time; the default reads this item alone.
    bool ReadSensingData(const CjdReadAheadBound& ahead = CjdReadAheadBound());
    // The readings of the timed item the last successful ReadSensingData gave, the first
    // input's first, in place (where the read-ahead keeps them, or the reading buffer): no
    // more than the driver reported and the inputs take. An input past them keeps its own
    // reading. Valid until the face's next command.
    std::span<const InputReading> SensedReadings() const { return m_sensed; }
    // True while items read ahead wait: they are the driver's answers already given.
    bool HasSensingReadAhead() const { return m_readAhead.HasItems(); }
    bool StartRecordingNow();
    bool StartLiveValues(const LoggingRegimeRecord& regime);
    // A timed recording (116) and snapshot readings (123) start as live values do: the
    // regime goes to the driver, the reading buffer is made for the count it answers and
    // the face stays busy until the run's stop command.
    bool StartTimedRecording(const LoggingRegimeRecord& regime);
    bool StartSnapshot(const LoggingRegimeRecord& regime);
    bool StopLiveValues();
    bool ReadLiveValues();
    bool StopSnapshot();
    bool ReadSnapshot();
    // The interface reports light-gate events from now on, read with ReadTimerEvents; the
    // face is busy until StopTiming.
    bool StartTiming();
    bool StopTiming();
    bool ReadTimerEvents();
    bool SetUpRemoteLogging(RemoteRegimeRecord& record);
    bool PollLink();

    // --- scope stream ---------------------------------------------------------------------------
    bool ScopePrepare(ScopeSetupRecord& record);
    bool ScopeSetReady(ScopeSetupRecord& record, std::int32_t ready);
    bool ExchangeRecord(ScopeSetupRecord& record, ScopeFrameSink* sink);
    bool ScopeRestart(ScopeSetupRecord& record);
    bool ScopeStop();
    bool ScopeApply(ScopeSetupRecord& record);
    // Host service 7, on the driver's streaming thread.
    bool ForwardScopeFrame(std::int32_t service, const void* record, std::intptr_t a, std::intptr_t b);
    // The receiver to install for host service 7.
    CjdHostFrames& GetFrameReceiver() { return m_frames; }

    // --- input sensors, calibration, identification and lists ----------------------------------
    bool ReadInputSensors(CjeInputs& list);
    bool SendInputSensors(CjeInputs& list);
    bool SetCalibration(CjeInputs& list);
    bool RescanInputs();
    bool EnsureInputsRead(bool force);
    bool ChangeInputSensor(std::uint8_t callerByte, std::int32_t kind);
    void Calibrate();
    bool ReadInputList(std::int32_t kind, CjeInputs& list, bool force);
    bool ReadSensorList(std::int32_t kind, CjdSenList& list, std::int32_t input);
    bool ReadDefaultCalibration(const CjdInput& input, double out[6]);
    bool IdentifyInputSensor(InputIdentifyRecord& record);
    bool CanAutoIdentify();
    bool StartAutoIdentify(std::uint8_t mode);
    bool StopAutoIdentify();
    bool PollAutoIdentify();
    bool ApplyIdentifiedSensors();
    bool ReadTimespanList(CjdTimespanList& list);
    bool SetScopeInputSensors(const CjeInputs& scopeInputs, int first, int second);
    bool MarkScopeInputs(int first, int second);

    CjeFaceSpec m_spec;
    CjeDriver m_driver;
    CjeInputs m_inputs;
    FaceSessionRecord m_runRecord;
    InputSensorsRecord m_inputSensors;

private:
    class FrameReceiver : public CjdHostFrames {
    public:
        explicit FrameReceiver(CjeFace& face) : m_face(face) {}
        bool ForwardFrame(const void* frameRecord) override;

    private:
        CjeFace& m_face;
    };

    bool SessionCommand(std::int32_t code);
    // Gives the run record the face's buffer and a reading count no larger than it holds.
    void PointRecordAtBuffer();
    // Sends a run's start with the regime and makes the reading buffer; a run without one
    // is stopped again with its own stop command.
    bool StartRun(std::int32_t command, const LoggingRegimeRecord& regime, bool (CjeFace::*stop)());
    void SetReadingsFromBuffer();
    // The items of a run read ahead are handed out in place; the buffer and the inputs take
    // the last one's readings once the run is handed out, or before a command needs them.
    void SettleReadings();
    void SettleInputs();
    // A live or snapshot read: the command, then the readings it left in the buffer.
    bool ReadSessionReadings(std::int32_t command);
    bool ScopeCommand(std::int32_t code, ScopeSetupRecord& record, bool copyBack);
    // Drops the frame sink and waits until no frame is on its way to the old one.
    void DropFrameSink();
    void SelectOnly(int first, int second);
    // Leaves the interface whose driver failed (nothing of it is called again) for the None
    // interface, or for no interface when the None interface was the one; the profile's
    // choice follows, and one box says what happened (the message with the failed
    // interface's name) and what is used now.
    void FallBackToNone(UINT message, const CjeFaceSpec& failed);
    // Connects while the profile holds the mark of an open under way.
    void ConnectMarked();
    // Whether the driver's last command threw (kException).
    static bool LastCallThrew();

    CjeFaceContext m_context;
    bool m_busy = false;
    bool m_connected = false;
    bool m_inputsRead = false;
    // While a start opens the interface, a driver failure is told by the start's box alone.
    bool m_quietDriverFailure = false;
    std::unique_ptr<InputReading[]> m_readingBuffer;
    // The readings of the last timed item: the ones the buffer still lacks (empty when it
    // has them), and the ones the inputs take (not yet when m_inputsBehind).
    std::span<const InputReading> m_bufferBehind;
    std::span<const InputReading> m_sensed;
    bool m_inputsBehind = false;
    // Timed items read but not yet handed out; none survives a run's start or stop, or the
    // driver.
    CjdTimedReadAhead m_readAhead;
    // How many readings the buffer holds, whatever the driver writes into the count later.
    std::int32_t m_readingCapacity = 0;
    std::atomic<ScopeFrameSink*> m_frameSink{nullptr};
    std::atomic<int> m_forwarding{0};
    FrameReceiver m_frames{*this};
};

// The face the program hands to the document (its services' Face); null without a document
// or while the program has none up.
CjeFace* CjeFaceOf(const CjeDoc* doc);
