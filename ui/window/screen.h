#pragma once

class QWidget;

namespace ui {

// The load-time placement of every window: left from the screen width and the
// window's outer width, then top from the screen height and its outer height.
void CentreOnScreen(QWidget& window);

// Shows a loaded window modeless, or brings an already shown one to the front
// where it is.
void ShowInFront(QWidget& window);

} // namespace ui
