#pragma once

#include "calc/backlash.h"

#include <QString>

#include <array>

namespace ui {
class ProgramWindows;
}

// What the user must see after each step of the storm, worked out from the
// user's own actions alone: a second calculation fed with the same unit
// choices, texts and clears, the texts typed into the entries, and which
// windows are open with which help page.
struct ExpectedState {
    // The calculator window.
    calc::BacklashCalculation calculation;
    QString deflectionText;
    QString distanceText;
    std::array<QString, 3> lines;
    int deflectionOption = 0; // 1 to 3 (Option1 to Option3); 0 while none is chosen
    int distanceOption = 0;   // 4 to 6 (Option4 to Option6); 0 while none is chosen
    int programEnds = 0;

    // The help window.
    bool helpLoaded = false;
    bool helpShown = false;
    QString helpTitle;
    QString helpText;
    int helpFigure = 0; // the figure shown, 0 for none
    int helpSelection = -1;

    bool aboutLoaded = false;

    // The calculator's Calculate and Clear, on the second calculation.
    void Calculate();
    void Clear();

    // The help window built anew by help > contents.
    void HelpOpenedFresh();
    // The topic at this list position chosen; -1, the choice undone, leaves
    // the page as it is.
    void HelpTopicChosen(int position);
};

// The unit that an option of the calculator window stands for: Option1 and
// Option4 inches, Option2 and Option5 centimetres, Option3 and Option6
// millimetres.
calc::UnitCode UnitOfOption(int option);

// Compares the windows with what is expected; the calculation is the one the
// windows use. Returns the first difference, empty when there is none.
QString CheckWindows(ui::ProgramWindows& windows, const calc::BacklashCalculation& calculation,
                     const ExpectedState& expected);
