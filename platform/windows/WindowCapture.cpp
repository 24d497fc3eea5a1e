#include "platform/windows/WindowCapture.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/base/WinGdi.h"
#include "platform/qt/QtWindow.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

BOOL PrintWindow(HWND hWnd, HDC hdcBlt, UINT nFlags) {
    QWidget* widget = winqt::WidgetOf(hWnd);
    if (!widget || !hdcBlt)
        return FALSE;
    // The client part is the whole widget here: frames belong to the desktop's windows.
    (void)nFlags;
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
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
