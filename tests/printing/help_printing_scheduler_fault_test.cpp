// The print button against a real scheduler (a private one, started by the
// test fixture, see cups-harness.sh) that loses the connection after it has
// the whole document: behind a proxy that keeps its answer from the program
// and may then close the next connections unanswered, and restarted a few
// milliseconds after the press, at the moments where the connection may drop
// before, during or after the document; that freezes once it has created
// the job and comes back after the print's deadline; and whose printer will
// not print now. Each press must end in a printout or in the message, never
// both and never neither; a job the scheduler has whole and will print is a
// printout, whenever it prints.

#include "platform/system_printer.h"
#include "tests/printing/dropping_proxy.h"
#include "tests/printing/press_outcome.h"
#include "tests/printing/private_scheduler.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/help_window_driver.h"
#include "tests/support/qt_test_main.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include <sys/types.h>

namespace {

// The PDF printer converts through PostScript and back: a printout takes a
// few seconds, more on a busy machine.
constexpr int JobEndWaitMs = 120'000;
// From the press of print to its end, whatever the scheduler does.
constexpr qint64 GiveUpWithinMs = 10'000;

// Whether the jobs that came after those in `before` printed: waits until
// the scheduler has ended every one of them, and says whether one completed.
std::optional<bool> NewJobPrinted(const std::map<int, ipp_jstate_t>& before) {
    const QDeadlineTimer deadline(JobEndWaitMs);
    while (!deadline.hasExpired()) {
        bool allEnded = true;
        bool completed = false;
        for (const auto& [job, state] : tests::Jobs()) {
            if (before.count(job) != 0)
                continue;
            allEnded = allEnded && state >= IPP_JSTATE_CANCELED;
            completed = completed || state == IPP_JSTATE_COMPLETED;
        }
        if (allEnded)
            return completed;
        QTest::qWait(50);
    }
    return std::nullopt;
}

// The jobs not among `before`, with their states.
std::map<int, ipp_jstate_t> NewJobs(const std::map<int, ipp_jstate_t>& before) {
    std::map<int, ipp_jstate_t> jobs = tests::Jobs();
    for (const auto& [job, state] : before)
        jobs.erase(job);
    return jobs;
}

// Whether a job in this state is printing, has printed, or will print
// without anyone's doing.
bool Prints(ipp_jstate_t state) {
    return state == IPP_JSTATE_PENDING || state == IPP_JSTATE_PROCESSING ||
           state == IPP_JSTATE_COMPLETED;
}

// Whether one of the jobs not among `before` is printing or has printed
// within `watchMs`, as a scheduler back from a stop handles what it was sent.
bool NewJobPrintsWithin(const std::map<int, ipp_jstate_t>& before, int watchMs) {
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < watchMs) {
        for (const auto& [job, state] : NewJobs(before)) {
            if (Prints(state))
                return true;
        }
        QTest::qWait(50);
    }
    return false;
}

} // namespace

class HelpPrintingSchedulerFaultTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answerToTheDocumentLost_data();
    void answerToTheDocumentLost();
    // The same restart, early in the print as on a quiet machine and later
    // as on a busy one: two parts, so that they can run side by side.
    void schedulerRestartedEarlyInThePrint_data();
    void schedulerRestartedEarlyInThePrint();
    void schedulerRestartedLaterInThePrint_data();
    void schedulerRestartedLaterInThePrint();
    void schedulerFrozenOnceTheJobIsCreated();
    // The one moment where a press can end in both, which no client can
    // close: counted by bench/print_faults.sh, and no part of make test.
    void schedulerStoppedAsTheReleaseReachesIt();
    void printerThatWillNotPrintNow_data();
    void printerThatWillNotPrintNow();

