#include "platform/linux/pdf_document.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

namespace platform {
namespace {

constexpr double PointsPerInch = 72.0;

// The document's own unit: fine enough that nothing drawn in it is rounded
// to a visible step. Text and lines stay outlines whatever it is; only
// pictures keep their pixels.
constexpr int DocumentDotsPerInch = 1200;

QPageLayout PageLayout(const PrinterPage& page) {
    if (page.paper.isEmpty())
        return {QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
    return {QPageSize(page.paper, QPageSize::Millimeter), QPageLayout::Portrait, page.margins,
            QPageLayout::Millimeter};
}

class PdfDocument final : public PageDocument {
public:
    explicit PdfDocument(const PrinterPage& page)
        : writer_(&pdf_) {
        writer_.setResolution(DocumentDotsPerInch);
        writer_.setCreator(QStringLiteral("Skarvel Calculator"));
        // The page is upright whatever the printer would turn it to.
        ready_ = opened_ && writer_.setPageLayout(PageLayout(page)) && painter_.begin(&writer_);
        // Points from here on, from the top left corner of the printable area.
        painter_.scale(DocumentDotsPerInch / PointsPerInch, DocumentDotsPerInch / PointsPerInch);
    }
    ~PdfDocument() override {
        if (painter_.isActive())
            painter_.end();
    }
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    [[nodiscard]] bool Ready() const { return ready_; }

    double LineSpacing(const QFont& font) override {
        return QFontMetricsF(font, &writer_).lineSpacing() * PointsPerInch / DocumentDotsPerInch;
    }

    bool DrawWindow(QWidget& window, const QRectF& area) override {
        // The window paints itself onto the page as it paints on the screen,
        // so its text stays text and its pictures keep all their pixels;
        // hidden controls paint nothing.
        painter_.save();
        painter_.translate(area.topLeft());
        painter_.scale(area.width() / window.width(), area.height() / window.height());
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        window.render(&painter_, QPoint(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter_.restore();
        return true;
    }

    QByteArray Finish() override {
        if (!painter_.end())
            return {};
        pdf_.close();
        return pdf_.data();
    }

private:
    QBuffer pdf_;
    bool opened_ = pdf_.open(QIODevice::WriteOnly);
    QPdfWriter writer_;
    QPainter painter_;
    bool ready_ = false;
};

} // namespace

std::unique_ptr<PageDocument> MakePdfDocument(const PrinterPage& page) {
    auto document = std::make_unique<PdfDocument>(page);
    if (!document->Ready())
        return nullptr;
    return document;
}

} // namespace platform
