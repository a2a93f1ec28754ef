/*
 * Drives the calculator window of a fresh RunningProgram the way a user does: typing and pasting
 * into the deflection and distance entries, choosing units by click or arrow key, pressing
 * Calculate, Clear and Close, and reading the three result labels. init waits for the window to be
 * exposed and makes it active before any key is sent. cleanup destroys the program, so each test
 * starts with empty entries, no unit chosen and no window left over. The local helpers measure
 * wrapping, drawn ink and long input, so that layout checks use the font and pixels the window
 * really produces rather than sizes worked out by hand.
 */
#include "tests/support/button_presses.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// Rows a text takes in a box `width` wide when it breaks at spaces where it
// can and anywhere inside a word wider than a row.
int RowsNeeded(const QFontMetricsF& metrics, const QString& text, qreal width) {
    // Fills rows greedily. Each word joins the current row while the joined text fits, and
    // otherwise the row is closed. A word wider than the box is cut into pieces of as many leading
    // characters as fit, at least one so the loop always moves on, and each piece counts as a row.
    // With 10 px characters and a width of 30, "ab cdefg" gives the row "ab", the full row "cde"
    // and an open row "fg": 3 rows.
    int rows = 0;
    QString row;
    for (QString word : text.split(QLatin1Char(' '))) {
        const QString joined = row.isEmpty() ? word : row + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(joined) <= width) {
            row = joined;
            continue;
        }
        if (!row.isEmpty())
            ++rows;
        while (metrics.horizontalAdvance(word) > width) {
            qsizetype fits = 1;
            while (fits < word.size() && metrics.horizontalAdvance(word.left(fits + 1)) <= width)
                ++fits;
            ++rows;
            word = word.mid(fits);
        }
        row = word;
    }
    // The last row is still open when the words run out, so it counts unless it is empty. An empty
    // text leaves row empty and gives 0.
    return rows + (row.isEmpty() ? 0 : 1);
}

bool Fits(const QString& text, const QFont& font, const QRect& box) {
    const QFontMetricsF metrics(font);
    // Only height decides: the rows the width forces, times the font's line height, must not
    // exceed the box.
    return RowsNeeded(metrics, text, box.width()) * metrics.height() <= box.height();
}

// The smallest rectangle holding every pixel that differs from the colour of
// the top left corner.
QRect Ink(const QImage& picture) {
    // Converted to RGB32 so that pixel() returns plain colour values whatever format the grab
    // produced. The top left pixel is taken as the background colour.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb ground = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Digits by the thousand, as a user might paste them.
QString Digits(qsizetype count) {
    QString digits;
    digits.reserve(count);
    // Each digit added is the current length mod 10, so the text runs 0123456789 over and over and
    // has exactly count characters.
    while (digits.size() < count)
        digits += QString::number(digits.size() % 10);
    return digits;
}

} // namespace

class CalculatorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAreLaidOut_data();
    void controlsAreLaidOut();
    void windowIsCentredWithItsClientAreaBelowTheMenu();
    void menusCarryTheirCaptions();
    void startsEmptyWithTheFocusInTheDeflectionEntry();
    void tabVisitsEntriesOptionsAndButtonsInOrder();
    void tabStopsOnceInEachGroup_data();
    void tabStopsOnceInEachGroup();
    void arrowKeysChooseTheUnit_data();
    void arrowKeysChooseTheUnit();
    void theKeyboardAloneGivesAResult();

    void calculateShowsTheLines_data();
    void calculateShowsTheLines();
    void optionGroupsAreIndependent();
    void typeMismatchLeavesNoVerdictBehind();
    void errorStaysUntilClear();
    void clearEmptiesEntriesAndLinesAndKeepsUnits();
    void clearForgetsWhatTheEntriesCouldUndo();

    void firstLineIsShownWhole_data();
    void firstLineIsShownWhole();

    void aLongPasteIsKeptWholeAndStaysEditable();
    void aLongTextLeavesTheCaretFlashTimeToTheDesktop();

    void enterAndSpacePressOnlyTheFocusedButton_data();
    void enterAndSpacePressOnlyTheFocusedButton();
    void escapeAndEnterInAnEntryPressNothing();
    void altCMovesTheFocusAndPressesNothing();

    void endingTheProgram_data();
    void endingTheProgram();
    void helpMenuOpensOneOfEachWindow();

