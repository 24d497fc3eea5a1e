#include "platform/gdi/PrinterDC.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/system/Utf.h"
#include "platform/qt/DeviceContextPrivate.h"
#include "platform/qt/QtApplication.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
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
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!settings.outputFile.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(ToQString(settings.outputFile));
    } else {
        printer->setOutputFormat(QPrinter::NativeFormat);
        if (!settings.printerName.empty())
            printer->setPrinterName(ToQString(settings.printerName));
        if (!printer->isValid())
            return nullptr;
    }
    printer->setResolution(std::clamp(settings.resolution, 72, 2400));
    printer->setDocName(ToQString(settings.documentName));
    printer->setCopyCount(std::max(1, settings.copies));
    const double w = std::max(100, settings.paperWidth) / 10.0,
                 h = std::max(100, settings.paperHeight) / 10.0;
    printer->setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter));
    printer->setPageOrientation(settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

    auto data = std::make_unique<DeviceContextPrivate>();
    data->kind = DeviceContext::Kind::Printer;
    data->technology = DT_RASPRINTER;
    data->dpiX = printer->resolution();
    data->dpiY = printer->resolution();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect paper = printer->pageLayout().fullRectPixels(printer->resolution());
    data->horzRes = page.width();
    data->vertRes = page.height();
    data->physicalWidth = paper.width();
    data->physicalHeight = paper.height();
    data->physicalOffsetX = page.left() - paper.left();
    data->physicalOffsetY = page.top() - paper.top();
    data->printer = std::move(printer);
    return new PrinterContext(std::move(data));
}
