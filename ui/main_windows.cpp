/*
 * Builds the calculator window, and turns its two help-menu signals into showing the help window
 * or the About box through their slots.
 */
#include "ui/main_windows.h"

namespace ui {

MainWindows::MainWindows(calc::BacklashCalculation& calculation)
    : calculator_(calculation) {
    // With the calculator as context, Qt drops these connections when it is destroyed.
    QObject::connect(&calculator_, &CalculatorWindow::helpContentsRequested, &calculator_,
                     [this] { help_.Show(); });
    QObject::connect(&calculator_, &CalculatorWindow::aboutRequested, &calculator_,
                     [this] { about_.Show(); });
}

void MainWindows::Start() {
    calculator_.show();
}

} // namespace ui
