// The print button against what offices put behind and around the default
// queue, on a private scheduler (started by the test fixture, see
// cups-harness.sh): a printer that cannot be reached, a remote queue whose
// server is stopped, a class whose members are all stopped, a queue that
// needs credentials, an administrator's hold, a scheduler that keeps no job
// history behind a slow link, and cover pages on a server that refuses the
// page. Each press must end in exactly one outcome: the page, or the message
// and nothing of the press printing then or later. And the jobs that earlier
// prints left are cancelled only on the printer the press prints on, and
// only when they are the program's.
//
// ctest runs each row as a test of its own, side by side, each on the
// scheduler its set-up needs.

#include "platform/system_printer.h"
#include "tests/printing/dropping_proxy.h"
#include "tests/printing/loopback_socket.h"
#include "tests/printing/press_outcome.h"
#include "tests/printing/private_scheduler.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/help_window_driver.h"
#include "tests/support/qt_test_main.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <map>
#include <optional>

namespace {

// From the press of print to its end, whatever is behind the queue.
constexpr qint64 GiveUpWithinMs = 10'000;
// The PDF printer's driver, as the scheduler names it.
const QString PdfPrinterModel = QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd");
// The PDF printer converts through PostScript and back: a printout takes a
// few seconds, more on a busy machine.
constexpr int PrintoutWaitMs = 120'000;

// The jobs of one queue the scheduler knows, by id, with their states.
std::map<int, ipp_jstate_t> QueueJobs(const QByteArray& queue) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    std::map<int, ipp_jstate_t> states;
    for (int i = 0; i < count; ++i)
        states[jobs[i].id] = jobs[i].state;
    cupsFreeJobs(count, jobs);
    return states;
}

// Runs a set-up command against the private scheduler; what it said when
// it failed, or empty.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30'000))
        return program + QStringLiteral(" did not end");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
               QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
    return {};
}

// A held job made as a print makes it, with or without the program's mark,
// on a queue; its number, or 0.
int MakeHeldJob(const QByteArray& queue, const QByteArray& title, bool marked) {
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    const QByteArray uri = "ipp://localhost/printers/" + queue;
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "indefinite");
    if (marked) {
        const QByteArray mark = "skarvel-print";
        ippAddOctetString(request, IPP_TAG_JOB, "skarvel-calculator-page", mark.constData(),
                          static_cast<int>(mark.size()));
    }
    ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_attribute_t* job = ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER);
    const int id = job ? ippGetInteger(job, 0) : 0;
    ippDelete(answer);
    return id;
}

} // namespace

class HelpPrintingSetupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneOutcomeWhateverIsBehindTheQueue_data();
    void oneOutcomeWhateverIsBehindTheQueue();
    void cancelsOnlyItsOwnLeftJobsOnItsPrinter();

private:
    // The printouts of this scheduler's jobs in its output folder.
    [[nodiscard]] QStringList Printouts() const;

    QByteArray socket_;
    QDir output_;
    int firstJob_ = 0;
    std::optional<ScopedEnvironment> server_;
    std::optional<RecordingMessageBox> messageBox_;
    QStringList messages_;
};

