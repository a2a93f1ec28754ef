// The print button with the real CUPS printer when no printout can be had: no
// scheduler behind the socket, a refused connection, servers that go silent,
// trickle, send without end, ask for a password, stall while the document is
// handed in or hang up, a TLS port that never completes its handshake, and a
// name server that never answers. Each must end in the printer-error box
// within ten seconds of the press, with the window as it was and no job left
// to print. A server that takes the whole document and answers late has the
// job: the print ends at the deadline with no message. Whatever the server
// does, a press ends in a printout or in the message, never both and never
// neither: each case says which it saw, for bench/print_faults.sh to count.
//
// The cases that run into the deadline run with a short one, so that the
// suite does not wait eight seconds for each; one keeps the real deadline.

#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/system_printer.h"
#include "tests/printing/fake_print_server.h"
#include "tests/printing/loopback_socket.h"
#include "tests/printing/press_outcome.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/help_window_driver.h"
#include "tests/support/modal_box_look.h"
#include "tests/support/qt_test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <optional>

namespace {

// From the press of print to the message, whatever the server does.
constexpr qint64 GiveUpWithinMs = 10'000;
// The deadline the cases that run into it are given, and how long after it
// the message may come: drawing the page and putting the box up.
constexpr std::chrono::milliseconds ShortDeadline{1'500};
constexpr qint64 AfterTheDeadlineMs = 1'000;
// A TLS port, where libcups starts the encryption inside the connect.
constexpr quint16 TlsPort = 443;

// A fake server has a job to print when it took a document whole, and the
// job was released and not cancelled.
bool HasTheJob(const FakePrintServer& fake) {
    return fake.DocumentsTaken() > 0 && fake.JobsReleased() > 0 && fake.JobsCancelled() == 0;
}

struct Message {
    QString text;
    QString title;
    QString visibleWhileOpen;
};

QStringList Contents(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class HelpPrintingFaultTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void noPrinterShowsTheErrorBox_data();
    void noPrinterShowsTheErrorBox();
    // Servers that say too little, too slowly or without end; and servers
    // that break off or answer late: two parts, so that they can run side by
    // side.
    void slowServerShowsTheErrorBox_data();
    void slowServerShowsTheErrorBox();
    void breakingServerShowsTheErrorBox_data();
    void breakingServerShowsTheErrorBox();
    void printerThatWillNotPrintNowShowsTheErrorBox_data();
    void printerThatWillNotPrintNowShowsTheErrorBox();
    void nameServerThatNeverAnswersShowsTheErrorBox();
    void errorBoxHasOneOkButtonAndNoIcon();

    void answerToTheDocumentComesLate_data();
    void answerToTheDocumentComesLate();
    void oneOutcomeWhateverTheServerSays_data();
    void oneOutcomeWhateverTheServerSays();

private:
    // The row's server misbehaves; the print ends in the error box.
    void MisbehavingServerShowsTheErrorBox();

    struct Outcome {
        QList<Message> messages;
        qint64 elapsedMs = -1; // from the press to the message, or to the print's end
    };
    // Presses print on a help window showing the topic at this position (-1:
    // as first opened), the print talking to the server for `deadline` at
    // most, and checks that the window comes back as it was.
    Outcome Print(int topic, std::chrono::milliseconds deadline);
    // The same, expecting the outcome of a printer fault; `printout` says
    // whether the server has a job to print all the same.
    void PrintExpectingTheErrorBox(int topic, std::chrono::milliseconds deadline,
                                   const std::function<bool()>& printout);
    void PrintExpectingTheErrorBox(int topic, std::chrono::milliseconds deadline);

    QTemporaryDir scratch_;
    QString startFolder_;
    QString workFolder_; // the current folder while a case runs
    QString temporary_;  // TMPDIR while a case runs
    // Bound but not listening: connections to it are refused.
    LoopbackSocket refusing_{LoopbackSocket::Refusing};
    LoopbackSocket silent_{LoopbackSocket::Listening};
    std::optional<ScopedEnvironment> server_;
    std::optional<ScopedEnvironment> temporaryFolder_;
};

void HelpPrintingFaultTest::initTestCase() {
    QVERIFY(scratch_.isValid());
    QVERIFY(refusing_.Ok() && silent_.Ok());
    startFolder_ = QDir::currentPath();
}

void HelpPrintingFaultTest::init() {
    // Empty folders, to see that a failed print leaves nothing in either.
    const QString name = QString::fromLatin1(QTest::currentTestFunction()) +
                         QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    workFolder_ = scratch_.filePath(name + QStringLiteral("-work"));
    temporary_ = scratch_.filePath(name + QStringLiteral("-tmp"));
    QVERIFY(QDir().mkpath(workFolder_) && QDir().mkpath(temporary_));
    QVERIFY(QDir::setCurrent(workFolder_));
    temporaryFolder_.emplace("TMPDIR", temporary_.toLocal8Bit());
}

void HelpPrintingFaultTest::cleanup() {
    server_.reset();
    temporaryFolder_.reset();
    QDir::setCurrent(startFolder_);
}

void HelpPrintingFaultTest::cleanupTestCase() {
    QDir::setCurrent(startFolder_);
}

HelpPrintingFaultTest::Outcome HelpPrintingFaultTest::Print(int topic,
                                                            std::chrono::milliseconds deadline) {
    Outcome outcome;
    QElapsedTimer clock;
    const HelpWindowDriver* shownHelp = nullptr;
    RecordingMessageBox pressOk([&](const QString& text, const QString& title) {
        outcome.elapsedMs = clock.elapsed();
        outcome.messages.append({text, title, shownHelp->VisibleListAndButtons()});
    });
    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter(deadline);
    const HelpWindowDriver help(*printer, pressOk);
    shownHelp = &help;
    if (topic >= 0)
        help.ChooseTopic(topic);
    const QString pageBefore = help.Page();

    clock.start();
    help.Print();
    if (outcome.messages.isEmpty())
        outcome.elapsedMs = clock.elapsed();
    qInfo("%s after %lld ms", outcome.messages.isEmpty() ? "print ended" : "message",
          outcome.elapsedMs);

    [&] {
        QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
        QCOMPARE(help.Page(), pageBefore);
        QCOMPARE(Contents(workFolder_), QStringList());
        QCOMPARE(Contents(temporary_), QStringList());
    }();
    return outcome;
}

void HelpPrintingFaultTest::PrintExpectingTheErrorBox(int topic, std::chrono::milliseconds deadline,
                                                      const std::function<bool()>& printout) {
    const Outcome outcome = Print(topic, deadline);
    ReportOutcome(printout(), !outcome.messages.isEmpty(), outcome.elapsedMs);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outcome.messages.size(), 1);
    const qint64 limit = std::min(GiveUpWithinMs, deadline.count() + AfterTheDeadlineMs);
    QVERIFY2(outcome.elapsedMs < limit, qPrintable(QStringLiteral("%1 ms").arg(outcome.elapsedMs)));
    QCOMPARE(outcome.messages[0].text, PrinterFaultText);
    QCOMPARE(outcome.messages[0].title, PrinterFaultTitle);
    QCOMPARE(outcome.messages[0].visibleWhileOpen, QString());
}

void HelpPrintingFaultTest::noPrinterShowsTheErrorBox_data() {
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<int>("topic"); // chosen before printing, -1 for none

    const QByteArray noSocket = scratch_.filePath(QStringLiteral("none/cups.sock")).toLocal8Bit();
    QTest::newRow("no scheduler, first page") << noSocket << -1;
    QTest::newRow("no scheduler, page with figure") << noSocket << 3;
    QTest::newRow("connection refused") << refusing_.Address() << 5;
    QTest::newRow("server never answers") << silent_.Address() << 1;
    // Empty: a listener of the case's own on the TLS port, which the fake
    // servers' cases need free.
    QTest::newRow("TLS port, never answers") << QByteArray() << 2;
}

void HelpPrintingFaultTest::noPrinterShowsTheErrorBox() {
    QFETCH(QByteArray, server);
    QFETCH(int, topic);
    std::optional<LoopbackSocket> silentTls;
    if (server.isEmpty()) {
        silentTls.emplace(LoopbackSocket::Listening, "127.0.0.1", TlsPort);
        if (!silentTls->Ok())
            QSKIP("cannot listen on the TLS port");
        server = silentTls->Address();
    }

    server_.emplace("CUPS_SERVER", server);
    PrintExpectingTheErrorBox(topic, ShortDeadline);
}

void HelpPrintingFaultTest::PrintExpectingTheErrorBox(int topic,
                                                      std::chrono::milliseconds deadline) {
    PrintExpectingTheErrorBox(topic, deadline, [] { return false; });
}

namespace {

void AddMisbehavingServerColumns() {
    QTest::addColumn<FakePrintServer::Fault>("fault");
    QTest::addColumn<int>("topic");
    QTest::addColumn<bool>("reachesTheJob"); // the printer was found, the fault came after
    QTest::addColumn<bool>("byName");        // the server named "localhost", not 127.0.0.1
    QTest::addColumn<quint16>("port");       // 0: any
    QTest::addColumn<bool>("realDeadline");
    QTest::addColumn<int>("cancels"); // jobs the print must cancel
}

} // namespace

void HelpPrintingFaultTest::slowServerShowsTheErrorBox_data() {
    AddMisbehavingServerColumns();
    using Fault = FakePrintServer::Fault;
    // The first answer names the default printer; the second, its paper,
    // never comes.
    QTest::newRow("silent after its first answer")
        << Fault::SilentAfterFirstAnswer << 2 << false << false << quint16{0} << false << 0;
    QTest::newRow("silent after its first answer, named")
        << Fault::SilentAfterFirstAnswer << 2 << false << true << quint16{0} << false << 0;
    QTest::newRow("trickles everything")
        << Fault::TricklesEverything << 3 << false << false << quint16{0} << false << 0;
    QTest::newRow("trickles its answer")
        << Fault::TricklesTheAnswer << 4 << false << false << quint16{0} << false << 0;
    QTest::newRow("streams an endless answer")
        << Fault::StreamsTheAnswer << 5 << false << false << quint16{0} << false << 0;
}

void HelpPrintingFaultTest::slowServerShowsTheErrorBox() {
    MisbehavingServerShowsTheErrorBox();
}

void HelpPrintingFaultTest::breakingServerShowsTheErrorBox_data() {
    AddMisbehavingServerColumns();
    using Fault = FakePrintServer::Fault;
    QTest::newRow("closes at once")
        << Fault::ClosesAtOnce << 0 << false << false << quint16{0} << false << 0;
    QTest::newRow("closes while the document is handed in")
        << Fault::ClosesDuringSubmission << 8 << true << false << quint16{0} << false << 1;
    QTest::newRow("late answer, endless header lines, real deadline")
        << Fault::LateAnswerWithEndlessHeaders << 1 << false << false << quint16{0} << true << 0;
    QTest::newRow("asks for a password, endless body")
        << Fault::UnauthorizedWithEndlessBody << 6 << false << false << quint16{0} << false << 0;
    QTest::newRow("TLS port, trickles a record")
        << Fault::TricklesTlsRecord << 7 << false << false << TlsPort << false << 0;
}

void HelpPrintingFaultTest::breakingServerShowsTheErrorBox() {
    MisbehavingServerShowsTheErrorBox();
}

void HelpPrintingFaultTest::MisbehavingServerShowsTheErrorBox() {
    QFETCH(FakePrintServer::Fault, fault);
    QFETCH(int, topic);
    QFETCH(bool, reachesTheJob);
    QFETCH(bool, byName);
    QFETCH(quint16, port);
    QFETCH(bool, realDeadline);
    QFETCH(int, cancels);

    const FakePrintServer fake(fault, port);
    if (!fake.Listening())
        QSKIP("cannot listen on the port this server needs");
    QByteArray address = fake.Address();
    if (byName)
        address.replace("127.0.0.1", "localhost");
    server_.emplace("CUPS_SERVER", address);
    PrintExpectingTheErrorBox(topic, realDeadline ? platform::PrintDeadline : ShortDeadline,
                              [&fake] { return HasTheJob(fake); });
    // The fault came where it was meant to, not at some earlier step.
    using Fault = FakePrintServer::Fault;
    const bool speaksHttp = fault != Fault::ClosesAtOnce && fault != Fault::TricklesTlsRecord;
    QVERIFY(fake.RequestsRead() >= (speaksHttp ? 1 : 0));
    QCOMPARE(fake.JobsBegun() > 0, reachesTheJob);
    // Nothing left to print: no document taken, and a job the print created
    // cancelled.
    QCOMPARE(fake.DocumentsTaken(), 0);
    QTRY_COMPARE(fake.JobsCancelled(), cancels);
}

void HelpPrintingFaultTest::printerThatWillNotPrintNowShowsTheErrorBox_data() {
    QTest::addColumn<FakePrintServer::Fault>("fault");

    using Fault = FakePrintServer::Fault;
    // Each would keep a job and print it hours later, once someone starts
    // the queue, releases the job, switches the printer on or loads paper.
    QTest::newRow("queue stopped") << Fault::PrinterStopped;
    QTest::newRow("queue holds every job") << Fault::PrinterHoldsEveryJob;
    QTest::newRow("printer offline") << Fault::PrinterOffline;
    QTest::newRow("printer out of paper") << Fault::PrinterOutOfPaper;
    QTest::newRow("queue refuses jobs") << Fault::PrinterRefusesJobs;
}

void HelpPrintingFaultTest::printerThatWillNotPrintNowShowsTheErrorBox() {
    QFETCH(FakePrintServer::Fault, fault);

    const FakePrintServer fake(fault);
    server_.emplace("CUPS_SERVER", fake.Address());
    PrintExpectingTheErrorBox(5, ShortDeadline, [&fake] { return HasTheJob(fake); });
    // Told before any job was made.
    QCOMPARE(fake.JobsBegun(), 0);
    QCOMPARE(fake.DocumentsTaken(), 0);
}

void HelpPrintingFaultTest::answerToTheDocumentComesLate_data() {
    QTest::addColumn<FakePrintServer::Fault>("fault");
    QTest::addColumn<bool>("documentGoesOver");

    using Fault = FakePrintServer::Fault;
    // The server has the job: it prints, and the user is not told otherwise.
    QTest::newRow("document taken whole") << Fault::HoldsTheDocumentAnswer << true;
    // The server stops reading the document: its job is cancelled and the
    // user is told.
    QTest::newRow("document stalls on the way") << Fault::StallsDuringSubmission << false;
}

void HelpPrintingFaultTest::answerToTheDocumentComesLate() {
    QFETCH(FakePrintServer::Fault, fault);
    QFETCH(bool, documentGoesOver);

    const FakePrintServer fake(fault);
    server_.emplace("CUPS_SERVER", fake.Address());
    if (!documentGoesOver) {
        PrintExpectingTheErrorBox(4, ShortDeadline, [&fake] { return HasTheJob(fake); });
        QCOMPARE(fake.JobsCreated(), 1);
        QCOMPARE(fake.DocumentsTaken(), 0);
        QTRY_COMPARE(fake.JobsCancelled(), 1);
        return;
    }
    const Outcome outcome = Print(4, ShortDeadline);
    ReportOutcome(HasTheJob(fake), !outcome.messages.isEmpty(), outcome.elapsedMs);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outcome.messages.size(), 0);
    QVERIFY2(outcome.elapsedMs < ShortDeadline.count() + AfterTheDeadlineMs,
             qPrintable(QStringLiteral("%1 ms").arg(outcome.elapsedMs)));
    QCOMPARE(fake.JobsCreated(), 1);
    QCOMPARE(fake.DocumentsTaken(), 1);
    QCOMPARE(fake.JobsReleased(), 1);
    QCOMPARE(fake.JobsCancelled(), 0);
}

