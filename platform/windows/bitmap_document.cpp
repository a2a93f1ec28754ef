#include "platform/windows/bitmap_document.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {
namespace {

constexpr double PointsPerInch = 72.0;
constexpr double InchesPerMetre = 1.0 / 0.0254;

// The page is drawn at the printer's resolution up to this one, beyond which
// a window's picture shows no more detail and only costs memory; the
// printer scales it the rest of the way.
constexpr int MostDotsPerInch = 600;

class BitmapDocument final : public PageDocument {
public:
    explicit BitmapDocument(int printerDotsPerInch)
        : dotsPerInch_(std::clamp(printerDotsPerInch, 1, MostDotsPerInch)) {}

    double LineSpacing(const QFont& font) override {
        // Measured as on paper of this resolution.
        QImage paper(1, 1, QImage::Format_RGB32);
        SetResolution(paper);
        return QFontMetricsF(font, &paper).lineSpacing() * PointsPerInch / dotsPerInch_;
    }

    bool DrawWindow(QWidget& window, const QRectF& area) override {
        const QRect dots = Dots(area);
        QImage band(dots.size(), QImage::Format_RGB32);
        if (band.isNull())
            return false;
        band.fill(Qt::white);
        {
            // The window paints itself as it does on the screen, hidden
            // controls absent, at the resolution of the paper.
            QPainter painter(&band);
            painter.scale(double(dots.width()) / window.width(),
                          double(dots.height()) / window.height());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            window.render(&painter, QPoint(), QRegion(),
                          QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        bands_.push_back({std::move(band), dots.topLeft()});
        return true;
    }

    QByteArray Finish() override {
        // One picture from the top left corner to the far edges of what was
        // drawn; white where nothing was.
        QSize size(0, 0);
        for (const Band& band : bands_)
            size = size.expandedTo(
                QSize(band.at.x() + band.image.width(), band.at.y() + band.image.height()));
        if (size.isEmpty())
            return {};
        QImage page(size, QImage::Format_RGB888);
        if (page.isNull())
            return {};
        page.fill(Qt::white);
        SetResolution(page);
        {
            QPainter painter(&page);
            for (const Band& band : bands_)
                painter.drawImage(band.at, band.image);
        }
        bands_.clear();
        QBuffer bitmap;
        if (!bitmap.open(QIODevice::WriteOnly) || !page.save(&bitmap, "BMP"))
            return {};
        return bitmap.data();
    }

private:
    struct Band {
        QImage image;
        QPoint at;
    };

    [[nodiscard]] QRect Dots(const QRectF& points) const {
        const double scale = dotsPerInch_ / PointsPerInch;
        const QPoint topLeft(static_cast<int>(std::lround(points.left() * scale)),
                             static_cast<int>(std::lround(points.top() * scale)));
        const QPoint bottomRight(static_cast<int>(std::lround(points.right() * scale)),
                                 static_cast<int>(std::lround(points.bottom() * scale)));
        return {topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())};
    }

    void SetResolution(QImage& image) const {
        const int dotsPerMetre = static_cast<int>(std::lround(dotsPerInch_ * InchesPerMetre));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
    }

    int dotsPerInch_;
    std::vector<Band> bands_;
};

} // namespace

std::unique_ptr<PageDocument> MakeBitmapDocument(const PrinterPage& page) {
    if (page.dotsPerInch <= 0)
        return nullptr;
    return std::make_unique<BitmapDocument>(page.dotsPerInch);
}

} // namespace platform
