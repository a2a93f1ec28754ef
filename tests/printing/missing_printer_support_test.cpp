// Printing where the print helper is not installed beside the program: this
// test is built in a folder that has no helper next to it, as a program
// whose helper was removed. Every print is then a printer fault, which
// the user is told about, and the window comes back as it was.

#include "platform/printer.h"
#include "platform/system_printer.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/help_window_driver.h"
#include "tests/support/qt_test_main.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

class MissingPrinterSupportTest : public QObject {
    Q_OBJECT

private slots:
    void everyStepIsAPrinterFault();
    void printShowsThePrinterErrorBox();
};

void MissingPrinterSupportTest::everyStepIsAPrinterFault() {
    // Where the helper was looked for is told to the log.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^print helper missing: ")));
    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter();
    QWidget window;
    QCOMPARE(printer->PrintEmptyLine(), platform::PrinterFault);
    QCOMPARE(printer->SetFontName(QStringLiteral("arial")), platform::PrinterFault);
    QCOMPARE(printer->SetFontSize(12), platform::PrinterFault);
    QCOMPARE(printer->SetFontBold(false), platform::PrinterFault);
    QCOMPARE(printer->PrintWindowImage(window), platform::PrinterFault);
    QCOMPARE(printer->EndDocument(), platform::PrinterFault);
    printer->AbortDocument();
}

void MissingPrinterSupportTest::printShowsThePrinterErrorBox() {
    QStringList messages;
    RecordingMessageBox pressOk([&messages](const QString& text, const QString& title) {
        messages << title + QStringLiteral(": ") + text;
    });
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^print helper missing: ")));
    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter();
    const HelpWindowDriver help(*printer, pressOk);
    help.ChooseTopic(3);
    const QString pageBefore = help.Page();

    help.Print();

    QCOMPARE(messages,
             QStringList{QStringLiteral("printer error: printer no found-check printer set-up")});
    QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
    QCOMPARE(help.Page(), pageBefore);
}

SKARVEL_WINDOW_TEST_MAIN(MissingPrinterSupportTest)

#include "missing_printer_support_test.moc"
