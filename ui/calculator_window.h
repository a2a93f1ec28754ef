#pragma once

#include <QMainWindow>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace calc {
class BacklashCalculation;
}

namespace ui {

// Form1: the calculator window. It hands the unit choices and the two entry
// texts to the calculation and shows the result lines that come back; it
// keeps nothing of its own.
class CalculatorWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit CalculatorWindow(calc::BacklashCalculation& calculation);

signals:
    void helpContentsRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildControls(QWidget& client);
    void SetTabOrder();
    void ConnectHandlers();

    void OnCalculate();
    void OnClear();

    calc::BacklashCalculation& calculation_;

    QLabel* Label4 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLineEdit* Text2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;

    QAction* mnuexit = nullptr;
    QAction* mnucontents = nullptr;
    QAction* mnulinecont = nullptr;
    QAction* mnuabout = nullptr;
};

} // namespace ui