private:
    template <class T> T* Find(const char* name) const {
        // Names are given as Latin-1 C strings and found among the calculator window's
        // descendants.
        return FindControl<T>(&program_->Calculator(), QString::fromLatin1(name));
    }
    QString Line(int number) const {
        // Line(1) to Line(3) read Label1 to Label3, the result lines inside Frame5 according to
        // the layout table.
        return Find<QLabel>(QStringLiteral("Label%1").arg(number).toLatin1().constData())->text();
    }
    void Type(const char* entry, const QString& text) const {
        auto* edit = Find<QLineEdit>(entry);
        // Clearing first makes each call replace what an earlier call typed.
        edit->clear();
        for (const QChar c : text) {
            // ASCII goes through key clicks, so the entry gets real key events. Other characters,
            // such as full-width digits, arrive as typed text.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else // QTest has no key code for it: send the character as typed text
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    void ClickOption(const char* name) const {
        QTest::mouseClick(Find<QRadioButton>(name), Qt::LeftButton);
    }
    void ClickButton(const char* name) const {
        QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton);
    }
    void Paste(const char* entry, const QString& text) const {
        // Going through the clipboard and Ctrl+V puts the whole text into the entry as one paste
        // instead of key by key, which matters for very long texts.
        QApplication::clipboard()->setText(text);
        auto* edit = Find<QLineEdit>(entry);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    std::unique_ptr<RunningProgram> program_;
};

void CalculatorWindowTest::init() {
    program_ = std::make_unique<RunningProgram>();
    QVERIFY(QTest::qWaitForWindowExposed(&program_->Calculator()));
    // The window must be active, or key clicks and focus checks would follow another window.
    QApplication::setActiveWindow(&program_->Calculator());
}

void CalculatorWindowTest::cleanup() {
    program_.reset();
}

// Each row gives a control's parent by object name ("client" is the central widget), its place in
// twips, its caption, its font and its text colour.
void CalculatorWindowTest::controlsAreLaidOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points"); // 0: the default font
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour"); // invalid: the default colour

    const QColor standard;
    const auto row = [](const char* name, const char* parent, QRect twips, const char* text,
                        double points, bool bold, QColor colour) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << twips
                            << QString::fromLatin1(text) << points << bold << colour;
    };
    row("Label4", "client", {0, 0, 7695, 615}, "Skarvel Calculator", 18, true, standard);
    row("Frame1", "client", {240, 600, 2655, 1095}, "ENTER DEFLECTION AMOUNT", 0, false, standard);
    row("Text1", "Frame1", {360, 360, 1815, 375}, "", 12, false, standard);
    row("Frame2", "client", {2880, 600, 1935, 1095}, "MEASURMENT TYPE", 0, false, standard);
    row("Option1", "Frame2", {120, 240, 975, 255}, "Inches", 0, false, standard);
    row("Option2", "Frame2", {120, 480, 1215, 255}, "Centimeters", 0, false, standard);
    row("Option3", "Frame2", {120, 720, 1095, 255}, "Millimeters", 0, false, standard);
    row("Frame3", "client", {240, 1920, 2655, 1095}, "ENTER DISTANCE AMOUNT", 0, false, standard);
    row("Text2", "Frame3", {360, 360, 1815, 375}, "", 12, false, standard);
    row("Frame4", "client", {2880, 1920, 1935, 1095}, "MEASURMENT TYPE", 0, false, standard);
    row("Option4", "Frame4", {120, 240, 975, 255}, "Inches", 0, false, standard);
    row("Option5", "Frame4", {120, 480, 1335, 195}, "Centimeters", 0, false, standard);
    row("Option6", "Frame4", {120, 720, 1095, 195}, "Millimeters", 0, false, standard);
    row("Command1", "client", {5400, 720, 1575, 495}, "&Calculate", 0, false, standard);
    row("Command2", "client", {5400, 1560, 1575, 495}, "&Clear", 0, false, standard);
    row("Command3", "client", {5400, 2400, 1575, 495}, "&Close", 0, false, standard);
    row("Frame5", "client", {240, 3120, 6855, 2295}, "", 0, false, standard);
    row("Label5", "Frame5", {2640, 0, 1815, 255}, "CALCULATION RESULT", 0, false, standard);
    // The three result lines start empty and are 18 pt bold, each in a darker blue than the one
    // before.
    row("Label1", "Frame5", {120, 240, 6615, 615}, "", 18, true, QColor(0, 0, 255));
    row("Label2", "Frame5", {120, 960, 6615, 495}, "", 18, true, QColor(0, 0, 192));
    row("Label3", "Frame5", {120, 1440, 6615, 615}, "", 18, true, QColor(0, 0, 128));
}

void CalculatorWindowTest::controlsAreLaidOut() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);

    auto* control = Find<QWidget>(name.toLatin1().constData());
    // Checks the parent before the geometry, because the twips are relative to that parent.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), PixelsOfTwips(twips));
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());

    // The caption is read from whichever kind of control this is. Line edits must start empty.
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(control))
        shown = label->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        shown = frame->title();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        shown = button->text();
    else if (auto* entry = qobject_cast<QLineEdit*>(control))
        shown = entry->text();
    QCOMPARE(shown, text);

    const QFont font = control->font();
    QCOMPARE(font.pointSizeF(), points > 0 ? points : QApplication::font().pointSizeF());
    QCOMPARE(font.bold(), bold);
    // Colour is checked only where the row gives a valid one.
    if (colour.isValid())
        QCOMPARE(control->palette().color(QPalette::WindowText), colour);

    // The caption must fit its box in the font the window really uses.
    if (!shown.isEmpty()) {
        // The ink of the text, without the blank side bearing of its last
        // glyph; one column of anti-aliased edge may touch the border.
        int needed = QFontMetrics(font).tightBoundingRect(QString(shown).remove('&')).right();
        // A radio button draws its round indicator and a gap before its text, so both widths are
        // added to what the text needs. '&' was dropped above because the mnemonic marker takes no
        // width.
        if (qobject_cast<QRadioButton*>(control)) {
            const QStyle* style = control->style();
            needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, control) +
                      style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, control);
        }
        QVERIFY2(needed <= control->width(), qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                                                            .arg(name)
                                                            .arg(needed)
                                                            .arg(control->width())));
    }
}