void HelpPrintingSetupTest::initTestCase() {
    if (const QString why = tests::WhyNoPrivateScheduler(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QDir state = tests::PrivateSchedulerState();
    socket_ = tests::ReadStateFile(state, QStringLiteral("server")).toLocal8Bit();
    output_.setPath(tests::ReadStateFile(state, QStringLiteral("output")));
    firstJob_ = tests::ReadStateFile(state, QStringLiteral("first-job")).toInt();
    QVERIFY2(!socket_.isEmpty() && firstJob_ > 0, "the scheduler's fixture left no state");
}

void HelpPrintingSetupTest::init() {
    server_.emplace("CUPS_SERVER", socket_);
    cupsSetServer(nullptr); // libcups reads the variable anew
    messageBox_.emplace([this](const QString& text, const QString& title) {
        messages_ << title + QStringLiteral(": ") + text;
    });
}

void HelpPrintingSetupTest::cleanup() {
    messageBox_.reset();
    messages_.clear();
    server_.reset();
}

QStringList HelpPrintingSetupTest::Printouts() const {
    QStringList printouts;
    for (const QString& file : output_.entryList({QStringLiteral("job_*.pdf")}, QDir::Files)) {
        const int job = file.mid(4).section(u'-', 0, 0).toInt();
        if (job >= firstJob_ && job < firstJob_ + 1000)
            printouts << file;
    }
    return printouts;
}

void HelpPrintingSetupTest::oneOutcomeWhateverIsBehindTheQueue_data() {
    // The queue's name, and how it is set up: each command's program and
    // arguments, where {queue} is the queue and {refusing} a loopback port
    // that refuses connections. The PDF printer's driver is named, not sent:
    // one scheduler takes no request as large as its PPD.
    QTest::addColumn<QByteArray>("queue");
    QTest::addColumn<QList<QStringList>>("setUp");
    // How late the answer to the release of the job comes: 0 for at once.
    QTest::addColumn<int>("releaseAnswerDelayMs");
    QTest::addColumn<bool>("printout"); // else the message
    // Whether the server lets the print cancel its job: a job it may not
    // cancel stays held, and prints only if an administrator releases it.
    QTest::addColumn<bool>("cancellable");
    // How many times the print may ask for its job's release (a request
    // refused for want of credentials comes again with them): -1 for any.
    QTest::addColumn<int>("mostReleaseRequests");

    const auto pdfPrinter = [](const QString& uri) {
        return QStringList{QStringLiteral("lpadmin"), QStringLiteral("-p"),
                           QStringLiteral("{queue}"), QStringLiteral("-E"),
                           QStringLiteral("-v"),      uri,
                           QStringLiteral("-m"),      PdfPrinterModel,
                           QStringLiteral("-o"),      QStringLiteral("Label=1")};
    };
    const QStringList plain = pdfPrinter(QStringLiteral("cups-pdf:/"));
    // The backend first asks the printer's state by SNMP, which takes
    // seconds unanswered, then tries to connect every few seconds.
    QTest::newRow("unreachable printer")
        << QByteArray("SkarvelUnreachable")
        << QList<QStringList>{pdfPrinter(QStringLiteral("socket://127.0.0.1:{refusing}"))} << 0
        << false << true << -1;
    // A stopped print server: nothing answers on its port.
    QTest::newRow("remote queue, server stopped")
        << QByteArray("SkarvelRemote")
        << QList<QStringList>{pdfPrinter(
               QStringLiteral("ipp://127.0.0.1:{refusing}/printers/Office"))}
        << 0 << false << true << -1;
    // Added without -E, each member is stopped; the class itself is not.
    QStringList firstMember = plain;
    QStringList secondMember = plain;
    firstMember.removeAll(QStringLiteral("-E"));
    secondMember.removeAll(QStringLiteral("-E"));
    firstMember[2] = QStringLiteral("{queue}First");
    secondMember[2] = QStringLiteral("{queue}Second");
    QTest::newRow("class, all members stopped")
        << QByteArray("SkarvelClass")
        << QList<QStringList>{firstMember,
                              secondMember,
                              {QStringLiteral("cupsaccept"), QStringLiteral("{queue}First"),
                               QStringLiteral("{queue}Second")},
                              {QStringLiteral("lpadmin"), QStringLiteral("-p"),
                               QStringLiteral("{queue}First"), QStringLiteral("-c"),
                               QStringLiteral("{queue}")},
                              {QStringLiteral("lpadmin"), QStringLiteral("-p"),
                               QStringLiteral("{queue}Second"), QStringLiteral("-c"),
                               QStringLiteral("{queue}")},
                              {QStringLiteral("cupsenable"), QStringLiteral("{queue}")},
                              {QStringLiteral("cupsaccept"), QStringLiteral("{queue}")}}
        << 0 << false << true << -1;
    QTest::newRow("credentials required")
        << QByteArray("SkarvelCredentials")
        << QList<QStringList>{plain +
                              QStringList{QStringLiteral("-o"),
                                          QStringLiteral("auth-info-required=username,password")}}
        << 0 << false << true << -1;
    QTest::newRow("administrator's hold")
        << QByteArray("SkarvelAdministratorsHold")
        << QList<QStringList>{plain,
                              {QStringLiteral("cupsdisable"), QStringLiteral("--hold"),
                               QStringLiteral("{queue}")},
                              {QStringLiteral("cupsenable"), QStringLiteral("{queue}")}}
        << 0 << false << true << -1;
    // On a scheduler that keeps no job history: the answer to the release
    // comes once the job has printed and been forgotten.
    QTest::newRow("no job history, slow link")
        << QByteArray("SkarvelNoHistory") << QList<QStringList>{plain} << 2'000 << true << true
        << -1;
    // On a scheduler that refuses requests larger than the page, which takes
    // no printer's PPD either: its queue with cover pages is the harness's.
    QTest::newRow("cover pages, page refused")
        << QByteArray("SkarvelCoverPagesPDF") << QList<QStringList>{} << 0 << false << true << -1;
    // On a scheduler whose policy "refusing" lets only an administrator
    // release or cancel a job: the print asks once, not again and again.
    QTest::newRow("release and cancel refused")
        << QByteArray("SkarvelRefusing")
        << QList<QStringList>{plain + QStringList{QStringLiteral("-o"),
                                                  QStringLiteral("printer-op-policy=refusing")}}
        << 0 << false << false << 4;
}

void HelpPrintingSetupTest::oneOutcomeWhateverIsBehindTheQueue() {
    QFETCH(QByteArray, queue);
    QFETCH(QList<QStringList>, setUp);
    QFETCH(int, releaseAnswerDelayMs);
    QFETCH(bool, printout);
    QFETCH(bool, cancellable);
    QFETCH(int, mostReleaseRequests);

    const LoopbackSocket refusing(LoopbackSocket::Refusing);
    QVERIFY(refusing.Ok());
    for (QStringList command : setUp) {
        for (QString& argument : command) {
            argument.replace(QStringLiteral("{queue}"), QString::fromLatin1(queue))
                .replace(QStringLiteral("{refusing}"), QString::number(refusing.Port()));
        }
        const QString failed = Run(command.takeFirst(), command);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    const ScopedEnvironment destination("LPDEST", queue);
    std::optional<DroppingProxy> slowLink;
    if (releaseAnswerDelayMs > 0) {
        slowLink.emplace(socket_, IPP_OP_RELEASE_JOB,
                         std::chrono::milliseconds(releaseAnswerDelayMs));
        server_.emplace("CUPS_SERVER", slowLink->Address());
        cupsSetServer(nullptr);
    }
    QFile accessLog(tests::ReadStateFile(tests::PrivateSchedulerState(), QStringLiteral("root")) +
                    QStringLiteral("/log/access_log"));
    QVERIFY(accessLog.open(QIODevice::ReadOnly));
    accessLog.seek(accessLog.size());
    const QStringList printoutsBefore = Printouts();
    const std::map<int, ipp_jstate_t> before = QueueJobs(queue);
    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter();
    const HelpWindowDriver help(*printer, *messageBox_);
    help.ChooseTopic(3);

    QElapsedTimer clock;
    clock.start();
    help.Print();
    const qint64 elapsedMs = clock.elapsed();
    const bool message = !messages_.isEmpty();
    // The log says what each request was, one a line.
    const qsizetype releaseRequests = accessLog.readAll().count("Release-Job");

    // The scheduler the test asks is the one without the slow link.
    server_.emplace("CUPS_SERVER", socket_);
    cupsSetServer(nullptr);
    // A press that gave the message leaves no job that can still print: each
    // is cancelled (or forgotten). One that printed leaves its printout.
    QStringList waiting;
    for (const auto& [job, state] : QueueJobs(queue)) {
        if (before.count(job) == 0 && state != IPP_JSTATE_CANCELED &&
            (cancellable || state != IPP_JSTATE_HELD))
            waiting << QStringLiteral("%1 in state %2").arg(job).arg(state);
    }
    bool printed = !waiting.isEmpty();
    if (printout) {
        const QDeadlineTimer deadline(PrintoutWaitMs);
        while (Printouts().size() == printoutsBefore.size() && !deadline.hasExpired())
            QTest::qWait(50);
        printed = Printouts().size() > printoutsBefore.size();
    }
    // Whatever the outcome, nothing of the press stays for the next.
    for (const auto& [job, state] : QueueJobs(queue)) {
        if (before.count(job) == 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 1);
    }
    ReportOutcome(printed, message, elapsedMs);

    QVERIFY2(elapsedMs < GiveUpWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsedMs)));
    if (mostReleaseRequests >= 0) {
        QVERIFY2(releaseRequests <= mostReleaseRequests,
                 qPrintable(QStringLiteral("%1 requests to release").arg(releaseRequests)));
    }
    QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
    if (printout) {
        QCOMPARE(messages_, QStringList());
        QVERIFY2(printed, "no printout");
    } else {
        QCOMPARE(messages_,
                 QStringList{PrinterFaultTitle + QStringLiteral(": ") + PrinterFaultText});
        QVERIFY2(waiting.isEmpty(), qPrintable(QStringLiteral("jobs left that may print: ") +
                                               waiting.join(QStringLiteral(", "))));
    }
}

void HelpPrintingSetupTest::cancelsOnlyItsOwnLeftJobsOnItsPrinter() {
    // A print with a short deadline: a job left waiting longer than that is
    // no other print's going on now.
    constexpr std::chrono::milliseconds Deadline{1'500};
    const QByteArray queue = "SkarvelLeftJobs";
    const QByteArray otherQueue = "SkarvelLeftJobsOther";
    for (const QByteArray& name : {queue, otherQueue}) {
        const QString failed =
            Run(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), QString::fromLatin1(name), QStringLiteral("-E"),
                 QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                 PdfPrinterModel});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    const ScopedEnvironment destination("LPDEST", queue);
    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter(Deadline);
    const HelpWindowDriver help(*printer, *messageBox_);
    help.ChooseTopic(2);
    const QByteArray title = help.Window().windowTitle().toUtf8();

    // What an earlier press left on this printer and on another, and what
    // the user held by hand, as lp -H indefinite makes it, with the same title.
    const int leftHere = MakeHeldJob(queue, title, true);
    const int leftOnTheOther = MakeHeldJob(otherQueue, title, true);
    const int usersOwn = MakeHeldJob(queue, title, false);
    QVERIFY(leftHere > 0 && leftOnTheOther > 0 && usersOwn > 0);
    // Older than a print lasts.
    QTest::qWait(static_cast<int>(Deadline.count()) + 1'500);

    help.Print();
    QCOMPARE(messages_, QStringList());

    std::map<int, ipp_jstate_t> jobs = QueueJobs(queue);
    jobs.merge(QueueJobs(otherQueue));
    for (const int job : {leftOnTheOther, usersOwn})
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, job, 1);
    QCOMPARE(jobs[leftHere], IPP_JSTATE_CANCELED);
    QCOMPARE(jobs[leftOnTheOther], IPP_JSTATE_HELD);
    QCOMPARE(jobs[usersOwn], IPP_JSTATE_HELD);
}

SKARVEL_WINDOW_TEST_MAIN(HelpPrintingSetupTest)

#include "help_printing_setup_test.moc"
