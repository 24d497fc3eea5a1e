#include "platform/windows/ModalBracket.h"

#include "platform/windows/CWinApp.h"
#include "platform/qt/QtWindow.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The top-level windows that were there when the outermost modal run began. A window made
// later belongs to a modal run (the run's own dialog, or one it opened), whatever loop runs it.
struct ModalRuns {
    int depth = 0;
    std::vector<HWND> before;
};

ModalRuns& Runs() {
    static ModalRuns runs;
    return runs;
}

} // namespace

CModalBracket::CModalBracket() : m_app(AfxGetApp()) {
    ModalRuns& runs = Runs();
    if (runs.depth++ == 0) {
        runs.before.clear();
        EnumWindows(
            [](HWND h, LPARAM lParam) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&runs.before));
    }
    if (m_app)
        m_app->BeginModal();
    AfxRecheckTermination();
}

int CModalBracket::Depth() {
    return Runs().depth;
}

CModalBracket::~CModalBracket() {
    // The application object may have gone while the run was up (the program ended from
    // inside it); then there is nobody to tell.
    if (m_app && AfxGetApp() == m_app)
        m_app->EndModal();
    ModalRuns& runs = Runs();
    if (--runs.depth == 0)
        runs.before.clear();
    AfxRecheckTermination();
}

BOOL AfxIsWindowModal(HWND hWnd) {
    QWidget* widget = winqt::WidgetOf(hWnd);
    if (!widget)
        return FALSE;
    if (widget->window()->isModal())
        return TRUE;
    const ModalRuns& runs = Runs();
    if (runs.depth == 0)
        return FALSE;
    // The window's own top-level window: up through parents, not owners.
    HWND topHandle = hWnd;
    while (const winqt::WindowRecord* r = winqt::Record(topHandle)) {
        if (!r->IsChild() || !r->parent)
            break;
        topHandle = r->parent;
    }
    return std::find(runs.before.begin(), runs.before.end(), topHandle) == runs.before.end();
}

void CWinApp::BeginModal() {
    OnEnterModal();
    EnableOwnedWindows(FALSE);
}

void CWinApp::EndModal() {
    OnLeaveModal();
    EnableOwnedWindows(TRUE);
}

BOOL CWinApp::IsSparedByModal(CWnd*) {
    return FALSE;
}

void CWinApp::EnableOwnedWindows(BOOL bEnable) {
    if (bEnable) {
        if (m_modalDisabled.empty())
            return;
        std::vector<HWND> disabled = std::move(m_modalDisabled.back());
        m_modalDisabled.pop_back();
        for (HWND h : disabled) {
            if (IsWindow(h))
                ::EnableWindow(h, TRUE);
        }
        return;
    }
    // Each FALSE pushes a record even when it disables nothing, so that the TRUE of the same
    // bracket never enables what an outer bracket disabled.
    m_modalDisabled.emplace_back();
    CWnd* main = GetMainWnd();
    HWND mainHandle = main ? main->m_hWnd : nullptr;
    if (!mainHandle)
        return;
    struct Walk {
        CWinApp* app;
        HWND main;
        std::vector<HWND> found;
    } walk{this, mainHandle, {}};
    EnumWindows(
        [](HWND h, LPARAM lParam) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(lParam);
            if (h != w->main && (GetParent(h) == w->main || GetWindow(h, GW_OWNER) == w->main))
                w->found.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    for (HWND h : walk.found) {
        // A window that is disabled already was disabled by someone else, who enables it.
        if (!IsWindow(h) || !IsWindowEnabled(h) || IsSparedByModal(CWnd::FromHandle(h)))
            continue;
        ::EnableWindow(h, FALSE);
        m_modalDisabled.back().push_back(h);
    }
}
