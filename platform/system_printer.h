#pragma once

#include "platform/printer.h"

#include <chrono>
#include <memory>

namespace platform {

// The user's default printer, through this system's print helper; its prints
// take `deadline` at most.
std::unique_ptr<Printer> MakeSystemPrinter(std::chrono::milliseconds deadline = PrintDeadline);

} // namespace platform
