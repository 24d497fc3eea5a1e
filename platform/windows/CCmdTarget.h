// Command targets and command routing. A command is a number (a menu item, an accelerator,
// a bar button); a target answers it through its class's command table, and routing passes
// it along view, document, frame and application until one target takes it. Update
// handlers get a CCmdUI (platform/windows/CCmdUI.h) and enable, check or relabel what shows
// the command.
//
// Each class with commands builds its table once in plain C++:
//
//     const CCommandMap& CMyView::ClassCommandMap() {
//         static const CCommandMap map = [] {
//             CCommandMap m(&CView::ClassCommandMap());
//             m.On(ID_EDIT_COPY, &CMyView::OnEditCopy);
//             m.OnUpdate(ID_EDIT_COPY, &CMyView::OnUpdateEditCopy);
//             m.OnRange(57000, 57499, &CMyView::OnPopupCommand);
//             return m;
//         }();
//         return map;
//     }
//     const CCommandMap& CMyView::GetCommandMap() const { return ClassCommandMap(); }
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/WinUser.h"

#include <string>
#include <vector>

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// Filled instead of calling a handler when routing is asked only whether someone handles
// a command (the disable-when-nobody-handles rule of menus).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

// What a WM_NOTIFY handler gets through routing.
struct AFX_NOTIFY {
    LRESULT* pResult = nullptr;
    NMHDR* pNMHDR = nullptr;
};

class CCommandMap {
public:
    enum class Kind : BYTE {
        Command,      // void ()
        CommandId,    // void (UINT id), for ranges
        CommandEx,    // BOOL (UINT id): FALSE passes the command on along the route
        Update,       // void (CCmdUI*)
        Notify,       // void (): a control notification code other than a plain command
        NotifyId,     // void (UINT id)
        NotifyResult, // void (NMHDR*, LRESULT*), for WM_NOTIFY codes
    };
    // The handler, in the member that matches the entry's kind.
    union Handler {
        void (CCmdTarget::*plain)();
        void (CCmdTarget::*withId)(UINT);
        BOOL (CCmdTarget::*ex)(UINT);
        void (CCmdTarget::*update)(CCmdUI*);
        void (CCmdTarget::*record)(NMHDR*, LRESULT*);
    };

    struct Entry {
        UINT first;
        UINT last;
        int code; // CN_COMMAND, CN_UPDATE_COMMAND_UI, or a control notification code
        Kind kind;
        Handler handler;
    };

    explicit CCommandMap(const CCommandMap* base = nullptr) : m_base(base) {}

    template <class T>
    CCommandMap& On(UINT id, void (T::*fn)()) {
        Handler h;
        h.plain = static_cast<void (CCmdTarget::*)()>(fn);
        return Add(id, id, CN_COMMAND, Kind::Command, h);
    }
    template <class T>
    CCommandMap& OnRange(UINT first, UINT last, void (T::*fn)(UINT)) {
        Handler h;
        h.withId = static_cast<void (CCmdTarget::*)(UINT)>(fn);
        return Add(first, last, CN_COMMAND, Kind::CommandId, h);
    }
    template <class T>
    CCommandMap& OnEx(UINT id, BOOL (T::*fn)(UINT)) {
        return OnRangeEx(id, id, fn);
    }
    template <class T>
    CCommandMap& OnRangeEx(UINT first, UINT last, BOOL (T::*fn)(UINT)) {
        Handler h;
        h.ex = static_cast<BOOL (CCmdTarget::*)(UINT)>(fn);
        return Add(first, last, CN_COMMAND, Kind::CommandEx, h);
    }
    template <class T>
    CCommandMap& OnUpdate(UINT id, void (T::*fn)(CCmdUI*)) {
        return OnUpdateRange(id, id, fn);
    }
    template <class T>
    CCommandMap& OnUpdateRange(UINT first, UINT last, void (T::*fn)(CCmdUI*)) {
        Handler h;
        h.update = static_cast<void (CCmdTarget::*)(CCmdUI*)>(fn);
        return Add(first, last, CN_UPDATE_COMMAND_UI, Kind::Update, h);
    }
    // A control's notification (BN_CLICKED is a plain command, code 0; others need this).
    template <class T>
    CCommandMap& OnNotify(UINT id, int code, void (T::*fn)()) {
        Handler h;
        h.plain = static_cast<void (CCmdTarget::*)()>(fn);
        return Add(id, id, code, Kind::Notify, h);
    }
    template <class T>
    CCommandMap& OnNotifyRange(UINT first, UINT last, int code, void (T::*fn)(UINT)) {
        Handler h;
        h.withId = static_cast<void (CCmdTarget::*)(UINT)>(fn);
        return Add(first, last, code, Kind::NotifyId, h);
    }
    // WM_NOTIFY notifications: the handler gets the notification record and the result.
    template <class T>
    CCommandMap& OnNotifyRecord(UINT first, UINT last, int code, void (T::*fn)(NMHDR*, LRESULT*)) {
        Handler h;
        h.record = static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(fn);
        return Add(first, last, kNotifyRecordBase + code, Kind::NotifyResult, h);
    }

    // The first entry of this table or its bases that serves the id and code.
    const Entry* Find(UINT id, int code) const;
    const CCommandMap* Base() const { return m_base; }

    // WM_NOTIFY codes are kept apart from WM_COMMAND codes by this offset.
    static constexpr int kNotifyRecordBase = 0x40000000;

private:
    CCommandMap& Add(UINT first, UINT last, int code, Kind kind, Handler fn);

    const CCommandMap* m_base;
    std::vector<Entry> m_entries;
};

class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Offers a command (nCode CN_COMMAND or a control notification), an update request
    // (CN_UPDATE_COMMAND_UI with the CCmdUI in pExtra) or, with pHandlerInfo, the question
    // whether a handler exists. Routing classes pass it along their route.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    static const CCommandMap& ClassCommandMap();
    virtual const CCommandMap& GetCommandMap() const { return ClassCommandMap(); }

    // The framework's wait cursor around long operations.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // The name of the object's most derived class as the program spells it (searches of
    // windows by class compare it as text).
    const char* GetRuntimeClassName() const;

protected:
    // Calls the handler of a table entry; false when a CommandEx handler declined.
    BOOL DispatchEntry(const CCommandMap::Entry& entry, UINT nID, void* pExtra);
};
