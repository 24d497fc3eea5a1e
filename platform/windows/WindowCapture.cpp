#include "platform/windows/WindowCapture.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/base/WinGdi.h"
#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

QColor SysColour(int index) {
    const DWORD c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The widget as it shows, in its own size (the toolkit may grab at a higher pixel ratio).
QImage GrabWidget(QWidget* widget) {
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!image.isNull() && image.size() != widget->size())
        image = image.scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The desktop draws a top-level window's frame, not the toolkit: the picture gets one of its
// own in the system's colours, the caption bar with the title where the frame has room.
void DrawFrame(QImage& image, const QRect& inner, const QString& title, bool active) {
    QPainter painter(&image);
    const QRect all = image.rect();
    painter.fillRect(all, SysColour(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    painter.setPen(SysColour(COLOR_3DDKSHADOW));
    painter.drawRect(all.adjusted(0, 0, -1, -1));
    painter.setPen(SysColour(COLOR_3DHIGHLIGHT));
    painter.drawLine(1, 1, all.width() - 3, 1);
    painter.drawLine(1, 1, 1, all.height() - 3);
    const int side = std::max(inner.left(), 1);
    const QRect caption(side, side, all.width() - 2 * side, inner.top() - 2 * side);
    if (caption.height() < 8 || caption.width() <= 0)
        return;
    painter.fillRect(caption, SysColour(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(caption.height() * 3 / 5, 6));
    painter.setFont(font);
    painter.setPen(SysColour(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, caption.width() - 8));
}

// A picture drawn into the device context at (0, 0), rows top-down.
BOOL Blit(HDC hdc, const QImage& image) {
    if (image.isNull())
        return FALSE;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width();
    info.bmiHeader.biHeight = -image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return StretchDIBits(hdc, 0, 0, image.width(), image.height(), 0, 0, image.width(), image.height(),
                         image.constBits(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
}

QMenu* OpenMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

} // namespace

BOOL GetOpenMenuRect(RECT* lpRect) {
    QMenu* menu = OpenMenu();
    if (!menu || !lpRect)
        return FALSE;
    const QRect r = menu->geometry();
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL PrintOpenMenu(HDC hdcBlt) {
    QMenu* menu = OpenMenu();
    return menu && hdcBlt ? Blit(hdcBlt, GrabWidget(menu)) : FALSE;
}

BOOL CloseOpenMenu() {
    QMenu* menu = OpenMenu();
    if (!menu)
        return FALSE;
    menu->close();
    return TRUE;
}

BOOL PrintWindow(HWND hWnd, HDC hdcBlt, UINT nFlags) {
    QWidget* widget = winqt::WidgetOf(hWnd);
    if (!widget || !hdcBlt)
        return FALSE;
    QImage grabbed = GrabWidget(widget);
    if (grabbed.isNull())
        return FALSE;
    QImage image;
    if (nFlags & PW_CLIENTONLY) {
        // The widget holds the window's own borders and scroll bars around the client area.
        const winqt::WindowRecord* r = winqt::Record(hWnd);
        image = grabbed.copy(r ? r->ClientRectInWidget() : grabbed.rect());
    } else if (widget->isWindow() && widget->frameGeometry() != widget->geometry()) {
        // The whole window is the size GetWindowRect tells, the widget inside its frame.
        const QRect frame = widget->frameGeometry();
        const QRect inner(widget->geometry().topLeft() - frame.topLeft(), widget->size());
        image = QImage(frame.size(), QImage::Format_RGB32);
        DrawFrame(image, inner, widget->windowTitle(), widget->isActiveWindow());
        QPainter(&image).drawImage(inner.topLeft(), grabbed);
    } else {
        image = grabbed;
    }
    if (image.isNull())
        return FALSE;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width();
    info.bmiHeader.biHeight = -image.height(); // top-down, as the image's rows lie
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return StretchDIBits(hdcBlt, 0, 0, image.width(), image.height(), 0, 0, image.width(), image.height(),
                         image.constBits(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
}
