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

QString ButtonPresses::AfterThePressDelay() {
    // Until a click comes, or a whole press delay has passed without one;
    // either way the lists then hold what happened.
    const qsizetype clicksBefore = clicked_.size();
    static_cast<void>(
        QTest::qWaitFor([&] { return clicked_.size() > clicksBefore; }, kPressDelayMs));
    QStringList seen = clicked_;
    for (const QString& name : std::as_const(pressed_)) {
        if (!seen.contains(name))
            seen << name;
    }
    return seen.join(u' ');
}
