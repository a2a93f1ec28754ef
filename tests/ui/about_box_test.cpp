/*
 * Checks the About box in a RunningProgram built fresh for each test: its place, fonts and
 * captions laid out in twips, how its labels wrap and stack, and how it opens, closes and is
 * destroyed. init opens the box from the calculator's help > about action and makes it the active
 * window, so every test starts with the box up and holding the keyboard. cleanup destroys the
 * whole program, so no Form2 window carries over into the next test.
 */
#include "build_info.h"
#include "tests/support/button_presses.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <memory>

// Each slot pairs with the same name plus _data, which QtTest runs first to build the table rows.
class AboutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensCentredWithTheFocusOnClose();
    void controlsAreLaidOut_data();
    void controlsAreLaidOut();
    void separatorCrossesTheWholeWindow();
    void labelsStackAndWrapAsDrawn();
    void disclaimerFitsAboveTheCloseButton();

    void openingAgainBringsTheSameWindowWhereItIs();
    void closingDestroysItAndTheNextOpeningIsCentred_data();
    void closingDestroysItAndTheNextOpeningIsCentred();
    void escapePressesNothing();
    void resizingMovesNothing();
    void calculatorAndHelpWorkBesideIt();

private:
    void OpenAbout() { program_->Calculator().findChild<QAction*>("mnuabout")->trigger(); }
    // Null while the box is not loaded. Tests use this to tell whether the box exists after
    // opening or closing it.
    QWidget* Box() { return program_->Windows().About().Loaded(); }
    template <class T> T* Find(const QString& name) { return FindControl<T>(Box(), name); }

    std::unique_ptr<RunningProgram> program_;
};

// Waits for the calculator to be exposed before opening the box, and requires that the box is not
// loaded yet, so the checks that follow see the box init created.
void AboutBoxTest::init() {
    program_ = std::make_unique<RunningProgram>();
    QVERIFY(QTest::qWaitForWindowExposed(&program_->Calculator()));
    QVERIFY(!Box());
    OpenAbout();
    QVERIFY(Box());
    QVERIFY(QTest::qWaitForWindowExposed(Box()));
    // Without this, key clicks and focus checks would follow whichever window the platform made
    // active.
    QApplication::setActiveWindow(Box());
}

void AboutBoxTest::cleanup() {
    // Destroying the program closes its windows, so CountWindows in the next test counts only that
    // test's windows.
    program_.reset();
}

void AboutBoxTest::opensCentredWithTheFocusOnClose() {
    QCOMPARE(Box()->objectName(), QStringLiteral("Form2"));
    QCOMPARE(Box()->windowTitle(), QStringLiteral("Halvorne, LLC"));
    // 297 x 295 px from the twips 4455 x 4425.
    QCOMPARE(Box()->size(), QSize(4455 / 15, 4425 / 15));
    QVERIFY(!Box()->parentWidget());
    QVERIFY(!(Box()->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(Box()->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(IsCentredOnScreen(*Box()));
    // QTRY polls, because the focus can settle after the window is first exposed.
    QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>("Command1"));

    // Close is the only control that takes the focus: Tab leaves it there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find<QWidget>("Command1"));
}

void AboutBoxTest::controlsAreLaidOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // Labels 6 to 8 have an empty row text, so for them the test only checks that some text is
    // set.
    QTest::addColumn<QString>("text");  // empty: the maker's own text, only checked to be set
    QTest::addColumn<double>("points"); // 0: the default font
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("alignment");

    // Kept as int because QTest's data table needs one fixed column type. The Command1 row gives
    // 0, which is never compared because the button branch skips alignment.
    const int left = Qt::AlignLeft;
    const int centre = Qt::AlignHCenter;
    QTest::newRow("Label1") << "Label1" << QRect(120, 240, 3495, 375)
                            << "Application Title: Skarvel Calculator." << 0.0 << false << left;
    // "Version number: 1.0" at version 1.0: the version is the project's.
    QTest::newRow("Label2") << "Label2" << QRect(120, 720, 3735, 255)
                            << QStringLiteral("Version number: %1").arg(build_info::Version) << 0.0
                            << false << left;
    QTest::newRow("Label3") << "Label3" << QRect(120, 1080, 4215, 615)
                            << "App. Decription: This program is used to check the defection "
                               "(back lash) in an Harmonic and Rotory Vector drives."
                            << 0.0 << false << left;
    QTest::newRow("Label5") << "Label5" << QRect(1200, 1800, 2055, 255) << "Halvorne LLC" << 8.25
                            << true << left;
    QTest::newRow("Label6") << "Label6" << QRect(960, 2040, 2415, 375) << "" << 8.25 << true
                            << centre;
    QTest::newRow("Label7") << "Label7" << QRect(840, 2280, 2655, 255) << "" << 8.25 << true
                            << centre;
    QTest::newRow("Label8") << "Label8" << QRect(1200, 2520, 2055, 255) << "" << 8.25 << true
                            << left;
    QTest::newRow("Label9") << "Label9" << QRect(120, 3240, 4215, 975) << "" << 0.0 << false
                            << left;
    QTest::newRow("Command1") << "Command1" << QRect(1560, 3960, 1095, 375) << "&Close" << 0.0
                              << false << 0;
}

void AboutBoxTest::controlsAreLaidOut() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, alignment);

    auto* control = Find<QWidget>(name);
    QCOMPARE(control->geometry(), PixelsOfTwips(twips));
    // A points value of 0 stands for the application font, so those controls must not set a size
    // of their own.
    QCOMPARE(control->font().pointSizeF(), points > 0 ? points : QApplication::font().pointSizeF());
    QCOMPARE(control->font().bold(), bold);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (!text.isEmpty())
            QCOMPARE(label->text(), text);
        else
            QVERIFY(!label->text().isEmpty());
        // Only the horizontal bits are compared, so any vertical alignment flag the label also
        // carries does not matter.
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
        QVERIFY(label->autoFillBackground()); // opaque
        QVERIFY(label->focusPolicy() == Qt::NoFocus);
        // Every line of the text fits the box.
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->width(), 10000), int(label->alignment()) | Qt::TextWordWrap,
            label->text());
        // Allows 2 px in height and 1 px in width before a label counts as clipping its own text.
        QVERIFY2(needed.height() <= label->height() + 2 && needed.width() <= label->width() + 1,
                 qPrintable(QStringLiteral("%1 needs %2 x %3 px")
                                .arg(name)
                                .arg(needed.width())
                                .arg(needed.height())));
    } else {
        // The only row that is not a label is Command1, so this cast expects a push button.
        auto* button = qobject_cast<QPushButton*>(control);
        QCOMPARE(button->text(), text);
        // With no default button, Enter presses Close only while it has the focus.
        QVERIFY(!button->isDefault());
    }
}

