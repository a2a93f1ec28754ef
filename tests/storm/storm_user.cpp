/*
 * Drives the windows through real mouse, keyboard, clipboard and input-method events, and records
 * in ExpectedState what each action must leave behind. Act picks an area by weight, and each area
 * then picks its own action by weight. Every action counts itself for Summary and returns a
 * description that the test prints in its history. After each action, FollowOptions and
 * FollowTopic copy the unit options and topic selection the windows actually took into the model,
 * because keyboard moves among them are not predicted. Faults seen during an action go through
 * Fail, which keeps only the first.
 */
#include "tests/storm/storm_user.h"

#include "platform/printer.h"
#include "tests/storm/chosen_printer.h"
#include "tests/storm/expected_state.h"
#include "tests/storm/message_box_answerer.h"
#include "tests/storm/storm_random.h"
#include "tests/support/fake_printer.h"
#include "tests/support/find_control.h"
#include "tests/support/help_pages.h"
#include "ui/program_windows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

namespace {

// Dereferences at once, so the control must exist in that window.
template <class Control> Control& Get(const QWidget& window, const QString& name) {
    return *FindControl<Control>(&window, name);
}

// What the window manager sends when the user clicks a title bar's close box.
void CloseFromTitleBar(QWidget& window) {
    QCloseEvent close;
    QApplication::sendEvent(window.windowHandle(), &close);
}

// A click brings a window to the front and gives it the keyboard.
void Activate(QWidget& window) {
    if (QApplication::activeWindow() == &window)
        return;
    window.activateWindow();
    // A window that cannot be activated is still driven: the checks tell.
    static_cast<void>(QTest::qWaitForWindowActive(&window, 200));
}

// The centre of the round indicator, as the button's own style lays it out, in the button's
// coordinates.
QPoint IndicatorCentre(const QRadioButton& option) {
    QStyleOptionButton style;
    style.initFrom(&option);
    return option.style()
        ->subElementRect(QStyle::SE_RadioButtonIndicator, &style, &option)
        .center();
}

// One key event per character, as a keyboard sends them: printable ASCII with
// its key code, anything else as text alone, a character outside the basic
// plane as one event with both of its halves.
void TypeKeys(QWidget& widget, const QString& text) {
    // For "a😀", 'a' is sent as a key click with its key code, and the emoji is sent as one event
    // carrying both surrogates. A high surrogate with no low surrogate after it is sent alone.
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char16_t unit = text[i].unicode();
        if (!pair && unit >= u' ' && unit <= u'~')
            QTest::keyClick(&widget, static_cast<char>(unit));
        else
            QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, text.mid(i, length),
                                Qt::NoModifier);
        i += length;
    }
}

QString Shorten(const QString& text) {
    constexpr qsizetype Shown = 24;
    QString shown = text.size() > Shown ? text.left(Shown) + QStringLiteral("...") : text;
    return QStringLiteral("\"%1\" (%2)").arg(shown).arg(text.size());
}

// Picks an action by weight: the index of the weight that the draw falls in.
template <std::size_t N> int Pick(StormRandom& random, const int (&weights)[N]) {
    // With weights {66, 24, 10}, the total is 100. A draw of 70 is not below 66, which leaves 4,
    // and 4 is below 24, so the result is index 1.
    int total = 0;
    for (const int weight : weights)
        total += weight;
    int draw = random.Below(total);
    for (std::size_t i = 0; i < N; ++i) {
        if (draw < weights[i])
            return static_cast<int>(i);
        draw -= weights[i];
    }
    return static_cast<int>(N) - 1;
}

} // namespace

StormUser::StormUser(ui::ProgramWindows& windows, ChosenPrinter& printer,
                     platform::Printer& realPrinter, ExpectedState& expected, StormRandom& random,
                     MessageBoxAnswerer& answerer)
    : windows_(windows)
    , printer_(printer)
    , realPrinter_(realPrinter)
    , expected_(expected)
    , random_(random)
    , answerer_(answerer) {}

