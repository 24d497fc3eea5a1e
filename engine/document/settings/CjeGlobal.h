// The engine's program-wide state, the most derived global object of the program: the
// user's profile, the sensor-class and unit tables, the fast flag that speeds up the
// application's tick while something runs, and the messages for interface errors.
//
// The interface face, the driver list, the formula texts and the timing catalogue belong to
// libraries above this one; the globals reach them through the parts object they are built
// with, so globals without them cannot be made.
#pragma once

#include "core/CxxTString.h"
#include "engine/document/settings/CjeProfile.h"
#include "engine/records/CjdGlobal.h"

#include <atomic>
#include <cstdint>

class CjdDriverCallWaiter;

// What the globals' start-up, tick and exit ask of the libraries above them. The program
// builds the engine's own (CjeEngineParts, in the acquisition library) and hands it to its
// globals; a test below those libraries names the stand-in it wants.
class CjeGlobalParts : public CjeInterfaceProfile {
public:
    // The timing catalogue: built by Init (false or an exception fails the step), released
    // with the globals.
    virtual bool BuildTimingCatalogue() = 0;
    virtual void ReleaseTimingCatalogue() = 0;
    // The formula language's texts.
    virtual bool LoadFormulaTexts() = 0;
    // The interface face's link poll.
    virtual void PollLink() = 0;
    // Empties the driver list and looks for the drivers again.
    virtual void DiscoverDrivers() = 0;
    // What a thread does while it waits for a driver's limited command: the program keeps
    // its windows painted under a wait cursor, a program without windows just waits
    // (CjdPlainDriverWait). Installed by Init, removed by Exit.
    virtual CjdDriverCallWaiter& DriverCallWaiter() = 0;
};

class CjeGlobal : public CjdGlobal {
public:
    // The parts outlive the globals.
    explicit CjeGlobal(CjeGlobalParts& parts);
    ~CjeGlobal() override;
    CjeGlobal(const CjeGlobal&) = delete;
    CjeGlobal& operator=(const CjeGlobal&) = delete;

    // The core's start and shutdown are the engine's, so no caller can start only half.
    bool Start() override { return Init(); }
    void Shutdown() override { Exit(); }

    // Start-up, in order, stopping at the first step that fails: the driver layer's own
    // start, the timing catalogue, the formula texts, the sensor-class table, the unit
    // table, the graph drawing's unit hook, the profile's fonts.
    virtual bool Init();
    // Once the tables are loaded they also answer the drivers' host services.
    // Removes the unit hook and the drivers' table services and frees both tables, then the
    // core's shutdown.
    virtual void Exit();
    // The face's link poll.
    void Tick() override;
    virtual bool RediscoverDrivers();

    // The global object as the engine's, or null when there is none or it is another kind.
    static CjeGlobal* Get();
    // The user's label style (the profile's "Label"); the profile's default without globals.
    // The bars and tips that show no document's object compose their labels with it.
    static int UserLabelStyle();
    CjeGlobalParts& Parts() const { return m_parts; }

    CjeProfile* GetProfile() { return &m_profile; }
    bool IsFast() const { return m_fast; }
    void SetFast(bool fast) { m_fast = fast; }
    // Nesting of the guided set-up steps; while above 0 the drivers must not prompt.
    // Read by a driver's host call on the library's own thread.
    std::int32_t GetQuietDepth() const override { return m_quietDepth.load(std::memory_order_acquire); }
    void SetQuietDepth(std::int32_t depth) { m_quietDepth.store(depth, std::memory_order_release); }

    // Error boxes of the interface work; each answers 0. The timespan fallback is a
    // warning: the standard list is used instead and the program carries on. A driver
    // error that goes on is shown once: the same box again only after a driver command
    // succeeded or the user gave a command (NoteUserCommand).
    static int ReportTimespanListError();
    static int ReportTimespanListFallback();
    static int ReportSensorListError();
    static int ReportIdentifyError();
    static int ReportInputsError();
    static int ReportCalibrationError();
    static int ReportDriverMissing(const CxxTString& interfaceName);
    static int ReportOutOfMemory();
    static int ReportLinkLost();
    static int ReportLinkFailed();
    // The message of an interface error code, answering the button pressed; a code that
    // has no message shows nothing and answers 0.
    static int ReportInterfaceError(std::int32_t code);
    // The message of an interface error code; 0 when the code has none.
    static UINT InterfaceErrorMessage(std::int32_t code);
    // The user gave a command: a driver error it meets is news again.
    static void NoteUserCommand();

private:
    void ForgetDriverCallWaiter();

    CjeGlobalParts& m_parts;
    CjeProfile m_profile;
    bool m_fast = false;
    std::atomic<std::int32_t> m_quietDepth{0};
};
