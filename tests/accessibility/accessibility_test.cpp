#include "build_info.h"
#include "tests/support/help_pages.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTest>
#include <QVariant>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Every node of a window's accessibility tree, from the window down, in the
// order a screen reader's review would meet them.
QList<QAccessibleInterface*> Tree(QWidget& window) {
    QList<QAccessibleInterface*> nodes;
    const std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
        nodes << node;
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i))
                visit(child);
        }
    };
    visit(QAccessible::queryAccessibleInterface(&window));
    return nodes;
}

// The node of the window's tree that stands for the named window or control;
// a control the tree does not reach is one a screen reader never meets.
QAccessibleInterface* Node(QWidget& window, const QString& objectName) {
    const QList<QAccessibleInterface*> nodes = Tree(window);
    const auto found =
        std::find_if(nodes.cbegin(), nodes.cend(), [&](const QAccessibleInterface* node) {
            return node->object() && node->object()->objectName() == objectName;
        });
    return found == nodes.cend() ? nullptr : *found;
}

// Roles that only hold other nodes or draw a line; a screen reader announces
// what they hold, not them.
bool IsContainer(QAccessible::Role role) {
    return role == QAccessible::Client || role == QAccessible::MenuBar ||
           role == QAccessible::PopupMenu || role == QAccessible::Separator;
}

// A label that shows nothing has nothing to say.
bool IsEmptyLabel(const QAccessibleInterface* node) {
    const auto* label = qobject_cast<const QLabel*>(node->object());
    return label && label->text().isEmpty() && label->accessibleName().isEmpty() &&
           label->pixmap().isNull();
}

QString Describe(const QAccessibleInterface* node) {
    const QObject* object = node->object();
    return QStringLiteral("%1 (%2, role %3)")
        .arg(object ? object->objectName() : QString(),
             object ? QString::fromLatin1(object->metaObject()->className()) : QString())
        .arg(static_cast<int>(node->role()));
}

// While it lives, Qt sends its accessibility events as it does when a screen
// reader listens, and they come here instead of to the platform.
class ScreenReaderEvents {
public:
    ScreenReaderEvents()
        : previousHandler_(QAccessible::installUpdateHandler(&Record)) {
        Events().clear();
        Platform()->setActive(true);
    }
    ~ScreenReaderEvents() {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(previousHandler_);
    }
    ScreenReaderEvents(const ScreenReaderEvents&) = delete;
    ScreenReaderEvents& operator=(const ScreenReaderEvents&) = delete;

    // The name changes heard so far, each as the control's object name and
    // the name a screen reader then reads.
    static QList<std::pair<QString, QString>> NameChanges() {
        QList<std::pair<QString, QString>> changes;
        for (const Event& event : Events()) {
            if (event.type == QAccessible::NameChanged)
                changes.append({event.objectName, event.name});
        }
        return changes;
    }

    // What the notifications among the nodes told, as a screen reader away
    // from the focus hears it: the text of each object of the notification
    // role that appeared (Linux), or the text its value changed to (Windows,
    // where Qt's bridge makes that change a notification event).
    static QStringList Notifications() {
        QStringList told;
        for (const Event& event : Events()) {
            if (event.role != QAccessible::Notification)
                continue;
#ifdef Q_OS_WIN
            if (event.type == QAccessible::ValueChanged)
                told << event.value.toString();
#else
            if (event.type == QAccessible::ObjectShow)
                told << event.name;
#endif
        }
        return told;
    }

    static void Forget() {
        Events().clear();
    }

private:
    struct Event {
        QAccessible::Event type;
        QString objectName;
        QString name;
        QAccessible::Role role;
        QVariant value;
    };
    static QList<Event>& Events() {
        static QList<Event> events;
        return events;
    }
    static void Record(QAccessibleEvent* event) {
        QAccessibleInterface* node = event->accessibleInterface();
        QVariant value;
        if (event->type() == QAccessible::ValueChanged)
            value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        Events().append({event->type(), event->object() ? event->object()->objectName() : QString(),
                         node ? node->text(QAccessible::Name) : QString(),
                         node ? node->role() : QAccessible::NoRole, value});
    }
    static QPlatformAccessibility* Platform() {
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (!platform)
            qFatal("the platform has no accessibility");
        return platform;
    }

    QAccessible::UpdateHandler previousHandler_;
};

} // namespace

