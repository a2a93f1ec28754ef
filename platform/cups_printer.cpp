#include "platform/cups_printer.h"

#include "platform/print_helper_process.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

// Windows are laid out at 96 device-independent pixels to the inch: drawn at
// that scale the window has on paper the size it has on a usual screen.
constexpr double WindowPixelsPerInch = 96.0;

// The document's own unit: fine enough that nothing drawn in it is rounded
// to a visible step. Text and lines stay outlines whatever it is; only
// pictures keep their pixels.
constexpr int DocumentDotsPerInch = 1200;

QPageLayout PageLayout(const std::optional<Paper>& paper) {
    if (!paper)
        return {QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
    return {QPageSize(paper->size, QPageSize::Millimeter), QPageLayout::Portrait, paper->margins,
            QPageLayout::Millimeter};
}

// The helper lies at the same place relative to the program in the build
// tree as where it is installed.
QString HelperPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" SKARVEL_PRINT_HELPER);
}

} // namespace

// One printer document: a PDF drawn in memory, so that nothing is ever
// written to disk, and the helper that hands it to the server.
struct CupsPrinter::Document {
    explicit Document(QDeadlineTimer deadline)
        : helper(HelperPath(), deadline) {}

    ~Document() {
        if (painter.isActive())
            painter.end();
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    PrintHelperProcess helper;
    QBuffer pdf;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    QString title;
    double nextLineTop = 0; // in document units, like a printer's current line
};

CupsPrinter::CupsPrinter(std::chrono::milliseconds deadline)
    : deadline_(deadline) {}

CupsPrinter::~CupsPrinter() = default;

bool CupsPrinter::HelperInstalled() {
    if (!helperInstalled_) {
        helperInstalled_ = QFileInfo(HelperPath()).isExecutable();
        if (!*helperInstalled_)
            qWarning("printer support not loaded: %s is missing", qPrintable(HelperPath()));
    }
    return *helperInstalled_;
}

int CupsPrinter::OpenDocument() {
    document_.reset();
    if (!HelperInstalled())
        return PrinterFault;

    // The print's one deadline starts with its first step.
    auto document = std::make_unique<Document>(QDeadlineTimer(deadline_, Qt::PreciseTimer));
    if (!document->helper.WaitForPrinter())
        return PrinterFault;

    if (!document->pdf.open(QIODevice::WriteOnly))
        return PrinterFault;
    document->writer = std::make_unique<QPdfWriter>(&document->pdf);
    QPdfWriter& writer = *document->writer;
    writer.setResolution(DocumentDotsPerInch);
    writer.setCreator(QStringLiteral("Skarvel Calculator"));
    if (!writer.setPageLayout(PageLayout(document->helper.PrinterPaper())))
        return PrinterFault;
    if (!document->painter.begin(&writer))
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
    const QFontMetricsF metrics(document_->painter.font(), document_->writer.get());
    document_->nextLineTop += metrics.lineSpacing();
    return NoFault;
}

int CupsPrinter::SetFontName(const QString& name) {
    if (!HelperInstalled())
        return PrinterFault;
    font_.setFamily(name);
    return ApplyFont();
}

int CupsPrinter::SetFontSize(float points) {
    if (!HelperInstalled())
        return PrinterFault;
    font_.setPointSizeF(points);
    return ApplyFont();
}

int CupsPrinter::SetFontBold(bool bold) {
    if (!HelperInstalled())
        return PrinterFault;
    font_.setBold(bold);
    return ApplyFont();
}

int CupsPrinter::PrintWindowImage(QWidget& window) {
    if (const int fault = EnsureDocument())
        return fault;
    Document& document = *document_;
    QPdfWriter& writer = *document.writer;

    // At its size on the screen, made smaller only where the printable area
    // left below the current line is too small for it.
    const double unitsPerPixel = writer.resolution() / WindowPixelsPerInch;
    const QSizeF natural = QSizeF(window.size()) * unitsPerPixel;
    const QSizeF room(writer.width(), std::max(0.0, writer.height() - document.nextLineTop));
    if (natural.isEmpty())
        return PrinterFault;
    const double fit =
        std::min({1.0, room.width() / natural.width(), room.height() / natural.height()});

    // The window paints itself onto the page as it paints on the screen, so
    // its text stays text and its pictures keep all their pixels; hidden
    // controls paint nothing.
    QPainter& painter = document.painter;
    painter.save();
    painter.translate(0, document.nextLineTop);
    painter.scale(unitsPerPixel * fit, unitsPerPixel * fit);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    window.render(&painter, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.restore();

    document.nextLineTop += natural.height() * fit;
    if (document.title.isEmpty())
        document.title = window.windowTitle();
    return NoFault;
}

int CupsPrinter::EndDocument() {
    if (!HelperInstalled())
        return PrinterFault;
    if (!document_)
        return NoFault; // nothing was printed, nothing to hand over
    const std::unique_ptr<Document> document = std::move(document_);

    // A document that could not be finished is never sent in part.
    if (!document->painter.end())
        return PrinterFault;
    document->pdf.close();
    // Only what the server said counts: a printout, or the message.
    return document->helper.Submit(document->title, document->pdf.data()) ? NoFault : PrinterFault;
}

void CupsPrinter::AbortDocument() {
    // The document lives only in memory: dropping it, and ending its helper
    // before it has it, leaves nothing behind.
    document_.reset();
}

} // namespace platform
