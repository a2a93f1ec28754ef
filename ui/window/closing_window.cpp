/*
 * Emits closed only when the close event is still accepted after QWidget's own handling.
 */
#include "ui/window/closing_window.h"

#include <QCloseEvent>

namespace ui {

void ClosingWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace ui
