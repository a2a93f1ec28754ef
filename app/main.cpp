#include "build_info.h"
#include "calc/backlash.h"
#include "platform/fonts.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/program.h"
#include "ui/program_windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skarvel Calculator"));
    QApplication::setApplicationVersion(QString::fromLatin1(build_info::Version));
    QApplication::setDesktopFileName(QString::fromLatin1(build_info::ApplicationId));
    platform::InstallFonts();

    // The calculation's state belongs to the process: it outlives every window.
    calc::BacklashCalculation calculation;
    platform::PluginPrinter printer;
    platform::ModalMessageBox messageBox;
    platform::QtProgram program;
    ui::ProgramWindows windows(calculation, {printer, messageBox, program});
    windows.Start();
    return QApplication::exec();
}
