/*
 * Opens a Qt printer for a PDF file or a print queue and wraps it in a device context whose
 * metrics are read back from that printer. CreatePrinterDC picks the target, applies the settings
 * within limits, then fills the context's data and hands the printer over to it.
 * PrinterCopiesToDraw later asks the same printer who has to repeat the pages. FileWriteProblem
 * stands apart and tests a path by really opening it.
 */
#include "platform/gdi/PrinterDC.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/system/Utf.h"
#include "platform/qt/DeviceContextPrivate.h"
#include "platform/qt/QtApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include <algorithm>

namespace {

class PrinterContext : public DeviceContext {
public:
    explicit PrinterContext(std::unique_ptr<DeviceContextPrivate> data) : DeviceContext(std::move(data)) {}
};

QString ToQString(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

HDC CreatePrinterDC(const PrinterSettings& settings) {
    EnsureQtApplication();
    std::unique_ptr<QPrinter> printer;
    if (!settings.outputFile.empty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(ToQString(settings.outputFile));
    } else {
        // A queue of the system's: the named one, else the default. A queue that is not
        // there opens nothing (the toolkit would quietly make a PDF without a file instead).
        const QPrinterInfo queue = settings.printerName.empty()
                                       ? QPrinterInfo::defaultPrinter()
                                       : QPrinterInfo::printerInfo(ToQString(settings.printerName));
        if (queue.isNull())
            return nullptr;
        printer = std::make_unique<QPrinter>(queue, QPrinter::HighResolution);
        // The format test catches a printer that did not stay on the native queue.
        if (printer->outputFormat() != QPrinter::NativeFormat || !printer->isValid())
            return nullptr;
    }
    printer->setResolution(std::clamp(settings.resolution, 72, 2400));
    printer->setDocName(ToQString(settings.documentName));
    printer->setCopyCount(std::max(1, settings.copies));
    // Tenths of a millimetre become millimetres, 2100 giving 210.0; sizes under 100 are raised to
    // 10 mm.
    const double w = std::max(100, settings.paperWidth) / 10.0,
                 h = std::max(100, settings.paperHeight) / 10.0;
    // The size is given upright and the orientation turns it, so landscape callers must not swap
    // width and height themselves.
    printer->setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
    printer->setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

    auto data = std::make_unique<DeviceContextPrivate>();
    data->kind = DeviceContext::Kind::Printer;
    data->technology = DT_RASPRINTER;
    // Read back rather than copied from the settings, since a device may settle on another
    // resolution than the one asked for.
    data->dpiX = printer->resolution();
    data->dpiY = printer->resolution();
    // The paint rectangle lies inside the margins and the full one is the whole paper; their
    // distance is the physical offset. At 600 dpi a 5 mm margin comes to about 118 dots.
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect paper = printer->pageLayout().fullRectPixels(printer->resolution());
    data->horzRes = page.width();
    data->vertRes = page.height();
    data->physicalWidth = paper.width();
    data->physicalHeight = paper.height();
    data->physicalOffsetX = page.left() - paper.left();
    data->physicalOffsetY = page.top() - paper.top();
    data->printer = std::move(printer);
    // The new context belongs to the caller and owns the printer through its data.
    return new PrinterContext(std::move(data));
}

std::u16string PrinterTarget(const PrinterSettings& settings) {
    return settings.outputFile.empty() ? settings.printerName : settings.outputFile;
}

int PrinterCopiesToDraw(HDC dc) {
    DeviceContextPrivate* data = dc ? dc->Private() : nullptr;
    if (!data || !data->printer)
        return 1;
    const int copies = std::max(1, data->printer->copyCount());
    // For 3 copies the answer is 1 if the device repeats them itself and 3 if it does not; drawing
    // 3 on the former would print 9.
    return data->printer->supportsMultipleCopies() ? 1 : copies;
}

std::u16string FileWriteProblem(const std::u16string& path) {
    const QString name = ToQString(path);
    const QFileInfo info(name);
    if (info.isDir())
        return u"It is a folder.";
    // Must be asked before opening, because opening for writing creates the file.
    const bool existed = info.exists();
    QFile file(name);
    // Append mode keeps the contents of an existing file, which plain writing would cut to
    // nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString().toStdU16String();
    file.close();
    if (!existed)
        file.remove();
    return {};
}
