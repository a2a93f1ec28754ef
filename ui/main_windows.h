#pragma once

#include "platform/window_slot.h"
#include "ui/about_box.h"
#include "ui/calculator_window.h"
#include "ui/help_window.h"

namespace calc {
class BacklashCalculation;
}

namespace ui {

// The program's three windows: the calculator, built at start, and the help
// window and the About box, each built when the calculator's help menu first
// asks for it. There is never more than one of each.
class MainWindows {
public:
    explicit MainWindows(calc::BacklashCalculation& calculation);

    // Shows the calculator window, centred, with the focus in the deflection entry.
    void Start();

    CalculatorWindow& Calculator() { return calculator_; }
    platform::WindowSlot<HelpWindow>& Help() { return help_; }
    platform::WindowSlot<AboutBox>& About() { return about_; }

private:
    CalculatorWindow calculator_;
    platform::WindowSlot<HelpWindow> help_;
    platform::WindowSlot<AboutBox> about_;
};

} // namespace ui
