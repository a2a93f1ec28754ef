#include "ui/controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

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

// Qt draws its own title bars on a Wayland desktop that leaves them to the
// programs, and those offer maximize whatever the window's flags say; a
// window without a maximize button takes back such a maximize at once.
class RefuseMaximize final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && watched == parent()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->windowState() & Qt::WindowMaximized)
                window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        }
        return false;
    }
};

} // namespace

void UseFixedSizeTitleBar(QWidget& window) {
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.installEventFilter(new RefuseMaximize(&window));
}

void PressOnEnterWhenFocused(QPushButton& button) {
    button.setAutoDefault(false);
    button.setDefault(false);
    button.installEventFilter(new EnterPressesFocusedButton(&button));
}

QString DisplayText(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace ui
