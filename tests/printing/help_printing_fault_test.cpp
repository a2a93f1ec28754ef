// The print button with the real CUPS printer when no printer can be had: no
// scheduler behind the socket, a refused connection, and a server that takes
// the connection and never answers. Each must end in the printer-error box,
// soon, with the window as it was.

#include "platform/message_box.h"
#include "tests/printing/help_window_driver.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/qt_test_main.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

// The longest a print may take to give up on a silent server, with room for
// a slow machine; without a bound it would hang for minutes.
constexpr qint64 GiveUpWithinMs = 15'000;

// A TCP socket on the loopback interface. Listening, it lets clients connect
// (the kernel completes the handshake) but never reads or answers: a print
// server that has gone quiet.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listening)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (fd_ < 0 || ::bind(fd_, generic, length) != 0 ||
            ::getsockname(fd_, generic, &length) != 0)
            qFatal("cannot bind a loopback socket");
        port_ = ntohs(address.sin_port);
        if (listening && ::listen(fd_, 8) != 0)
            qFatal("cannot listen on a loopback socket");
    }
    ~LoopbackSocket() { ::close(fd_); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    [[nodiscard]] QByteArray Address() const { return "127.0.0.1:" + QByteArray::number(port_); }

private:
    int fd_;
    quint16 port_ = 0;
};

struct Message {
    QString text;
    QString title;
    QString visibleWhileOpen;
};

} // namespace

class HelpPrintingFaultTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void noPrinterShowsTheErrorBox_data();
    void noPrinterShowsTheErrorBox();
    void errorBoxHasOneOkButtonAndNoIcon();

private:
    QTemporaryDir scratch_;
    // Bound but not listening: connections to it are refused.
    LoopbackSocket refusing_{false};
    LoopbackSocket silent_{true};
    std::optional<ScopedEnvironment> server_;
};

void HelpPrintingFaultTest::initTestCase() {
    QVERIFY(scratch_.isValid());
}

void HelpPrintingFaultTest::cleanup() {
    server_.reset();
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
    const HelpWindowDriver help;
    if (topic >= 0)
        help.ChooseTopic(topic);
    const QString pageBefore = help.Page();

    QList<Message> messages;
    const platform::ScopedMessageBoxOverride pressOk(
        [&](const QString& text, const QString& title) {
            messages.append({text, title, help.VisibleListAndButtons()});
        });

    QElapsedTimer clock;
    clock.start();
    help.Print();
    const qint64 elapsed = clock.elapsed();
    qInfo("gave up after %lld ms", elapsed);

    QVERIFY2(elapsed < GiveUpWithinMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, PrinterFaultText);
    QCOMPARE(messages[0].title, PrinterFaultTitle);
    QCOMPARE(messages[0].visibleWhileOpen, QString());
    QCOMPARE(help.VisibleListAndButtons(), ListAndButtons().join(QLatin1Char(' ')));
    QCOMPARE(help.Page(), pageBefore);
}

void HelpPrintingFaultTest::errorBoxHasOneOkButtonAndNoIcon() {
    const std::unique_ptr<QMessageBox> box =
        platform::BuildMessageBox(PrinterFaultText, PrinterFaultTitle);

    QCOMPARE(box->text(), PrinterFaultText);
    QCOMPARE(box->windowTitle(), PrinterFaultTitle);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    const QList<QAbstractButton*> buttons = box->buttons();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(box->standardButton(buttons.front()), QMessageBox::Ok);
}

SKARVEL_WINDOW_TEST_MAIN(HelpPrintingFaultTest)

#include "help_printing_fault_test.moc"
