// Not built with the tests: dropped-step-faults.sh hands this file to the
// compiler alone and expects a warning for every line below. Each printer
// step that can fail reports the fault as its result, and a caller that
// drops it would go on printing after a fault.

#include "platform/printer.h"

void DropEveryStepsFault(platform::Printer& printer, QWidget& window) {
    printer.PrintEmptyLine();
    printer.SetFontName(QStringLiteral("arial"));
    printer.SetFontSize(12.0F);
    printer.SetFontBold(false);
    printer.PrintWindowImage(window);
    printer.EndDocument();
}
