/*
 * Hooks only the menus found under the window at the time of the call; a menu made later is not
 * untied.
 */
#include "ui/menu_focus.h"

#include <QGuiApplication>
#include <QMenu>
#include <QWindow>

namespace ui {

void UntieMenusWhenClosed(QWidget& window) {
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
            // A menu never shown has no native window yet, so there is nothing to untie.
            if (const QWindow* popup = menu->windowHandle())
                QObject::disconnect(popup, &QWindow::focusObjectChanged, qApp, nullptr);
        });
    }
}

} // namespace ui
