#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QListWidget;
class QWidget;

namespace platform {
class MessageBox;
class Printer;
} // namespace platform

namespace ui {
class HelpWindow;
}

// Opens a fresh help window, printing on the given printer and reporting in
// the given message box, and drives it the way a user does, through its
// controls found by object name.
class HelpWindowDriver {
public:
    HelpWindowDriver(platform::Printer& printer, platform::MessageBox& messageBox);
    ~HelpWindowDriver();
    HelpWindowDriver(const HelpWindowDriver&) = delete;
    HelpWindowDriver& operator=(const HelpWindowDriver&) = delete;

    [[nodiscard]] QWidget& Window() const;
    [[nodiscard]] QListWidget& List() const;
    [[nodiscard]] QWidget& PrintButton() const;
    [[nodiscard]] QWidget& CloseButton() const;
    [[nodiscard]] QWidget& Control(const QString& objectName) const;

    // A click on the list entry at this position.
    void ChooseTopic(int position) const;
    // A click on print; returns once the print procedure has ended.
    void Print() const;

    // What the window shows: title, text, which figures, list selection.
    [[nodiscard]] QString Page() const;
    // Which of the print button, the close button and the list can be seen,
    // e.g. "Command2 Command1 List1" when all three can.
    [[nodiscard]] QString VisibleListAndButtons() const;
    // The figure shown, 0 for none.
    [[nodiscard]] int ShownFigure() const;

private:
    std::unique_ptr<ui::HelpWindow> window_;
};

// The controls that the printout leaves out, in the order the print
// procedure hides them.
const QStringList& ListAndButtons();

// The message box that reports a printer fault.
extern const QString PrinterFaultText;
extern const QString PrinterFaultTitle;
