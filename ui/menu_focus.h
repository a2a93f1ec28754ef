#pragma once

class QWidget;

namespace ui {

// Each time a popup menu opens, Qt 6.4 ties the menu's window to the
// application's focus tracking with a signal connection; when the menu
// closes, Qt drops the window's native side without untying it. Every
// opening of a menu would leave one more connection behind for the rest of
// the run. This unties the menus of `window` as they close.
void UntieMenusWhenClosed(QWidget& window);

} // namespace ui
