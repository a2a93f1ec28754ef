#include "widgets/enter_presses_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace widgets {
namespace {

// Qt's push buttons answer Enter only inside dialogs; this gives a focused
// button the same answer everywhere, without making it a default button.
class EnterPressesFocusedButton final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus())
            return false;
        button->animateClick();
        return true;
    }
};
} // namespace

void PressOnEnterWhenFocused(QPushButton& button) {
    button.setAutoDefault(false);
    button.setDefault(false);
    button.installEventFilter(new EnterPressesFocusedButton(&button));
}

} // namespace widgets