private:
    struct Outcome {
        bool printout = false;
        bool message = false;
    };
    // Presses print with the real deadline; `duringThePrint` runs on a thread
    // of its own from the press on. The jobs the scheduler had before are in
    // `before`.
    Outcome Print(const std::map<int, ipp_jstate_t>& before,
                  const std::function<void()>& duringThePrint);
    // Restarts the scheduler the row's time after the press.
    void SchedulerRestartedDuringThePrint();

    QString harness_;
    QString state_;
    QByteArray socket_;
    std::optional<ScopedEnvironment> server_;
    std::optional<RecordingMessageBox> messageBox_;
    QStringList messages_;
};

void HelpPrintingSchedulerFaultTest::initTestCase() {
    if (const QString why = tests::WhyNoPrivateScheduler(); !why.isEmpty())
        QSKIP(qPrintable(why));
    harness_ = qEnvironmentVariable("SKARVEL_CUPS_HARNESS");
    state_ = tests::PrivateSchedulerState().path();
    socket_ = tests::ReadStateFile(tests::PrivateSchedulerState(), QStringLiteral("server"))
                  .toLocal8Bit();
    QVERIFY2(!harness_.isEmpty() && !socket_.isEmpty(), "the scheduler's fixture left no state");
}

void HelpPrintingSchedulerFaultTest::init() {
    server_.emplace("CUPS_SERVER", socket_);
    cupsSetServer(nullptr); // libcups reads the variable anew
    messageBox_.emplace([this](const QString& text, const QString& title) {
        messages_ << title + QStringLiteral(": ") + text;
    });
}

void HelpPrintingSchedulerFaultTest::cleanup() {
    messageBox_.reset();
    messages_.clear();
    server_.reset();
}

HelpPrintingSchedulerFaultTest::Outcome
HelpPrintingSchedulerFaultTest::Print(const std::map<int, ipp_jstate_t>& before,
                                      const std::function<void()>& duringThePrint) {
    Outcome outcome;
    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter();
    const HelpWindowDriver help(*printer, *messageBox_);
    help.ChooseTopic(3);

    QElapsedTimer clock;
    clock.start();
    std::thread meanwhile(duringThePrint);
    help.Print();
    const qint64 elapsedMs = clock.elapsed();
    meanwhile.join();

    // The scheduler the test asks is the one without the proxy.
    const ScopedEnvironment direct("CUPS_SERVER", socket_);
    cupsSetServer(nullptr);
    std::optional<bool> printed = NewJobPrinted(before);
    if (!printed.has_value()) {
        // A scheduler stopped just after it answered a cancellation may not
        // have written it down, and brings the job back held when it starts
        // again. The next press, once this one's time is over, takes it away.
        const std::map<int, ipp_jstate_t> left = NewJobs(before);
        qInfo("a job was left waiting: pressing again once the print's time is over");
        QTest::qWait(static_cast<int>(platform::PrintDeadline.count()) + 1'000);
        const QStringList firstMessages = messages_;
        help.Print();
        messages_ = firstMessages;
        const std::map<int, ipp_jstate_t> now = tests::Jobs();
        bool allEnded = true;
        bool completed = false;
        for (const auto& [job, state] : left) {
            const auto found = now.find(job);
            allEnded = allEnded && (found == now.end() || found->second >= IPP_JSTATE_CANCELED);
            completed = completed || (found != now.end() && found->second == IPP_JSTATE_COMPLETED);
        }
        if (allEnded)
            printed = completed;
    }
    outcome.message = !messages_.isEmpty();
    outcome.printout = printed.value_or(false);
    ReportOutcome(outcome.printout, outcome.message, elapsedMs);
    [&] {
        QVERIFY2(printed.has_value(), "a job the print left did not end, even at the next press");
        QVERIFY2(elapsedMs < GiveUpWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsedMs)));
        QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
    }();
    return outcome;
}

void HelpPrintingSchedulerFaultTest::answerToTheDocumentLost_data() {
    QTest::addColumn<int>("connectionsClosed");
    for (int run = 1; run <= 5; ++run)
        QTest::addRow("run %d", run) << 0;
    // As while the scheduler stops: the first connections after the lost
    // answer are taken and closed before a word is said on them.
    for (const int closed : {1, 2, 4})
        QTest::addRow("then %d connections closed unanswered", closed) << closed;
}

