// The standard and common controls on toolkit widgets. Each control is a native window:
// its messages (BM_SETCHECK, CB_ADDSTRING, ...) are answered here, the toolkit handles the
// input the program lets through, and what the user does comes back to the parent as the
// platform's notifications. Changes the program makes send no notification, except where
// the platform sends one too (an edit box's EN_CHANGE after WM_SETTEXT). This file holds
// what all controls share; each family of controls has its own source.
#include "platform/controls/Controls.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"
#include "platform/qt/ControlSupport.h"
#include "platform/qt/ControlWidgets.h"
#include "platform/qt/DeviceContextPrivate.h"
#include "platform/qt/GdiObjectData.h"
#include "platform/qt/QtDrawing.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

#include <algorithm>

using namespace winqt;
using namespace winqt::controls;

namespace {

QFont FontOfHandle(HFONT font) {
    auto data = GdiLookupFont(font);
    if (!data)
        return QApplication::font();
    return DeviceContextPrivate::Realize(data->font, 1.0, false, 96).font;
}

} // namespace

namespace winqt::controls {

// The control's own font in a DC it draws into (owner drawing).
void SelectControlFont(HDC dc, HWND control) {
    if (WindowRecord* r = Record(control); r && r->font)
        SelectObject(dc, r->font);
}

void OwnerDraw(QPainter& painter, const ControlLink& link, UINT type, UINT itemId, UINT action, UINT state,
               const QRect& area, ULONG_PTR data) {
    if (area.isEmpty() || !link.Parent())
        return;
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(ColorToRgb(
        GetSysColor(type == ODT_BUTTON || type == ODT_STATIC ? COLOR_BTNFACE : COLOR_WINDOW), nullptr));
    HDC dc = CreateImageDC(&image);
    SetViewportOrgEx(dc, -area.left(), -area.top(), nullptr);
    SelectControlFont(dc, link.handle);
    DRAWITEMSTRUCT dis;
    dis.CtlType = type;
    dis.CtlID = link.Id();
    dis.itemID = itemId;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = link.handle;
    dis.hDC = dc;
    dis.rcItem = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    dis.itemData = data;
    ::SendMessage(link.Parent(), WM_DRAWITEM, link.Id(), reinterpret_cast<LPARAM>(&dis));
    DeleteDC(dc);
    painter.drawImage(area.topLeft(), image);
}

QImage ImageOfBitmap(HBITMAP bitmap) {
    auto data = GdiLookupBitmap(bitmap);
    return data ? data->image : QImage();
}

void Register(const char16_t* name, std::function<MadeControl(DWORD style, QWidget* parent)> make) {
    RegisterWidgetFactory(name, [make](WindowRecord& r, const CREATESTRUCT& cs, QWidget* parent) -> QWidget* {
        auto [widget, impl] = make(static_cast<DWORD>(cs.style), parent);
        if (!widget)
            return nullptr;
        impl->link.handle = r.handle;
        if (auto area = impl->ClientArea())
            r.clientRect = std::move(area);
        r.native = true;
        r.selfPainting = true;
        if (cs.lpszName)
            impl->SetText(Q(cs.lpszName));
        r.text = cs.lpszName ? cs.lpszName : u"";
        QPointer<QWidget> guard(widget);
        ControlImpl* control = impl;
        r.nativeProc = [guard, control](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (!guard)
                return false;
            switch (message) {
            case WM_SETTEXT: {
                QString text = Q(reinterpret_cast<const char16_t*>(lParam));
                control->SetText(text);
                if (WindowRecord* rec = control->link.Rec())
                    rec->text = U(text);
                *result = TRUE;
                return true;
            }
            case WM_GETTEXTLENGTH:
                *result = static_cast<LRESULT>(U(control->Text()).size());
                return true;
            case WM_GETTEXT: {
                auto* buffer = reinterpret_cast<char16_t*>(lParam);
                auto max = static_cast<std::size_t>(wParam);
                if (!buffer || max == 0) {
                    *result = 0;
                    return true;
                }
                std::u16string text = U(control->Text());
                std::size_t n = std::min(max - 1, text.size());
                std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
                buffer[n] = 0;
                *result = static_cast<LRESULT>(n);
                return true;
            }
            case WM_SETFONT:
                guard->setFont(FontOfHandle(reinterpret_cast<HFONT>(wParam)));
                if (WindowRecord* rec = control->link.Rec())
                    rec->font = reinterpret_cast<HFONT>(wParam);
                *result = 0;
                return true;
            case WM_GETFONT:
                if (WindowRecord* rec = control->link.Rec())
                    *result = reinterpret_cast<LRESULT>(rec->font);
                return true;
            default:
                return control->Handle(message, wParam, lParam, result);
            }
        };
        return widget;
    });
}

} // namespace winqt::controls

void AfxRegisterStandardControls() {
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterButtons();
    RegisterStatics();
    RegisterEdits();
    RegisterListControls();
    RegisterRangeControls();
    RegisterTabs();
    RegisterListViews();
    RegisterToolTips();
}

namespace winqt {

// Work a control can only do once its window exists: an icon static's picture from the
// template, a spin's automatic buddy.
void FinishTemplateControl(HWND control, const std::u16string& className, WORD textId, bool hasTextId) {
    if (auto* impl = dynamic_cast<ControlImpl*>(WidgetOf(control)))
        impl->FinishFromTemplate(textId, hasTextId);
    (void)className;
}

} // namespace winqt
