#pragma once

#include <QMainWindow>

#include <memory>

namespace calc {
class BacklashCalculation;
}

namespace platform {
class Program;
}

namespace Ui {
class Form1;
}

namespace ui {

class Announcer;

// Form1: the calculator window. Its controls, their places, captions, fonts,
// colours, names and tab order are the form calculator_window.ui; this class
// is what a click, a key or a close does. It hands the unit choices and the
// two entry texts to the calculation and shows the result lines that come
// back; it keeps nothing of its own.
class CalculatorWindow final : public QMainWindow {
    Q_OBJECT

public:
    CalculatorWindow(calc::BacklashCalculation& calculation, platform::Program& program);
    ~CalculatorWindow() override;

    CalculatorWindow(const CalculatorWindow&) = delete;
    CalculatorWindow& operator=(const CalculatorWindow&) = delete;

signals:
    void helpContentsRequested();
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FinishForm();
    void ConnectHandlers();

    void OnCalculate();
    void OnClear();

    calc::BacklashCalculation& calculation_;
    platform::Program& program_;
    std::unique_ptr<Ui::Form1> form_;
    // Tells a screen reader the lines each Calculate shows.
    Announcer* resultAnnouncer_ = nullptr;
};

} // namespace ui