// Areas are chosen 66 : 24 : 10. The follow-ups run after every action, because any area can
// change option or topic focus.
QString StormUser::Act() {
    static constexpr int weights[] = {66, 24, 10};
    QString action;
    switch (Pick(random_, weights)) {
    case 0:
        action = CalculatorAction();
        break;
    case 1:
        action = HelpAction();
        break;
    default:
        action = AboutAction();
        break;
    }
    FollowOptions();
    FollowTopic();
    return action;
}

QString StormUser::Summary() const {
    QStringList parts;
    for (const auto& [kind, count] : counts_)
        parts << QStringLiteral("%1 %2").arg(count).arg(kind);
    return parts.join(QStringLiteral(", "));
}

// A later fault never overwrites the first one, and an empty fault leaves things as they are.
void StormUser::Fail(const QString& fault) {
    if (fault_.isEmpty())
        fault_ = fault;
}

// ---- calculator window ----

QString StormUser::CalculatorAction() {
    // The calculator is activated first, so keys reach it rather than a help window or About box
    // in front.
    Activate(windows_.Calculator());
    static constexpr int weights[] = {30, 18, 6, 22, 8, 2, 4};
    switch (Pick(random_, weights)) {
    case 0:
        return TypeIntoEntry();
    case 1:
        return ClickOption();
    case 2:
        return OptionByKeyboard();
    case 3:
        return Calculate();
    case 4:
        return Clear();
    case 5:
        return EndProgram();
    default:
        return MoveFocus();
    }
}

void StormUser::ClickInto(QLineEdit& entry) {
    // The x coordinate runs from 1 to width - 2, and the y coordinate is the middle, so the click
    // lands inside the entry. The keys that follow decide where the text goes.
    const QPoint point(1 + random_.Below(qMax(1, entry.width() - 2)), entry.height() / 2);
    QTest::mouseClick(&entry, Qt::LeftButton, {}, point);
}

QString StormUser::TypeIntoEntry() {
    Count("entry edits");
    const bool deflection = random_.OneIn(2);
    const QString name = deflection ? QStringLiteral("Text1") : QStringLiteral("Text2");
    auto& entry = Get<QLineEdit>(windows_.Calculator(), name);
    QString& expectedText = deflection ? expected_.deflectionText : expected_.distanceText;

    ClickInto(entry);
    // One in ten clears the entry, three in ten replace its text through select-all, and the rest
    // append at the end.
    const int mode = random_.Below(10);
    if (mode == 0) {
        QTest::keyClick(&entry, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&entry, random_.OneIn(2) ? Qt::Key_Delete : Qt::Key_Backspace);
        expectedText.clear();
        return name + QStringLiteral(": select all, delete");
    }
    const bool replace = mode < 4;
    if (replace)
        QTest::keyClick(&entry, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(&entry, Qt::Key_End);

    enum class Way { Keys, Paste, InputMethod };
    QString text;
    Way way = Way::Keys;
    // Long text is pasted one time in twenty. Raw code units come two in twenty, pasted or
    // committed. Otherwise entry text is typed six in ten, pasted two in ten and committed two in
    // ten.
    const int kind = random_.Below(20);
    if (kind == 0) {
        text = random_.LongText();
        way = Way::Paste;
    } else if (kind <= 2) {
        text = random_.RawText();
        way = random_.OneIn(2) ? Way::Paste : Way::InputMethod;
    } else {
        text = random_.EntryText();
        const int draw = random_.Below(10);
        way = draw < 6 ? Way::Keys : draw < 8 ? Way::Paste : Way::InputMethod;
    }

    QString how;
    switch (way) {
    case Way::Keys:
        TypeKeys(entry, text);
        how = QStringLiteral("typed");
        break;
    case Way::Paste:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&entry, Qt::Key_V, Qt::ControlModifier);
        how = QStringLiteral("pasted");
        break;
    case Way::InputMethod: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&entry, &event);
        how = QStringLiteral("committed by the input method");
        break;
    }
    }
    // The expectation is the text exactly as inserted, whatever its length or characters, so any
    // change the entry makes to it is reported by CheckWindows.
    expectedText = replace ? text : expectedText + text;
    return QStringLiteral("%1: %2 %3 %4")
        .arg(name, replace ? QStringLiteral("replaced by") : QStringLiteral("appended"),
             Shorten(text), how);
}

