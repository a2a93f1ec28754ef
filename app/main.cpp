#include "calc/backlash.h"
#include "platform/fonts.h"
#include "ui/main_windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Skarvel Calculator"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    // The launcher's file name: desktops match the windows to their launcher
    // and icon by it.
    QApplication::setDesktopFileName(QStringLiteral("example.halvorne.SkarvelCalculator"));
    platform::InstallFonts();

    // The calculation's state belongs to the process: it outlives every window.
    calc::BacklashCalculation calculation;
    ui::MainWindows windows(calculation);
    windows.Start();
    return QApplication::exec();
}