void CalculatorWindowTest::windowIsCentredWithItsClientAreaBelowTheMenu() {
    ui::CalculatorWindow& window = program_->Calculator();
    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Halvorne, LLC"));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);

    auto* client = window.centralWidget();
    // 491 x 376 px from the twips 7365 x 5640.
    QCOMPARE(client->size(), QSize(7365 / 15, 5640 / 15));
    // The client area starts directly below the menu bar, so the twips measure from the menu's
    // lower edge.
    QCOMPARE(client->y(), window.menuBar()->height());

    QVERIFY(IsCentredOnScreen(window));
}

void CalculatorWindowTest::menusCarryTheirCaptions() {
    const auto* file = Find<QMenu>("mnufile");
    const auto* help = Find<QMenu>("mnuhelp");
    QCOMPARE(file->title(), QStringLiteral("&file"));
    QCOMPARE(help->title(), QStringLiteral("&help"));

    QStringList fileItems;
    for (const QAction* action : file->actions())
        fileItems << action->objectName() + "=" + action->text();
    QCOMPARE(fileItems, QStringList{"mnuexit=&exit"});

    QStringList helpItems;
    for (const QAction* action : help->actions()) {
        // A separator is listed as "-" because it has no text.
        helpItems << action->objectName() + "=" + (action->isSeparator() ? "-" : action->text());
        // No help item may have a shortcut, and each must be a plain enabled item that is not
        // checkable.
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(action->isEnabled() && action->isVisible() && !action->isChecked());
    }
    QCOMPARE(helpItems, (QStringList{"mnucontents=&contents", "mnulinecont=-", "mnuabout=&about"}));
}

void CalculatorWindowTest::startsEmptyWithTheFocusInTheDeflectionEntry() {
    // QTRY because the first focus can arrive after the window is exposed. No unit is chosen and
    // nothing is shown until the user acts.
    QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>("Text1"));
    for (const char* option : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"})
        QVERIFY2(!Find<QRadioButton>(option)->isChecked(), option);
    for (int line = 1; line <= 3; ++line)
        QCOMPARE(Line(line), QString());
    QCOMPARE(Find<QLineEdit>("Text2")->text(), QString());
}

void CalculatorWindowTest::tabVisitsEntriesOptionsAndButtonsInOrder() {
    // With one option chosen in each group, Tab stops on the group's chosen
    // option and the arrow keys move within the group.
    QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>("Text1"));
    // Centimetres for the deflection and millimetres for the distance. The focus then goes back to
    // Text1 as the starting point.
    ClickOption("Option2");
    ClickOption("Option6");
    Find<QWidget>("Text1")->setFocus();

    // Seven Tabs come back to Text1. Each option group appears only once, by its chosen option.
    const QStringList expected = {"Option2",  "Text2",    "Option6", "Command1",
                                  "Command2", "Command3", "Text1"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, expected);
}

void CalculatorWindowTest::tabStopsOnceInEachGroup_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("forwards");  // Tab from Text1
    QTest::addColumn<QStringList>("backwards"); // Shift+Tab from Text1

    // A group without a choice is entered on its first option and left at
    // the next Tab; a group with one, on its choice.
    QTest::newRow("nothing chosen")
        << QStringList{}
        << QStringList{"Option1", "Text2", "Option4", "Command1", "Command2", "Command3", "Text1"}
        << QStringList{"Command3", "Command2", "Command1", "Option4", "Text2", "Option1", "Text1"};
    // Only the deflection group has a choice, so the distance group is entered on its first
    // option, Option4.
    QTest::newRow("millimeters, then nothing")
        << QStringList{"Option3"}
        << QStringList{"Option3", "Text2", "Option4", "Command1", "Command2", "Command3", "Text1"}
        << QStringList{"Command3", "Command2", "Command1", "Option4", "Text2", "Option3", "Text1"};
    QTest::newRow("nothing, then centimeters")
        << QStringList{"Option5"}
        << QStringList{"Option1", "Text2", "Option5", "Command1", "Command2", "Command3", "Text1"}
        << QStringList{"Command3", "Command2", "Command1", "Option5", "Text2", "Option1", "Text1"};
}

void CalculatorWindowTest::tabStopsOnceInEachGroup() {
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, forwards);
    QFETCH(QStringList, backwards);

    for (const QString& option : chosen)
        ClickOption(option.toLatin1().constData());
    // Tab and Shift+Tab each start again from Text1, so one direction cannot leave the focus where
    // the other begins.
    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Tab, forwards}, std::pair{Qt::Key_Backtab, backwards}}) {
        Find<QWidget>("Text1")->setFocus();
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }
}