void HelpPrintingFaultTest::oneOutcomeWhateverTheServerSays_data() {
    QTest::addColumn<FakePrintServer::Fault>("fault");
    QTest::addColumn<bool>("localSocket");
    QTest::addColumn<bool>("realDeadline");
    QTest::addColumn<bool>("printout"); // else the message

    using Fault = FakePrintServer::Fault;
    // The answer is there to read even though the connection has closed
    // behind it.
    QTest::newRow("answers the document and closes at once, local socket")
        << Fault::ClosesRightAfterAnsweringTheDocument << true << false << true;
    QTest::newRow("answers the document and closes at once")
        << Fault::ClosesRightAfterAnsweringTheDocument << false << false << true;
    // Every byte left the program, but the server read a quarter of them.
    QTest::newRow("stops reading part-way through the document")
        << Fault::StopsReadingPartWay << false << false << false;
    // The job stands with nothing to print, and no number to find it by.
    QTest::newRow("loses the answer to the job's creation")
        << Fault::LosesTheJobAnswer << false << false << false;
    // HTTP lets a server answer without an interim "100 Continue"; a client
    // waits a second for one before each document.
    QTest::newRow("no interim 100 Continue, real deadline")
        << Fault::NoInterimContinue << false << true << true;
}

void HelpPrintingFaultTest::oneOutcomeWhateverTheServerSays() {
    QFETCH(FakePrintServer::Fault, fault);
    QFETCH(bool, localSocket);
    QFETCH(bool, realDeadline);
    QFETCH(bool, printout);

    std::optional<FakePrintServer> fake;
    if (localSocket)
        fake.emplace(fault, scratch_.filePath(QStringLiteral("fake.sock")).toLocal8Bit());
    else
        fake.emplace(fault);
    server_.emplace("CUPS_SERVER", fake->Address());
    const std::chrono::milliseconds deadline =
        realDeadline ? platform::PrintDeadline : ShortDeadline;
    const Outcome outcome = Print(6, deadline);
    const bool printed = HasTheJob(*fake);
    ReportOutcome(printed, !outcome.messages.isEmpty(), outcome.elapsedMs);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(printed, printout);
    QCOMPARE(outcome.messages.size(), printout ? 0 : 1);
    QVERIFY2(outcome.elapsedMs < std::min(GiveUpWithinMs, deadline.count() + AfterTheDeadlineMs),
             qPrintable(QStringLiteral("%1 ms").arg(outcome.elapsedMs)));
    QCOMPARE(fake->JobsCreated(), 1);
    if (!printout) {
        // The job the print created has nothing to print and goes.
        QCOMPARE(fake->DocumentsTaken(), 0);
        QCOMPARE(fake->JobsCancelled(), 1);
    }
}

