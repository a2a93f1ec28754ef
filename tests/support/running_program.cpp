#include "tests/support/running_program.h"

#include <QApplication>
#include <QScreen>

RunningProgram::RunningProgram()
    : RunningProgram(printer_, messageBox_) {}

RunningProgram::RunningProgram(platform::Printer& printer, platform::MessageBox& messageBox)
    : windows_(calculation_, {printer, messageBox, program_}) {
    windows_.Start();
}

bool IsCentredOnScreen(const QWidget& window) {
    const QRect screen = window.screen()->geometry();
    const QRect outer = window.frameGeometry();
    return qAbs(outer.center().x() - screen.center().x()) <= 1 &&
           qAbs(outer.center().y() - screen.center().y()) <= 1;
}

int CountWindows(const QString& objectName) {
    int count = 0;
    for (const QWidget* window : QApplication::topLevelWidgets())
        count += window->objectName() == objectName ? 1 : 0;
    return count;
}
