// A transform launcher that holds every worker back until the test lets it go, so that
// "still running" is a state the test controls instead of a race. Installed for the life
// of the object; workers started after Release run at once.
#pragma once

#include "engine/driver/CjdDFT.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class HeldWorker {
public:
    HeldWorker() {
        m_previous = CjdDFT::SetLauncher([this](std::thread& thread, std::function<void()> job) {
            thread = std::thread([this, job] {
                {
                    std::unique_lock<std::mutex> hold(m_lock);
                    m_changed.wait(hold, [this] { return m_released; });
                }
                job();
            });
            return true;
        });
    }
    ~HeldWorker() {
        Release();
        CjdDFT::SetLauncher(m_previous);
    }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

    void Release() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
    CjdDFT::Launcher m_previous;
};

// Makes every start fail while installed.
class FailingWorker {
public:
    FailingWorker() {
        m_previous = CjdDFT::SetLauncher([](std::thread&, std::function<void()>) { return false; });
    }
    ~FailingWorker() { CjdDFT::SetLauncher(m_previous); }
    FailingWorker(const FailingWorker&) = delete;
    FailingWorker& operator=(const FailingWorker&) = delete;

private:
    CjdDFT::Launcher m_previous;
};
