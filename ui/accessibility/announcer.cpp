#include "ui/accessibility/announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

namespace ui {
namespace {

class NotificationAccessible final : public QAccessibleObject {
public:
    explicit NotificationAccessible(Announcer* announcer)
        : QAccessibleObject(announcer) {}

    QAccessible::Role role() const override { return QAccessible::Notification; }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? Self().Text() : QString();
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !Self().Part().isVisible();
        state.readOnly = true;
        return state;
    }

    QRect rect() const override {
        const QWidget& part = Self().Part();
        return {part.mapToGlobal(QPoint(0, 0)), part.size()};
    }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(&Self().Part());
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

private:
    const Announcer& Self() const { return *static_cast<const Announcer*>(object()); }
};

QAccessibleInterface* NotificationFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Announcer::staticMetaObject.className()))
        return new NotificationAccessible(static_cast<Announcer*>(object));
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget& part)
    : QObject(&part) {
    // Qt keeps one copy of each factory however often it is installed.
    QAccessible::installFactory(&NotificationFactory);
    appearance_.setSingleShot(true);
    appearance_.setInterval(0);
    connect(&appearance_, &QTimer::timeout, this, &Announcer::AppearAnew);
}

QWidget& Announcer::Part() const {
    return *static_cast<QWidget*>(parent());
}

void Announcer::Announce(const QString& text) {
    text_ = text;
    // The notification appears anew with its new text once the event that
    // brought it has been handled: after whatever that event told the screen
    // reader of the focus (the topic an arrow key moved to), which would
    // otherwise cut the notification short. The part itself stays as it is,
    // and so does the focus.
    appearance_.start();
}

void Announcer::AppearAnew() {
    QAccessibleEvent appears(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&appears);
}

} // namespace ui
