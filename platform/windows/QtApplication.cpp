#include "platform/qt/QtApplication.h"
#include "platform/qt/LazyIconStyle.h"

#include <QApplication>
#include <QThreadPool>

#include <cstdlib>

void EnsureQtApplication() {
    if (QCoreApplication::instance())
        return;
    // Without a display the default platform plugin aborts; drawing into images and
    // printing to files do not need one.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "uPEXa";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt objects made meanwhile may refer to it at exit.
    new QApplication(argc, argv);
    // The toolkit splits a blended fill of more than a few dozen lines across its shared
    // threads, one a processor by default: the program's fills are small, and eight threads
    // standing idle after the first paint held a third of a megabyte (stacks and heaps) for
    // nothing.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    // Set before any widget exists, so that no widget is polished twice.
    QApplication::setStyle(new LazyIconStyle);
}
