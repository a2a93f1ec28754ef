#include "ui/window/menu_focus.h"

#include <QGuiApplication>
#include <QMenu>
#include <QWindow>

namespace ui {

void UntieMenusWhenClosed(QWidget& window) {
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
            // The connection Qt 6.4 makes in
            // QGuiApplicationPrivate::processActivatedEvent() and leaves
            // behind; it is named as Qt names it, by signature, and no other
            // tie of the menu to the application is touched.
            if (const QWindow* popup = menu->windowHandle()) {
                QObject::disconnect(popup, SIGNAL(focusObjectChanged(QObject*)), qApp,
                                    SLOT(_q_updateFocusObject(QObject*)));
            }
        });
    }
}

} // namespace ui
