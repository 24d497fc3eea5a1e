/*
 * Turns a left-button or move message at a client point into a toolkit mouse event and sends it
 * straight to the child widget under the point, or to the window's own widget when there is none.
 */
#include "platform/windows/SyntheticInput.h"

#include "platform/qt/QtWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

using namespace winqt;

bool DeliverMouseInput(HWND hwnd, UINT message, POINT client) {
    QWidget* window = WidgetOf(hwnd);
    if (!window)
        return false;
    QEvent::Type type;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::MouseButtons held = Qt::LeftButton;
    switch (message) {
    case WM_LBUTTONDOWN:
        type = QEvent::MouseButtonPress;
        break;
    case WM_MOUSEMOVE:
        type = QEvent::MouseMove;
        button = Qt::NoButton;
        break;
    case WM_LBUTTONUP:
        type = QEvent::MouseButtonRelease;
        held = Qt::NoButton;
        break;
    default:
        return false;
    }
    const QPoint at(client.x, client.y);
    QWidget* target = window->childAt(at);
    if (!target)
        target = window;
    // The target wants its own coordinates: (50, 30) in the window is (10, 5) in a child at (40,
    // 25).
    const QPoint local = target->mapFrom(window, at);
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return true;
}