// The three windows as a screen reader meets them: Qt's accessibility tree of
// each, with the names that say what every control is and the live texts of
// the lines that change.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAreNamed_data();
    void controlsAreNamed();
    void everyControlMetHasAName_data();
    void everyControlMetHasAName();
    void windowsWithOneTitleAreToldApart();
    void helpListNamesItsTopics();
    void aboutBoxIsReadTopToBottom();

    void resultLinesAreNamedByWhatTheyShow_data();
    void resultLinesAreNamedByWhatTheyShow();
    void aResultIsReadOutByItsLines();
    void aChangedResultLineIsAnnounced();
    void aNewResultIsToldAwayFromTheFocus();
    void helpPageExposesWhatItShows_data();
    void helpPageExposesWhatItShows();
    void helpPageChangesAreHeard_data();
    void helpPageChangesAreHeard();

private:
    // Opens a window the way a user does, from the calculator's help menu.
    QWidget& Open(const QString& objectName) {
        ui::CalculatorWindow& calculator = program_->Calculator();
        QWidget* window = &calculator;
        if (objectName == QLatin1String("Form3")) {
            FindControl<QAction>(&calculator, QStringLiteral("mnucontents"))->trigger();
            window = program_->Windows().Help().Loaded();
        } else if (objectName == QLatin1String("Form2")) {
            FindControl<QAction>(&calculator, QStringLiteral("mnuabout"))->trigger();
            window = program_->Windows().About().Loaded();
        }
        if (!window || !QTest::qWaitForWindowExposed(window))
            qFatal("window %s did not open", qPrintable(objectName));
        return *window;
    }
    // Steps: "Text1=..." types into an entry; any other word clicks that control.
    static void Perform(QWidget& calculator, const QStringList& steps) {
        for (const QString& step : steps) {
            const qsizetype equals = step.indexOf(QLatin1Char('='));
            if (equals > 0) {
                auto* entry = FindControl<QLineEdit>(&calculator, step.left(equals));
                entry->clear();
                QTest::keyClicks(entry, step.mid(equals + 1));
            } else {
                QTest::mouseClick(FindControl<QWidget>(&calculator, step), Qt::LeftButton);
            }
        }
    }
    void ClickTopic(QWidget& help, int position) const {
        auto* list = FindControl<QListWidget>(&help, QStringLiteral("List1"));
        const QRect item = list->visualItemRect(list->item(position));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    }

    std::unique_ptr<RunningProgram> program_;
};

void AccessibilityTest::init() {
    program_ = std::make_unique<RunningProgram>();
}

void AccessibilityTest::cleanup() {
    program_.reset();
}

