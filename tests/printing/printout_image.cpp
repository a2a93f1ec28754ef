#include "tests/printing/printout_image.h"

#include "tests/support/help_window_driver.h"

#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Paper is white; anything darker on the page was printed.
constexpr int PaperLevel = 245;
// The printed image is compressed and lies a fraction of a pixel off the
// page's pixels, so the same picture comes out slightly blurred: measured
// here at 0.91 to 0.99, where a different text in the same place gives 0.66.
constexpr double SamePicture = 0.85;
// Drawn at the printer's resolution, text has edges as crisp as the window's
// own drawing at that density or crisper: measured at 1.5 to 1.7 times its
// edge strength. The window's 96-dpi picture enlarged to the same size has
// 0.13 to 0.20 of it.
constexpr double AsSharp = 0.7;
// A control that is absent leaves the window's background behind.
constexpr int BackgroundTolerance = 12;
constexpr double BlankShare = 0.98;

int ChannelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The smallest rectangle holding everything printed on the page.
QRect PrintedArea(const QImage& page) {
    int left = page.width();
    int top = page.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            if (std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < PaperLevel) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// How alike two pictures of one size are: the correlation of their
// brightness, 1 for the same picture, near 0 for unrelated ones. Compared at
// a fraction of their size, it hardly minds blur or a change of contrast.
double Likeness(const QImage& first, const QImage& second, int reduction) {
    const QSize half = first.size() / reduction;
    const QImage a = first.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = second.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto count = static_cast<double>(half.width()) * half.height();
    double sumA = 0;
    double sumB = 0;
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            sumA += qGray(a.pixel(x, y));
            sumB += qGray(b.pixel(x, y));
        }
    }
    const double meanA = sumA / count;
    const double meanB = sumB / count;
    double covariance = 0;
    double varianceA = 0;
    double varianceB = 0;
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            const double da = qGray(a.pixel(x, y)) - meanA;
            const double db = qGray(b.pixel(x, y)) - meanB;
            covariance += da * db;
            varianceA += da * da;
            varianceB += db * db;
        }
    }
    if (varianceA <= 0 || varianceB <= 0)
        return 0;
    return covariance / std::sqrt(varianceA * varianceB);
}

// How strong the edges in a picture are: the mean square of the brightness
// step between neighbouring pixels. Blur spreads each step over several
// pixels, which leaves their sum but shrinks the sum of their squares.
double EdgeStrength(const QImage& image) {
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y + 1 < image.height(); ++y) {
        for (int x = 0; x + 1 < image.width(); ++x) {
            const int here = qGray(image.pixel(x, y));
            const int right = here - qGray(image.pixel(x + 1, y));
            const int below = here - qGray(image.pixel(x, y + 1));
            sum += right * right + below * below;
            count += 2;
        }
    }
    return count == 0 ? 0 : sum / static_cast<double>(count);
}

// How much of an area shows nothing but the window's background.
double ShareOfBackground(const QImage& image, const QRect& area, const QColor& background) {
    qint64 plain = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (ChannelDifference(image.pixel(x, y), background.rgb()) <= BackgroundTolerance)
                ++plain;
        }
    }
    return static_cast<double>(plain) / (static_cast<double>(area.width()) * area.height());
}

// Where the image's edges fall between pixels the printed area is a pixel
// larger than the window: the window's pixels start at one of these places.
QList<QPoint> Placements(const QRect& printed, const QSize& window) {
    QList<QPoint> placements;
    for (int dy = 0; dy <= std::max(0, printed.height() - window.height()); ++dy) {
        for (int dx = 0; dx <= std::max(0, printed.width() - window.width()); ++dx)
            placements << printed.topLeft() + QPoint(dx, dy);
    }
    return placements;
}

QString Describe(const QString& what, double value) {
    return QStringLiteral("%1: %2").arg(what).arg(value, 0, 'f', 3);
}

} // namespace

WindowShot WindowShot::Take(const HelpWindowDriver& help, int dotsPerInch) {
    QWidget& window = help.Window();
    WindowShot shot;
    shot.scale = dotsPerInch / 96.0;
    const QSize size = (QSizeF(window.size()) * shot.scale).toSize();
    shot.image = QImage(size, QImage::Format_RGB32);
    shot.image.setDevicePixelRatio(shot.scale);
    window.render(&shot.image);
    shot.image.setDevicePixelRatio(1);
    shot.background = window.palette().color(QPalette::Window);
    for (const QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRectF place(QPointF(control->geometry().topLeft()) * shot.scale,
                           QSizeF(control->geometry().size()) * shot.scale);
        shot.controls.insert(control->objectName(), place.toRect());
    }
    return shot;
}

