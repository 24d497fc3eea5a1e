#include "platform/GuiApplication.h"

#include <QApplication>

bool EnsureGuiApplication() {
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // It lives as long as the process: windows and fonts may be made until the very end.
    static int argc = 1;
    static char name[] = "uPEXa";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return true;
}
