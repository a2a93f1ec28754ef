#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

namespace platform {
class MessageBox;
}

// What a modal message box looked like while it was up.
struct ModalBoxLook {
    bool seen = false;
    QString objectName;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasIconPixmap = false;
    QList<QMessageBox::StandardButton> buttons;
    bool okButtonHasIcon = false;
};

// Shows the message in the box and, once the box is up, looks at it and
// presses its OK button. A box that never comes up, or will not go, is closed
// after a few seconds so the test goes on.
ModalBoxLook ShowAndLook(platform::MessageBox& box, const QString& text, const QString& title);
