// paste_probe MODE [ARG]
//
//   paste_probe paste MEGABYTES   pastes that many megabytes of digits into the
//                                 deflection entry of a fresh calculator window
//   paste_probe repeat COUNT      pastes 40,000 digits into the deflection
//                                 entry, calculates and clears,
//                                 COUNT times over
//   paste_probe over COUNT CHARS  selects all in the deflection entry and
//                                 pastes CHARS digits over it, COUNT times,
//                                 then clears
//
// Runs the real calculator window in this process, on whatever platform
// QT_QPA_PLATFORM names, and prints one line of key=value pairs:
//   paste_ms      Ctrl+V in the entry until the window has drawn it
//   idle_cpu      main-thread CPU while the window sits with the focus in the
//                 entry, in percent of one core, over IDLE_SECONDS (default 5)
//   calculate_ms  a click on Calculate until the window has drawn the result
//   clear_ms      a click on Clear until drawn
//   rss_kb        resident memory after the paste (paste) or at the end (repeat)
//   peak_kb       peak resident memory
//   start_rss_kb  (repeat, over) resident memory before the first paste
//   undo          (repeat) whether the entry can undo after the last Clear
//   pasted_rss_kb (over) resident memory after the last paste, before Clear

#include "calc/backlash.h"
#include "platform/fonts.h"
#include "platform/program.h"
#include "ui/calculator_window.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

long StatusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s*(\\d+)").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

double ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lets the event loop run as the program's would, with nothing to do.
void Idle(int milliseconds) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    loop.exec();
}

// Handles what the last step posted, the window's drawing included.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

template <class Control> Control& Find(QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (!control) {
        std::fprintf(stderr, "paste_probe: no %s\n", name);
        std::exit(2);
    }
    return *control;
}

double TimedMs(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    Settle();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QString Digits(qsizetype count) {
    const QString pattern = QStringLiteral("1234567890");
    QString text;
    text.reserve(count);
    while (text.size() + pattern.size() <= count)
        text += pattern;
    text += pattern.left(count - text.size());
    return text;
}

struct Window {
    calc::BacklashCalculation calculation;
    platform::QtProgram program;
    ui::CalculatorWindow window{calculation, program};
    QLineEdit& deflection = Find<QLineEdit>(window, "Text1");
    QLineEdit& distance = Find<QLineEdit>(window, "Text2");

    Window() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::fprintf(stderr, "paste_probe: the window did not show\n");
            std::exit(2);
        }
        window.activateWindow();
        QTest::mouseClick(&Find<QRadioButton>(window, "Option3"), Qt::LeftButton);
        QTest::mouseClick(&Find<QRadioButton>(window, "Option6"), Qt::LeftButton);
        Settle();
    }
    void Paste(QLineEdit& entry) const {
        entry.setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
    }
    void Click(const char* button) {
        QTest::mouseClick(&Find<QPushButton>(window, button), Qt::LeftButton);
    }
};

int PasteMegabytes(double megabytes, int idleMs) {
    Window w;
    QTest::keyClicks(&w.distance, QStringLiteral("1"));
    QApplication::clipboard()->setText(Digits(static_cast<qsizetype>(megabytes * 1e6)));
    Settle();

    const double pasteMs = TimedMs([&] { w.Paste(w.deflection); });
    const long rss = StatusKb("VmRSS");
    Idle(500);
    const double cpuBefore = ThreadCpuSeconds();
    QElapsedTimer idle;
    idle.start();
    Idle(idleMs);
    const double idleCpu =
        100.0 * (ThreadCpuSeconds() - cpuBefore) / (static_cast<double>(idle.elapsed()) / 1e3);
    const double calculateMs = TimedMs([&] { w.Click("Command1"); });
    const double clearMs = TimedMs([&] { w.Click("Command2"); });
    if (!w.deflection.text().isEmpty()) {
        std::fprintf(stderr, "paste_probe: Clear left text behind\n");
        return 2;
    }
    std::printf("paste_ms=%.1f idle_cpu=%.1f calculate_ms=%.1f clear_ms=%.1f rss_kb=%ld "
                "peak_kb=%ld\n",
                pasteMs, idleCpu, calculateMs, clearMs, rss, StatusKb("VmHWM"));
    return 0;
}

int Repeat(int count) {
    Window w;
    QApplication::clipboard()->setText(Digits(40000));
    Settle();
    const long start = StatusKb("VmRSS");
    for (int i = 0; i < count; ++i) {
        w.Paste(w.deflection);
        w.Click("Command1");
        w.Click("Command2");
        Settle();
    }
    std::printf("start_rss_kb=%ld rss_kb=%ld peak_kb=%ld undo=%d\n", start, StatusKb("VmRSS"),
                StatusKb("VmHWM"), w.deflection.isUndoAvailable() ? 1 : 0);
    return 0;
}

int PasteOver(int count, qsizetype characters) {
    Window w;
    QApplication::clipboard()->setText(Digits(characters));
    Settle();
    const long start = StatusKb("VmRSS");
    w.deflection.setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(&w.deflection, Qt::Key_A, Qt::ControlModifier);
        w.Paste(w.deflection);
        Settle();
    }
    const long pasted = StatusKb("VmRSS");
    w.Click("Command2");
    Settle();
    std::printf("start_rss_kb=%ld pasted_rss_kb=%ld rss_kb=%ld peak_kb=%ld\n", start, pasted,
                StatusKb("VmRSS"), StatusKb("VmHWM"));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    platform::InstallFonts();
    const QStringList args = QApplication::arguments();
    const int idleMs = qEnvironmentVariableIntValue("IDLE_SECONDS") > 0
                           ? qEnvironmentVariableIntValue("IDLE_SECONDS") * 1000
                           : 5000;
    if (args.size() == 3 && args[1] == QStringLiteral("paste"))
        return PasteMegabytes(args[2].toDouble(), idleMs);
    if (args.size() == 3 && args[1] == QStringLiteral("repeat"))
        return Repeat(args[2].toInt());
    if (args.size() == 4 && args[1] == QStringLiteral("over"))
        return PasteOver(args[2].toInt(), args[3].toLongLong());
    std::fprintf(stderr, "usage: paste_probe paste MEGABYTES | repeat COUNT | over COUNT CHARS\n");
    return 1;
}
