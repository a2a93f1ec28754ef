#pragma once

#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/program.h"

#include <chrono>
#include <memory>

namespace platform {

// What the program needs of the system it runs on, as the windows take it.
struct SystemAdapters {
    std::unique_ptr<Printer> printer;
    ModalMessageBox messageBox;
    QtProgram program;
};

// Marks, for as long as this process lives, that the program runs, where the
// system's installer looks for it before it replaces or removes the
// program's files (Windows); `applicationId` names the mark.
void MarkRunning(const char* applicationId);

// Chooses the window system, before the application object exists, unless
// the user has named one (QT_QPA_PLATFORM or -platform).
void ChooseWindowSystem();

// The user's default printer, through this system's print helper; its prints
// take `deadline` at most.
std::unique_ptr<Printer> MakeSystemPrinter(std::chrono::milliseconds deadline = PrintDeadline);

// This system's adapters, for the windows of one run of the program.
std::unique_ptr<SystemAdapters> MakeSystemAdapters();

} // namespace platform
