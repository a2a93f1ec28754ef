#pragma once

#include "calc/backlash.h"
#include "platform/program.h"
#include "ui/main_windows.h"

#include <QString>
#include <QWidget>

// The program's windows as main() builds them, with the end of the program
// caught so that a test can see Close and file > exit without losing its
// process.
class RunningProgram {
public:
    RunningProgram();

    ui::MainWindows& Windows() { return windows_; }
    ui::CalculatorWindow& Calculator() { return windows_.Calculator(); }
    [[nodiscard]] int ProgramEnds() const { return programEnds_; }

private:
    int programEnds_ = 0;
    platform::ScopedEndProgramOverride endProgram_;
    calc::BacklashCalculation calculation_;
    ui::MainWindows windows_;
};

// Whether a window's outer frame sits in the middle of its screen.
bool IsCentredOnScreen(const QWidget& window);

// How many top-level windows carry the object name.
int CountWindows(const QString& objectName);

// A control of a window by its object name; aborts the test run when missing,
// since every later step would only fail less clearly.
template <class Control> Control* FindControl(const QWidget* window, const QString& name) {
    auto* control = window ? window->findChild<Control*>(name) : nullptr;
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}
