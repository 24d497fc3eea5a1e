#include "core/CxxThreadMFC.h"

#include "platform/system/Threads.h"

#include <exception>

// What the thread and its owner both touch. The thread holds its own reference, so the
// event it signals at the end is never freed under it.
struct CxxThreadMFC::Shared {
    CEvent done{true, false};
    CPeriodicTimer tick;
    std::atomic<int> exitCode{0};
};

CxxThreadMFC::~CxxThreadMFC() {
    Stop();
}

int CxxThreadMFC::Run() {
    return 0;
}

void CxxThreadMFC::WorkerThreadProc(CxxThreadMFC* self, std::shared_ptr<Shared> shared) {
    int code = 1;
    if (self) {
        try {
            code = self->Run();
        } catch (...) {
            // A body that throws has failed; the thread must still end in order.
            code = 1;
        }
    }
    shared->exitCode.store(code);
    shared->done.SetEvent();
}

bool CxxThreadMFC::Start() {
    if (m_thread.joinable())
        return true;
    m_active.store(false);
    m_stopRequested.store(false);
    try {
        // Everything the body may reach is in place before the thread exists.
        m_shared = std::make_shared<Shared>();
        m_shared->tick.Start(1, 1);
        m_thread = std::thread(WorkerThreadProc, this, m_shared);
    } catch (const std::exception&) {
        m_shared.reset();
        return false;
    }
    return true;
}

bool CxxThreadMFC::Stop() {
    m_active.store(false);
    m_stopRequested.store(true);
    if (!m_thread.joinable())
        return false;
    if (m_shared)
        m_shared->tick.Stop();
    // A body that stops its own worker cannot wait for itself; the owner's Stop joins it.
    if (std::this_thread::get_id() == m_thread.get_id())
        return true;
    OnStopRequested();
    // The body was asked to stop; whatever it takes, it ends before we go on.
    if (m_shared)
        m_shared->done.Wait(kStopWaitMs);
    m_thread.join();
    m_shared.reset();
    return true;
}

bool CxxThreadMFC::WaitForBody(DWORD timeoutMs) const {
    std::shared_ptr<Shared> shared = m_shared;
    return shared && shared->done.Wait(timeoutMs);
}

int CxxThreadMFC::GetExitCode() const {
    std::shared_ptr<Shared> shared = m_shared;
    return shared ? shared->exitCode.load() : 0;
}

bool CxxThreadMFC::WaitForTick(DWORD timeoutMs) {
    std::shared_ptr<Shared> shared = m_shared;
    if (!shared || m_stopRequested.load())
        return false;
    return shared->tick.WaitForTick(timeoutMs) && !m_stopRequested.load();
}
