#include "widgets/figure_label.h"

#include <QPainter>
#include <QStyle>

namespace widgets {

FigureLabel::FigureLabel(QWidget* parent)
    : QLabel(parent) {}

void FigureLabel::paintEvent(QPaintEvent* event) {
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // On a screen of another density (1.5, say) the picture is resampled, as
    // QLabel does it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target = QStyle::alignedRect(
        layoutDirection(), alignment(), picture.deviceIndependentSize().toSize(), contentsRect());
    painter.drawPixmap(target, picture);
}

} // namespace widgets
