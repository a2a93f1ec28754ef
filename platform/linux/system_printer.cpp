#include "platform/helper_printer.h"
#include "platform/linux/pdf_document.h"
#include "platform/system.h"

namespace platform {

std::unique_ptr<Printer> MakeSystemPrinter(std::chrono::milliseconds deadline) {
    // skarvel-print hands a PDF to the default CUPS printer.
    return std::make_unique<HelperPrinter>(QStringLiteral(SKARVEL_PRINT_HELPER), &MakePdfDocument,
                                           deadline);
}

} // namespace platform
