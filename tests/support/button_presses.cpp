#include "tests/support/button_presses.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

namespace {
// QAbstractButton::animateClick() holds a button down for 100 ms before it
// clicks; three times that leaves room for a loaded test machine.
constexpr int kPressDelayMs = 300;
} // namespace

ButtonPresses::ButtonPresses(const QWidget& window) {
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const QString name = button->objectName();
        connect(button, &QAbstractButton::pressed, this, [this, name] { pressed_ << name; });
        connect(button, &QAbstractButton::clicked, this, [this, name] { clicked_ << name; });
        if (button->isDown())
            pressed_ << name;
    }
}

QStringList ButtonPresses::AfterThePressDelay() {
    // Done as soon as every press has clicked, or when a press delay has
    // passed with no click: a press still to come shows as pressed_ already.
    const qsizetype clicksBefore = clicked_.size();
    QTest::qWaitFor([&] { return clicked_.size() > clicksBefore; }, kPressDelayMs);
    QStringList seen = clicked_;
    for (const QString& name : std::as_const(pressed_)) {
        if (!seen.contains(name))
            seen << name;
    }
    return seen;
}
