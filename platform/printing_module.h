#pragma once

#include "platform/printer.h"

#include <QtPlugin>

#include <memory>

namespace platform {

// What the printer support module offers the program: a printer on the
// system's default CUPS printer. The module is a Qt plugin, loaded on the
// first print, so nothing of libcups is touched before a printout is asked
// for.
class PrinterFactory {
public:
    virtual ~PrinterFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<Printer> CreatePrinter() = 0;
};

} // namespace platform

#define SKARVEL_PRINTER_FACTORY_IID "example.halvorne.SkarvelCalculator.PrinterFactory/1.0"
Q_DECLARE_INTERFACE(platform::PrinterFactory, SKARVEL_PRINTER_FACTORY_IID)
