// The program's windows on a Wayland desktop with no X server: run by
// weston-session.sh under a headless Weston of its own, with DISPLAY unset.
// The window system is chosen as main() chooses it; the printer is the real
// one, pointed at the private scheduler of the printing tests.

#include "calc/backlash.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/system_printer.h"
#include "platform/window_system.h"
#include "tests/printing/private_scheduler.h"
#include "tests/printing/scoped_environment.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/find_control.h"
#include "tests/support/qt_test_main.h"
#include "ui/program_windows.h"

#include <cups/cups.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// The PDF printer converts through PostScript and back: a few seconds, more
// on a busy machine.
constexpr int PrintoutWaitMs = 120'000;

// Sees the window take the maximized state that the compositor gives it.
class MaximizeWatch final : public QObject {
public:
    explicit MaximizeWatch(QWidget& window)
        : window_(window) {
        window_.installEventFilter(this);
    }
    ~MaximizeWatch() override { window_.removeEventFilter(this); }
    MaximizeWatch(const MaximizeWatch&) = delete;
    MaximizeWatch& operator=(const MaximizeWatch&) = delete;

    bool SawMaximized() const { return sawMaximized_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::WindowStateChange &&
            window_.isMaximized())
            sawMaximized_ = true;
        return false;
    }

private:
    QWidget& window_;
    bool sawMaximized_ = false;
};

} // namespace

class WaylandSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsItsThreeWindows();
    void calculates();
    void windowsWithoutMaximizeStayAsLaidOut();
    void printsTheHelpWindow();
    void theMessageBoxShowsItsWholeTitle();
    void cleanupTestCase() { windows_.reset(); }

private:
    QWidget& Calculator() { return windows_->Calculator(); }
    template <class T = QWidget> T* Control(const char* name) {
        return FindControl<T>(&Calculator(), QString::fromLatin1(name));
    }

    calc::BacklashCalculation calculation_;
    std::unique_ptr<platform::Printer> printer_;
    RecordingMessageBox messageBox_;
    CountingProgram program_;
    std::optional<ui::ProgramWindows> windows_;
};

void WaylandSessionTest::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsEmpty("DISPLAY"), "an X server is at hand");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    printer_ = platform::MakeSystemPrinter();
    windows_.emplace(calculation_, ui::Adapters{*printer_, messageBox_, program_});
}

void WaylandSessionTest::showsItsThreeWindows() {
    windows_->Start();
    QVERIFY(QTest::qWaitForWindowExposed(&Calculator()));
    Control<QAction>("mnucontents")->trigger();
    Control<QAction>("mnuabout")->trigger();
    QWidget* help = windows_->Help().Loaded();
    QWidget* about = windows_->About().Loaded();
    QVERIFY(help && about);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(Calculator().windowTitle(), QStringLiteral("Halvorne, LLC"));
    QCOMPARE(help->windowTitle(), QStringLiteral("SKARVEL HELP FILE"));
    QCOMPARE(about->windowTitle(), QStringLiteral("Halvorne, LLC"));
}

void WaylandSessionTest::calculates() {
    // The headless compositor has no keyboard, and Qt's Wayland text input
    // cannot take key presses without one: the readings go in as pasted.
    Control<QLineEdit>("Text1")->insert(QStringLiteral("0.01"));
    QTest::mouseClick(Control<QRadioButton>("Option3"), Qt::LeftButton);
    Control<QLineEdit>("Text2")->insert(QStringLiteral("100"));
    QTest::mouseClick(Control<QRadioButton>("Option6"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(Control<QLabel>("Label1")->text(), QStringLiteral("0.34 arc min"));
    QCOMPARE(Control<QLabel>("Label2")->text(), QStringLiteral("The Drive is Good"));
}

// Qt's own title bar here has a maximize button whatever the window asks
// for; pressing it asks the compositor to maximize the window.
void WaylandSessionTest::windowsWithoutMaximizeStayAsLaidOut() {
    for (QWidget* window : {&Calculator(), static_cast<QWidget*>(windows_->About().Loaded())}) {
        const QSize laidOut = window->size();
        const MaximizeWatch watch(*window);
        window->windowHandle()->setWindowStates(Qt::WindowMaximized);
        // The compositor's answer to the maximize comes back, and then the
        // answer to taking it back: the window ends at its laid-out size.
        QTRY_VERIFY(watch.SawMaximized());
        QTRY_COMPARE(window->windowState(), Qt::WindowNoState);
        QTRY_COMPARE(window->size(), laidOut);
    }
}

void WaylandSessionTest::printsTheHelpWindow() {
    if (const QString why = tests::WhyNoPrivateScheduler(); !why.isEmpty())
        QSKIP(qPrintable(why));
    const QDir state = tests::PrivateSchedulerState();
    const QDir output(tests::ReadStateFile(state, QStringLiteral("output")));
    const QString server = tests::ReadStateFile(state, QStringLiteral("server"));
    QVERIFY2(!server.isEmpty(), qPrintable(state.path() + QStringLiteral(" holds no scheduler")));
    const ScopedEnvironment scheduler("CUPS_SERVER", server.toLocal8Bit());
    cupsSetServer(nullptr); // libcups reads the variable anew

    const std::map<int, ipp_jstate_t> before = tests::Jobs();
    QWidget* help = windows_->Help().Loaded();
    QTest::mouseClick(FindControl<QPushButton>(help, QStringLiteral("Command2")), Qt::LeftButton);
    QVERIFY(messageBox_.Messages().isEmpty());

    // The printer names each file after its job: "job_<number>-<title>.pdf".
    QStringList printed;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            printed.clear();
            for (const auto& [job, jobState] : tests::Jobs()) {
                if (before.count(job) != 0 || jobState != IPP_JSTATE_COMPLETED)
                    continue;
                for (const QString& pdf :
                     output.entryList({QStringLiteral("job_%1-*.pdf").arg(job)}, QDir::Files))
                    printed << output.filePath(pdf);
            }
            return printed.size() == 1;
        }(),
        PrintoutWaitMs);
    QVERIFY(QFile(printed.front()).size() > 0);
    QFile::remove(printed.front());
}

// Qt's own title bar here is the window's width and 3 pixels more on either
// side. It draws the title in a 14-pixel font and cuts it 77 pixels short of
// the bar's right end, where its three buttons are; it centres the title by
// its width in that font, but on its first paint by its width in the
// application's font.
void WaylandSessionTest::theMessageBoxShowsItsWholeTitle() {
    const QString title = QStringLiteral("printer error");
    QFont titleFont;
    titleFont.setPixelSize(14);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    const int firstCentredWidth = QFontMetrics(QApplication::font()).horizontalAdvance(title);

    int boxWidth = 0;
    QTimer answer;
    answer.setInterval(50);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        boxWidth = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    platform::ModalMessageBox().Show(QStringLiteral("printer no found-check printer set-up"),
                                     title);
    answer.stop();

    const int barWidth = boxWidth + 2 * 3;
    const int titleLeft = std::max(barWidth - titleWidth, barWidth - firstCentredWidth) / 2;
    QVERIFY2(
        titleLeft + titleWidth <= barWidth - 77,
        qPrintable(
            QStringLiteral("a box %1 wide cuts a title %2 wide").arg(boxWidth).arg(titleWidth)));
}

int main(int argc, char* argv[]) {
    platform::ChooseWindowSystem();
    WaylandSessionTest test;
    return RunWindowTest(argc, argv, test);
}

#include "wayland_session_test.moc"
