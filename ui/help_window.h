#pragma once

#include "help/topics.h"

#include <QWidget>

#include <array>

class QLabel;
class QListWidget;
class QPushButton;

namespace ui {

// Form3: the help window. Its list chooses a topic; the page it shows comes
// from the help content, which it only copies into its controls.
class HelpWindow final : public QWidget {
    Q_OBJECT

public:
    HelpWindow();

private:
    void BuildControls();
    void OnTopicChosen();
    void OnPrint();
    void ShowPage(const help::HelpPage& page);

    // The page the controls show, kept to work out the next one.
    help::HelpPage page_;

    QListWidget* List1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QLabel*, 7> Images{}; // Image1 to Image7
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace ui
