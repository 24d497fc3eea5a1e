// What the control widgets of every family share: the link from a widget to its window, the
// control's side of the window's messages, owner drawing by the parent and the registration of
// a control's window class. Nothing outside the controls of platform/ includes this.
#pragma once

#include "platform/base/WinCtrls.h"
#include "platform/qt/QtWindow.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

class QPainter;

namespace winqt::controls {

inline QString Q(const char16_t* s) {
    return s ? QString::fromUtf16(s) : QString();
}
inline std::u16string U(const QString& s) {
    return FromQString(s);
}

// Everything a control needs of its window: the handle, its parent and id.
struct ControlLink {
    HWND handle = nullptr;

    WindowRecord* Rec() const { return Record(handle); }
    DWORD Style() const {
        WindowRecord* r = Rec();
        return r ? r->style : 0;
    }
    UINT Id() const {
        WindowRecord* r = Rec();
        return r ? r->id : 0;
    }
    HWND Parent() const {
        WindowRecord* r = Rec();
        return r ? r->parent : nullptr;
    }
    // WM_COMMAND with a notification code to the parent.
    void Command(UINT code) const {
        HWND parent = Parent();
        if (parent && handle)
            ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id()), static_cast<WORD>(code)),
                          reinterpret_cast<LPARAM>(handle));
    }
    // WM_NOTIFY with a record that starts with NMHDR.
    LRESULT Notify(NMHDR& header, UINT code) const {
        HWND parent = Parent();
        if (!parent || !handle)
            return 0;
        header.hwndFrom = handle;
        header.idFrom = Id();
        header.code = code;
        return ::SendMessage(parent, WM_NOTIFY, Id(), reinterpret_cast<LPARAM>(&header));
    }
    void Scroll(bool vertical, UINT code, int pos) const {
        HWND parent = Parent();
        if (parent && handle)
            ::SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                          MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                          reinterpret_cast<LPARAM>(handle));
    }
};

// A control widget's side of the window: its own messages, text and font.
class ControlImpl {
public:
    virtual ~ControlImpl() = default;
    ControlLink link;
    virtual bool Handle(UINT, WPARAM, LPARAM, LRESULT*) { return false; }
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    // Work a control can only do once its window exists and its siblings are made (a dialog
    // template's picture id, a spin button's automatic buddy).
    virtual void FinishFromTemplate(WORD textId, bool hasTextId) {
        (void)textId;
        (void)hasTextId;
    }
    // The client area in the widget, for a control whose widget keeps it elsewhere than its
    // whole rectangle (inside its frame, beside its scroll bars); null for the whole widget.
    virtual std::function<QRect()> ClientArea() { return nullptr; }
};

// What the program changes through messages sends no notification: the control's quiet
// flag is set for the length of the message's handling.
class QuietScope {
public:
    explicit QuietScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~QuietScope() { m_flag = m_was; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// The control's own font in a DC it draws into (owner drawing).
void SelectControlFont(HDC dc, HWND control);

// Asks the parent to draw an item of an owner-drawn control into the painter: the item's
// area of the control becomes an image with its own DC, in the control's coordinates.
void OwnerDraw(QPainter& painter, const ControlLink& link, UINT type, UINT itemId, UINT action, UINT state,
               const QRect& area, ULONG_PTR data);

QImage ImageOfBitmap(HBITMAP bitmap);

// The ends of a selection into the places an EM_GETSEL or CB_GETEDITSEL points to.
inline void WriteSelection(WPARAM wParam, LPARAM lParam, int start, int end) {
    if (auto* s = reinterpret_cast<DWORD*>(wParam))
        *s = static_cast<DWORD>(start);
    if (auto* e = reinterpret_cast<DWORD*>(lParam))
        *e = static_cast<DWORD>(end);
}

// A new control's widget and its side of the window (the same object).
using MadeControl = std::pair<QWidget*, ControlImpl*>;
template <class W>
MadeControl Made(W* w) {
    return {w, w};
}

// Makes the windows of a class name controls of this kind: the factory's widget answers the
// window's text and font messages, and its ControlImpl the control's own.
void Register(const char16_t* name, std::function<MadeControl(DWORD style, QWidget* parent)> make);

// The families, each in its own source.
void RegisterButtons();
void RegisterStatics();
void RegisterEdits();
void RegisterListControls();
void RegisterRangeControls();
void RegisterTabs();
void RegisterListViews();
void RegisterToolTips();

} // namespace winqt::controls
