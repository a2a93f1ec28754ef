#include "ui/controls.h"

#include "ui/twips.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace ui {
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

void PlaceTwips(QWidget& control, int left, int top, int width, int height) {
    control.setGeometry(TwipsRect(left, top, width, height));
}

void MakeOpaque(QLabel& label) {
    label.setAutoFillBackground(true);
    label.setBackgroundRole(QPalette::Window);
}

void SetTextColour(QWidget& control, const QColor& colour) {
    QPalette palette = control.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    control.setPalette(palette);
}

void PressOnEnterWhenFocused(QPushButton& button) {
    button.setAutoDefault(false);
    button.setDefault(false);
    button.installEventFilter(new EnterPressesFocusedButton(&button));
}

void ShowNamedLabelText(QLabel& label, const QString& text) {
    label.setText(text);
    label.setAccessibleDescription(text);
}

QString DisplayText(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace ui