// The two lines are 1 px high, dark above light, each starting left of x = 0 and ending at or
// beyond the right edge, so no gap shows at either side.
void AboutBoxTest::separatorCrossesTheWholeWindow() {
    auto* dark = Find<QWidget>("Line1");
    auto* light = Find<QWidget>("Line2");
    QCOMPARE(dark->height(), 1);
    QCOMPARE(light->height(), 1);
    QCOMPARE(light->y(), dark->y() + 1);
    for (QWidget* line : {dark, light}) {
        QVERIFY(line->x() < 0);
        QVERIFY(line->geometry().right() >= Box()->width() - 1);
    }
    QCOMPARE(dark->backgroundRole(), QPalette::WindowText);
    QCOMPARE(light->backgroundRole(), QPalette::Base);

    // The disclaimer heading sizes itself to one line.
    auto* heading = Find<QLabel>("Label4");
    QCOMPARE(heading->text(), QStringLiteral("Disclamer..."));
    // Becomes (8, 200) in pixels.
    QCOMPARE(heading->pos(), QPoint(120 / 15, 3000 / 15));
    QVERIFY(!heading->wordWrap());
    // Sized to its hint, so the box fits the one line of text exactly.
    QCOMPARE(heading->size(), heading->sizeHint());
    QCOMPARE(heading->font().pointSizeF(), 9.75);
    QVERIFY(heading->font().bold());
}

void AboutBoxTest::labelsStackAndWrapAsDrawn() {
    // Back to front: Line1, Line2, Label1 ... Label9, Command1.
    QStringList order;
    // Non-widget children are skipped. children() keeps creation order, which for sibling widgets
    // is also the stacking order.
    for (QObject* child : Box()->children()) {
        if (child->isWidgetType())
            order << child->objectName();
    }
    QCOMPARE(order, (QStringList{"Line1", "Line2", "Label1", "Label2", "Label3", "Label4", "Label5",
                                 "Label6", "Label7", "Label8", "Label9", "Command1"}));
    QVERIFY(Find<QLabel>("Label3")->wordWrap());
    QVERIFY(Find<QLabel>("Label9")->wordWrap());
    // Only the ending of this label's text is checked.
    QVERIFY(Find<QLabel>("Label8")->text().endsWith(".example"));
}

void AboutBoxTest::disclaimerFitsAboveTheCloseButton() {
    auto* disclaimer = Find<QLabel>("Label9");
    auto* close = Find<QPushButton>("Command1");
    QVERIFY(!disclaimer->text().trimmed().isEmpty());
    QCOMPARE(disclaimer->font(), QApplication::font());

    // The height of the text as the label wraps it at its width, in the font
    // the window really uses. The Close button lies in front of the lower
    // part of the box, so the last line must end above the button.
    const int needed = disclaimer->heightForWidth(disclaimer->width());
    QVERIFY2(
        needed > 0 && needed <= disclaimer->height(),
        qPrintable(QStringLiteral("needs %1 px, has %2").arg(needed).arg(disclaimer->height())));
    QVERIFY2(disclaimer->y() + needed <= close->y(),
             qPrintable(QStringLiteral("ends at %1 px, the Close button begins at %2")
                            .arg(disclaimer->y() + needed)
                            .arg(close->y())));
}