void AccessibilityTest::controlsAreNamed_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    const auto row = [](const char* window, const char* control, QAccessible::Role role,
                        const char* name) {
        QTest::addRow("%s %s", window, control)
            << QString::fromLatin1(window) << QString::fromLatin1(control) << static_cast<int>(role)
            << QString::fromUtf8(name);
    };
    // Each entry after its frame, each option with its group, the result
    // frame by what it holds; the rest by what they show.
    row("Form1", "Form1", QAccessible::Window, "Halvorne, LLC");
    row("Form1", "Label4", QAccessible::StaticText, "Skarvel Calculator");
    row("Form1", "Frame1", QAccessible::Grouping, "ENTER DEFLECTION AMOUNT");
    row("Form1", "Text1", QAccessible::EditableText, "Deflection amount");
    row("Form1", "Frame2", QAccessible::Grouping, "Deflection measurement type");
    row("Form1", "Option1", QAccessible::RadioButton, "Deflection in inches");
    row("Form1", "Option2", QAccessible::RadioButton, "Deflection in centimeters");
    row("Form1", "Option3", QAccessible::RadioButton, "Deflection in millimeters");
    row("Form1", "Frame3", QAccessible::Grouping, "ENTER DISTANCE AMOUNT");
    row("Form1", "Text2", QAccessible::EditableText, "Distance amount");
    row("Form1", "Frame4", QAccessible::Grouping, "Distance measurement type");
    row("Form1", "Option4", QAccessible::RadioButton, "Distance in inches");
    row("Form1", "Option5", QAccessible::RadioButton, "Distance in centimeters");
    row("Form1", "Option6", QAccessible::RadioButton, "Distance in millimeters");
    row("Form1", "Command1", QAccessible::Button, "Calculate");
    row("Form1", "Command2", QAccessible::Button, "Clear");
    row("Form1", "Command3", QAccessible::Button, "Close");
    row("Form1", "Frame5", QAccessible::Grouping, "Calculation result");
    row("Form1", "Label5", QAccessible::StaticText, "CALCULATION RESULT");
    row("Form1", "mnuexit", QAccessible::MenuItem, "exit");
    row("Form1", "mnucontents", QAccessible::MenuItem, "contents");
    row("Form1", "mnuabout", QAccessible::MenuItem, "about");

    row("Form3", "Form3", QAccessible::Window, "SKARVEL HELP FILE");
    row("Form3", "List1", QAccessible::List, "Help topics");
    // The page's title and text are named by what they show.
    row("Form3", "Label2", QAccessible::StaticText, "ROBOT SKARVEL HELP");
    row("Form3", "Label3", QAccessible::StaticText,
        "              <<<<< select a topic from the list >>>>>");
    row("Form3", "Image1", QAccessible::Graphic,
        "Figure 1: the robot set upright, drawn and photographed");
    row("Form3", "Image2", QAccessible::Graphic,
        "Figure 2: a dial indicator on a stand touching the casting near the drive");
    row("Form3", "Image3", QAccessible::Graphic,
        "Figure 3: where the deflection is read and the distance is measured on the drive");
    row("Form3", "Image4", QAccessible::Graphic,
        "Figure 4: the measurement type group with Inches, Centimeters and Millimeters");
    row("Form3", "Image5", QAccessible::Graphic, "Figure 5: the deflection and distance entries");
    row("Form3", "Image6", QAccessible::Graphic,
        "Figure 6: the Calculate, Clear and Close buttons");
    row("Form3", "Image7", QAccessible::Graphic,
        "Figure 7: a calculation result, 0.03 arc min, The Drive is Good");
    row("Form3", "Command2", QAccessible::Button, "print");
    row("Form3", "Command1", QAccessible::Button, "close");

    row("Form2", "Form2", QAccessible::Dialog, "Halvorne, LLC");
    row("Form2", "Label1", QAccessible::StaticText, "Application Title: Skarvel Calculator.");
    row("Form2", "Label2", QAccessible::StaticText,
        QStringLiteral("Version number: %1").arg(build_info::Version).toUtf8().constData());
    row("Form2", "Label4", QAccessible::StaticText, "Disclamer...");
    row("Form2", "Label5", QAccessible::StaticText, "Halvorne LLC");
    row("Form2", "Command1", QAccessible::Button, "Close");
}

void AccessibilityTest::controlsAreNamed() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);

    QAccessibleInterface* node = Node(Open(window), control);
    QVERIFY2(node, "the accessibility tree does not reach the control");
    QCOMPARE(static_cast<int>(node->role()), role);
    QCOMPARE(node->text(QAccessible::Name), name);
}

void AccessibilityTest::everyControlMetHasAName_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("calculator") << QStringLiteral("Form1");
    QTest::newRow("help") << QStringLiteral("Form3");
    QTest::newRow("about") << QStringLiteral("Form2");
}

void AccessibilityTest::everyControlMetHasAName() {
    QFETCH(QString, window);

    // Controls that take the focus, and the groups around them, are told
    // apart by their names alone: two that sound the same are one too many.
    QSet<QString> spoken;
    for (QAccessibleInterface* node : Tree(Open(window))) {
        if (IsContainer(node->role()) || IsEmptyLabel(node))
            continue;
        const QString name = node->text(QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(Describe(node) + " has no name"));
        if (node->state().focusable || node->role() == QAccessible::Grouping) {
            QVERIFY2(!spoken.contains(name.toLower()),
                     qPrintable(Describe(node) + " shares its name: " + name));
            spoken << name.toLower();
        }
    }
}

void AccessibilityTest::windowsWithOneTitleAreToldApart() {
    QAccessibleInterface* calculator = Node(Open(QStringLiteral("Form1")), QStringLiteral("Form1"));
    QAccessibleInterface* about = Node(Open(QStringLiteral("Form2")), QStringLiteral("Form2"));
    QVERIFY(calculator && about);
    QCOMPARE(calculator->text(QAccessible::Name), about->text(QAccessible::Name));

    const QString calculatorSays = calculator->text(QAccessible::Description);
    const QString aboutSays = about->text(QAccessible::Description);
    QVERIFY(calculatorSays.contains(QStringLiteral("Skarvel Calculator")));
    QVERIFY(aboutSays.startsWith(QStringLiteral("About")));
}

