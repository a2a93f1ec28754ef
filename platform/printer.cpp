#include "platform/printer.h"

#include "platform/cups_printer.h"

namespace platform {
namespace {

Printer*& PrinterOverride() {
    static Printer* printer = nullptr;
    return printer;
}

} // namespace

Printer& SharedPrinter() {
    if (PrinterOverride())
        return *PrinterOverride();
    // Built on the first print, not at start: nothing of the printing support
    // is touched until the user asks for a printout.
    static CupsPrinter printer;
    return printer;
}

ScopedPrinterOverride::ScopedPrinterOverride(Printer& printer)
    : previous_(std::exchange(PrinterOverride(), &printer)) {}

ScopedPrinterOverride::~ScopedPrinterOverride() {
    PrinterOverride() = previous_;
}

} // namespace platform
