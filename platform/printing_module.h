#pragma once

#include "platform/printer.h"

#include <QtPlugin>

#include <chrono>
#include <memory>

namespace platform {

// What the printer support module offers the program: a printer on the
// system's default CUPS printer. The module is a Qt plugin, loaded on the
// first print, so nothing of libcups is touched before a printout is asked
// for.
class PrinterFactory {
public:
    virtual ~PrinterFactory() = default;
    // Each print of the printer talks to the server for `deadline` at most.
    [[nodiscard]] virtual std::unique_ptr<Printer>
    CreatePrinter(std::chrono::milliseconds deadline) = 0;
};

} // namespace platform

#define SKARVEL_PRINTER_FACTORY_IID "example.halvorne.SkarvelCalculator.PrinterFactory/2.0"
Q_DECLARE_INTERFACE(platform::PrinterFactory, SKARVEL_PRINTER_FACTORY_IID)
