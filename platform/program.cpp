#include "platform/program.h"

#include <QApplication>
#include <QWidget>

namespace platform {

void QtProgram::End() {
    // Every window disappears now; the event loop stops before it takes
    // another event, and main() destroys what is left.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}

} // namespace platform
