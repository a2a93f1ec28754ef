// The program's side of a print: the helper process it starts, and the
// printer steps above it, against a stand-in helper that says what each case
// needs. Each case has one outcome within a time: what the helper said, or
// the print's deadline, whichever comes first, except while the helper asks
// the user where a file goes. During every wait the windows repaint and
// the program answers.

#include "platform/helper_printer.h"
#include "platform/print_helper_process.h"
#include "tests/print_client/process_watch.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/qt_test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using platform::PrintEnd;

// Short, since the cases check the deadline's logic and not its length; long
// enough that a helper that answers at once is never late, also one that
// Wine starts and reads on a busy machine.
constexpr int DeadlineMs = 3000;
// Before the deadline: the case did not wait for it.
constexpr int PromptlyMs = 2500;
// The deadline came, and the helper was ended right after.
constexpr int PastDeadlineMs = DeadlineMs + 1500;
// Longer than the whole deadline.
constexpr int ChoosingMs = 3500;
// A helper that writes without end. On Linux the program reads a piece at a
// time and sees at once that the line has no end. On Windows Qt's pipe reader
// goes on reading, in a thread of its own and into memory, for as long as the
// pipe is never empty, and tells the program nothing meanwhile: there the
// deadline ends such a helper, and what it wrote until then is held.
#ifdef Q_OS_WIN
constexpr bool ReadsInPieces = false;
#else
constexpr bool ReadsInPieces = true;
#endif
constexpr int FloodEndsWithinMs = ReadsInPieces ? PromptlyMs : PastDeadlineMs;

const QByteArray A4Printer = "say:printer 21000 29700 635 635 635 635 0";

// A window that counts its paints, and a timer that asks it to paint again
// and counts its own ticks: both stop while the program does not answer. At
// its first tick the user presses a key in the window, as the window system
// tells it.
class Liveliness {
public:
    Liveliness() {
        window_.resize(100, 100);
        window_.setFocusPolicy(Qt::StrongFocus);
        window_.show();
        window_.setFocus();
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            if (ticks_++ == 0)
                QWindowSystemInterface::handleKeyEvent<
                    QWindowSystemInterface::AsynchronousDelivery>(
                    window_.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                    QStringLiteral("a"));
            window_.update();
        });
        ticker_.start(20);
    }
    // Says whether the print's wait goes on.
    void SetWaiting(bool waiting) { window_.waiting = waiting; }
    [[nodiscard]] int Ticks() const { return ticks_; }
    [[nodiscard]] int Paints() const { return window_.paints; }
    [[nodiscard]] int KeysWhileWaiting() const { return window_.keysWhileWaiting; }
    [[nodiscard]] int KeysAfter() const { return window_.keysAfter; }

private:
    struct Window : QWidget {
        bool waiting = false;
        int paints = 0;
        int keysWhileWaiting = 0;
        int keysAfter = 0;
        void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
        void keyPressEvent(QKeyEvent* /*event*/) override {
            ++(waiting ? keysWhileWaiting : keysAfter);
        }
    };
    Window window_;
    QTimer ticker_;
    int ticks_ = 0;
};

// A page that draws nothing and finishes as a few known bytes.
class BlankPage final : public platform::PageDocument {
public:
    double LineSpacing(const QFont& /*font*/) override { return 12; }
    bool DrawWindow(QWidget& /*window*/, const QRectF& /*area*/) override { return true; }
    QByteArray Finish() override { return "blank page"; }
};

} // namespace

class PrintHelperProcessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void endsAsTheHelperSays_data();
    void endsAsTheHelperSays();
    void headerAndPageReachTheHelper();
    void printerStepsEndAsTheHelperSays_data();
    void printerStepsEndAsTheHelperSays();

private:
    // The stand-in's path from this test's folder, as HelperPrinter takes it.
    QString standIn_;
    QTemporaryDir scratch_;
    QString pidFile_;
    QString receivedFile_;
};

void PrintHelperProcessTest::initTestCase() {
#ifdef Q_OS_WIN
    standIn_ = QStringLiteral("stand-in-helper.exe");
#else
    standIn_ = QStringLiteral("stand-in-helper");
#endif
    QVERIFY2(QFile::exists(QCoreApplication::applicationDirPath() + u'/' + standIn_),
             "the stand-in helper is built beside the test");
    QVERIFY(scratch_.isValid());
    pidFile_ = scratch_.filePath(QStringLiteral("pid"));
    receivedFile_ = scratch_.filePath(QStringLiteral("received"));
}

void PrintHelperProcessTest::init() {
    QFile::remove(pidFile_);
    QFile::remove(receivedFile_);
}

