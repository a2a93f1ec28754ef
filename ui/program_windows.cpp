/*
 * Builds the calculator with the program adapter and gives the help window and the About box their
 * builders, which WindowOnDemand calls on each Load. The calculator's two help signals then show
 * them.
 */
#include "ui/program_windows.h"

#include "ui/window/menu_focus.h"

namespace ui {

ProgramWindows::ProgramWindows(calc::BacklashCalculation& calculation, const Adapters& adapters)
    : calculator_(calculation, adapters.program)
    , help_([adapters] { return new HelpWindow(adapters.printer, adapters.messageBox); })
    , about_([] { return new AboutBox; }) {
    // Help > contents and help > about go through the calculator's help menu.
    UntieMenusWhenClosed(calculator_);
    // With the calculator as the context object, Qt drops these connections once the calculator is
    // destroyed.
    QObject::connect(&calculator_, &CalculatorWindow::helpContentsRequested, &calculator_,
                     [this] { help_.Show(); });
    QObject::connect(&calculator_, &CalculatorWindow::aboutRequested, &calculator_,
                     [this] { about_.Show(); });
}

void ProgramWindows::Start() {
    calculator_.show();
}

} // namespace ui
