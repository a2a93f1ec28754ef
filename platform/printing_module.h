#pragma once

#include "platform/printer.h"

#include <QtGlobal>

// The printer support lives in a module of its own, loaded on the first print.
namespace platform {
constexpr const char* PrintingModuleFile = "libskarvel-printing.so";
constexpr const char* CreatePrinterSymbol = "skarvel_create_printer";
} // namespace platform

// The module's one entry point: a new printer on the system's default CUPS
// printer, owned by the caller.
extern "C" Q_DECL_EXPORT platform::Printer* skarvel_create_printer();
