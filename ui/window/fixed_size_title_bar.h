#pragma once

class QWidget;

namespace ui {

// A top-level window of fixed size: a title bar with the system menu, and
// minimize and close buttons but no maximize button, and no maximize from
// a title bar that offers one anyway.
void UseFixedSizeTitleBar(QWidget& window);

} // namespace ui
