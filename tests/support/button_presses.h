#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

// Records which push buttons of a window are pressed and clicked, by their
// object names. A key press or an access key presses a button through
// animateClick(): the button is down at once, but its click only comes when
// the press animation ends, about 100 ms later. A check that a key pressed
// nothing must therefore see both: no button down now, and no click across
// the whole press delay.
class ButtonPresses : public QObject {
public:
    // Watches every button of the window from now on.
    explicit ButtonPresses(const QWidget& window);

    // The buttons that have been pressed so far, down or clicked, in order
    // and separated by blanks; empty when none was. Waits out one whole press
    // delay for a click still to come.
    QString AfterThePressDelay();

private:
    QStringList pressed_;
    QStringList clicked_;
};