void HelpPrintingFaultTest::nameServerThatNeverAnswersShowsTheErrorBox() {
    // private-resolver.sh runs this case alone, with a resolver configuration
    // of its own that names this address and waits as long as it allows.
    const QByteArray nameServer = qgetenv("SKARVEL_SILENT_NAME_SERVER");
    if (nameServer.isEmpty())
        QSKIP("needs a private resolver configuration; ctest runs it as "
              "help_printing_name_lookup_test");
    const LoopbackSocket silentNameServer(LoopbackSocket::Datagram, nameServer.constData(), 53);
    QVERIFY2(silentNameServer.Ok(), "cannot take port 53 on the private name server's address");

    server_.emplace("CUPS_SERVER", "print-server.skarvel.test");
    PrintExpectingTheErrorBox(7, ShortDeadline);
}

void HelpPrintingFaultTest::errorBoxHasOneOkButtonAndNoIcon() {
    platform::ModalMessageBox box;
    const ModalBoxLook look = ShowAndLook(box, PrinterFaultText, PrinterFaultTitle);

    QVERIFY(look.seen);
    QCOMPARE(look.text, PrinterFaultText);
    QCOMPARE(look.title, PrinterFaultTitle);
    QCOMPARE(look.icon, QMessageBox::NoIcon);
    QCOMPARE(look.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

SKARVEL_WINDOW_TEST_MAIN(HelpPrintingFaultTest)

#include "help_printing_fault_test.moc"