QString StormUser::ClickOption() {
    Count("option clicks");
    // Options 1 to 3 choose the deflection unit and 4 to 6 the distance unit.
    const int number = 1 + random_.Below(6);
    const QString name = QStringLiteral("Option%1").arg(number);
    auto& option = Get<QRadioButton>(windows_.Calculator(), name);
    QTest::mouseClick(&option, Qt::LeftButton, {}, IndicatorCentre(option));
    // A click on the indicator must always check that option; the unit it stands for is then
    // picked up by FollowOptions.
    if (!option.isChecked())
        Fail(QStringLiteral("a click on %1 did not choose it").arg(name));
    return QStringLiteral("click on ") + name;
}

QString StormUser::OptionByKeyboard() {
    Count("option keys");
    const QString name = QStringLiteral("Option%1").arg(1 + random_.Below(6));
    auto& option = Get<QRadioButton>(windows_.Calculator(), name);
    // Arrow keys may move the check to another option in the group; whatever results is read back
    // afterwards rather than predicted.
    option.setFocus(Qt::TabFocusReason);
    static constexpr Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                                       Qt::Key_Space};
    const Qt::Key key = keys[random_.Below(static_cast<int>(std::size(keys)))];
    QTest::keyClick(&option, key);
    return QStringLiteral("key %1 on %2").arg(QKeySequence(key).toString(), name);
}

QString StormUser::Calculate() {
    Count("calculations");
    // The model calculates after the press, with the units FollowOptions recorded after earlier
    // steps.
    const QString how = Press(Get<QPushButton>(windows_.Calculator(), QStringLiteral("Command1")));
    expected_.Calculate();
    return QStringLiteral("Calculate by ") + how;
}

QString StormUser::Clear() {
    Count("clears");
    const QString how = Press(Get<QPushButton>(windows_.Calculator(), QStringLiteral("Command2")));
    expected_.Clear();
    return QStringLiteral("Clear by ") + how;
}

QString StormUser::EndProgram() {
    Count("program ends");
    // The expected count goes up before the action; the test compares it with how many times the
    // program was ended.
    ++expected_.programEnds;
    if (random_.OneIn(2)) {
        Get<QAction>(windows_.Calculator(), QStringLiteral("mnuexit")).trigger();
        return QStringLiteral("file > exit");
    }
    return QStringLiteral("Close by ") +
           Press(Get<QPushButton>(windows_.Calculator(), QStringLiteral("Command3")));
}

QString StormUser::MoveFocus() {
    Count("focus moves");
    const bool back = random_.OneIn(3);
    const int presses = 1 + random_.Below(3);
    for (int i = 0; i < presses; ++i) {
        // Each Tab goes to whichever widget holds focus now, so repeated presses walk the tab
        // order.
        QWidget* focus = windows_.Calculator().focusWidget();
        QTest::keyClick(focus ? focus : &windows_.Calculator(),
                        back ? Qt::Key_Backtab : Qt::Key_Tab);
    }
    return QStringLiteral("%1 x %2").arg(back ? "Shift+Tab" : "Tab").arg(presses);
}

// ---- help window ----

