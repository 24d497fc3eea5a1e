/*
 * Looks up command handlers in per-class tables and calls them. OnCmdMsg gets the most derived
 * table through the virtual GetCommandMap, Find searches it and then its bases, and DispatchEntry
 * calls the handler in the form its kind requires. A FALSE result means the command was not taken,
 * which lets a routing class offer it to another target. The wait cursor calls go to the
 * application object and do nothing when there is none.
 */
#include "platform/windows/CCmdTarget.h"

#include "platform/windows/CCmdUI.h"
#include "platform/windows/CWinApp.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>

CCommandMap& CCommandMap::Add(UINT first, UINT last, int code, Kind kind, Handler fn) {
    m_entries.push_back(Entry{first, last, code, kind, fn});
    return *this;
}

// A derived table hides its bases, and within one table the entry added first wins: after a range
// 57000 to 57499, a later entry for 57010 with the same code is never reached. The result points
// into the table's vector, so adding entries can invalidate it.
const CCommandMap::Entry* CCommandMap::Find(UINT id, int code) const {
    for (const CCommandMap* map = this; map; map = map->m_base) {
        for (const Entry& e : map->m_entries) {
            if (e.code == code && id >= e.first && id <= e.last)
                return &e;
        }
    }
    return nullptr;
}

const CCommandMap& CCmdTarget::ClassCommandMap() {
    // Empty and without a base, so a search that gets this far ends in null.
    static const CCommandMap map;
    return map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    const CCommandMap::Entry* entry = GetCommandMap().Find(nID, nCode);
    if (!entry)
        return FALSE;
    // A pure question: no handler runs. A CommandEx entry counts as handled here even though its
    // handler might decline when called.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    return DispatchEntry(*entry, nID, pExtra);
}

BOOL CCmdTarget::DispatchEntry(const CCommandMap::Entry& entry, UINT nID, void* pExtra) {
    using Kind = CCommandMap::Kind;
    // The kind says which union member was filled in, so a new kind needs a case here that reads
    // the same member its registration wrote.
    switch (entry.kind) {
    case Kind::Command:
    case Kind::Notify:
        (this->*entry.handler.plain)();
        return TRUE;
    case Kind::CommandId:
    case Kind::NotifyId:
        (this->*entry.handler.withId)(nID);
        return TRUE;
    case Kind::CommandEx:
        return (this->*entry.handler.ex)(nID);
    case Kind::Update: {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        if (!ui)
            return FALSE;
        // Cleared first, so a handler takes the update unless it calls ContinueRouting; cleared
        // again afterwards so the request does not leak into the next target's turn.
        ui->m_bContinueRouting = FALSE;
        (this->*entry.handler.update)(ui);
        BOOL taken = !ui->m_bContinueRouting;
        ui->m_bContinueRouting = FALSE;
        return taken;
    }
    case Kind::NotifyResult: {
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        if (!notify)
            return FALSE;
        (this->*entry.handler.record)(notify->pNMHDR, notify->pResult);
        return TRUE;
    }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

const char* CCmdTarget::GetRuntimeClassName() const {
    static std::mutex lock;
    static std::map<std::type_index, std::string> names;
    std::type_index type(typeid(*this));
    // Guards the shared cache. Its entries are never removed and map nodes do not move, so the
    // returned pointer stays good after the lock is released.
    std::lock_guard<std::mutex> guard(lock);
    auto it = names.find(type);
    if (it == names.end()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : type.name();
        // The demangler allocates with malloc; free also accepts the null left by a failure, when
        // the raw type name is used instead.
        std::free(demangled);
        it = names.emplace(type, name).first;
    }
    return it->second.c_str();
}
