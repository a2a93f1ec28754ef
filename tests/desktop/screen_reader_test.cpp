#include "tests/support/help_pages.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLineEdit>
#include <QListWidget>
#include <QMultiHash>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Listens on the desktop's accessibility bus as a screen reader does: it
// asks the registry for the events it wants, and for each notification that
// appears it asks the program, over the bus, for the object's role and name.
class ScreenReader final : public QObject {
    Q_OBJECT

public:
    struct Heard {
        QString role; // AT-SPI's name of it, as a screen reader says it
        QString name;
        QString path; // the object on the bus
    };

    ScreenReader()
        : bus_(QDBusConnection::connectToBus(AccessibilityBusAddress(), QStringLiteral("reader"))) {
        if (!bus_.isConnected())
            qFatal("no accessibility bus: %s", qPrintable(bus_.lastError().message()));
        bus_.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                     QStringLiteral("StateChanged"), this, SLOT(OnStateChanged(QDBusMessage)));
        QDBusMessage registration = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        registration << QStringLiteral("object:state-changed:showing") << QStringList()
                     << QString();
        const QDBusMessage reply = bus_.call(registration);
        if (reply.type() == QDBusMessage::ErrorMessage)
            qFatal("the registry refused: %s", qPrintable(reply.errorMessage()));
    }
    ~ScreenReader() override { QDBusConnection::disconnectFromBus(QStringLiteral("reader")); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    const QList<Heard>& NotificationsHeard() const { return heard_; }
    QStringList NamesHeard() const {
        QStringList names;
        for (const Heard& heard : heard_)
            names << heard.name;
        return names;
    }
    // Each time the object at `path` was told to come into view (true) or
    // go (false), in order.
    QList<bool> ShowingChanges(const QString& path) const { return showings_.values(path); }
    int Answered() const { return answered_; }
    int Appeared() const { return appeared_; }
    void Forget() {
        heard_.clear();
        showings_.clear();
        appeared_ = answered_ = 0;
    }

private slots:
    void OnStateChanged(const QDBusMessage& event) {
        const QList<QVariant> arguments = event.arguments();
        if (arguments.size() < 2 || arguments[0].toString() != QLatin1String("showing"))
            return;
        // QMultiHash::values() gives the latest first.
        showings_.insert(event.path(), arguments[1].toInt() == 1);
        if (arguments[1].toInt() != 1)
            return;
        ++appeared_;
        // Asked without waiting: the program answers on the thread this runs on.
        const auto ask = [&](const QString& interface, const QString& method,
                             const QList<QVariant>& args) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(event.service(), event.path(), interface, method);
            call.setArguments(args);
            return bus_.asyncCall(call);
        };
        const QDBusPendingCall role =
            ask(QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"), {});
        const QDBusPendingCall name =
            ask(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        auto* watcher = new QDBusPendingCallWatcher(name, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, role, path = event.path()](QDBusPendingCallWatcher* call) {
                    call->deleteLater();
                    QDBusPendingCall roleCall = role;
                    roleCall.waitForFinished();
                    const QDBusPendingReply<QString> roleReply = roleCall;
                    const QDBusPendingReply<QDBusVariant> nameReply = *call;
                    ++answered_;
                    if (roleReply.isError() || nameReply.isError())
                        return;
                    if (roleReply.value() == QLatin1String("notification"))
                        heard_.append(
                            {roleReply.value(), nameReply.value().variant().toString(), path});
                });
    }

private:
    // Plain method calls, as a screen reader makes them: an interface object
    // would read the peer's introspection into a meta-object that QtDBus
    // keeps until the process ends.
    static QString AccessibilityBusAddress() {
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty())
            qFatal("no accessibility bus launcher: %s", qPrintable(reply.errorMessage()));
        return reply.arguments().constFirst().toString();
    }

    QDBusConnection bus_;
    QList<Heard> heard_;
    QMultiHash<QString, bool> showings_;
    int appeared_ = 0;
    int answered_ = 0;
};

} // namespace

// What a screen reader hears of the program over the desktop's accessibility
// bus: after Calculate and after a help topic is chosen, a notification with
// what the window has just come to show, while the focus stays where it was.
class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void calculateIsAnnounced_data();
    void calculateIsAnnounced();
    void aChosenTopicIsAnnounced_data();
    void aChosenTopicIsAnnounced();

private:
    // Waits until the program sends the events the reader asked for: until
    // then Qt's bridge sends nothing, and a missing notification would prove
    // nothing.
    void WaitUntilHeard() {
        QWidget probe;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QAccessibleEvent shown(&probe, QAccessible::ObjectShow);
                QAccessible::updateAccessibility(&shown);
                QTest::qWait(50);
                return reader_->Appeared() > 0;
            }(),
            10000);
        QTRY_COMPARE(reader_->Answered(), reader_->Appeared());
        reader_->Forget();
    }
    // The pace of a held key, as a keyboard repeats it.
    static constexpr int KeyRepeat = 30; // ms

    template <class T> T* Find(QWidget& window, const char* name) {
        return FindControl<T>(&window, QString::fromLatin1(name));
    }

    std::unique_ptr<RunningProgram> program_;
    std::unique_ptr<ScreenReader> reader_;
};