QString StormUser::HelpAction() {
    // While no help window is visible, the only help action is opening one.
    QWidget* help = windows_.Help().Loaded();
    if (!help || !help->isVisible())
        return OpenHelp();
    Activate(*help);
    static constexpr int weights[] = {8, 34, 20, 8, 8, 6, 16};
    switch (Pick(random_, weights)) {
    case 0:
        return OpenHelp();
    case 1:
        return ChooseTopicByMouse();
    case 2:
        return ChooseTopicByKeyboard();
    case 3:
        return PressKeyInHelp();
    case 4:
        return HideHelp();
    case 5:
        return CloseHelpFromTitleBar();
    default:
        return Print();
    }
}

QString StormUser::OpenHelp() {
    Count(expected_.helpLoaded ? "help re-openings" : "help windows built");
    Get<QAction>(windows_.Calculator(), QStringLiteral("mnucontents")).trigger();
    // Only a newly built window gets the fresh page. Re-opening a loaded window, hidden or shown,
    // keeps its page and selection.
    if (!expected_.helpLoaded)
        expected_.HelpOpenedFresh();
    expected_.helpShown = true;
    return QStringLiteral("help > contents");
}

QString StormUser::ChooseTopicByMouse() {
    Count("topic clicks");
    auto& list = Get<QListWidget>(*windows_.Help().Loaded(), QStringLiteral("List1"));
    const int draw = random_.Below(10);
    // One draw in ten clicks near the bottom of the viewport, and another Ctrl+clicks a topic; the
    // selection either leaves is read back by FollowTopic. Any other click must select exactly the
    // clicked row.
    if (draw == 0) {
        const QPoint below(list.viewport()->width() / 2, list.viewport()->height() - 4);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, below);
        return QStringLiteral("click below the topics");
    }
    const int row = random_.Below(static_cast<int>(help_pages::ListEntries().size()));
    const QPoint point = list.visualItemRect(list.item(row)).center();
    if (draw == 1) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, point);
        return QStringLiteral("Ctrl+click on topic %1").arg(row);
    }
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (selected.size() != 1 || list.row(selected.front()) != row)
        Fail(QStringLiteral("a click on topic %1 did not select it").arg(row));
    return QStringLiteral("click on topic %1").arg(row);
}

QString StormUser::ChooseTopicByKeyboard() {
    Count("topic keys");
    auto& list = Get<QListWidget>(*windows_.Help().Loaded(), QStringLiteral("List1"));
    // Down appears twice in the list, so it is drawn twice as often as the other keys.
    list.setFocus(Qt::TabFocusReason);
    static constexpr Qt::Key keys[] = {Qt::Key_Down,     Qt::Key_Up,   Qt::Key_Down,
                                       Qt::Key_Home,     Qt::Key_End,  Qt::Key_PageUp,
                                       Qt::Key_PageDown, Qt::Key_Space};
    const Qt::Key key = keys[random_.Below(static_cast<int>(std::size(keys)))];
    QTest::keyClick(&list, key);
    return QStringLiteral("key %1 in the topic list").arg(QKeySequence(key).toString());
}

QString StormUser::PressKeyInHelp() {
    Count("help keys");
    QWidget& help = *windows_.Help().Loaded();
    auto& list = Get<QListWidget>(help, QStringLiteral("List1"));
    // Enter only where it presses nothing: a focused button would print or hide.
    if (random_.OneIn(3)) {
        list.setFocus(Qt::TabFocusReason);
        const Qt::Key key = random_.OneIn(2) ? Qt::Key_Return : Qt::Key_Escape;
        QTest::keyClick(&list, key);
        return QStringLiteral("key %1 in the topic list").arg(QKeySequence(key).toString());
    }
    QWidget* focus = help.focusWidget();
    // Shift+Tab, Tab and Esc each come up one time in three. None of them changes the expected
    // state, so Esc must not hide or close the help window.
    const Qt::Key key = random_.OneIn(3)   ? Qt::Key_Backtab
                        : random_.OneIn(2) ? Qt::Key_Tab
                                           : Qt::Key_Escape;
    QTest::keyClick(focus ? focus : &help, key);
    return QStringLiteral("key %1 in the help window").arg(QKeySequence(key).toString());
}

