#include "ui/window/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The native window knows its frame once it exists (without a window
    // manager there is none); before that the outer size is the client size.
    window.winId();
    const QSize outer = window.frameGeometry().size();
    const int left = area.x() + (area.width() - outer.width()) / 2;
    window.move(left, window.pos().y());
    const int top = area.y() + (area.height() - outer.height()) / 2;
    window.move(window.pos().x(), top);
}

void ShowInFront(QWidget& window) {
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

} // namespace ui