void ScreenReaderTest::init() {
    // The reader starts the desktop's accessibility bus, as a screen reader
    // does when it comes on; Qt's bridge comes up once it sees that bus.
    reader_ = std::make_unique<ScreenReader>();
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    program_ = std::make_unique<RunningProgram>();
    WaitUntilHeard();
}

void ScreenReaderTest::cleanup() {
    program_.reset();
    reader_.reset();
}

void ScreenReaderTest::calculateIsAnnounced_data() {
    QTest::addColumn<QString>("deflection");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("heard");

    const QString good = QStringLiteral("0.34 arc min\nThe Drive is Good");
    QTest::newRow("a result, clicked") << "0.01"
                                       << "100" << false << QStringList{} << good;
    QTest::newRow("a result, Space on Calculate") << "0.01"
                                                  << "100" << true << QStringList{} << good;
    QTest::newRow("an error") << ""
                              << "" << false << QStringList{}
                              << QStringLiteral(
                                     "ERROR 18\nNO DISTANCE VALUE GIVEN\nCLICK CLEAR TO CONTINUE");
    // The failure alone: the verdict before it is gone from the window.
    QTest::newRow("a type mismatch after a result")
        << "x"
        << "100" << false << QStringList{"0.01", "100"} << QStringLiteral("Type mismatch");
}

void ScreenReaderTest::calculateIsAnnounced() {
    QFETCH(QString, deflection);
    QFETCH(QString, distance);
    QFETCH(bool, byKeyboard);
    QFETCH(QStringList, before);
    QFETCH(QString, heard);

    QWidget& calculator = program_->Calculator();
    QVERIFY(QTest::qWaitForWindowExposed(&calculator));
    QApplication::setActiveWindow(&calculator);
    Find<QRadioButton>(calculator, "Option3")->click();
    Find<QRadioButton>(calculator, "Option6")->click();
    auto* calculate = Find<QPushButton>(calculator, "Command1");
    if (!before.isEmpty()) {
        Find<QLineEdit>(calculator, "Text1")->setText(before[0]);
        Find<QLineEdit>(calculator, "Text2")->setText(before[1]);
        calculate->click();
        QTRY_COMPARE(reader_->NotificationsHeard().size(), 1);
        reader_->Forget();
    }
    Find<QLineEdit>(calculator, "Text1")->setText(deflection);
    Find<QLineEdit>(calculator, "Text2")->setText(distance);

    QWidget* focused = nullptr;
    if (byKeyboard) {
        calculate->setFocus(Qt::TabFocusReason);
        focused = calculate;
        QTest::keyClick(calculate, Qt::Key_Space);
    } else {
        QTest::mouseClick(calculate, Qt::LeftButton);
        focused = QApplication::focusWidget(); // a click gives the button the focus
    }

    QTRY_COMPARE(reader_->NamesHeard(), QStringList{heard});
    QCOMPARE(QApplication::focusWidget(), focused);
}

void ScreenReaderTest::aChosenTopicIsAnnounced_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("held"); // Down held from no topic, as a keyboard repeats it
    QTest::newRow("taking a measurment") << 3 << false;
    QTest::newRow("overview") << 0 << false;
    QTest::newRow("formula used") << 8 << false;
    QTest::newRow("four quick Downs to taking a measurment") << 3 << true;
}

void ScreenReaderTest::aChosenTopicIsAnnounced() {
    QFETCH(int, position);
    QFETCH(bool, held);

    FindControl<QAction>(&program_->Calculator(), QStringLiteral("mnucontents"))->trigger();
    QWidget* help = program_->Windows().Help().Loaded();
    QVERIFY(help && QTest::qWaitForWindowExposed(help));
    QApplication::setActiveWindow(help);
    auto* list = Find<QListWidget>(*help, "List1");
    QTRY_COMPARE(QApplication::focusWidget(), list);

    // Arrowed to, as a keyboard user chooses a topic.
    if (held) {
        // Each Down in a pass of its own, at a keyboard's repeat rate: each
        // topic is announced before the next one replaces it.
        for (int i = 0; i <= position; ++i) {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::qWait(KeyRepeat);
        }
    } else {
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < position; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }

    const help_pages::Page& topic = help_pages::Topic(position);
    QTRY_VERIFY(!reader_->NotificationsHeard().isEmpty());
    QTRY_COMPARE(reader_->NamesHeard().constLast(), topic.title + "\n" + topic.text);
    QCOMPARE(QApplication::focusWidget(), list);

    // Every announcement is an appearance a reader that follows the showing
    // state hears: the notification comes into view from out of it, never
    // while it is still shown, which would be no change at all.
    // The name is read live, so the last topic's text can be heard while the
    // bus still carries the last appearance: wait for that appearance itself.
    QList<bool> changes;
    QTRY_VERIFY([&] {
        changes = reader_->ShowingChanges(reader_->NotificationsHeard().constLast().path);
        std::reverse(changes.begin(), changes.end());
        return !changes.isEmpty() && changes.constLast();
    }());
    for (qsizetype i = 1; i < changes.size(); ++i)
        QVERIFY2(changes[i] != changes[i - 1],
                 qPrintable(QStringLiteral("change %1 of %2 repeats the state before it")
                                .arg(i + 1)
                                .arg(changes.size())));
}

SKARVEL_WINDOW_TEST_MAIN(ScreenReaderTest)

#include "screen_reader_test.moc"
