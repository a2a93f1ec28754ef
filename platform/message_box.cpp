#include "platform/message_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

namespace platform {

void ModalMessageBox::Show(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Some desktops' styles put an icon on every standard dialog button; this
    // box has none anywhere.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

} // namespace platform
