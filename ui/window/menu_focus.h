#pragma once

class QWidget;

namespace ui {

// Qt 6.4 ties each window that gets the focus to the application's focus
// tracking (QWindow::focusObjectChanged to a private slot of the
// application) and unties it when the focus moves on. A popup menu that
// closes drops its native window first, so that untying never happens:
// every opening of a menu would leave one more connection behind for the rest
// of the run. This unties that one connection as the menus of `window` close.
void UntieMenusWhenClosed(QWidget& window);

} // namespace ui
