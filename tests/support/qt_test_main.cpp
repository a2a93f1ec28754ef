#include "tests/support/qt_test_main.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QTest>

int RunWindowTest(int argc, char* argv[], QObject& test) {
    // Before QApplication exists, or it would look for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platform::InstallFonts();
    return QTest::qExec(&test, argc, argv);
}
