// Opens and closes the help window and the About box many times over, the
// way a user does, and prints the memory the program holds before and after:
// resident memory and the bytes the C heap has handed out and not got back. A
// window or menu that leaves something behind shows up as growth that no
// number of cycles levels off.
//
//   window_cycles [CYCLES]     default 10000
//
// One cycle: help > contents, a topic chosen, the help window's close button;
// help > contents again and the window closed from its title bar; help > about
// closed by its Close button, and again from its title bar. The help menu is
// opened with Alt+H and the item chosen by its key, as a user's keyboard does.

#include "calc/backlash.h"
#include "platform/fonts.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/program.h"
#include "platform/system_printer.h"
#include "ui/program_windows.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

double ResidentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // Sizes in pages: the whole program, then what of it is resident.
    const QList<QByteArray> pages = statm.readAll().split(' ');
    if (pages.size() < 2)
        return -1;
    return static_cast<double>(pages[1].toLongLong() * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapInUseMiB() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Lets Qt finish what the last step started, deferred deletes included.
void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class Cycles {
public:
    static constexpr int Patience = 500; // ms for the window system to move the focus

    explicit Cycles(ui::ProgramWindows& windows)
        : windows_(windows) {}

    void Run() {
        QWidget& help = FromHelpMenu(Qt::Key_C, [this] { return windows_.Help().Loaded(); });
        if (auto* list = help.findChild<QListWidget*>(QStringLiteral("List1")))
            QTest::keyClick(list, Qt::Key_Down);
        Close(help, "Command1");
        Close(FromHelpMenu(Qt::Key_C, [this] { return windows_.Help().Loaded(); }));
        Close(FromHelpMenu(Qt::Key_A, [this] { return windows_.About().Loaded(); }), "Command1");
        Close(FromHelpMenu(Qt::Key_A, [this] { return windows_.About().Loaded(); }));
    }

    [[nodiscard]] int Misses() const { return misses_; }

private:
    // Help > contents or help > about by the keyboard; the window it shows.
    template <class Loaded> QWidget& FromHelpMenu(Qt::Key item, Loaded loaded) {
        QWidget& calculator = windows_.Calculator();
        calculator.activateWindow();
        (void)QTest::qWaitFor([&] { return calculator.isActiveWindow(); }, Patience);
        QTest::keyClick(&calculator, Qt::Key_H, Qt::AltModifier);
        if (QWidget* menu = QApplication::activePopupWidget()) {
            // A user presses the item's key once the menu has the keyboard.
            (void)QTest::qWaitFor(
                [menu] { return QGuiApplication::focusWindow() == menu->windowHandle(); },
                Patience);
            QTest::keyClick(menu, item);
        }
        Settle();
        if (QWidget* window = loaded(); window && window->isVisible())
            return *window;
        // The menu missed a key: open the window without it.
        ++misses_;
        if (item == Qt::Key_C)
            windows_.Help().Show();
        else
            windows_.About().Show();
        return *loaded();
    }

    // By the named button, or from the title bar without one.
    static void Close(QWidget& window, const char* button = nullptr) {
        if (auto* close =
                button ? window.findChild<QAbstractButton*>(QString::fromLatin1(button)) : nullptr)
            close->click();
        else
            window.close();
        Settle();
    }

    ui::ProgramWindows& windows_;
    int misses_ = 0;
};

void Report(const char* when, int cycles) {
    std::printf("%-7s %6d cycles: resident %6.1f MiB, heap in use %6.2f MiB, %lld top-level "
                "windows, screen reader support %s\n",
                when, cycles, ResidentMiB(), HeapInUseMiB(),
                static_cast<long long>(QApplication::topLevelWidgets().size()),
                QAccessible::isActive() ? "on" : "off");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    platform::InstallFonts();
    const int cycles = argc > 1 ? QByteArray(argv[1]).toInt() : 10'000;

    calc::BacklashCalculation calculation;
    const std::unique_ptr<platform::Printer> printer = platform::MakeSystemPrinter();
    platform::ModalMessageBox messageBox;
    platform::QtProgram program;
    ui::ProgramWindows windows(calculation, {*printer, messageBox, program});
    windows.Start();
    if (!QTest::qWaitForWindowExposed(&windows.Calculator()))
        return 2;

    Cycles cycle(windows);
    // The first windows bring up fonts, pictures and the like, once.
    for (int i = 0; i < 10; ++i)
        cycle.Run();
    Report("before", 0);
    const int step = cycles >= 4 ? cycles / 4 : 1;
    for (int i = 1; i <= cycles; ++i) {
        cycle.Run();
        if (i % step == 0 && i != cycles)
            Report("during", i);
    }
    Report("after", cycles);
    if (cycle.Misses() > 0)
        std::printf("(%d times a menu key went astray and the window was opened directly)\n",
                    cycle.Misses());
    return 0;
}