void CalculatorWindowTest::arrowKeysChooseTheUnit_data() {
    QTest::addColumn<QStringList>("clicked");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("angle"); // of 0.01 deflection over 100 distance

    // (deflection mm / distance mm) * (180 / 3.14159) * 60, to hundredths.
    const QString inchesOverMm = "8.73 arc min";
    const QString cmOverMm = "3.44 arc min";
    const QString mmOverMm = "0.34 arc min";
    const QString mmOverCm = "0.03 arc min";
    const QList<int> down{Qt::Key_Down};
    // Option6 fixes the distance as millimetres in every row except the last, so only the
    // deflection unit changes the angle.
    QTest::newRow("Down from inches, none chosen")
        << QStringList{"Option6"} << "Option1" << down << "Option2" << cmOverMm;
    QTest::newRow("Down twice") << QStringList{"Option6"} << "Option1"
                                << QList<int>{Qt::Key_Down, Qt::Key_Down} << "Option3" << mmOverMm;
    QTest::newRow("Right") << QStringList{"Option6"} << "Option1" << QList<int>{Qt::Key_Right}
                           << "Option2" << cmOverMm;
    QTest::newRow("Up from millimeters") << QStringList{"Option6", "Option3"} << "Option3"
                                         << QList<int>{Qt::Key_Up} << "Option2" << cmOverMm;
    QTest::newRow("Left twice from millimeters")
        << QStringList{"Option6", "Option3"} << "Option3" << QList<int>{Qt::Key_Left, Qt::Key_Left}
        << "Option1" << inchesOverMm;
    // Down on the last option does not wrap round to the first.
    QTest::newRow("Down on the last stays")
        << QStringList{"Option6", "Option3"} << "Option3" << down << "Option3" << mmOverMm;
    QTest::newRow("Space chooses the focused option")
        << QStringList{"Option6"} << "Option1" << QList<int>{Qt::Key_Space} << "Option1"
        << inchesOverMm;
    // Here the keys move within the distance group, while the deflection stays millimetres.
    QTest::newRow("the distance group")
        << QStringList{"Option3"} << "Option4" << down << "Option5" << mmOverCm;
}

void CalculatorWindowTest::arrowKeysChooseTheUnit() {
    QFETCH(QStringList, clicked);
    QFETCH(QString, focused);
    QFETCH(QList<int>, keys);
    QFETCH(QString, chosen);
    QFETCH(QString, angle);

    Type("Text1", "0.01");
    Type("Text2", "100");
    for (const QString& option : clicked)
        ClickOption(option.toLatin1().constData());
    // The focus is given to the option without clicking it, so an option can have the focus while
    // nothing in its group is checked.
    Find<QWidget>(focused.toLatin1().constData())->setFocus(Qt::TabFocusReason);
    for (const int key : keys)
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));

    // The focus and the choice go together, and the group holds one choice.
    QCOMPARE(QApplication::focusWidget()->objectName(), chosen);
    // The other options are found as children of the same frame, which is the group the checked
    // option belongs to.
    auto* option = Find<QRadioButton>(chosen.toLatin1().constData());
    QVERIFY(option->isChecked());
    for (QRadioButton* other : option->parentWidget()->findChildren<QRadioButton*>()) {
        if (other != option)
            QVERIFY2(!other->isChecked(), qPrintable(other->objectName()));
    }
    // The calculation was told the unit.
    ClickButton("Command1");
    QCOMPARE(Line(1), angle);
}

void CalculatorWindowTest::theKeyboardAloneGivesAResult() {
    QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>("Text1"));
    QTest::keyClicks(QApplication::focusWidget(), "0.01");

    // Tab, Down, Tab, 100, Tab, Down, then Tab to Calculate and Space.
    QStringList path;
    // Records the focused control after each key, with "*" added when it is a checked option.
    // "Option1" is therefore focused but not chosen, and "Option2*" is chosen after Down.
    const auto press = [&path](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        auto* option = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        path << QApplication::focusWidget()->objectName() +
                    (option && option->isChecked() ? "*" : "");
    };
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "100");
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    // Space presses Calculate and leaves the focus on it, which is why Command1 appears twice.
    press(Qt::Key_Space);
    QCOMPARE(path, (QStringList{"Option1", "Option2*", "Text2", "Option4", "Option5*", "Command1",
                                "Command1"}));
    // Centimeters over centimeters: 0.1 mm over 1000 mm.
    QCOMPARE((QStringList{Line(1), Line(2), Line(3)}),
             (QStringList{"0.34 arc min", "The Drive is Good", ""}));
}

