#pragma once

#include "calc/backlash.h"
#include "tests/support/fake_adapters.h"
#include "tests/support/fake_printer.h"
#include "tests/support/find_control.h"
#include "tests/support/window_checks.h"
#include "ui/program_windows.h"

// The program's windows as main() builds them, with stand-ins for the
// system: the end of the program is only counted, so that a test can see
// Close and file > exit without losing its process; the printer records its
// steps and the message box is answered with OK at once.
class RunningProgram {
public:
    RunningProgram();
    // With a printer and a message box of the test's own.
    RunningProgram(platform::Printer& printer, platform::MessageBox& messageBox);

    ui::ProgramWindows& Windows() { return windows_; }
    ui::CalculatorWindow& Calculator() { return windows_.Calculator(); }
    [[nodiscard]] const calc::BacklashCalculation& Calculation() const { return calculation_; }
    [[nodiscard]] int ProgramEnds() const { return program_.Ends(); }
    FakePrinter& Printer() { return printer_; }
    [[nodiscard]] const RecordingMessageBox& MessageBox() const { return messageBox_; }

private:
    FakePrinter printer_;
    RecordingMessageBox messageBox_;
    CountingProgram program_;
    calc::BacklashCalculation calculation_;
    ui::ProgramWindows windows_;
};
