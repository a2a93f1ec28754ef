// A seeded storm of random user actions against the whole program: typing
// any text, choosing units, calculating and clearing, opening, hiding and
// closing the help window and the About box, choosing topics and printing.
// After every step the windows must show what the user's own actions call
// for. A failure names the seed and the step; SKARVEL_STORM_SEED repeats the
// run and SKARVEL_STORM_STEPS makes it longer or shorter.

#include "calc/backlash.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/system_printer.h"
#include "tests/storm/chosen_printer.h"
#include "tests/storm/expected_state.h"
#include "tests/storm/message_box_answerer.h"
#include "tests/storm/storm_random.h"
#include "tests/storm/storm_user.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"
#include "ui/program_windows.h"

#include <QMessageBox>
#include <QTest>

#include <deque>

namespace {

constexpr quint32 DefaultSeed = 20240611;
constexpr int DefaultSteps = 3000;
constexpr std::size_t HistoryShown = 15;

// "No printer": a print server that cannot be reached, so that printing with
// the real printer fails at once instead of finding one on this machine.
constexpr const char* NoPrintServer = "/nonexistent/skarvel-storm/cups.sock";

quint32 Seed() {
    bool ok = false;
    const uint seed = qEnvironmentVariable("SKARVEL_STORM_SEED").toUInt(&ok);
    return ok ? seed : DefaultSeed;
}

int Steps() {
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("SKARVEL_STORM_STEPS", &ok);
    return ok && steps > 0 ? steps : DefaultSteps;
}

// What must hold while the printer-fault box is up, behind it.
QString InspectMessageBox(ui::ProgramWindows& windows, const QMessageBox& box) {
    if (box.text() != QStringLiteral("printer no found-check printer set-up") ||
        box.windowTitle() != QStringLiteral("printer error"))
        return QStringLiteral("message box \"%1\" titled \"%2\"")
            .arg(box.text(), box.windowTitle());
    if (box.buttons().size() != 1 || !box.button(QMessageBox::Ok) ||
        box.icon() != QMessageBox::NoIcon)
        return QStringLiteral("the message box is not a plain OK box");
    if (CountWindows(QStringLiteral("Form3")) != 1)
        return QStringLiteral("the message box is up without exactly one help window");
    const QWidget* help = windows.Help().Loaded();
    for (const char* name : {"List1", "Command1", "Command2"}) {
        const auto* control = help ? help->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
        if (!control || !control->isHidden())
            return QStringLiteral("%1 is back while the message box is open").arg(name);
    }
    return {};
}

QtMessageHandler& PreviousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform cannot raise a window or pass on size hints, and the
// fonts here lack tables for some scripts; Qt says so at every opening and
// every such character. Everything else goes to QtTest as usual.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        (message.startsWith(QStringLiteral("This plugin does not support")) ||
         message.startsWith(QStringLiteral("OpenType support missing"))))
        return;
    PreviousHandler()(type, context, message);
}

} // namespace

class EventStormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowsFollowEveryUserAction();

private:
    QByteArray savedCupsServer_;
    bool hadCupsServer_ = false;
};

void EventStormTest::initTestCase() {
    hadCupsServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    savedCupsServer_ = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", NoPrintServer);
    PreviousHandler() = qInstallMessageHandler(QuietHandler);
}

void EventStormTest::cleanupTestCase() {
    qInstallMessageHandler(PreviousHandler());
    if (hadCupsServer_)
        qputenv("CUPS_SERVER", savedCupsServer_);
    else
        qunsetenv("CUPS_SERVER");
}

void EventStormTest::windowsFollowEveryUserAction() {
    const quint32 seed = Seed();
    const int steps = Steps();
    qInfo("event storm: seed %u, %d steps", seed, steps);

    // The real message box, which the answerer below answers as a user
    // would, and the real printer now and then.
    const std::unique_ptr<platform::Printer> realPrinter = platform::MakeSystemPrinter();
    ChosenPrinter printer(*realPrinter);
    platform::ModalMessageBox messageBox;
    RunningProgram program(printer, messageBox);
    ui::ProgramWindows& windows = program.Windows();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.Calculator()));

    StormRandom random(seed);
    StormRandom answers(seed ^ 0x5bd1e995U);
    ExpectedState expected;
    MessageBoxAnswerer answerer(
        answers, [&windows](const QMessageBox& box) { return InspectMessageBox(windows, box); });
    StormUser user(windows, printer, *realPrinter, expected, random, answerer);

    std::deque<QString> history;
    for (int step = 1; step <= steps; ++step) {
        const QString action = user.Act();
        history.push_back(QStringLiteral("step %1: %2").arg(step).arg(action));
        if (history.size() > HistoryShown)
            history.pop_front();

        // Let deferred work run, a closed window's deletion included.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QString fault = user.TakeFault();
        if (fault.isEmpty())
            fault = answerer.TakeFault();
        if (fault.isEmpty() && answerer.TakeBoxesSeen() != 0)
            fault = QStringLiteral("a message box came up outside printing");
        if (fault.isEmpty() && program.ProgramEnds() != expected.programEnds)
            fault = QStringLiteral("the program was ended %1 times, expected %2")
                        .arg(program.ProgramEnds())
                        .arg(expected.programEnds);
        if (fault.isEmpty())
            fault = CheckWindows(windows, program.Calculation(), expected);
        if (!fault.isEmpty()) {
            qWarning("the last steps of the storm:");
            for (const QString& line : history)
                qWarning("  %s", qPrintable(line));
            QFAIL(qPrintable(QStringLiteral("seed %1, step %2 (%3): %4")
                                 .arg(seed)
                                 .arg(step)
                                 .arg(action, fault)));
        }
    }
    qInfo("event storm: %s", qPrintable(user.Summary()));
}

SKARVEL_WINDOW_TEST_MAIN(EventStormTest)
#include "event_storm_test.moc"
