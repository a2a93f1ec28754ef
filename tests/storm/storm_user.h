#pragma once

#include <QString>

#include <map>

class QLineEdit;
class QPushButton;
class QWidget;
class ChosenPrinter;
class MessageBoxAnswerer;
class StormRandom;
struct ExpectedState;

namespace platform {
class Printer;
}

namespace ui {
class ProgramWindows;
}

// A user who does one random thing at a time to the program's windows, by
// mouse and keyboard, and writes down what that must do to them.
class StormUser {
public:
    // The windows print on `printer`, which the user switches between the
    // real printer and stand-ins.
    StormUser(ui::ProgramWindows& windows, ChosenPrinter& printer, platform::Printer& realPrinter,
              ExpectedState& expected, StormRandom& random, MessageBoxAnswerer& answerer);

    // Does one action and returns what it did. A fault that shows only during
    // the action (a click that did not select, a print that put up no box) is
    // kept for TakeFault.
    QString Act();
    QString TakeFault() { return std::exchange(fault_, QString()); }

    // How often each kind of action was done, so a run shows what it reached.
    [[nodiscard]] QString Summary() const;

private:
    QString CalculatorAction();
    QString HelpAction();
    QString AboutAction();

    QString TypeIntoEntry();
    QString ClickOption();
    QString OptionByKeyboard();
    QString Calculate();
    QString Clear();
    QString EndProgram();
    QString MoveFocus();

    QString OpenHelp();
    QString ChooseTopicByMouse();
    QString ChooseTopicByKeyboard();
    QString PressKeyInHelp();
    QString HideHelp();
    QString CloseHelpFromTitleBar();
    QString Print();

    QString OpenAbout();
    QString CloseAbout();
    QString CloseAboutFromTitleBar();

    // Presses a push button by mouse, Space or (when it can take the focus)
    // Enter, and waits until its click has run. Returns how.
    QString Press(QPushButton& button);
    void ClickInto(QLineEdit& entry);
    void Fail(const QString& fault);
    void Count(const char* kind) { ++counts_[QString::fromLatin1(kind)]; }

    // Follow choices that the keyboard made, whose outcome the storm reads
    // back from the window instead of predicting it.
    void FollowOptions();
    void FollowTopic();

    ui::ProgramWindows& windows_;
    ChosenPrinter& printer_;
    platform::Printer& realPrinter_;
    ExpectedState& expected_;
    StormRandom& random_;
    MessageBoxAnswerer& answerer_;
    QString fault_;
    std::map<QString, int> counts_;
};
