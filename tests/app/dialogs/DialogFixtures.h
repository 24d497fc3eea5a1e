// Fixture data of the dialog tests: inputs with sensors, a recorder of the message boxes, and
// an interface box scripted by the test. The box is the engine's own face connected to the
// relay driver, whose every command the test answers here and records in order; the dialogs
// are handed it in their requests.
#pragma once

#include "engine/driver/CjeFace.h"
#include "engine/driver/CjeInterface.h"
#include "engine/records/CjdDriverEntry.h"
#include "engine/records/CjdRecords.h"
#include "engine/records/CjdSensor.h"
#include "platform/system/SharedLibrary.h"
#include "platform/windows/MessageBox.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A linear sensor from 0 % (low) to 100 % (high), shown over the same range.
SensorBlock MakeSensorBlock(const char16_t* name, const char16_t* unit, double low, double high,
                            const char16_t* keyword = u"voltage");
CjeInput MakeInput(int number, const char16_t* name, const char16_t* unit, double low, double high,
                   bool used = true, const char16_t* keyword = u"voltage");

// The record of an input as a driver reports it.
SensorInfoRecord RecordOf(const CjeInput& input);

// Every message box, answered with the first button (OK).
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    std::vector<std::u16string> texts;

private:
    MessageBoxHook m_previous;
};

class FakeFace : public CjeFaceApp {
public:
    FakeFace();
    ~FakeFace() override;
    FakeFace(const FakeFace&) = delete;
    FakeFace& operator=(const FakeFace&) = delete;

    // Connects the face to the box (it reads the inputs then).
    bool Connect();
    // How many times the box was sent the code.
    int Count(std::int32_t code) const;
    // The commands in the order they came, from the given one on; the codes of the link poll
    // and the idle command are left out unless asked for.
    std::vector<std::int32_t> Commands(bool withPolls = false) const;
    void Forget() { calls.clear(); }

    // Lists the box's library among the program's drivers (the interface dialog's list).
    bool AddToDriverList();

    // --- the interface types the library describes (104, 105) and its scan (140) ---
    struct Type {
        FaceInfoRecord info;
        std::vector<PortRecord> ports;
    };
    // A type of that interface ID and name, with ports "P1", "P2", ... of which the given
    // ones are absent.
    static Type MakeType(std::int32_t id, const char16_t* name, int ports, std::vector<int> absent = {},
                         std::int32_t features = 0);
    std::vector<Type> types;
    std::int32_t handshakeFlags = 1;
    // The (type, port) pairs a scan finds.
    std::vector<std::pair<int, int>> finds;
    // Runs inside each scan command, on the scan's thread.
    std::function<void()> onScan;
    // The most callers that were inside the library at once.
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};

    // --- what the box holds and answers ---
    std::vector<SensorInfoRecord> inputs;
    // The driver's sensor catalogue (commands 147 to 149).
    std::vector<SensorBlock> catalogue;
    // The timespans it offers (command 108).
    std::vector<TimespanBlock> timespans;
    // The identification's answers: each poll (139) takes the next entry, the last one
    // repeated; each is written into the record whole.
    std::vector<InputSensorsRecord> identified;
    // The signal of each input as a fraction of its range, given by live reads (122).
    std::vector<double> signals;
    // The default calibration of every sensor (153): the six numbers in block order.
    SensorCalibration defaults;
    // The answer per command when set (overrides the behaviour below).
    std::map<std::int32_t, std::int32_t> results;
    // Called with every command before it is answered.
    std::function<void(std::int32_t)> onCommand;
    std::vector<std::int32_t> calls;
    std::vector<SensorInfoRecord> sentSensors;
    std::vector<SensorInfoRecord> sentCalibrations;

    // --- the application's side, as the face asks it ---
    bool ConfirmDataLossInAllDocs() override { return true; }
    void NotifyAllDocsInterface() override {}
    void NotifyAllDocsInputs() override { ++inputsNotices; }
    void NotifyAllDocsCalibration() override { ++calibrationNotices; }
    int inputsNotices = 0;
    int calibrationNotices = 0;

    CjeInterface layer;
    CjeFace& face = layer.m_face;

private:
    static std::int32_t Dispatch(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b);
    std::int32_t Answer(std::int32_t code, void* p, std::intptr_t a, std::intptr_t b);

    SharedLibrary m_library;
    void (*m_setHandler)(DriverEntryFunction) = nullptr;
    // The tests hold the box's library on purpose while the tick calls in; on a busy machine
    // the steady clock would pass a call's limit, the library would be given up, and every
    // later test of the process would meet a given-up library. Its time stands still here.
    DriverCallClock m_previousCallClock = nullptr;
    std::size_t m_polls = 0;
    mutable std::mutex m_callsLock;
};