void CalculatorWindowTest::calculateShowsTheLines_data() {
    QTest::addColumn<QString>("deflection");
    QTest::addColumn<QString>("deflectionUnit");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<QStringList>("lines");

    // 0.01 mm over 100 mm gives 0.34 arc min.
    QTest::newRow("good") << "0.01"
                          << "Option3"
                          << "100"
                          << "Option6" << QStringList{"0.34 arc min", "The Drive is Good", ""};
    // 0.004 in is 0.1016 mm and 10 cm is 100 mm, so 0.1016 / 100 × 3437.75 gives 3.49.
    QTest::newRow("replace, inches and centimetres")
        << "0.004"
        << "Option1"
        << "10"
        << "Option5" << QStringList{"3.49 arc min", "The Drive Needs Replaced", ""};
    // With every field empty, the distance error is the one expected.
    QTest::newRow("everything empty reports the distance")
        << ""
        << ""
        << ""
        << "" << QStringList{"ERROR 18", "NO DISTANCE VALUE GIVEN", "CLICK CLEAR TO CONTINUE"};
    QTest::newRow("no deflection")
        << ""
        << "Option3"
        << "100"
        << "Option6"
        << QStringList{"ERROR 17", "NO DEFECTION VALUE GIVEN", "CLICK CLEAR TO CONTINUE"};
    QTest::newRow("no units") << "0.01"
                              << ""
                              << "100"
                              << ""
                              << QStringList{"ERROR 19", "NO DEFECTION MEASURMENT TYPE",
                                             "CLICK CLEAR TO CONTINUE"};
    QTest::newRow("no distance unit")
        << "0.01"
        << "Option2"
        << "100"
        << "" << QStringList{"ERROR 20", "NO DISTANCE MEASURMENT TYPE", "CLICK CLEAR TO CONTINUE"};
    // Division by zero fills only the first line and leaves the other two blank.
    QTest::newRow("zero distance") << "0.01"
                                   << "Option3"
                                   << "0"
                                   << "Option6" << QStringList{"Division by zero", "", ""};
    // Full-width digits and the micro sign reach the entry through Type's typed-text branch.
    QTest::newRow("non-ASCII text") << "0.01"
                                    << "Option3" << QString::fromUtf8("１００ µm") << "Option6"
                                    << QStringList{"Type mismatch", "", ""};
}

void CalculatorWindowTest::calculateShowsTheLines() {
    QFETCH(QString, deflection);
    QFETCH(QString, deflectionUnit);
    QFETCH(QString, distance);
    QFETCH(QString, distanceUnit);
    QFETCH(QStringList, lines);

    Type("Text1", deflection);
    // A unit is clicked only where the row names one, so an empty unit leaves that group without a
    // choice.
    if (!deflectionUnit.isEmpty())
        ClickOption(deflectionUnit.toLatin1().constData());
    Type("Text2", distance);
    if (!distanceUnit.isEmpty())
        ClickOption(distanceUnit.toLatin1().constData());
    ClickButton("Command1");

    QCOMPARE((QStringList{Line(1), Line(2), Line(3)}), lines);
}

void CalculatorWindowTest::optionGroupsAreIndependent() {
    ClickOption("Option3");
    QVERIFY(Find<QRadioButton>("Option3")->isChecked());
    for (const char* option : {"Option4", "Option5", "Option6"})
        QVERIFY2(!Find<QRadioButton>(option)->isChecked(), option);

    // Clicking in the distance group leaves the deflection choice alone, while Option1 replaces
    // Option3 within its own group.
    ClickOption("Option4");
    ClickOption("Option1");
    QVERIFY(Find<QRadioButton>("Option1")->isChecked());
    QVERIFY(!Find<QRadioButton>("Option3")->isChecked());
    QVERIFY(Find<QRadioButton>("Option4")->isChecked());

    // The choices reached the calculation: inches over inches.
    Type("Text1", "0.0001");
    Type("Text2", "1");
    ClickButton("Command1");
    // Inches over inches: 0.0001 / 1 × 3437.75 gives 0.34.
    QCOMPARE(Line(1), QStringLiteral("0.34 arc min"));

    // Choosing by keyboard counts too.
    Find<QRadioButton>("Option4")->setFocus();
    // Down from Option4 checks Option5, centimetres. 0.00254 mm over 10 mm then gives 0.87.
    QTest::keyClick(Find<QRadioButton>("Option4"), Qt::Key_Down);
    QVERIFY(Find<QRadioButton>("Option5")->isChecked());
    ClickButton("Command1");
    QCOMPARE(Line(1), QStringLiteral("0.87 arc min")); // 0.0001 in over 1 cm
}

void CalculatorWindowTest::typeMismatchLeavesNoVerdictBehind() {
    ClickOption("Option3");
    ClickOption("Option6");
    Type("Text1", "0.01");
    Type("Text2", "100");
    ClickButton("Command1");
    // A good result comes first, so the test can show that its verdict line does not survive a
    // later bad entry.
    Type("Text1", "abc");
    ClickButton("Command1");
    // The verdict of the earlier result does not stay beside the message.
    QCOMPARE((QStringList{Line(1), Line(2), Line(3)}), (QStringList{"Type mismatch", "", ""}));

    // Nothing is left pending: good numbers calculate again at once.
    Type("Text1", "0.1");
    ClickButton("Command1");
    // 0.1 mm over 100 mm gives 3.44 arc min and the replace verdict, showing that nothing was left
    // pending from the mismatch.
    QCOMPARE((QStringList{Line(1), Line(2), Line(3)}),
             (QStringList{"3.44 arc min", "The Drive Needs Replaced", ""}));
}

void CalculatorWindowTest::errorStaysUntilClear() {
    Type("Text1", "0.01");
    Type("Text2", "100");
    ClickButton("Command1");
    // No unit was chosen, so Calculate reports ERROR 19.
    QCOMPARE(Line(1), QStringLiteral("ERROR 19"));

    ClickOption("Option3");
    ClickOption("Option6");
    ClickButton("Command1");
    // Choosing the units afterwards does not clear the error: Calculate keeps showing it.
    QCOMPARE(Line(1), QStringLiteral("ERROR 19"));
    QCOMPARE(Line(3), QStringLiteral("CLICK CLEAR TO CONTINUE"));

    // Only Clear ends the error. The entries are typed again because Clear empties them.
    ClickButton("Command2");
    Type("Text1", "0.01");
    Type("Text2", "100");
    ClickButton("Command1");
    QCOMPARE((QStringList{Line(1), Line(2), Line(3)}),
             (QStringList{"0.34 arc min", "The Drive is Good", ""}));
}

