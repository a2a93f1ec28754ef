/*
 * Geometry and window checks shared by the window tests.
 */
#include "tests/support/window_checks.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

// Allows 1 px each way, since an odd difference between sizes cannot be halved exactly.
bool IsCentredOnScreen(const QWidget& window) {
    const QRect screen = window.screen()->geometry();
    const QRect outer = window.frameGeometry();
    return qAbs(outer.center().x() - screen.center().x()) <= 1 &&
           qAbs(outer.center().y() - screen.center().y()) <= 1;
}

int CountWindows(const QString& objectName) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return static_cast<int>(std::count_if(windows.cbegin(), windows.cend(), [&](const QWidget* w) {
        return w->objectName() == objectName;
    }));
}

// Integer division truncates: 4455 twips give 297 px and 3495 give 233.
QRect PixelsOfTwips(const QRect& twips) {
    return {twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15};
}
