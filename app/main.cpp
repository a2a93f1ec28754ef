/*
 * Starts the calculator. It picks a window system before the QApplication exists, names the
 * application and installs fonts. It then builds one calculation that reads numbers with the
 * system locale's symbols, hands it with printer, message-box and program services to the program
 * windows, and runs the event loop.
 */
#include "app/number_symbols.h"
#include "build_info.h"
#include "calc/backlash.h"
#include "platform/fonts.h"
#include "platform/message_box.h"
#include "platform/program.h"
#include "platform/running_mark.h"
#include "platform/system_printer.h"
#include "platform/window_system.h"
#include "ui/program_windows.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[]) {
    platform::MarkRunning(build_info::ApplicationId);
    platform::ChooseWindowSystem();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skarvel Calculator"));
    QApplication::setApplicationVersion(QString::fromLatin1(build_info::Version));
    QApplication::setDesktopFileName(QString::fromLatin1(build_info::ApplicationId));
    platform::InstallFonts();

    // The calculation's state belongs to the process: it outlives every window.
    // It reads the entries as the user's locale writes numbers.
    calc::BacklashCalculation calculation(app::NumberSymbolsOf(QLocale::system()));
    // These services are declared before the windows, so they are destroyed after them and outlive
    // the references the windows hold.
    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter();
    platform::ModalMessageBox messageBox;
    platform::QtProgram program;
    ui::ProgramWindows windows(calculation, {*printer, messageBox, program});
    windows.Start();
    // The event loop's exit code becomes the process's.
    return QApplication::exec();
}