void CalculatorWindowTest::clearEmptiesEntriesAndLinesAndKeepsUnits() {
    ClickOption("Option3");
    ClickOption("Option6");
    Type("Text1", "0.01");
    Type("Text2", "100");
    ClickButton("Command1");
    QCOMPARE(Line(1), QStringLiteral("0.34 arc min"));

    ClickButton("Command2");
    QCOMPARE(Find<QLineEdit>("Text1")->text(), QString());
    QCOMPARE(Find<QLineEdit>("Text2")->text(), QString());
    QCOMPARE((QStringList{Line(1), Line(2), Line(3)}), (QStringList{"", "", ""}));
    // Clear keeps both unit choices, so the next Calculate uses them without clicking again: 0.1
    // mm over 100 mm gives 3.44.
    QVERIFY(Find<QRadioButton>("Option3")->isChecked());
    QVERIFY(Find<QRadioButton>("Option6")->isChecked());

    Type("Text1", "0.1");
    Type("Text2", "100");
    ClickButton("Command1");
    QCOMPARE(Line(1), QStringLiteral("3.44 arc min"));
}

void CalculatorWindowTest::clearForgetsWhatTheEntriesCouldUndo() {
    ClickOption("Option3");
    ClickOption("Option6");
    Type("Text1", "0.01");
    // Text2 is pasted rather than typed, so the check also covers undo history left by a paste.
    Paste("Text2", QStringLiteral("100"));
    ClickButton("Command1");
    ClickButton("Command2");

    for (const char* name : {"Text1", "Text2"}) {
        auto* entry = Find<QLineEdit>(name);
        // No undo may be available after Clear, and Ctrl+Z must leave each entry empty instead of
        // bringing back the numbers.
        QVERIFY2(!entry->isUndoAvailable(), name);
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(entry->text(), QString());
    }
}

void CalculatorWindowTest::firstLineIsShownWhole_data() {
    QTest::addColumn<QString>("deflection"); // millimetres over the distance in millimetres
    QTest::addColumn<QString>("distance");
    // An empty firstLine means only the text's ending is checked below.
    QTest::addColumn<QString>("firstLine"); // empty: a number of arc minutes too long to spell here
    QTest::addColumn<bool>("usual");        // a line that keeps its 18 point bold

    QTest::newRow("a good drive") << "0.01"
                                  << "100"
                                  << "0.34 arc min" << true;
    QTest::newRow("a drive to replace") << "0.1"
                                        << "100"
                                        << "3.44 arc min" << true;
    // 30 mm over 1 mm gives about 103132 arc min, which still fits at 18 pt.
    QTest::newRow("a hundred thousand") << "30"
                                        << "1"
                                        << "103132.49 arc min" << true;
    QTest::newRow("an error") << ""
                              << "100"
                              << "ERROR 17" << true;
    QTest::newRow("type mismatch") << "x"
                                   << "100"
                                   << "Type mismatch" << true;
    QTest::newRow("division by zero") << "0.01"
                                      << "0"
                                      << "Division by zero" << true;
    QTest::newRow("overflow") << "1e306"
                              << "1"
                              << "Overflow" << true;
    // A first line of 23 digits is the largest case here that keeps 18 pt.
    QTest::newRow("10^22 arc min still fits") << "3e18"
                                              << "1"
                                              << "10313249023583600000000 arc min" << true;
    // From here on the text is too wide at 18 pt, so the line must shrink its font.
    QTest::newRow("10^26 arc min") << "1e23"
                                   << "1"
                                   << "" << false;
    QTest::newRow("10^33 arc min") << "1e30"
                                   << "1"
                                   << "" << false;
    QTest::newRow("10^303 arc min, tiny distance") << "1"
                                                   << "1e-300"
                                                   << "" << false;
    QTest::newRow("the largest, 307 digits") << "5.2e302"
                                             << "1"
                                             << "" << false;
    QTest::newRow("the largest below zero") << "-5.2e302"
                                            << "1"
                                            << "" << false;
}

