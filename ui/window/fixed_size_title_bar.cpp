#include "ui/window/fixed_size_title_bar.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ui {
namespace {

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

} // namespace ui