void AccessibilityTest::helpListNamesItsTopics() {
    QAccessibleInterface* list = Node(Open(QStringLiteral("Form3")), QStringLiteral("List1"));
    QVERIFY(list);
    QStringList topics;
    for (int i = 0; i < list->childCount(); ++i) {
        QCOMPARE(list->child(i)->role(), QAccessible::ListItem);
        topics << list->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(topics, help_pages::ListEntries());
}

void AccessibilityTest::aboutBoxIsReadTopToBottom() {
    QWidget& about = Open(QStringLiteral("Form2"));
    QAccessibleInterface* box = Node(about, QStringLiteral("Form2"));
    QVERIFY(box);

    // A screen reader's review goes through the box's children in order:
    // title, version, description, the maker's four lines, the separator,
    // the disclaimer's heading and text, Close.
    QStringList read;
    for (int i = 0; i < box->childCount(); ++i) {
        QAccessibleInterface* child = box->child(i);
        QVERIFY(child && child->object());
        QCOMPARE(box->indexOfChild(child), i);
        QCOMPARE(child->parent()->object(), &about);
        read << child->object()->objectName();
    }
    QCOMPARE(read, (QStringList{"Label1", "Label2", "Label3", "Label5", "Label6", "Label7",
                                "Label8", "Line1", "Line2", "Label4", "Label9", "Command1"}));
}

void AccessibilityTest::resultLinesAreNamedByWhatTheyShow_data() {
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("at start") << QStringList{};
    QTest::newRow("a result") << QStringList{"Text1=0.01", "Option3", "Text2=100", "Option6",
                                             "Command1"};
    QTest::newRow("an error") << QStringList{"Command1"};
    QTest::newRow("a type mismatch after a result") << QStringList{
        "Text1=0.01", "Option3", "Text2=100", "Option6", "Command1", "Text1=x", "Command1"};
    QTest::newRow("cleared after an error") << QStringList{"Command1", "Command2"};
    QTest::newRow("a result after clearing an error") << QStringList{
        "Command1", "Command2", "Text1=0.001", "Option1", "Text2=10", "Option5", "Command1"};
}

void AccessibilityTest::resultLinesAreNamedByWhatTheyShow() {
    QFETCH(QStringList, steps);

    QWidget& calculator = Open(QStringLiteral("Form1"));
    QApplication::setActiveWindow(&calculator);
    Perform(calculator, steps);

    // A line is named by its text, as the user reads it, and says nothing
    // twice; the frame around the lines says what they are.
    for (int line = 1; line <= 3; ++line) {
        const QString objectName = QStringLiteral("Label%1").arg(line);
        QAccessibleInterface* node = Node(calculator, objectName);
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name),
                 FindControl<QLabel>(&calculator, objectName)->text());
        QCOMPARE(node->text(QAccessible::Description), QString());
    }
}

void AccessibilityTest::aResultIsReadOutByItsLines() {
    QWidget& calculator = Open(QStringLiteral("Form1"));
    QApplication::setActiveWindow(&calculator);
    Perform(calculator, {"Text1=0.01", "Option3", "Text2=100", "Option6", "Command1"});

    // What a screen reader's review of the result frame meets.
    QStringList read;
    for (QAccessibleInterface* node : Tree(calculator)) {
        const QObject* object = node->object();
        if (object && object->parent() && object->parent()->objectName() == "Frame5" &&
            !IsEmptyLabel(node))
            read << node->text(QAccessible::Name);
    }
    QCOMPARE(read, (QStringList{"CALCULATION RESULT", "0.34 arc min", "The Drive is Good"}));
    QCOMPARE(Node(calculator, QStringLiteral("Frame5"))->text(QAccessible::Name),
             QStringLiteral("Calculation result"));
}

