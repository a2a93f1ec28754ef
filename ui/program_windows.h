#pragma once

#include "ui/about_box.h"
#include "ui/calculator_window.h"
#include "ui/help_window.h"
#include "ui/window/screen.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>

namespace calc {
class BacklashCalculation;
}

namespace platform {
class MessageBox;
class Printer;
class Program;
} // namespace platform

namespace ui {

// The one window of a kind that the help menu brings up, built on first use.
// Qt owns it: it deletes the window once it is closed (WA_DeleteOnClose), and
// the next Load builds it anew, running its load handler (the constructor)
// again. The window says when it has closed (ClosingWindow::closed); from
// then on it is no longer the loaded one, though Qt deletes it only on a
// later turn of the event loop.
template <class Window> class WindowOnDemand {
public:
    // `build` makes a new window each time one is loaded.
    explicit WindowOnDemand(std::function<Window*()> build)
        : build_(std::move(build)) {}
    WindowOnDemand(const WindowOnDemand&) = delete;
    WindowOnDemand& operator=(const WindowOnDemand&) = delete;

    // The window goes with the program, as its close box would take it.
    ~WindowOnDemand() {
        if (Window* window = Loaded())
            window->close();
        // No event loop turns after this to run Qt's deferred delete.
        if (window_)
            QCoreApplication::sendPostedEvents(window_.data(), QEvent::DeferredDelete);
    }

    // The loaded window, or nullptr while none is.
    [[nodiscard]] Window* Loaded() const { return open_ ? window_.data() : nullptr; }

    Window& Load() {
        if (!Loaded()) {
            window_ = build_();
            window_->setAttribute(Qt::WA_DeleteOnClose);
            open_ = true;
            QObject::connect(window_, &Window::closed, window_, [this] { open_ = false; });
        }
        return *window_;
    }

    // Loads the window if need be and brings it up modeless and without owner.
    void Show() { ShowInFront(Load()); }

private:
    std::function<Window*()> build_;
    // The last window built: the loaded one while open_, else one that has
    // closed and waits for Qt to delete it.
    QPointer<Window> window_;
    bool open_ = false;
};

// What the windows need of the system, made by main() and living as long as
// the windows.
struct Adapters {
    platform::Printer& printer;
    platform::MessageBox& messageBox;
    platform::Program& program;
};

// The program's three windows: the calculator, built at start, and the help
// window and the About box, each built when the calculator's help menu first
// asks for it. There is never more than one of each.
class ProgramWindows {
public:
    ProgramWindows(calc::BacklashCalculation& calculation, const Adapters& adapters);

    // Shows the calculator window, centred, with the focus in the deflection entry.
    void Start();

    CalculatorWindow& Calculator() { return calculator_; }
    WindowOnDemand<HelpWindow>& Help() { return help_; }
    WindowOnDemand<AboutBox>& About() { return about_; }

private:
    CalculatorWindow calculator_;
    WindowOnDemand<HelpWindow> help_;
    WindowOnDemand<AboutBox> about_;
};

} // namespace ui
