// The print button with the real CUPS printer when no printout can be had: no
// scheduler behind the socket, a refused connection, servers that go silent,
// trickle, stall while the job is handed in or hang up, and a name server
// that never answers. Each must end in the printer-error box within ten
// seconds of the press, with the window as it was and nothing left behind.

#include "platform/message_box.h"
#include "platform/printer.h"
#include "tests/printing/fake_print_server.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/help_window_driver.h"
#include "tests/support/modal_box_look.h"
#include "tests/support/qt_test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

// From the press of print to the message, whatever the server does.
constexpr qint64 GiveUpWithinMs = 10'000;

// A socket on a loopback address. Listening, a TCP socket lets clients
// connect (the kernel completes the handshake) but never reads or answers: a
// print server that has gone quiet. Bound and not listening, it refuses
// connections. A UDP socket takes datagrams and never answers them.
class LoopbackSocket {
public:
    enum Kind { Refusing, Listening, Datagram };

    explicit LoopbackSocket(Kind kind, const char* address = "127.0.0.1", quint16 port = 0)
        : fd_(::socket(AF_INET, kind == Datagram ? SOCK_DGRAM : SOCK_STREAM, 0)) {
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(port);
        socklen_t length = sizeof bound;
        auto* generic = reinterpret_cast<sockaddr*>(&bound);
        ok_ = fd_ >= 0 && ::inet_pton(AF_INET, address, &bound.sin_addr) == 1 &&
              ::bind(fd_, generic, length) == 0 && ::getsockname(fd_, generic, &length) == 0 &&
              (kind != Listening || ::listen(fd_, 8) == 0);
        port_ = ntohs(bound.sin_port);
    }
    ~LoopbackSocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] QByteArray Address() const { return "127.0.0.1:" + QByteArray::number(port_); }

private:
    int fd_;
    bool ok_ = false;
    quint16 port_ = 0;
};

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
    void misbehavingServerShowsTheErrorBox_data();
    void misbehavingServerShowsTheErrorBox();
    void nameServerThatNeverAnswersShowsTheErrorBox();
    void errorBoxHasOneOkButtonAndNoIcon();

private:
    // Presses print on a help window showing the topic at this position (-1:
    // as first opened) and checks the outcome of a printer fault.
    void PrintExpectingTheErrorBox(int topic);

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

void HelpPrintingFaultTest::PrintExpectingTheErrorBox(int topic) {
    QList<Message> messages;
    QElapsedTimer clock;
    qint64 elapsed = -1;
    const HelpWindowDriver* shownHelp = nullptr;
    RecordingMessageBox pressOk([&](const QString& text, const QString& title) {
        elapsed = clock.elapsed();
        messages.append({text, title, shownHelp->VisibleListAndButtons()});
    });
    platform::PluginPrinter printer;
    const HelpWindowDriver help(printer, pressOk);
    shownHelp = &help;
    if (topic >= 0)
        help.ChooseTopic(topic);
    const QString pageBefore = help.Page();

    clock.start();
    help.Print();
    qInfo("message after %lld ms", elapsed);

    QCOMPARE(messages.size(), 1);
    QVERIFY2(elapsed < GiveUpWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QCOMPARE(messages[0].text, PrinterFaultText);
    QCOMPARE(messages[0].title, PrinterFaultTitle);
    QCOMPARE(messages[0].visibleWhileOpen, QString());
    QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
    QCOMPARE(help.Page(), pageBefore);
    QCOMPARE(Contents(workFolder_), QStringList());
    QCOMPARE(Contents(temporary_), QStringList());
}

void HelpPrintingFaultTest::noPrinterShowsTheErrorBox_data() {
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<int>("topic"); // chosen before printing, -1 for none

    const QByteArray noSocket = scratch_.filePath(QStringLiteral("none/cups.sock")).toLocal8Bit();
    QTest::newRow("no scheduler, first page") << noSocket << -1;
    QTest::newRow("no scheduler, page with figure") << noSocket << 3;
    QTest::newRow("connection refused") << refusing_.Address() << 5;
    QTest::newRow("server never answers") << silent_.Address() << 1;
}

void HelpPrintingFaultTest::noPrinterShowsTheErrorBox() {
    QFETCH(QByteArray, server);
    QFETCH(int, topic);

    server_.emplace("CUPS_SERVER", server);
    PrintExpectingTheErrorBox(topic);
}

void HelpPrintingFaultTest::misbehavingServerShowsTheErrorBox_data() {
    QTest::addColumn<FakePrintServer::Fault>("fault");
    QTest::addColumn<int>("topic");
    QTest::addColumn<bool>("reachesTheJob"); // the printer was found, the fault came after
    QTest::addColumn<bool>("byName");        // the server named "localhost", not 127.0.0.1

    using Fault = FakePrintServer::Fault;
    QTest::newRow("silent after its first answer")
        << Fault::SilentAfterFirstAnswer << 2 << true << false;
    QTest::newRow("silent after its first answer, named")
        << Fault::SilentAfterFirstAnswer << 2 << true << true;
    QTest::newRow("trickles everything") << Fault::TricklesEverything << 3 << false << false;
    QTest::newRow("trickles its answer") << Fault::TricklesTheAnswer << 4 << false << false;
    QTest::newRow("streams an endless answer") << Fault::StreamsTheAnswer << 5 << false << false;
    QTest::newRow("stalls while the job is handed in")
        << Fault::StallsDuringSubmission << 6 << true << false;
    QTest::newRow("closes at once") << Fault::ClosesAtOnce << 0 << false << false;
    QTest::newRow("closes while the job is handed in")
        << Fault::ClosesDuringSubmission << 8 << true << false;
}

void HelpPrintingFaultTest::misbehavingServerShowsTheErrorBox() {
    QFETCH(FakePrintServer::Fault, fault);
    QFETCH(int, topic);
    QFETCH(bool, reachesTheJob);
    QFETCH(bool, byName);

    const FakePrintServer fake(fault);
    QByteArray address = fake.Address();
    if (byName)
        address.replace("127.0.0.1", "localhost");
    server_.emplace("CUPS_SERVER", address);
    PrintExpectingTheErrorBox(topic);
    // The fault came where it was meant to, not at some earlier step.
    QVERIFY(fake.RequestsRead() >= (fault == FakePrintServer::Fault::ClosesAtOnce ? 0 : 1));
    QCOMPARE(fake.JobsBegun() > 0, reachesTheJob);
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
    PrintExpectingTheErrorBox(7);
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