void AccessibilityTest::aChangedResultLineIsAnnounced() {
    QWidget& calculator = Open(QStringLiteral("Form1"));
    QApplication::setActiveWindow(&calculator);
    // The result lines whose new names the screen reader was told, in order.
    const auto announced = [] {
        QStringList lines;
        for (const auto& [objectName, name] : ScreenReaderEvents::NameChanges()) {
            if (objectName == QLatin1String("Label1") || objectName == QLatin1String("Label2") ||
                objectName == QLatin1String("Label3"))
                lines << objectName;
        }
        ScreenReaderEvents::Forget();
        return lines;
    };

    const ScreenReaderEvents screenReader;
    Perform(calculator, {"Command1"}); // an error fills all three lines
    QCOMPARE(announced(), (QStringList{"Label1", "Label2", "Label3"}));
    Perform(calculator, {"Command1"}); // the same error again changes nothing
    QCOMPARE(announced(), QStringList());
    Perform(calculator, {"Command2"});
    QCOMPARE(announced(), (QStringList{"Label1", "Label2", "Label3"}));
    Perform(calculator, {"Text1=0.01", "Option3", "Text2=100", "Option6", "Command1"});
    QCOMPARE(announced(), (QStringList{"Label1", "Label2"}));
}

void AccessibilityTest::aNewResultIsToldAwayFromTheFocus() {
    QWidget& calculator = Open(QStringLiteral("Form1"));
    QApplication::setActiveWindow(&calculator);
    const ScreenReaderEvents screenReader;
    Perform(calculator, {"Text1=0.01", "Option3", "Text2=100", "Option6", "Command1"});
    // The focus stays on Calculate; the result is told once, as it shows.
    QTRY_COMPARE(ScreenReaderEvents::Notifications(),
                 QStringList{QStringLiteral("0.34 arc min\nThe Drive is Good")});
}

void AccessibilityTest::helpPageExposesWhatItShows_data() {
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<int>("figure"); // 0: none

    QTest::newRow("first opening") << QList<int>{} << 0;
    QTest::newRow("taking a measurment") << QList<int>{3} << 3;
    QTest::newRow("overview after taking a measurment") << QList<int>{3, 0} << 3;
    QTest::newRow("viewing results") << QList<int>{7} << 7;
    QTest::newRow("formula after viewing results") << QList<int>{7, 8} << 0;
}

void AccessibilityTest::helpPageExposesWhatItShows() {
    QFETCH(QList<int>, positions);
    QFETCH(int, figure);

    QWidget& help = Open(QStringLiteral("Form3"));
    for (const int position : positions)
        ClickTopic(help, position);

    // The title and the text are named by what they show, and said once.
    for (const char* objectName : {"Label2", "Label3"}) {
        QAccessibleInterface* node = Node(help, QString::fromLatin1(objectName));
        QVERIFY(node);
        const QString text = FindControl<QLabel>(&help, QString::fromLatin1(objectName))->text();
        QVERIFY(!text.isEmpty());
        QCOMPARE(node->text(QAccessible::Name), text);
        QCOMPARE(node->text(QAccessible::Description), QString());
    }

    // A screen reader meets the figure on show and none of the hidden ones.
    QStringList met;
    for (int n = 1; n <= 7; ++n) {
        QAccessibleInterface* node = Node(help, QStringLiteral("Image%1").arg(n));
        QVERIFY(node);
        if (!node->state().invisible)
            met << node->text(QAccessible::Name);
    }
    if (figure == 0) {
        QCOMPARE(met, QStringList());
    } else {
        QCOMPARE(met.size(), 1);
        QVERIFY2(met.front().startsWith(QStringLiteral("Figure %1: ").arg(figure)),
                 qPrintable(met.front()));
    }
}

void AccessibilityTest::helpPageChangesAreHeard_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("position");

    QTest::newRow("a topic on the first page") << QList<int>{} << 3;
    QTest::newRow("the overview after a topic") << QList<int>{3} << 0;
    QTest::newRow("the formula after viewing results") << QList<int>{7} << 8;
}

void AccessibilityTest::helpPageChangesAreHeard() {
    QFETCH(QList<int>, before);
    QFETCH(int, position);

    QWidget& help = Open(QStringLiteral("Form3"));
    for (const int earlier : before)
        ClickTopic(help, earlier);

    const ScreenReaderEvents screenReader;
    ClickTopic(help, position);

    // The new title, then the new text, each heard by its new name.
    const help_pages::Page& topic = help_pages::Topic(position);
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("Label2"), topic.title},
        {QStringLiteral("Label3"), topic.text},
    };
    QCOMPARE(ScreenReaderEvents::NameChanges(), expected);
}

SKARVEL_WINDOW_TEST_MAIN(AccessibilityTest)

#include "accessibility_test.moc"
