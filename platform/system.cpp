/*
 * Gathers this system's adapters for one run of the program, with its default printer in them.
 */
#include "platform/system.h"

namespace platform {

std::unique_ptr<SystemAdapters> MakeSystemAdapters() {
    auto adapters = std::make_unique<SystemAdapters>();
    // The printer gets MakeSystemPrinter's default deadline, PrintDeadline.
    adapters->printer = MakeSystemPrinter();
    return adapters;
}

} // namespace platform
