#pragma once

class QWidget;

namespace ui {

// The calculator and the help window fix some colours in their layout (the
// result lines' blues, the topic list's grey), and those were chosen against
// the light colours of the desktop the windows were laid out on. While the
// desktop's palette is dark, such a window keeps those light colours, so
// that every fixed colour keeps the background or text it was chosen with;
// while it is light, the window takes the desktop's own colours. Either way
// the window's highlight (the help title's colour, the ground of a chosen
// topic or menu entry) is made dark enough to read against the window and
// under the highlighted text, and no darker; nothing else changes. The
// window's menus take its colours. The window follows the desktop when it
// changes its scheme.
void UseLegibleColours(QWidget& window);

} // namespace ui