void PrintHelperProcessTest::endsAsTheHelperSays_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("printerFound");
    // The end of the print, when the printer was found.
    QTest::addColumn<PrintEnd>("end");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("withinMs");

    const QByteArray page = A4Printer + ";read;";
    QTest::newRow("printed") << page + "say:printed" << true << PrintEnd::Printed << 0
                             << PromptlyMs;
    QTest::newRow("failed after the page")
        << page + "say:failed" << true << PrintEnd::Failed << 0 << PromptlyMs;
    QTest::newRow("no printer") << QByteArray("say:failed") << false << PrintEnd::Failed << 0
                                << PromptlyMs;
    QTest::newRow("dropped") << page + "say:dropped" << true << PrintEnd::Dropped << 0
                             << PromptlyMs;
    QTest::newRow("silent from the start")
        << QByteArray("hang") << false << PrintEnd::Failed << DeadlineMs << PastDeadlineMs;
    QTest::newRow("silent once it has the page, running past the deadline")
        << page + "hang" << true << PrintEnd::Failed << DeadlineMs << PastDeadlineMs;
    QTest::newRow("choosing for longer than the deadline, then printed")
        << page + "say:choosing;sleep:" + QByteArray::number(ChoosingMs) + ";say:chosen;say:printed"
        << true << PrintEnd::Printed << ChoosingMs << ChoosingMs + PromptlyMs;
    QTest::newRow("choosing for longer than the deadline, then cancelled")
        << page + "say:choosing;sleep:" + QByteArray::number(ChoosingMs) + ";say:dropped" << true
        << PrintEnd::Dropped << ChoosingMs << ChoosingMs + PromptlyMs;
    QTest::newRow("chosen, then silent: the time runs again")
        << page + "say:choosing;sleep:200;say:chosen;hang" << true << PrintEnd::Failed
        << DeadlineMs + 200 << PastDeadlineMs + 200;
    QTest::newRow("lines that are no report, around a print")
        << QByteArray("say:hello;say:;say:printed later;") + page +
               "say:PRINTED;say:printed now please;say:printed"
        << true << PrintEnd::Printed << 0 << PromptlyMs;
    QTest::newRow("a printer line without its paper")
        << QByteArray("say:printer 21000 29700;hang") << false << PrintEnd::Failed << 0
        << PromptlyMs;
    QTest::newRow("a printer line with a negative size")
        << QByteArray("say:printer -1 29700 0 0 0 0 0;hang") << false << PrintEnd::Failed << 0
        << PromptlyMs;
    QTest::newRow("endless output without a line break")
        << QByteArray("flood") << false << PrintEnd::Failed << 0 << FloodEndsWithinMs;
    QTest::newRow("endless output once it has the page")
        << page + "flood" << true << PrintEnd::Failed << 0 << FloodEndsWithinMs;
    QTest::newRow("exits without a word")
        << QByteArray("exit:0") << false << PrintEnd::Failed << 0 << PromptlyMs;
    QTest::newRow("exits once it has the page")
        << page + "exit:0" << true << PrintEnd::Failed << 0 << PromptlyMs;
    QTest::newRow("crashes once it has the page")
        << page + "crash" << true << PrintEnd::Failed << 0 << PromptlyMs;
    QTest::newRow("writes only to its error output")
        << QByteArray("stderr:200000;exit:1") << false << PrintEnd::Failed << 0 << PromptlyMs;
}

void PrintHelperProcessTest::endsAsTheHelperSays() {
    QFETCH(QByteArray, script);
    QFETCH(bool, printerFound);
    QFETCH(PrintEnd, end);
    QFETCH(int, atLeastMs);
    QFETCH(int, withinMs);

    const ScopedEnvironment playing("SKARVEL_STAND_IN_SCRIPT", script);
    const ScopedEnvironment pid("SKARVEL_STAND_IN_PID", QFile::encodeName(pidFile_));
    Liveliness liveliness;
    const std::optional<std::size_t> memoryBefore = PeakMemoryBytes();
    QElapsedTimer clock;
    clock.start();
    liveliness.SetWaiting(true);

    platform::PrintHelperProcess helper(QCoreApplication::applicationDirPath() + u'/' + standIn_,
                                        QDeadlineTimer(DeadlineMs, Qt::PreciseTimer));
    const std::optional<platform::PrinterPage> page = helper.WaitForPrinter();
    QCOMPARE(page.has_value(), printerFound);
    if (page) {
        QCOMPARE(page->paper, QSizeF(210, 297));
        QCOMPARE(page->margins, QMarginsF(6.35, 6.35, 6.35, 6.35));
        QCOMPARE(helper.Submit(QStringLiteral("Help"), 0, "page"), end);
    }
    const qint64 elapsed = clock.elapsed();
    liveliness.SetWaiting(false);
    QVERIFY2(elapsed >= atLeastMs && elapsed < withinMs,
             qPrintable(QStringLiteral("ended after %1 ms").arg(elapsed)));

    // Whatever it was doing, the helper is gone once the print is over.
    QTRY_VERIFY(QFile::exists(pidFile_));
    const qint64 helperId = ProcessIdIn(pidFile_);
    QVERIFY(helperId > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessRuns(helperId), 1000);

    // The program went on answering and painting while it waited.
    // What the user did meanwhile was not acted on while the print waited.
    if (atLeastMs >= DeadlineMs) {
        QVERIFY(liveliness.Ticks() >= atLeastMs / 100);
        QVERIFY(liveliness.Paints() > 0);
        QCOMPARE(liveliness.KeysWhileWaiting(), 0);
        QTRY_COMPARE(liveliness.KeysAfter(), 1);
    }
    // What a helper writes without end is not kept.
    if (ReadsInPieces && memoryBefore) {
        // A helper writes hundreds of megabytes a second: what the program
        // reads before it sees the line has no end is far below that.
        constexpr std::size_t Bound = std::size_t{256} << 20;
        QVERIFY2(PeakMemoryBytes().value_or(0) < *memoryBefore + Bound,
                 "the program kept what the helper wrote");
    }
}

