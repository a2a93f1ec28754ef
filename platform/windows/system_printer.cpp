#include "platform/helper_printer.h"
#include "platform/system.h"
#include "platform/windows/bitmap_document.h"

namespace platform {

std::unique_ptr<Printer> MakeSystemPrinter(std::chrono::milliseconds deadline) {
    // skarvel-spooler.exe hands a bitmap to the spooler's default printer.
    return std::make_unique<HelperPrinter>(QStringLiteral(SKARVEL_PRINT_HELPER),
                                           &MakeBitmapDocument, deadline);
}

} // namespace platform
