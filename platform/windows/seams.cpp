// What Windows puts behind each seam of the platform, and where it has
// nothing to do, why.

#include "platform/font_faces.h"
#include "platform/helper_printer.h"
#include "platform/system_printer.h"
#include "platform/window_system.h"
#include "platform/windows/bitmap_document.h"

namespace platform {

std::unique_ptr<Printer> MakeSystemPrinter(std::chrono::milliseconds deadline) {
    // skarvel-spooler.exe hands a bitmap to the spooler's default printer.
    return std::make_unique<HelperPrinter>(QStringLiteral(SKARVEL_PRINT_HELPER),
                                           &MakeBitmapDocument, deadline);
}

void ChooseWindowSystem() {
    // Windows has one window system: there is nothing to choose.
}

void MapWindowsFaces() {
    // Windows has the faces the windows were laid out in: MS Sans Serif (or
    // Microsoft Sans Serif, which Windows itself puts in its place) and Arial.
    // They are used as they are, without substitutes.
}

} // namespace platform
