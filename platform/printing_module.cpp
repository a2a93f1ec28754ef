#include "platform/printing_module.h"

#include "platform/cups_printer.h"

platform::Printer* skarvel_create_printer() {
    return new platform::CupsPrinter;
}
