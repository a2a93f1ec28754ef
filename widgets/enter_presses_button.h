#pragma once

class QPushButton;

namespace widgets {

// A push button that Enter presses as well as Space, but only while it has
// the focus: none of the windows has a default button.
void PressOnEnterWhenFocused(QPushButton& button);

} // namespace widgets