void CalculatorWindowTest::firstLineIsShownWhole() {
    QFETCH(QString, deflection);
    QFETCH(QString, distance);
    QFETCH(QString, firstLine);
    QFETCH(bool, usual);

    // Millimetres over millimetres, so deflection / distance × 3437.75 is the angle.
    ClickOption("Option3");
    ClickOption("Option6");
    Type("Text1", deflection);
    Type("Text2", distance);
    ClickButton("Command1");

    auto* line = Find<QLabel>("Label1");
    const QString shown = line->text();
    if (!firstLine.isEmpty())
        QCOMPARE(shown, firstLine);
    else
        QVERIFY2(shown.endsWith(QStringLiteral("0 arc min")), qPrintable(shown));

    const QFont font = line->font();
    QVERIFY(font.bold());
    // contentsRect leaves out any frame and margin, the space the text really has.
    const QRect box = line->contentsRect();
    QVERIFY2(Fits(shown, font, box), qPrintable(QStringLiteral("%1 pt").arg(font.pointSizeF())));
    // Shrunk rows must not fit at 18 pt, and must also not fit 1 pt above the chosen size, so the
    // size shrinks only when it must and stays within 1 pt of the largest that fits.
    if (usual) {
        QCOMPARE(font.pointSizeF(), 18.0);
    } else {
        // Made smaller only because it must be, and not much smaller than it must.
        QFont design = font;
        design.setPointSizeF(18);
        QVERIFY(!Fits(shown, design, box));
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() + 1);
        QVERIFY2(!Fits(shown, larger, box), qPrintable(QString::number(font.pointSizeF())));
    }
    // The second line keeps its size whatever the first needs.
    QCOMPARE(Find<QLabel>("Label2")->font().pointSizeF(), 18.0);

    // What the line draws stays inside it: nothing reaches its sides or its foot.
    const QImage drawn = line->grab().toImage();
    // Drawn ink, as opposed to the size the layout works out, is what catches glyphs that spill
    // past the label.
    const QRect ink = Ink(drawn);
    QVERIFY(!ink.isEmpty());
    // The left and right columns and the bottom row must stay background, so no glyph reaches an
    // edge. The top is not checked.
    QVERIFY2(ink.left() > 0 && ink.right() < drawn.width() - 1 && ink.bottom() < drawn.height() - 1,
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 in %5x%6")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(drawn.width())
                            .arg(drawn.height())));

    // Back to a usual result, back to the usual size.
    ClickButton("Command2");
    Type("Text1", "0.01");
    Type("Text2", "100");
    ClickButton("Command1");
    QCOMPARE(Line(1), QStringLiteral("0.34 arc min"));
    // After Clear and a usual result, the first line is back at 18 pt.
    QCOMPARE(line->font().pointSizeF(), 18.0);
}

void CalculatorWindowTest::aLongPasteIsKeptWholeAndStaysEditable() {
    // 200000 digits is more than QLineEdit's default maximum length of 32767 characters, so the
    // entry must accept longer text than that default.
    const QString digits = Digits(200'000);
    Paste("Text1", digits);
    auto* entry = Find<QLineEdit>("Text1");
    QCOMPARE(entry->text(), digits);

    // Keys edit the whole text at either end.
    QTest::keyClick(entry, Qt::Key_End);
    QTest::keyClick(entry, Qt::Key_5);
    QTest::keyClick(entry, Qt::Key_Home);
    QTest::keyClick(entry, Qt::Key_Period);
    // The text becomes "." + digits + "5", which shows that End and Home reach the true ends of
    // the text.
    QCOMPARE(entry->text(), QLatin1Char('.') + digits + QLatin1Char('5'));

    // A click lands among the characters on show: near the start after Home,
    // near the end after End.
    const QPoint left(entry->contentsRect().left() + 20, entry->height() / 2);
    const QPoint right(entry->contentsRect().right() - 20, entry->height() / 2);
    QTest::keyClick(entry, Qt::Key_Home);
    QTest::mouseClick(entry, Qt::LeftButton, {}, left);
    // After Home the view shows the start, so a click near the left lands within the first 10
    // characters.
    QVERIFY2(entry->cursorPosition() > 0 && entry->cursorPosition() < 10,
             qPrintable(QString::number(entry->cursorPosition())));
    QTest::keyClick(entry, Qt::Key_End);
    QTest::mouseClick(entry, Qt::LeftButton, {}, right);
    const int fromEnd = static_cast<int>(entry->text().size()) - entry->cursorPosition();
    QVERIFY2(fromEnd > 0 && fromEnd < 10, qPrintable(QString::number(fromEnd)));
    // The view still shows the end, so the left point lies only a few characters before the caret.
    // A shift-click there selects between 2 and 29 characters.
    QTest::mouseClick(entry, Qt::LeftButton, Qt::ShiftModifier, left);
    QVERIFY(entry->hasSelectedText());
    QVERIFY(entry->selectedText().size() > 1 && entry->selectedText().size() < 30);

    // The calculation gets every character: the point in front makes it
    // 0.0123... millimetres, and a letter at the far end makes it no number.
    ClickOption("Option3");
    ClickOption("Option6");
    Type("Text2", "1");
    ClickButton("Command1");
    // The deflection is 0.0123456789... mm over 1 mm, and 0.012345679 × 3437.75 gives 42.44.
    QCOMPARE(Line(1), QStringLiteral("42.44 arc min"));
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_End);
    // One letter at the far end turns the whole entry into no number, which shows that the
    // calculation reads all of it.
    QTest::keyClick(entry, Qt::Key_X);
    ClickButton("Command1");
    QCOMPARE(Line(1), QStringLiteral("Type mismatch"));
}

