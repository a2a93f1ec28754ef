#include "platform/cups_printer.h"

#include "platform/cups_server.h"
#include "platform/twips.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

// Windows are laid out at 96 pixels to the inch: printed at that density the
// image has the size the window has on a usual screen.
constexpr double WindowPixelsPerInch = 1440.0 / TwipsPerPixel;

} // namespace

// One printer document. Qt's CUPS engine would hand the document to the
// printer as soon as the painter ends, with no way to discard it and with an
// unbounded wait on the server; so the engine renders into a file of ours and
// the document goes to the printer only when it is complete.
struct CupsPrinter::Document {
    QString destination;
    QTemporaryFile file{QDir::temp().filePath(QStringLiteral("skarvel-printout-XXXXXX"))};
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    QString title;
    double nextLineTop = 0; // in device units, like a printer's current line

    ~Document() {
        if (painter.isActive())
            painter.end();
    }
};

CupsPrinter::CupsPrinter() = default;
CupsPrinter::~CupsPrinter() = default;

int CupsPrinter::OpenDocument() {
    document_.reset();

    // Nothing of Qt's printing support may ask the server anything before it
    // has shown that it answers: Qt waits for it without end.
    const std::optional<QString> destination = cups_server::DefaultDestination();
    if (!destination)
        return PrinterFault;

    const QPrinterInfo info = QPrinterInfo::printerInfo(*destination);
    if (info.isNull())
        return PrinterFault;

    auto document = std::make_unique<Document>();
    document->destination = *destination;
    if (!document->file.open())
        return PrinterFault;
    document->file.close(); // the engine writes it by name; it stays until the document goes

    document->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    QPrinter& printer = *document->printer;
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName() != *destination)
        return PrinterFault;
    // A name without the ".pdf" suffix keeps the printer's own page set-up.
    printer.setOutputFileName(document->file.fileName());
    if (!document->painter.begin(&printer))
        return PrinterFault;
    document->painter.setFont(font_);

    document_ = std::move(document);
    return NoFault;
}

int CupsPrinter::EnsureDocument() {
    return document_ ? NoFault : OpenDocument();
}

int CupsPrinter::ApplyFont() {
    if (document_)
        document_->painter.setFont(font_);
    return NoFault;
}

int CupsPrinter::PrintEmptyLine() {
    if (const int fault = EnsureDocument())
        return fault;
    const QFontMetricsF metrics(document_->painter.font(), document_->printer.get());
    document_->nextLineTop += metrics.lineSpacing();
    return NoFault;
}

int CupsPrinter::SetFontName(const QString& name) {
    font_.setFamily(name);
    return ApplyFont();
}

int CupsPrinter::SetFontSize(float points) {
    font_.setPointSizeF(points);
    return ApplyFont();
}

int CupsPrinter::SetFontBold(bool bold) {
    font_.setBold(bold);
    return ApplyFont();
}

int CupsPrinter::PrintWindowImage(QWidget& window) {
    if (const int fault = EnsureDocument())
        return fault;
    Document& document = *document_;

    // grab() leaves out hidden controls, as the printed image must.
    const QPixmap image = window.grab();
    if (image.isNull())
        return PrinterFault;

    // At its size on the screen, made smaller only where the printable area
    // left below the current line is too small for it.
    const double deviceUnitsPerPixel = document.printer->resolution() / WindowPixelsPerInch;
    const QSizeF natural = image.deviceIndependentSize() * deviceUnitsPerPixel;
    const QSizeF room(document.printer->width(),
                      std::max(0.0, document.printer->height() - document.nextLineTop));
    const double scale =
        std::min({1.0, room.width() / natural.width(), room.height() / natural.height()});
    const QRectF target(QPointF(0, document.nextLineTop), natural * scale);

    document.painter.setRenderHint(QPainter::SmoothPixmapTransform);
    document.painter.drawPixmap(target, image, QRectF(image.rect()));
    document.nextLineTop = target.bottom();
    if (document.title.isEmpty())
        document.title = window.windowTitle();
    return NoFault;
}

int CupsPrinter::EndDocument() {
    if (!document_)
        return NoFault; // nothing was printed, nothing to hand over
    const std::unique_ptr<Document> document = std::move(document_);

    if (!document->painter.end())
        return PrinterFault;
    const cups_server::Job job{
        document->destination,
        document->file.fileName(),
        document->title,
        document->printer->pageLayout().pageSize().key(),
    };
    return cups_server::Submit(job) ? NoFault : PrinterFault;
}

void CupsPrinter::AbortDocument() {
    // The painter ends into the temporary file, which goes with the document.
    document_.reset();
}

} // namespace platform
