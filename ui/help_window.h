#pragma once

#include "help/topics.h"
#include "ui/window/closing_window.h"

#include <array>
#include <memory>

class QLabel;

namespace platform {
class MessageBox;
class Printer;
} // namespace platform

namespace Ui {
class Form3;
}

namespace ui {

class Announcer;

// Form3: the help window. Its list chooses a topic; the page it shows comes
// from the help content, which it only copies into its controls.
class HelpWindow final : public ClosingWindow {
    Q_OBJECT

public:
    // Prints on the printer and reports a printer fault in the message box.
    HelpWindow(platform::Printer& printer, platform::MessageBox& messageBox);
    ~HelpWindow() override;

private:
    void FinishForm();
    void OnTopicChosen();
    void OnPrint();
    void ShowPage(const help::HelpPage& page);

    platform::Printer& printer_;
    platform::MessageBox& messageBox_;

    // The page the controls show, kept to work out the next one.
    help::HelpPage page_;

    std::unique_ptr<Ui::Form3> form_;
    std::array<QLabel*, 7> images_{}; // Image1 to Image7
    // Tells a screen reader the page a chosen topic shows.
    Announcer* pageAnnouncer_ = nullptr;
};

} // namespace ui
