// The driver library's module-wide state: the host callback, the result code of the command
// in progress, the library's one driver, its resource module and its data folder.
//
// The program and its drivers share one core (one CxxGlobal pointer per process), so the
// library cannot make a global object of its own: its state is a plain object reached through
// CjdxGlobal::Get(). The result code is the library's own; the entry point returns it and
// the program's side stores it as its lastResult.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdRecords.h"
#include "platform/base/WinDef.h"
#include "platform/system/Resources.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CjdxDriver;

class CjdxGlobal {
public:
    static CjdxGlobal& Get();

    // Start-up, once per loaded library (further calls do nothing): the resource module,
    // the data folder, the driver's initialisation. Touches no window.
    bool Start();
    bool IsStarted() const { return m_started.load(); }

    // The host callback; null until command 102.
    void SetHostCallback(DriverEntryFunction callback) { m_hostCallback.store(callback); }
    DriverEntryFunction GetHostCallback() const { return m_hostCallback.load(); }
    // The stored callback's answer, or 0x8001 without one.
    std::int32_t CallHost(std::int32_t service, std::int32_t x, std::int32_t y, std::int32_t z);

    std::int32_t GetLastResult() const { return m_lastResult.load(std::memory_order_relaxed); }
    void SetLastResult(std::int32_t code) { m_lastResult.store(code, std::memory_order_relaxed); }

    CjdxDriver* GetDriver() const { return m_driver; }
    // Drivers register themselves when constructed and leave when destroyed.
    void SetDriver(CjdxDriver* driver) { m_driver = driver; }

    // The library's resource module, switched in for each call; the base's own table
    // unless a driver replaces it before start-up.
    HINSTANCE GetResources() const { return m_resources; }
    void SetResources(HINSTANCE module) { m_resources = module; }
    // A text of the library's own table, or of the base's when a driver's own table lacks it
    // (never the program's cache of the same number); "!<id>!" when neither has it.
    CxxTString GetText(UINT id) const;

    // The folder every relative data-file name of the library is resolved against, ending
    // with '/'; the library's own folder followed by the data-folder text when the driver
    // names one. Tests may point it elsewhere.
    const CxxTString& GetBaseFolder() const { return m_baseFolder; }
    void SetBaseFolder(const CxxTString& folder) { m_baseFolder = folder; }
    CxxTString ResolveDataFile(const CxxTString& name) const;
    // The library's name (its file name without extension): the prompt window's caption.
    const CxxTString& GetAppName() const { return m_appName; }

    // The driver prompt for a message: dropped while the host answers service 8 with 0,
    // else the prompt window, or an error box when no window could be shown.
    virtual void ShowPrompt(UINT messageId, float level);

    virtual ~CjdxGlobal() = default;

private:
    CjdxGlobal();

    std::atomic<DriverEntryFunction> m_hostCallback{nullptr};
    std::atomic<std::int32_t> m_lastResult{0};
    std::atomic<bool> m_started{false};
    std::once_flag m_startOnce;
    bool m_startResult = false;
    CjdxDriver* m_driver = nullptr;
    HINSTANCE m_resources = nullptr;
    CxxTString m_baseFolder;
    CxxTString m_appName;
};

// Shorthands for the library's operations.
inline void SetDriverResult(std::int32_t code) {
    CjdxGlobal::Get().SetLastResult(code);
}
inline std::int32_t DriverLastResult() {
    return CjdxGlobal::Get().GetLastResult();
}

// The base's resource tables, made from DriverBase.rc.
HINSTANCE DriverBaseResources();

// Shows the hourglass for its life on the user-interface thread; nothing on a worker thread
// (worker steps never touch a window), nothing without an application object.
class CjdxWaitCursor {
public:
    CjdxWaitCursor();
    ~CjdxWaitCursor();
    CjdxWaitCursor(const CjdxWaitCursor&) = delete;
    CjdxWaitCursor& operator=(const CjdxWaitCursor&) = delete;

    // Set for the life of a worker thread's body.
    static void MarkWorkerThread(bool worker);
    static bool OnWorkerThread();

private:
    bool m_shown = false;
};