void HelpPrintingSchedulerFaultTest::answerToTheDocumentLost() {
    QFETCH(int, connectionsClosed);
    const std::map<int, ipp_jstate_t> before = tests::Jobs();
    // The connection drops as the scheduler answers the document, which it
    // has whole: the job, held until the print releases it, must print.
    const DroppingProxy proxy(
        socket_, [] { return true; }, connectionsClosed);
    server_.emplace("CUPS_SERVER", proxy.Address());
    cupsSetServer(nullptr);

    const Outcome outcome = Print(before, [] {});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(proxy.AnswersDropped(), 1);
    QCOMPARE(proxy.ConnectionsClosed(), connectionsClosed);
    // The scheduler had it whole: it prints, and the user is not told
    // otherwise.
    QVERIFY(outcome.printout);
    QCOMPARE(messages_, QStringList());
}

namespace {

// Restarts spread over the time from the press to the document's answer.
void AddRestartRows(int first, int last, int runs) {
    QTest::addColumn<int>("afterMs");
    for (int run = 0; run < runs; ++run) {
        const int afterMs = first + (last - first) * run / (runs - 1);
        QTest::addRow("%d ms after the press", afterMs) << afterMs;
    }
}

} // namespace

void HelpPrintingSchedulerFaultTest::schedulerRestartedEarlyInThePrint_data() {
    // Where a print ends on a quiet machine.
    AddRestartRows(5, 90, 12);
}

void HelpPrintingSchedulerFaultTest::schedulerRestartedEarlyInThePrint() {
    SchedulerRestartedDuringThePrint();
}

void HelpPrintingSchedulerFaultTest::schedulerRestartedLaterInThePrint_data() {
    // Where it ends on a busy one, with the helper to start first.
    AddRestartRows(100, 400, 12);
}

void HelpPrintingSchedulerFaultTest::schedulerRestartedLaterInThePrint() {
    SchedulerRestartedDuringThePrint();
}

void HelpPrintingSchedulerFaultTest::SchedulerRestartedDuringThePrint() {
    QFETCH(int, afterMs);
    // Stopped as the system stops it, at the moment the row says; the
    // harness waits for it to end and starts it again.
    bool pidRead = false;
    const pid_t scheduler = static_cast<pid_t>(
        tests::ReadStateFile(tests::PrivateSchedulerState(), QStringLiteral("pid"))
            .toInt(&pidRead));
    QVERIFY(pidRead);
    const QByteArray restart =
        "bash '" + harness_.toLocal8Bit() + "' restart '" + state_.toLocal8Bit() + "' >/dev/null";
    int restarted = -1;
    const Outcome outcome = Print(tests::Jobs(), [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        ::kill(scheduler, SIGTERM);
        restarted = std::system(restart.constData()); // NOLINT(cert-env33-c): the test's own script
    });
    QCOMPARE(restarted, 0);
    if (QTest::currentTestFailed())
        return;
    // Exactly one of the two.
    QVERIFY2(outcome.printout != outcome.message, outcome.printout
                                                      ? "printed, and the message said it had not"
                                                      : "neither printed nor said so");
}