// The caret of a long text is the entry's own business: the flash time is the
// desktop's, for every control of the program, whichever has the focus.
void CalculatorWindowTest::aLongTextLeavesTheCaretFlashTimeToTheDesktop() {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    // A positive flash time makes the comparisons below meaningful, because a time of 0 would mean
    // the caret does not flash.
    QVERIFY(flashTime > 0);

    Paste("Text1", Digits(50'000));
    QVERIFY(Find<QLineEdit>("Text1")->hasFocus());
    QCOMPARE(hints->cursorFlashTime(), flashTime);
    ClickButton("Command1");
    Find<QLineEdit>("Text1")->setFocus();
    QCOMPARE(hints->cursorFlashTime(), flashTime);
    ClickButton("Command2");
    Find<QLineEdit>("Text1")->setFocus();
    QCOMPARE(hints->cursorFlashTime(), flashTime);
}

void CalculatorWindowTest::enterAndSpacePressOnlyTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void CalculatorWindowTest::enterAndSpacePressOnlyTheFocusedButton() {
    QFETCH(int, key);
    // With both entries empty, Calculate shows ERROR 18.
    auto* calculate = Find<QPushButton>("Command1");
    calculate->setFocus();
    ButtonPresses pressedByCalculate(program_->Calculator());
    QTest::keyClick(calculate, Qt::Key(key));
    QTRY_COMPARE(Line(1), QStringLiteral("ERROR 18"));
    // Only Command1 is recorded, so the key pressed the focused button and no default button as
    // well.
    QCOMPARE(pressedByCalculate.AfterThePressDelay(), QStringLiteral("Command1"));

    auto* clear = Find<QPushButton>("Command2");
    clear->setFocus();
    ButtonPresses pressedByClear(program_->Calculator());
    QTest::keyClick(clear, Qt::Key(key));
    QTRY_COMPARE(Line(1), QString());
    QCOMPARE(pressedByClear.AfterThePressDelay(), QStringLiteral("Command2"));
    QCOMPARE(Line(1), QString());
    // Clear must not end the program. Only Close, pressed next, may.
    QCOMPARE(program_->ProgramEnds(), 0);

    auto* close = Find<QPushButton>("Command3");
    close->setFocus();
    QTest::keyClick(close, Qt::Key(key));
    QTRY_COMPARE(program_->ProgramEnds(), 1);
}

void CalculatorWindowTest::escapeAndEnterInAnEntryPressNothing() {
    QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>("Text1"));
    ButtonPresses presses(program_->Calculator());
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // Each key goes both to the entry and to the window, so neither route may press a button.
        QTest::keyClick(Find<QWidget>("Text1"), key);
        QTest::keyClick(&program_->Calculator(), key);
    }
    QCOMPARE(presses.AfterThePressDelay(), QString());
    QCOMPARE(Line(1), QString());
    QCOMPARE(program_->ProgramEnds(), 0);
    QVERIFY(program_->Calculator().isVisible());
}

void CalculatorWindowTest::altCMovesTheFocusAndPressesNothing() {
    QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>("Text1"));
    ButtonPresses presses(program_->Calculator());
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        // &Calculate, &Clear and &Close share the Alt+C mnemonic. Qt then moves the focus from one
        // to the next without pressing any of them, and the fourth press wraps back to Command1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited.mid(0, 3), (QStringList{"Command1", "Command2", "Command3"}));
    QCOMPARE(visited[3], QStringLiteral("Command1"));
    QCOMPARE(presses.AfterThePressDelay(), QString());
    QCOMPARE(Line(1), QString());
    QCOMPARE(program_->ProgramEnds(), 0);
}

void CalculatorWindowTest::endingTheProgram_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Close button") << "Command3";
    QTest::newRow("file > exit") << "mnuexit";
    QTest::newRow("title bar") << "title bar";
}

void CalculatorWindowTest::endingTheProgram() {
    QFETCH(QString, how);
    // With the help window hidden and the About box shown, one request ends it all.
    program_->Windows().Help().Show();
    program_->Windows().Help().Loaded()->hide();
    program_->Windows().About().Show();

    if (how == "Command3")
        ClickButton("Command3");
    else if (how == "mnuexit")
        Find<QAction>("mnuexit")->trigger();
    else
        program_->Calculator().close();
    // Exactly one end is counted, however many other windows are loaded or shown.
    QCOMPARE(program_->ProgramEnds(), 1);
}

void CalculatorWindowTest::helpMenuOpensOneOfEachWindow() {
    // Each action is triggered twice. A second trigger must reuse the window and not open another.
    Find<QAction>("mnucontents")->trigger();
    Find<QAction>("mnucontents")->trigger();
    Find<QAction>("mnuabout")->trigger();
    Find<QAction>("mnuabout")->trigger();

    QCOMPARE(CountWindows("Form3"), 1);
    QCOMPARE(CountWindows("Form2"), 1);
    QVERIFY(program_->Windows().Help().Loaded()->isVisible());
    QVERIFY(program_->Windows().About().Loaded()->isVisible());
    // Neither window has an owner: the calculator stays usable beside them.
    QVERIFY(!program_->Windows().Help().Loaded()->parentWidget());
    QVERIFY(!program_->Windows().About().Loaded()->parentWidget());
    ClickButton("Command1");
    // The calculator still answers while both windows are open: empty entries give ERROR 18.
    QCOMPARE(Line(1), QStringLiteral("ERROR 18"));
}

SKARVEL_WINDOW_TEST_MAIN(CalculatorWindowTest)
#include "calculator_window_test.moc"
