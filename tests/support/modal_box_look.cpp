/*
 * Shows a message through the program's message box and records how the box looked while it was
 * up. A timer polls the active modal widget every 10 ms. On the first QMessageBox it finds, it
 * copies that box's text, title, icon and buttons, then presses OK, or closes the box when it has
 * no OK button.
 */
#include "tests/support/modal_box_look.h"

#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {

// After 5 s any box still up is closed without a look, so a box that ignores the OK press cannot
// hold the test.
constexpr int GiveUpMs = 5'000;
constexpr int LookEveryMs = 10;

// Takes the look from a box that is on screen. The buttons keep the order that box.buttons()
// gives, and okButtonHasIcon stays false when there is no OK button.
ModalBoxLook Look(const QMessageBox& box) {
    ModalBoxLook look;
    look.seen = true;
    look.objectName = box.objectName();
    look.text = box.text();
    look.title = box.windowTitle();
    look.icon = box.icon();
    look.hasIconPixmap = !box.iconPixmap().isNull();
    for (QAbstractButton* button : box.buttons())
        look.buttons << box.standardButton(button);
    if (const QAbstractButton* ok = box.button(QMessageBox::Ok))
        look.okButtonHasIcon = !ok->icon().isNull();
    return look;
}

} // namespace

ModalBoxLook ShowAndLook(platform::MessageBox& box, const QString& text, const QString& title) {
    ModalBoxLook look;
    const QDeadlineTimer deadline(GiveUpMs);
    QTimer poll;
    poll.setInterval(LookEveryMs);
    // A QTimer only fires while events are processed, and this function runs no loop of its own,
    // so the lambda can run only inside box.Show below.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Only the first box seen is recorded. A later box, or the same box still up after its OK
        // press, is closed only once the deadline has passed.
        if (shown && !look.seen) {
            look = Look(*shown);
            if (QAbstractButton* ok = shown->button(QMessageBox::Ok))
                ok->click();
            else
                shown->done(0);
        } else if (shown && deadline.hasExpired()) {
            shown->done(0);
        }
    });
    // Started before Show, which returns only after the box has gone; the timer is then destroyed
    // with this frame.
    poll.start();
    box.Show(text, title);
    return look;
}