void HelpPrintingSchedulerFaultTest::schedulerFrozenOnceTheJobIsCreated() {
    // A scheduler that stops answering once it has created the job, as one
    // on a machine that is suspended or swapping, and comes back after the
    // print has given up and said so: what it was sent before it froze, it
    // handles then.
    constexpr auto BackAfter = std::chrono::milliseconds(11'000);
    // How long the test watches the scheduler, once back, for the job to print.
    constexpr int WatchMs = 5'000;
    // The freeze follows the log, a few milliseconds late: a press whose
    // document the scheduler took before it froze is another case (the
    // release may then be on its way) and is pressed again.
    constexpr int Presses = 5;
    bool pidRead = false;
    const pid_t scheduler = static_cast<pid_t>(
        tests::ReadStateFile(tests::PrivateSchedulerState(), QStringLiteral("pid"))
            .toInt(&pidRead));
    QVERIFY(pidRead);
    QFile accessLog(tests::ReadStateFile(tests::PrivateSchedulerState(), QStringLiteral("root")) +
                    QStringLiteral("/log/access_log"));
    QVERIFY(accessLog.open(QIODevice::ReadOnly));

    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter();
    const HelpWindowDriver help(*printer, *messageBox_);
    help.ChooseTopic(6);
    std::map<int, ipp_jstate_t> before; // the jobs there were before the press
    bool frozenBeforeTheDocument = false;
    qint64 elapsedMs = 0;
    for (int press = 1; press <= Presses && !frozenBeforeTheDocument; ++press) {
        before = tests::Jobs();
        accessLog.seek(accessLog.size());
        std::atomic<bool> frozen = false;
        QByteArray logged;
        QElapsedTimer clock;
        clock.start();
        std::thread meanwhile([&] {
            // The log says what each request was once the scheduler has done it.
            while (clock.elapsed() < platform::PrintDeadline.count()) {
                logged += accessLog.readAll();
                if (logged.contains("Create-Job")) {
                    frozen = ::kill(scheduler, SIGSTOP) == 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!frozen)
                return;
            // Stopped, the scheduler adds nothing more to its log.
            logged += accessLog.readAll();
            std::this_thread::sleep_for(BackAfter - std::chrono::milliseconds(clock.elapsed()));
            ::kill(scheduler, SIGCONT);
        });
        help.Print();
        elapsedMs = clock.elapsed();
        meanwhile.join();
        QVERIFY2(frozen, "the scheduler was not seen to create the job");
        frozenBeforeTheDocument = !logged.contains("Send-Document");
        if (!frozenBeforeTheDocument) {
            qInfo("press %d: the scheduler froze once it had the document", press);
            for (const auto& [job, state] : NewJobs(before))
                cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, job, 1);
            messages_.clear();
        }
    }
    QVERIFY2(frozenBeforeTheDocument, "the scheduler never froze before it had the document");

    // Back, the scheduler handles what came while it was frozen: the press's
    // job must not print now.
    const bool printed = NewJobPrintsWithin(before, WatchMs);
    const bool message = !messages_.isEmpty();
    ReportOutcome(printed, message, elapsedMs);
    QVERIFY2(elapsedMs < GiveUpWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsedMs)));
    QVERIFY2(message, "no message for a print the scheduler did not take in time");
    QVERIFY2(!printed, "printed after the message said it had not");

    // The next press prints, and leaves nothing of the first on the server.
    messages_.clear();
    const std::map<int, ipp_jstate_t> first = NewJobs(before);
    const std::map<int, ipp_jstate_t> beforeSecond = tests::Jobs();
    help.Print();
    QCOMPARE(messages_, QStringList());
    QCOMPARE(NewJobPrinted(beforeSecond), std::optional<bool>(true));
    const std::map<int, ipp_jstate_t> now = tests::Jobs();
    for (const auto& [job, state] : first) {
        const auto found = now.find(job);
        QVERIFY2(found == now.end() || found->second == IPP_JSTATE_CANCELED,
                 qPrintable(QStringLiteral("job %1 of the first press is in state %2")
                                .arg(job)
                                .arg(found->second)));
    }
}

