#include "platform/helper_printer.h"

#include "platform/print_helper_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

constexpr double PointsPerInch = 72.0;
constexpr double MillimetresPerInch = 25.4;
// Windows are laid out at 96 device-independent pixels to the inch: drawn at
// that scale the window has on paper the size it has on a usual screen.
constexpr double WindowPixelsPerInch = 96.0;
// The paper of a printer that does not say which it has.
constexpr QSizeF A4Millimetres(210, 297);

// The area the printer prints on, in points.
QSizeF PrintableArea(const PrinterPage& page) {
    const QSizeF paper = page.paper.isEmpty() ? A4Millimetres : page.paper;
    const QMarginsF& margins = page.margins;
    const QSizeF area(paper.width() - margins.left() - margins.right(),
                      paper.height() - margins.top() - margins.bottom());
    return area * (PointsPerInch / MillimetresPerInch);
}

} // namespace

// One printer document: the page being drawn, and the helper that hands it
// to the printer.
struct HelperPrinter::Document {
    Document(const QString& helperPath, QDeadlineTimer deadline)
        : helper(helperPath, deadline) {}

    PrintHelperProcess helper;
    std::unique_ptr<PageDocument> page;
    QSizeF area; // printable, in points
    QString title;
    quintptr owner = 0;
    double nextLineTop = 0; // in points, like a printer's current line
};

HelperPrinter::HelperPrinter(QString helper, PageDocumentMaker makeDocument,
                             std::chrono::milliseconds deadline)
    : helper_(std::move(helper))
    , makeDocument_(std::move(makeDocument))
    , deadline_(deadline) {}

HelperPrinter::~HelperPrinter() = default;

bool HelperPrinter::HelperInstalled() {
    if (!helperInstalled_) {
        const QString path = QCoreApplication::applicationDirPath() + u'/' + helper_;
        helperInstalled_ = QFileInfo(path).isExecutable();
        if (!*helperInstalled_)
            qWarning("print helper missing: %s", qPrintable(path));
    }
    return *helperInstalled_;
}

int HelperPrinter::OpenDocument() {
    document_.reset();
    if (!HelperInstalled())
        return PrinterFault;

    // The print's one deadline starts with its first step.
    auto document =
        std::make_unique<Document>(QCoreApplication::applicationDirPath() + u'/' + helper_,
                                   QDeadlineTimer(deadline_, Qt::PreciseTimer));
    const std::optional<PrinterPage> page = document->helper.WaitForPrinter();
    if (!page)
        return PrinterFault;
    document->area = PrintableArea(*page);
    document->page = makeDocument_(*page);
    if (!document->page || document->area.isEmpty())
        return PrinterFault;
    document_ = std::move(document);
    return NoFault;
}

int HelperPrinter::EnsureDocument() {
    return document_ ? NoFault : OpenDocument();
}

int HelperPrinter::PrintEmptyLine() {
    if (const int fault = EnsureDocument())
        return fault;
    // What the printer has not been told of the font is the program's own.
    document_->nextLineTop += document_->page->LineSpacing(font_.resolve(QGuiApplication::font()));
    return NoFault;
}

int HelperPrinter::SetFontName(const QString& name) {
    if (!HelperInstalled())
        return PrinterFault;
    font_.setFamily(name);
    return NoFault;
}

int HelperPrinter::SetFontSize(float points) {
    if (!HelperInstalled())
        return PrinterFault;
    font_.setPointSizeF(points);
    return NoFault;
}

int HelperPrinter::SetFontBold(bool bold) {
    if (!HelperInstalled())
        return PrinterFault;
    font_.setBold(bold);
    return NoFault;
}

int HelperPrinter::PrintWindowImage(QWidget& window) {
    if (const int fault = EnsureDocument())
        return fault;
    Document& document = *document_;

    // At its size on the screen, made smaller only where the printable area
    // left below the current line is too small for it.
    const QSizeF natural = QSizeF(window.size()) * (PointsPerInch / WindowPixelsPerInch);
    if (natural.isEmpty())
        return PrinterFault;
    const QSizeF room(document.area.width(),
                      std::max(0.0, document.area.height() - document.nextLineTop));
    const double fit =
        std::min({1.0, room.width() / natural.width(), room.height() / natural.height()});
    const QRectF area(QPointF(0, document.nextLineTop), natural * fit);
    if (!document.page->DrawWindow(window, area))
        return PrinterFault;

    document.nextLineTop += area.height();
    if (document.title.isEmpty()) {
        document.title = window.windowTitle();
        document.owner = static_cast<quintptr>(window.window()->winId());
    }
    return NoFault;
}

int HelperPrinter::EndDocument() {
    if (!HelperInstalled())
        return PrinterFault;
    if (!document_)
        return NoFault; // nothing was printed, nothing to hand over
    const std::unique_ptr<Document> document = std::move(document_);

    // A page that could not be finished is never sent in part.
    const QByteArray page = document->page->Finish();
    if (page.isEmpty())
        return PrinterFault;
    // Only what the printer said counts: a printout, or the message. A print
    // the user chose not to make is neither.
    return document->helper.Submit(document->title, document->owner, page) == PrintEnd::Failed
               ? PrinterFault
               : NoFault;
}

void HelperPrinter::AbortDocument() {
    // The page lives only in memory: dropping it, and ending its helper
    // before it has it, leaves nothing behind.
    document_.reset();
}

} // namespace platform
