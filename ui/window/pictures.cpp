#include "ui/window/pictures.h"

#include "help/figures.h"

#include <QFileInfo>

namespace ui {
namespace {

constexpr qreal DoubleDensity = 2.0;

// "figures/figure1.png" -> "figures/figure1@2x.png".
QString DoubleDensityName(const QString& resource) {
    const qsizetype dot = resource.lastIndexOf(u'.');
    const qsizetype slash = resource.lastIndexOf(u'/');
    if (dot <= slash)
        return resource + QStringLiteral("@2x");
    return resource.left(dot) + QStringLiteral("@2x") + resource.mid(dot);
}

} // namespace

QPixmap LoadPicture(const QString& resource, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        const QString sharp = DoubleDensityName(resource);
        if (QFileInfo::exists(sharp)) {
            QPixmap picture(sharp);
            // Qt reads the ratio from the "@2x" in the name too, but not when
            // QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING is set.
            picture.setDevicePixelRatio(DoubleDensity);
            return picture;
        }
    }
    return QPixmap(resource);
}

QIcon LoadIcon(const QString& resource) {
    // addPixmap, not addFile: addFile also adds the "@2x" file when the
    // screen is scaled, which would put it in twice.
    QIcon icon;
    icon.addPixmap(QPixmap(resource));
    const QString sharp = DoubleDensityName(resource);
    if (QFileInfo::exists(sharp))
        icon.addPixmap(QPixmap(sharp));
    return icon;
}

QPixmap FigurePicture(const help::Figure& figure, qreal devicePixelRatio) {
    return LoadPicture(
        QString::fromLatin1(figure.Resource.data(), static_cast<qsizetype>(figure.Resource.size())),
        devicePixelRatio);
}

} // namespace ui
