#pragma once

#include <QString>

#include <string_view>

class QPushButton;
class QWidget;

// Small adapters that give Qt controls the behaviour the windows are laid out
// for.
namespace ui {

// A top-level window of fixed size: a title bar with the system menu, and
// minimize and close buttons but no maximize button, and no maximize from
// a title bar that offers one anyway.
void UseFixedSizeTitleBar(QWidget& window);

// A push button that Enter presses as well as Space, but only while it has
// the focus: none of the windows has a default button.
void PressOnEnterWhenFocused(QPushButton& button);

// Text for a label from the program's UTF-8 texts, whose line breaks are
// CR LF pairs.
QString DisplayText(std::string_view utf8);

} // namespace ui