void HelpPrintingSchedulerFaultTest::schedulerStoppedAsTheReleaseReachesIt() {
    // A scheduler that stops just as the release of the whole job reaches
    // it, before it can answer, and runs again once the print has given up.
    // Most often it then drops the release, whose client has gone, and the
    // job stays held until the next press; now and then it had read the
    // release before it stopped, and the page prints after the message.
    constexpr auto BackAfter = std::chrono::milliseconds(11'000);
    // How long the test watches the scheduler, once back, for the job to print.
    constexpr int WatchMs = 5'000;
    bool pidRead = false;
    const pid_t scheduler = static_cast<pid_t>(
        tests::ReadStateFile(tests::PrivateSchedulerState(), QStringLiteral("pid"))
            .toInt(&pidRead));
    QVERIFY(pidRead);
    const std::map<int, ipp_jstate_t> before = tests::Jobs();
    std::atomic<bool> stopped = false;
    qint64 elapsedMs = 0;
    {
        const DroppingProxy proxy(socket_, IPP_OP_RELEASE_JOB,
                                  [&] { stopped = ::kill(scheduler, SIGSTOP) == 0; });
        const ScopedEnvironment throughTheProxy("CUPS_SERVER", proxy.Address());
        cupsSetServer(nullptr);
        const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter();
        const HelpWindowDriver help(*printer, *messageBox_);
        help.ChooseTopic(5);
        QElapsedTimer clock;
        clock.start();
        std::thread meanwhile([&] {
            std::this_thread::sleep_for(BackAfter);
            ::kill(scheduler, SIGCONT);
        });
        help.Print();
        elapsedMs = clock.elapsed();
        meanwhile.join();
    }
    cupsSetServer(nullptr);
    QVERIFY2(stopped, "the release never reached the scheduler");

    // Back, the scheduler handles what came while it was stopped.
    const bool printed = NewJobPrintsWithin(before, WatchMs);
    const bool message = !messages_.isEmpty();
    ReportOutcome(printed, message, elapsedMs);
    // A job left held never prints; the next press would take it away.
    for (const auto& [job, state] : NewJobs(before))
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, job, 1);
    QVERIFY2(elapsedMs < GiveUpWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsedMs)));
    QVERIFY2(printed != message,
             printed ? "printed, and the message said it had not" : "neither printed nor said so");
}

void HelpPrintingSchedulerFaultTest::printerThatWillNotPrintNow_data() {
    QTest::addColumn<QString>("printer"); // the file of the scheduler's state that names it
    // A job sent there would wait on the server and print whenever someone
    // starts the queue or releases the job, hours after the press.
    QTest::newRow("queue stopped") << QStringLiteral("stopped-printer");
    QTest::newRow("queue holds every job") << QStringLiteral("holding-printer");
}

void HelpPrintingSchedulerFaultTest::printerThatWillNotPrintNow() {
    QFETCH(QString, printer);
    const ScopedEnvironment destination(
        "LPDEST", tests::ReadStateFile(tests::PrivateSchedulerState(), printer).toUtf8());
    const std::map<int, ipp_jstate_t> before = tests::Jobs();
    const std::unique_ptr<platform::Printer> systemPrinter = platform::MakeSystemPrinter();
    const HelpWindowDriver help(*systemPrinter, *messageBox_);
    help.ChooseTopic(2);

    QElapsedTimer clock;
    clock.start();
    help.Print();
    const qint64 elapsedMs = clock.elapsed();

    const std::map<int, ipp_jstate_t> left = NewJobs(before);
    QStringList waiting;
    for (const auto& [job, state] : left) {
        if (state < IPP_JSTATE_CANCELED)
            waiting << QString::number(job);
        // Whatever the outcome, nothing of the press stays for later tests.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, job, 1);
    }
    ReportOutcome(!waiting.isEmpty(), !messages_.isEmpty(), elapsedMs);
    QCOMPARE(messages_, QStringList{PrinterFaultTitle + QStringLiteral(": ") + PrinterFaultText});
    QVERIFY2(waiting.isEmpty(), qPrintable(QStringLiteral("jobs left to print later: ") +
                                           waiting.join(QLatin1Char(' '))));
    QVERIFY2(elapsedMs < GiveUpWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsedMs)));
    QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
}

SKARVEL_WINDOW_TEST_MAIN(HelpPrintingSchedulerFaultTest)

#include "help_printing_scheduler_fault_test.moc"
