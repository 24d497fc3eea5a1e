/*
 * Keeps one process-wide list of the toolkit dialogs now running: a constructor adds its run at
 * the end, a destructor takes it out. CancelAll parks a single continuation and asks the runs to
 * end, and the destructor that empties the list posts that continuation to the application's event
 * loop.
 */
#include "platform/controls/ToolkitDialogRun.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <vector>

namespace {

std::vector<CToolkitDialogRun*>& Runs() {
    static std::vector<CToolkitDialogRun*> runs;
    return runs;
}

std::function<void()>& Waiting() {
    static std::function<void()> after;
    return after;
}

} // namespace

CToolkitDialogRun::CToolkitDialogRun(std::function<void()> cancel) : m_cancel(std::move(cancel)) {
    Runs().push_back(this);
}

CToolkitDialogRun::~CToolkitDialogRun() {
    std::erase(Runs(), this);
    if (!Runs().empty() || !Waiting())
        return;
    std::function<void()> after = std::move(Waiting());
    // A moved-from function need not be empty, so the slot is cleared by hand.
    Waiting() = nullptr;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(after), Qt::QueuedConnection);
}

int CToolkitDialogRun::Running() {
    return static_cast<int>(Runs().size());
}

int CToolkitDialogRun::CancelAll(std::function<void()> after) {
    // A copy is walked, since a run that ends during a callback erases itself from the shared
    // list.
    const std::vector<CToolkitDialogRun*> runs = Runs();
    if (runs.empty())
        return 0;
    Waiting() = std::move(after);
    // The innermost first: an outer dialog's loop can only end after the inner one's.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        CToolkitDialogRun* run = *it;
        if (run->m_cancelled)
            continue;
        run->m_cancelled = true;
        if (run->m_cancel)
            run->m_cancel();
    }
    return static_cast<int>(runs.size());
}