void CheckPrintout(const QImage& renderedPage, const WindowShot& shot, int figure) {
    const QImage page = renderedPage.convertToFormat(QImage::Format_RGB32);
    const QRect area = PrintedArea(page);
    qInfo("page %dx%d px, printed area %dx%d px at (%d, %d), window %dx%d px", page.width(),
          page.height(), area.width(), area.height(), area.x(), area.y(), shot.image.width(),
          shot.image.height());

    // At its true size: 96 window pixels to the inch.
    const int slack = 2 + static_cast<int>(shot.scale);
    QVERIFY2(!area.isNull(), "nothing printed");
    QVERIFY2(std::abs(area.width() - shot.image.width()) <= slack &&
                 std::abs(area.height() - shot.image.height()) <= slack,
             "the window is not printed at its size on the screen");
    const QList<QPoint> placements = Placements(area, shot.image.size());

    QStringList shown = {QStringLiteral("Label2"), QStringLiteral("Label3")};
    if (figure != 0)
        shown << QStringLiteral("Image%1").arg(figure);
    for (const QString& name : shown) {
        const QRect rect = shot.controls.value(name);
        // A figure is a bitmap that the page and the window enlarge with
        // different filters, which moves its one-pixel lines apart by a
        // fraction of a pixel: it is compared at a coarser grain than text.
        const int reduction = name.startsWith(QStringLiteral("Image")) ? 4 : 2;
        double likeness = -1;
        for (const QPoint& placement : placements) {
            likeness = std::max(likeness, Likeness(page.copy(rect.translated(placement)),
                                                   shot.image.copy(rect), reduction));
        }
        qInfo("%s", qPrintable(Describe(name + QStringLiteral(" likeness"), likeness)));
        QVERIFY2(likeness >= SamePicture,
                 qPrintable(Describe(name + QStringLiteral(" differs from the window"), likeness)));
    }

    if (shot.scale > 1.5) {
        // The window's screen picture, enlarged to the page's density, shows
        // what a printout of it would look like; the measure must tell it
        // from a sharp one, or it proves nothing.
        const QSize screenSize = (QSizeF(shot.image.size()) / shot.scale).toSize();
        const QImage enlarged =
            shot.image.scaled(screenSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(shot.image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const QString& name : {QStringLiteral("Label2"), QStringLiteral("Label3")}) {
            const QRect rect = shot.controls.value(name);
            const double own = EdgeStrength(shot.image.copy(rect));
            double printed = 0;
            for (const QPoint& placement : placements)
                printed = std::max(printed, EdgeStrength(page.copy(rect.translated(placement))));
            const double blurred = EdgeStrength(enlarged.copy(rect));
            qInfo("%s sharpness: printed %.2f, screen picture enlarged %.2f", qPrintable(name),
                  printed / own, blurred / own);
            QVERIFY2(blurred / own < AsSharp, "the sharpness measure cannot tell blur");
            QVERIFY2(printed / own >= AsSharp,
                     qPrintable(
                         Describe(name + QStringLiteral(" is blurred, sharpness"), printed / own)));
        }
    }

    QList<QPair<QString, QRect>> absent;
    for (const QString& name : ListAndButtons()) {
        const QRect rect = shot.controls.value(name);
        // They show on the screen, so a printout that held them would fail.
        QVERIFY(ShareOfBackground(shot.image, rect, shot.background) < BlankShare);
        absent.append({name, rect});
    }
    if (figure == 0) {
        // Below the text and above the buttons, where a figure would lie.
        const QRect text = shot.controls.value(QStringLiteral("Label3"));
        const int buttonsTop = shot.controls.value(QStringLiteral("Command2")).top();
        absent.append(
            {QStringLiteral("a figure"), QRect(QPoint(text.left(), text.bottom() + 1),
                                               QPoint(shot.image.width() - 1, buttonsTop - 1))});
    }
    for (const auto& [name, rect] : std::as_const(absent)) {
        double share = 0;
        for (const QPoint& placement : placements) {
            share = std::max(share,
                             ShareOfBackground(page, rect.translated(placement), shot.background));
        }
        qInfo("%s", qPrintable(Describe(name + QStringLiteral(" plain share"), share)));
        QVERIFY2(share >= BlankShare,
                 qPrintable(Describe(name + QStringLiteral(" is printed, plain share"), share)));
    }
}
