#include "tests/support/window_checks.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

bool IsCentredOnScreen(const QWidget& window) {
    const QRect screen = window.screen()->geometry();
    const QRect outer = window.frameGeometry();
    return qAbs(outer.center().x() - screen.center().x()) <= 1 &&
           qAbs(outer.center().y() - screen.center().y()) <= 1;
}

int CountWindows(const QString& objectName) {
    int count = 0;
    for (const QWidget* window : QApplication::topLevelWidgets())
        count += window->objectName() == objectName ? 1 : 0;
    return count;
}
