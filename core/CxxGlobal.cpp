/*
 * Keeps the address of the current global object in an atomic pointer, so that the timer hook, a
 * plain function without arguments, can find it and call its virtual Tick. The constructor
 * publishes the object, and the destructor stops the timer before withdrawing it. The caption and
 * the owner window live outside the object and are read each time a message box is shown.
 */
#include "core/CxxGlobal.h"

#include "core/CxxRuntime.h"

#include <atomic>

namespace {
std::atomic<CxxGlobal*> g_global{nullptr};
CxxTString g_appName;
std::atomic<CWnd*> g_mainWindow{nullptr};
} // namespace

CxxGlobal::CxxGlobal() {
    g_global.store(this);
}

CxxGlobal::~CxxGlobal() {
    // Not through the virtual: a derived object is already gone here.
    CxxGlobal::StopHookTimer();
    CxxGlobal* self = this;
    // Cleared only while it still points to this object: had another been constructed since, the
    // exchange fails and that one stays registered.
    g_global.compare_exchange_strong(self, nullptr);
}

bool CxxGlobal::Start() {
    m_started = true;
    SetTimerHook(&CxxGlobal::TickCurrent);
    return true;
}

void CxxGlobal::Shutdown() {
    m_msg.clear();
}

void CxxGlobal::Tick() {}

bool CxxGlobal::StartHookTimer() {
    SetTimerHook(&CxxGlobal::TickCurrent);
    return ::StartHookTimer(0);
}

void CxxGlobal::StopHookTimer() {
    ::StopHookTimer();
    SetTimerHook(nullptr);
}

CxxGlobal* CxxGlobal::Get() {
    return g_global.load();
}

void CxxGlobal::TickCurrent() {
    if (CxxGlobal* global = CxxGlobal::Get())
        global->Tick();
}

bool CxxGlobal::NotImplemented() {
    ShowMessageBox(u"Sorry, not implemented yet.", MB_ICONERROR | MB_OK);
    return false;
}

int CxxGlobal::ShowMessageBox(const CxxTString& text, UINT type, UINT /*helpId*/) {
    return AppMessageBox(CoreGetMainWindow(), text, g_appName.c_str(), type | MB_SETFOREGROUND);
}

const CxxTString& CxxGlobal::MessageText(UINT id) {
    return CxxMessages().GetText(id);
}

CxxMsg& CxxMessages() {
    if (CxxGlobal* global = CxxGlobal::Get())
        return global->m_msg;
    // Separate from any global object's m_msg, so texts loaded here are not carried over when a
    // global object appears later.
    static CxxMsg table;
    return table;
}

int AppMessageBox(CWnd* owner, const CxxTString& text, const char16_t* caption, UINT type) {
    return MessageBoxW(owner, text, caption ? std::u16string(caption) : std::u16string(), type);
}

void CoreSetAppName(const CxxTString& name) {
    g_appName = name.substr(0, 255);
}

const CxxTString& CoreGetAppName() {
    return g_appName;
}

void CoreSetMainWindow(CWnd* window) {
    g_mainWindow.store(window);
}

CWnd* CoreGetMainWindow() {
    return g_mainWindow.load();
}
