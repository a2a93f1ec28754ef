// What Linux puts behind each seam of the platform, and where it has nothing
// to do, why.

#include "platform/helper_printer.h"
#include "platform/linux/pdf_document.h"
#include "platform/running_mark.h"
#include "platform/system_printer.h"

namespace platform {

std::unique_ptr<Printer> MakeSystemPrinter(std::chrono::milliseconds deadline) {
    // skarvel-print hands a PDF to the default CUPS printer.
    return std::make_unique<HelperPrinter>(QStringLiteral(SKARVEL_PRINT_HELPER), &MakePdfDocument,
                                           deadline);
}

void MarkRunning(const char* /*applicationId*/) {
    // Debian's package manager replaces the files of a running program
    // safely: the running copy keeps the files it has open. There is no one
    // to tell.
}

} // namespace platform
