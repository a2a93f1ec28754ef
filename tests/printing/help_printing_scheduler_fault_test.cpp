// The print button against a real scheduler (a private one, started by the
// test fixture, see cups-harness.sh) that loses the connection after it has
// the whole document: behind a proxy that keeps its answer from the program
// and may then close the next connections unanswered, and restarted a few
// milliseconds after the press, at the moments where the connection may drop
// before, during or after the document. Each press must end in a printout or
// in the message, never both and never neither; a job the scheduler has
// whole is a printout.

#include "platform/cups_printer.h"
#include "tests/printing/dropping_proxy.h"
#include "tests/printing/private_scheduler.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/help_window_driver.h"
#include "tests/support/qt_test_main.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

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

// Whether the scheduler on this socket has completed a job not among
// `before`: asked on a connection of its own, so from any thread.
bool CompletedANewJob(const QByteArray& socket, const std::map<int, ipp_jstate_t>& before) {
    http_t* http = httpConnect2(socket.constData(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5'000, nullptr);
    if (!http)
        return false;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    bool completed = false;
    for (int i = 0; i < count; ++i)
        completed =
            completed || (before.count(jobs[i].id) == 0 && jobs[i].state == IPP_JSTATE_COMPLETED);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return completed;
}

void ReportOutcome(bool printout, bool message, qint64 elapsedMs) {
    const char* outcome =
        printout ? (message ? "both" : "printout") : (message ? "message" : "neither");
    qInfo("outcome: %s after %lld ms", outcome, elapsedMs);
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
    void schedulerRestartedDuringThePrint_data();
    void schedulerRestartedDuringThePrint();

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
    platform::CupsPrinter printer;
    const HelpWindowDriver help(printer, *messageBox_);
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
    const std::optional<bool> printed = NewJobPrinted(before);
    outcome.message = !messages_.isEmpty();
    outcome.printout = printed.value_or(false);
    ReportOutcome(outcome.printout, outcome.message, elapsedMs);
    [&] {
        QVERIFY2(printed.has_value(), "a job the print left did not end");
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
    // The connection drops once the scheduler has printed the document.
    const DroppingProxy proxy(
        socket_, [this, &before] { return CompletedANewJob(socket_, before); }, connectionsClosed);
    server_.emplace("CUPS_SERVER", proxy.Address());
    cupsSetServer(nullptr);

    const Outcome outcome = Print(before, [] {});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(proxy.AnswersDropped(), 1);
    QCOMPARE(proxy.ConnectionsClosed(), connectionsClosed);
    // The scheduler printed it: the user is not told otherwise.
    QVERIFY(outcome.printout);
    QCOMPARE(messages_, QStringList());
}

void HelpPrintingSchedulerFaultTest::schedulerRestartedDuringThePrint_data() {
    QTest::addColumn<int>("afterMs");
    // Spread over the time from the press to the document's answer: the
    // first dozen where a print ends on a quiet machine, the second where it
    // ends on a busy one, with the helper to start first.
    const auto spread = [](int first, int last, int runs) {
        for (int run = 0; run < runs; ++run) {
            const int afterMs = first + (last - first) * run / (runs - 1);
            QTest::addRow("%d ms after the press", afterMs) << afterMs;
        }
    };
    spread(5, 90, 12);
    spread(100, 400, 12);
}

void HelpPrintingSchedulerFaultTest::schedulerRestartedDuringThePrint() {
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

SKARVEL_WINDOW_TEST_MAIN(HelpPrintingSchedulerFaultTest)

#include "help_printing_scheduler_fault_test.moc"