QString StormUser::HideHelp() {
    Count("help hides");
    const QString how =
        Press(Get<QPushButton>(*windows_.Help().Loaded(), QStringLiteral("Command1")));
    // Hiding keeps the window loaded, so a later help > contents shows the same page.
    expected_.helpShown = false;
    return QStringLiteral("help close by ") + how;
}

QString StormUser::CloseHelpFromTitleBar() {
    Count("help title-bar closes");
    CloseFromTitleBar(*windows_.Help().Loaded());
    // A title-bar close unloads the window, so the next opening builds it fresh.
    expected_.helpLoaded = false;
    expected_.helpShown = false;
    return QStringLiteral("help window closed from its title bar");
}

QString StormUser::Print() {
    Count("prints");
    QWidget& help = *windows_.Help().Loaded();
    auto& printButton = Get<QPushButton>(help, QStringLiteral("Command2"));

    // Now and then the real printer, which finds no print server; otherwise a
    // stand-in that fails a chosen step, or none.
    FakePrinter fake;
    // The real printer is chosen first and kept in one case out of eight. It finds no print server
    // and must put up exactly one box.
    printer_.Choose(realPrinter_);
    QString printer = QStringLiteral("no printer");
    int boxes = 1;
    if (!random_.OneIn(8)) {
        printer_.Choose(fake);
        const QStringList& steps = FakePrinter::StepNames();
        // The failing index runs from 0 to the number of steps + 1, so two of those values mean a
        // printer that works. Only PrinterFault is expected to bring up a box; any other fault
        // number must fail without one.
        const int failing = random_.Below(static_cast<int>(steps.size()) + 2);
        if (failing < steps.size()) {
            const int fault = random_.OneIn(3) ? 1 + random_.Below(1000) : platform::PrinterFault;
            fake.FailAt(steps[failing], fault);
            printer = QStringLiteral("fault %1 at %2").arg(fault).arg(steps[failing]);
            boxes = fault == platform::PrinterFault ? 1 : 0;
        } else {
            printer = QStringLiteral("a working printer");
            boxes = 0;
        }
        // At the moment the window image is printed, the list and both buttons must be hidden.
        fake.OnStep([this, &help](const QString& step) {
            if (step != QStringLiteral("PrintWindowImage"))
                return;
            if (!Get<QWidget>(help, QStringLiteral("List1")).isHidden() ||
                !Get<QWidget>(help, QStringLiteral("Command1")).isHidden() ||
                !Get<QWidget>(help, QStringLiteral("Command2")).isHidden())
                Fail(QStringLiteral("the printout shows the topic list or a button"));
        });
    }

    // Throws away boxes met earlier, so that seen counts only this press.
    answerer_.TakeBoxesSeen();
    const QString how = Press(printButton);
    // Switches back before fake goes out of scope at the end of this method, so the chosen printer
    // never refers to it afterwards.
    printer_.Choose(realPrinter_);
    const int seen = answerer_.TakeBoxesSeen();
    counts_[QStringLiteral("message boxes answered")] += seen;
    if (seen != boxes)
        Fail(QStringLiteral("printing with %1 put up %2 message boxes").arg(printer).arg(seen));
    Fail(answerer_.TakeFault());
    return QStringLiteral("print by %1 with %2").arg(how, printer);
}

// ---- About box ----

QString StormUser::AboutAction() {
    // With no About box loaded, the only About action is opening one.
    QWidget* about = windows_.About().Loaded();
    if (!about)
        return OpenAbout();
    Activate(*about);
    static constexpr int weights[] = {3, 5, 2};
    switch (Pick(random_, weights)) {
    case 0:
        return OpenAbout();
    case 1:
        return CloseAbout();
    default:
        return CloseAboutFromTitleBar();
    }
}

