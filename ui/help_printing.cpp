#include "ui/help_printing.h"

#include "platform/message_box.h"
#include "platform/printer.h"

#include <QWidget>

namespace ui {
namespace {

int RunPrinterSteps(platform::Printer& printer, QWidget& window) {
    if (const int fault = printer.PrintEmptyLine())
        return fault;
    if (const int fault = printer.SetFontName(QStringLiteral("arial")))
        return fault;
    if (const int fault = printer.SetFontSize(12.0F))
        return fault;
    if (const int fault = printer.SetFontBold(false))
        return fault;
    if (const int fault = printer.PrintWindowImage(window))
        return fault;
    return printer.EndDocument();
}

} // namespace

void PrintHelpWindow(QWidget& window, QWidget& printButton, QWidget& closeButton, QWidget& list) {
    printButton.hide();
    closeButton.hide();
    list.hide();

    platform::Printer& printer = platform::SharedPrinter();
    const int fault = RunPrinterSteps(printer, window);
    if (fault != platform::NoFault) {
        printer.AbortDocument();
        if (fault == platform::PrinterFault) {
            platform::ShowMessage(QStringLiteral("printer no found-check printer set-up"),
                                  QStringLiteral("printer error"));
        }
    }

    printButton.show();
    closeButton.show();
    list.show();
}

} // namespace ui
