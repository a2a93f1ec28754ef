/*
 * Copies the control's current font so that its face and weight stay and only the size changes.
 */
#include "ui/window/form_fonts.h"

#include <QFont>
#include <QWidget>

namespace ui {

void SetPointSize(QWidget& control, double points) {
    QFont font = control.font();
    font.setPointSizeF(points);
    control.setFont(font);
}

} // namespace ui