QString StormUser::OpenAbout() {
    // Re-opening a loaded About box must not create a second one; CheckWindows counts Form2
    // windows.
    Count(expected_.aboutLoaded ? "About re-openings" : "About boxes built");
    Get<QAction>(windows_.Calculator(), QStringLiteral("mnuabout")).trigger();
    expected_.aboutLoaded = true;
    return QStringLiteral("help > about");
}

QString StormUser::CloseAbout() {
    Count("About closes");
    const QString how =
        Press(Get<QPushButton>(*windows_.About().Loaded(), QStringLiteral("Command1")));
    expected_.aboutLoaded = false;
    return QStringLiteral("About Close by ") + how;
}

QString StormUser::CloseAboutFromTitleBar() {
    Count("About title-bar closes");
    CloseFromTitleBar(*windows_.About().Loaded());
    expected_.aboutLoaded = false;
    return QStringLiteral("About box closed from its title bar");
}

// ---- shared ----

QString StormUser::Press(QPushButton& button) {
    // Seven in ten presses are clicks, two in ten are Space, and one in ten is Enter. Space also
    // stands in when the button cannot take focus.
    const int draw = random_.Below(10);
    if (draw < 7) {
        QTest::mouseClick(&button, Qt::LeftButton);
        return QStringLiteral("click");
    }
    button.setFocus(Qt::TabFocusReason);
    if (draw < 9 || !button.hasFocus()) {
        QTest::keyClick(&button, Qt::Key_Space);
        return QStringLiteral("Space");
    }
    // Enter clicks after the button's press animation: wait for it, however
    // long the click's own handler takes.
    const QPointer<QPushButton> pressed(&button);
    QTest::keyClick(&button, Qt::Key_Return);
    QElapsedTimer waited;
    waited.start();
    // Waits for up to 5000 ms for the button to come back up, processing events meanwhile.
    while (pressed && pressed->isDown() && waited.elapsed() < 5000)
        QTest::qWait(5);
    if (pressed && pressed->isDown())
        Fail(QStringLiteral("Enter left %1 pressed").arg(pressed->objectName()));
    return QStringLiteral("Enter");
}

void StormUser::FollowOptions() {
    // Follows the same rule as CheckedOption: 0 for none checked, n for one, -1 for several.
    const auto checked = [this](int first) {
        int number = 0;
        for (int n = first; n < first + 3; ++n) {
            if (Get<QRadioButton>(windows_.Calculator(), QStringLiteral("Option%1").arg(n))
                    .isChecked())
                number = number == 0 ? n : -1;
        }
        return number;
    };
    // A unit choice is recorded once an option is selected, and never undone.
    const int deflection = checked(1);
    // Only a single, changed choice is recorded and passed on as the model's unit. Both 0 and -1
    // leave the earlier choice in place.
    if (deflection > 0 && deflection != expected_.deflectionOption) {
        expected_.deflectionOption = deflection;
        expected_.calculation.SetDeflectionUnit(UnitOfOption(deflection));
    }
    const int distance = checked(4);
    if (distance > 0 && distance != expected_.distanceOption) {
        expected_.distanceOption = distance;
        expected_.calculation.SetDistanceUnit(UnitOfOption(distance));
    }
}

void StormUser::FollowTopic() {
    QWidget* help = windows_.Help().Loaded();
    // Nothing is followed unless both the program and the model have a help window loaded.
    if (!help || !expected_.helpLoaded)
        return;
    const auto& list = Get<QListWidget>(*help, QStringLiteral("List1"));
    const QList<QListWidgetItem*> selected = list.selectedItems();
    const int selection = selected.isEmpty() ? -1 : list.row(selected.front());
    // HelpTopicChosen runs only when the selection changed, so an unchanged selection keeps the
    // current page.
    if (selection != expected_.helpSelection)
        expected_.HelpTopicChosen(selection);
}
