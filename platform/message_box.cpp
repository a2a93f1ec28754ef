#include "platform/message_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

namespace platform {
namespace {

ScopedMessageBoxOverride::Handler& MessageBoxOverride() {
    static ScopedMessageBoxOverride::Handler handler;
    return handler;
}

} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const QString& text, const QString& title) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("MessageBox"));
    // Some desktops' styles put an icon on every standard dialog button; this
    // box has none anywhere.
    box->button(QMessageBox::Ok)->setIcon(QIcon());
    return box;
}

void ShowMessage(const QString& text, const QString& title) {
    if (MessageBoxOverride()) {
        MessageBoxOverride()(text, title);
        return;
    }
    BuildMessageBox(text, title)->exec();
}

ScopedMessageBoxOverride::ScopedMessageBoxOverride(Handler handler)
    : previous_(std::exchange(MessageBoxOverride(), std::move(handler))) {}

ScopedMessageBoxOverride::~ScopedMessageBoxOverride() {
    MessageBoxOverride() = std::move(previous_);
}

} // namespace platform
