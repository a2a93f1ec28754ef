#include "ui/controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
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
// programs, and those offer maximize whatever the window's flags say. A
// window without a maximize button takes such a maximize back as soon as the
// compositor has given it the maximized size; Qt then asks for the size the
// window had before. Taking it back earlier would leave the compositor and
// the window disagreeing on the size.
class RefuseMaximize final : public QObject {
public:
    explicit RefuseMaximize(QWidget& window)
        : QObject(&window) {
        takeBack_.setSingleShot(true);
        takeBack_.setInterval(0);
        connect(&takeBack_, &QTimer::timeout, &window, &QWidget::showNormal);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize &&
            static_cast<QWidget*>(watched)->isMaximized())
            takeBack_.start();
        return false;
    }

private:
    QTimer takeBack_;
};

} // namespace

void UseFixedSizeTitleBar(QWidget& window) {
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.installEventFilter(new RefuseMaximize(window));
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