void PrintHelperProcessTest::headerAndPageReachTheHelper() {
    const ScopedEnvironment playing("SKARVEL_STAND_IN_SCRIPT", A4Printer + ";read;say:printed");
    const ScopedEnvironment received("SKARVEL_STAND_IN_RECEIVED", QFile::encodeName(receivedFile_));
    platform::PrintHelperProcess helper(QCoreApplication::applicationDirPath() + u'/' + standIn_,
                                        QDeadlineTimer(DeadlineMs, Qt::PreciseTimer));
    QVERIFY(helper.WaitForPrinter());
    static constexpr char Bytes[] = "%PDF-1.4\n\n\r\nbinary \x00\xff end";
    const QByteArray page(Bytes, sizeof Bytes - 1);
    QCOMPARE(helper.Submit(QStringLiteral("Taking a measurment\nTopic \u00e9"), 4242, page),
             PrintEnd::Printed);

    QFile file(receivedFile_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A title cannot break its line; the page comes byte for byte.
    QCOMPARE(file.readAll(),
             QByteArray("title Taking a measurment Topic \xc3\xa9\nowner 4242\n\n") + page);
}

void PrintHelperProcessTest::printerStepsEndAsTheHelperSays_data() {
    QTest::addColumn<QByteArray>("script");
    // The step that fails, or none.
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("withinMs");

    const QByteArray page = A4Printer + ";read;";
    const QString none;
    const QString first = QStringLiteral("empty line");
    const QString end = QStringLiteral("end of document");
    QTest::newRow("printed") << page + "say:printed" << none << 0 << PromptlyMs;
    QTest::newRow("dropped: no fault") << page + "say:dropped" << none << 0 << PromptlyMs;
    QTest::newRow("failed") << page + "say:failed" << end << 0 << PromptlyMs;
    QTest::newRow("no printer") << QByteArray("say:failed") << first << 0 << PromptlyMs;
    QTest::newRow("silent from the start")
        << QByteArray("hang") << first << DeadlineMs << PastDeadlineMs;
    QTest::newRow("silent once it has the page")
        << page + "hang" << end << DeadlineMs << PastDeadlineMs;
    QTest::newRow("a printer with no printable area")
        << QByteArray("say:printer 21000 29700 10500 0 10500 0 0;hang") << first << 0 << PromptlyMs;
}

void PrintHelperProcessTest::printerStepsEndAsTheHelperSays() {
    QFETCH(QByteArray, script);
    QFETCH(QString, failingStep);
    QFETCH(int, atLeastMs);
    QFETCH(int, withinMs);

    const ScopedEnvironment playing("SKARVEL_STAND_IN_SCRIPT", script);
    platform::HelperPrinter printer(
        standIn_, [](const platform::PrinterPage&) { return std::make_unique<BlankPage>(); },
        std::chrono::milliseconds(DeadlineMs));
    QWidget window;
    window.resize(200, 100);
    QElapsedTimer clock;
    clock.start();

    // The help window's steps, stopping at the first fault.
    QString failed;
    if (printer.PrintEmptyLine() != platform::NoFault)
        failed = QStringLiteral("empty line");
    else if (printer.SetFontName(QStringLiteral("arial")) != platform::NoFault ||
             printer.SetFontSize(12) != platform::NoFault ||
             printer.SetFontBold(true) != platform::NoFault)
        failed = QStringLiteral("font");
    else if (printer.PrintWindowImage(window) != platform::NoFault)
        failed = QStringLiteral("window image");
    else if (printer.EndDocument() != platform::NoFault)
        failed = QStringLiteral("end of document");
    if (!failed.isEmpty())
        printer.AbortDocument();

    const qint64 elapsed = clock.elapsed();
    QCOMPARE(failed, failingStep);
    QVERIFY2(elapsed >= atLeastMs && elapsed < withinMs,
             qPrintable(QStringLiteral("ended after %1 ms").arg(elapsed)));
}

SKARVEL_WINDOW_TEST_MAIN(PrintHelperProcessTest)

#include "print_helper_process_test.moc"