// The box is moved away from where it opened. A second help > about must then bring back the same
// object at that same position, not make a new window.
void AboutBoxTest::openingAgainBringsTheSameWindowWhereItIs() {
    QWidget* const first = Box();
    first->move(first->pos() + QPoint(-40, 25));
    const QPoint placed = first->pos();
    OpenAbout();
    QCOMPARE(Box(), first);
    QCOMPARE(Box()->pos(), placed);
    QCOMPARE(CountWindows("Form2"), 1);
}

void AboutBoxTest::closingDestroysItAndTheNextOpeningIsCentred_data() {
    QTest::addColumn<QString>("how");
    // Whether help > about comes at once, before Qt has deleted the closed box.
    QTest::addColumn<bool>("openedAtOnce");
    QTest::newRow("Close clicked") << "click" << false;
    QTest::newRow("Space") << "space" << false;
    QTest::newRow("Enter") << "enter" << false;
    QTest::newRow("Alt+C") << "alt+c" << false;
    QTest::newRow("title bar") << "title bar" << false;
    QTest::newRow("Close clicked, opened again at once") << "click" << true;
    QTest::newRow("title bar, opened again at once") << "title bar" << true;
}

void AboutBoxTest::closingDestroysItAndTheNextOpeningIsCentred() {
    QFETCH(QString, how);
    QFETCH(bool, openedAtOnce);
    // Moving the box off centre first means the centring check at the end can only pass for a
    // newly placed window.
    Box()->move(Box()->pos() + QPoint(60, 60));
    // QPointer turns null once the object is deleted, which is how the wait below sees the old box
    // go.
    QPointer<QWidget> before = Box();
    auto* close = Find<QPushButton>("Command1");
    // The Space and Enter rows click the key on Close itself, so it must have the focus.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(close));

    // Alt+C reaches Close through its &Close mnemonic, and the last branch closes the window as
    // its title bar would.
    if (how == "click")
        QTest::mouseClick(close, Qt::LeftButton);
    else if (how == "space")
        QTest::keyClick(close, Qt::Key_Space);
    else if (how == "enter")
        QTest::keyClick(close, Qt::Key_Return);
    else if (how == "alt+c")
        QTest::keyClick(Box(), Qt::Key_C, Qt::AltModifier);
    else
        Box()->close();

    // Right after the close, the old object still exists but Loaded() already reports none, so a
    // prompt reopen must create a second window.
    if (openedAtOnce) {
        QVERIFY(before); // not yet deleted
        QVERIFY(!Box());
        OpenAbout();
        QVERIFY(Box() && Box() != before.data());
    }
    // Waits for the event loop to delete the closed box.
    QTRY_VERIFY(!before);
    if (!openedAtOnce) {
        QVERIFY(!Box());
        OpenAbout();
    }
    QVERIFY(QTest::qWaitForWindowExposed(Box()));
    QVERIFY(IsCentredOnScreen(*Box()));
    // Only one Form2 may remain, whether the old box was deleted before or after the reopen.
    QCOMPARE(CountWindows("Form2"), 1);
}

// Escape goes both to the focused Close button and to the window itself.
void AboutBoxTest::escapePressesNothing() {
    QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>("Command1"));
    ButtonPresses presses(*Box());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(Box(), Qt::Key_Escape);
    // An empty result means no button press was recorded once the press delay had passed.
    QCOMPARE(presses.AfterThePressDelay(), QString());
    QVERIFY(Box() && Box()->isVisible());
}

void AboutBoxTest::resizingMovesNothing() {
    // Each direct child's geometry is kept under its object name, so the same child is compared
    // after the resize.
    QMap<QString, QRect> before;
    for (QWidget* child : Box()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        before[child->objectName()] = child->geometry();
    Box()->resize(600, 500);
    // The new size comes from the window system; a layout would then move
    // the controls at once or on the relayout Qt posts.
    QTRY_COMPARE(Box()->size(), QSize(600, 500));
    // Delivers any relayout Qt has posted, so a layout cannot move a control after the check.
    QCoreApplication::sendPostedEvents();
    for (QWidget* child : Box()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QCOMPARE(child->geometry(), before[child->objectName()]);
}

// Millimetres over millimetres: 0.01 / 100 × (180 / 3.14159) × 60 gives 0.3438, shown as 0.34 arc
// min.
void AboutBoxTest::calculatorAndHelpWorkBesideIt() {
    ui::CalculatorWindow& calculator = program_->Calculator();
    calculator.findChild<QRadioButton*>("Option3")->click();
    calculator.findChild<QRadioButton*>("Option6")->click();
    calculator.findChild<QLineEdit*>("Text1")->setText("0.01");
    calculator.findChild<QLineEdit*>("Text2")->setText("100");
    QTest::mouseClick(calculator.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QCOMPARE(calculator.findChild<QLabel*>("Label1")->text(), QStringLiteral("0.34 arc min"));

    calculator.findChild<QAction*>("mnucontents")->trigger();
    // The help window opens beside the About box, and the About box stays visible.
    QVERIFY(program_->Windows().Help().Loaded() &&
            program_->Windows().Help().Loaded()->isVisible());
    QVERIFY(Box()->isVisible());
}

SKARVEL_WINDOW_TEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
