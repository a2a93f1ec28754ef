#pragma once

class QWidget;

namespace platform {
class MessageBox;
class Printer;
} // namespace platform

namespace ui {

// Prints an image of the help window without its topic list and its two
// buttons, on the given printer. A printer fault is reported in a message
// box; any other fault is dropped. The list and the buttons always come back.
void PrintHelpWindow(QWidget& window, QWidget& printButton, QWidget& closeButton, QWidget& list,
                     platform::Printer& printer, platform::MessageBox& messageBox);

} // namespace ui
