/*
 * Drives the calculator's help window as a user would, through a running program. Before each test
 * function and each data row, init starts a new RunningProgram, opens help through the menu's
 * contents action and waits for the window to be exposed and active. Cleanup destroys the program
 * and its windows. Window() asks the program's window registry for the loaded help window, so it
 * is null until the first opening and again right after a title-bar close. Controls are found by
 * object name under that window, and each data-driven test fetches rows from its matching _data
 * table.
 */
#include "help/figures.h"
#include "platform/message_box.h"
#include "tests/support/button_presses.h"
#include "tests/support/figure_slots.h"
#include "tests/support/help_pages.h"
#include "tests/support/modal_box_look.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/running_program.h"
#include "tests/support/window_checks.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

namespace {

// While it lives, the program runs under a style that puts icons on the
// buttons of dialogs, as the styles of some desktops do.
class ScopedDialogButtonIcons {
public:
    // The application owns its style and deletes it when the next one is set.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
    ScopedDialogButtonIcons()
        : previous_(QApplication::style()->name()) {
        QApplication::setStyle(new IconStyle);
    }
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
    ~ScopedDialogButtonIcons() { QApplication::setStyle(previous_); }
    // Copying is barred so that only one object restores the saved style name.
    ScopedDialogButtonIcons(const ScopedDialogButtonIcons&) = delete;
    ScopedDialogButtonIcons& operator=(const ScopedDialogButtonIcons&) = delete;

private:
    // Answers yes for icons on dialog button box buttons and hands every other hint to the proxied
    // style.
    class IconStyle final : public QProxyStyle {
    public:
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* returnData) const override {
            if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
                return 1;
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    };

    // Name of the style that was active before construction, set back by name in the destructor.
    QString previous_;
};

} // namespace

// The help window as a user meets it: opened from the calculator's help menu.
class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Called before each test function and each of its data rows, so every row gets a new program
    // with help already open.
    void init();
    void cleanup();

    void firstOpeningShowsThePromptAndNoTopic();
    void theListShowsItHasTheFocus();
    void controlsAreLaidOut_data();
    void controlsAreLaidOut();
    void picturesShowTheirFiguresUnscaled();

    void choosingATopicShowsItsPage_data();
    void choosingATopicShowsItsPage();
    void topicsCanBeChosenByKeyboard();
    void theFirstKeyChoosesFromTheTop_data();
    void theFirstKeyChoosesFromTheTop();
    void theChosenTopicStaysChosen_data();
    void theChosenTopicStaysChosen();
    void thePrinterErrorBoxIsPlain();

    void closeHidesAndKeepsEverything();
    void titleBarCloseDestroysAndTheNextOpeningIsFresh_data();
    void titleBarCloseDestroysAndTheNextOpeningIsFresh();
    void theWindowGoesWithTheProgram_data();
    void theWindowGoesWithTheProgram();
    void openingTwiceGivesOneWindow();
    void theHelpMenuLeavesNothingBehind();
    void resizingMovesNothing();
    void keysMoveTheFocusAndPressNothing();

private:
    // Opens help the way the menu's contents item does, by triggering the action found by object
    // name on the calculator.
    void OpenHelp() const { program_->Calculator().findChild<QAction*>("mnucontents")->trigger(); }
    // Null whenever the help window is not loaded: before the first opening, and right after a
    // title-bar close.
    QWidget* Window() const { return program_->Windows().Help().Loaded(); }
    // Looks up a control of type T by object name under the currently loaded help window.
    template <class T> T* Find(const QString& name) const { return FindControl<T>(Window(), name); }
    QListWidget* List() const { return Find<QListWidget>("List1"); }
    // Item rects are in viewport coordinates, so the click goes to the viewport at the row's
    // centre and takes the same selection path as a user's click.
    void ClickTopic(int position) const {
        const QRect item = List()->visualItemRect(List()->item(position));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, item.center());
    }
    // The figure shown, if any; fails the test when more than one is shown.
    std::optional<int> ShownFigure() const {
        std::optional<int> shown;
        // Image1 to Image7 are the picture labels; a hidden label counts as no figure, so a page
        // showing only Image3 gives 3.
        for (int n = 1; n <= 7; ++n) {
            if (Find<QLabel>(QStringLiteral("Image%1").arg(n))->isVisible()) {
                if (shown)
                    qFatal("figures %d and %d shown at once", *shown, n);
                shown = n;
            }
        }
        return shown;
    }

    // Owns the calculator and its windows; reset in cleanup so no window outlives its test.
    std::unique_ptr<RunningProgram> program_;
};

void HelpWindowTest::init() {
    program_ = std::make_unique<RunningProgram>();
    // The calculator must be on screen before the menu action is triggered.
    QVERIFY(QTest::qWaitForWindowExposed(&program_->Calculator()));
    QVERIFY(!Window()); // built only when first asked for
    OpenHelp();
    QVERIFY(Window());
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    // Makes help the active window, so focus checks see its focus widget rather than the
    // calculator's.
    QApplication::setActiveWindow(Window());
}

void HelpWindowTest::cleanup() {
    program_.reset();
}

void HelpWindowTest::firstOpeningShowsThePromptAndNoTopic() {
    QCOMPARE(Window()->objectName(), QStringLiteral("Form3"));
    QCOMPARE(Window()->windowTitle(), QStringLiteral("SKARVEL HELP FILE"));
    // No parent widget: help is a top-level window of its own, not a child of the calculator.
    QVERIFY(!Window()->parentWidget());
    QVERIFY(IsCentredOnScreen(*Window()));

    // help_pages::Fresh() holds the page shown before any topic is chosen.
    QCOMPARE(Find<QLabel>("Label2")->text(), help_pages::Fresh().title);
    QCOMPARE(Find<QLabel>("Label3")->text(), help_pages::Fresh().text);

    QStringList entries;
    for (int i = 0; i < List()->count(); ++i)
        entries << List()->item(i)->text();
    QCOMPARE(entries,
             (QStringList{"1)  Overview", "2)  Getting started", "3)  Dial indicator placement",
                          "4)  Taking a measurment", "5)  Measurment type",
                          "6)  Entering measured data", "7)  Calculating entered data",
                          "8)  Viewing calculated results", "9)  Formula used"}));
    QVERIFY(List()->selectedItems().isEmpty());
    QCOMPARE(ShownFigure(), std::nullopt);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
    // Nothing looks chosen either: the focus makes no entry current, and the
    // first entry's row shows the list's own grey beside its text.
    QVERIFY(!List()->currentIndex().isValid());
    // A point 4 pixels in from the row's right edge, at mid-height, falls on background rather
    // than text.
    const QRect firstRow = List()->visualItemRect(List()->item(0));
    const QImage list = List()->viewport()->grab().toImage();
    const QPoint besideText(firstRow.right() - 4, firstRow.center().y());
    // The grab is in physical pixels, so the logical point is scaled by the ratio; at ratio 2 the
    // point (200, 10) reads pixel (400, 20).
    QCOMPARE(list.pixelColor(besideText * list.devicePixelRatio()), QColor(224, 224, 224));
}

void HelpWindowTest::theListShowsItHasTheFocus() {
    // A frame round the list in the colour of its text while it has the
    // focus, with no topic current; gone when the focus leaves.
    const auto edgeColours = [this] {
        // Samples the midpoints of the viewport's four edges; a frame drawn wholly in one colour
        // gives a one-element set.
        const QImage list = List()->viewport()->grab().toImage();
        const qreal density = list.devicePixelRatio();
        const QRect area = List()->viewport()->rect();
        QSet<QRgb> colours;
        for (const QPoint edge :
             {QPoint(0, area.center().y()), QPoint(area.right(), area.center().y()),
              QPoint(area.center().x(), 0), QPoint(area.center().x(), area.bottom())})
            colours << list.pixel(edge * density);
        return colours;
    };
    // The expected frame colour is the list palette's text colour.
    const QRgb text = List()->palette().color(QPalette::Text).rgb();

    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
    QVERIFY(!List()->currentIndex().isValid());
    QCOMPARE(edgeColours(), QSet<QRgb>{text});

    // Tab moves the focus on to the print button, the next control in the tab order.
    QTest::keyClick(List(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>("Command2"));
    QVERIFY(!edgeColours().contains(text));
    QVERIFY(!List()->currentIndex().isValid());
}

void HelpWindowTest::controlsAreLaidOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points"); // 0: the default font
    QTest::addColumn<bool>("bold");

    // Rects are in twips; PixelsOfTwips converts them before comparing with the widget geometry.
    QTest::newRow("List1") << "List1" << QRect(480, 960, 2295, 5130) << "" << 0.0 << false;
    QTest::newRow("Label2") << "Label2" << QRect(2880, 480, 3975, 495) << "ROBOT SKARVEL HELP"
                            << 8.25 << true;
    QTest::newRow("Label3") << "Label3" << QRect(2880, 1080, 4095, 2295)
                            << QString(14, ' ') + "<<<<< select a topic from the list >>>>>" << 0.0
                            << false;
    QTest::newRow("Command2") << "Command2" << QRect(3600, 6480, 1335, 375) << "print" << 0.0
                              << false;
    QTest::newRow("Command1") << "Command1" << QRect(5280, 6480, 1335, 375) << "close" << 0.0
                              << false;
}

void HelpWindowTest::controlsAreLaidOut() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(double, points);
    QFETCH(bool, bold);

    // At 15 twips per pixel, 7320 x 7290 twips give a 488 x 486 pixel window.
    QCOMPARE(Window()->size(), QSize(7320 / 15, 7290 / 15));
    auto* control = Find<QWidget>(name);
    QCOMPARE(control->parentWidget(), Window());
    QCOMPARE(control->geometry(), PixelsOfTwips(twips));
    // The expected size is read from QApplication::font(), so the check holds whatever the
    // platform's default size is.
    QCOMPARE(control->font().pointSizeF(), points > 0 ? points : QApplication::font().pointSizeF());
    QCOMPARE(control->font().bold(), bold);
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        // Neither button is the default, so Return pressed elsewhere in the window presses no
        // button.
        QVERIFY(!button->isDefault());
    }
}

void HelpWindowTest::picturesShowTheirFiguresUnscaled() {
    for (const FigureSlot& slot : FigureSlots) {
        auto* image = Find<QLabel>(QStringLiteral("Image%1").arg(slot.number));
        const QSize size(slot.width, slot.height);
        // left and top are in twips and are divided by 15, while width and height are already
        // pixels; a slot at (3000, 1500) sits at (200, 100).
        QCOMPARE(image->geometry(), QRect(QPoint(slot.left, slot.top) / 15, size));
        QVERIFY(!image->hasScaledContents());
        const QPixmap picture = image->pixmap();
        QVERIFY2(!picture.isNull(), qPrintable(image->objectName()));
        // deviceIndependentSize divides out the pixmap's pixel ratio, so even a high-density
        // picture must match the slot size exactly: nothing is scaled.
        QCOMPARE(picture.deviceIndependentSize().toSize(), size);
    }
    // The list's grey and the title in the highlight colour.
    QCOMPARE(List()->palette().color(QPalette::Base), QColor(224, 224, 224));
    auto* title = Find<QLabel>("Label2");
    // The title draws in the palette's highlight role, centred horizontally.
    QCOMPARE(title->foregroundRole(), QPalette::Highlight);
    QCOMPARE(title->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void HelpWindowTest::choosingATopicShowsItsPage_data() {
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<int>("figure"); // 0: none

    QTest::newRow("taking a measurement") << QList<int>{3} << 3;
    // The overview has no figure of its own but leaves the one already shown, so 3 followed by 0
    // ends on figure 3.
    QTest::newRow("overview after it keeps figure 3") << QList<int>{3, 0} << 3;
    QTest::newRow("overview first shows none") << QList<int>{0} << 0;
    // The formula page hides every figure, including the one topic 6 showed.
    QTest::newRow("formula hides all") << QList<int>{6, 8} << 0;
    QTest::newRow("a topic after the formula") << QList<int>{8, 1} << 1;
    // Choosing topics 1 to 7 in turn must end with figure 7 as the only one shown, so each earlier
    // figure is hidden by the next choice.
    QTest::newRow("each topic its own figure") << QList<int>{1, 2, 3, 4, 5, 6, 7} << 7;
    QTest::newRow("same topic twice") << QList<int>{4, 4} << 4;
}

void HelpWindowTest::choosingATopicShowsItsPage() {
    QFETCH(QList<int>, positions);
    QFETCH(int, figure);

    for (const int position : positions)
        ClickTopic(position);

    // Only the last position clicked decides the expected page.
    const help_pages::Page& topic = help_pages::Topic(positions.back());
    QCOMPARE(List()->currentRow(), positions.back());
    QCOMPARE(Find<QLabel>("Label2")->text(), topic.title);
    QCOMPARE(Find<QLabel>("Label3")->text(), topic.text);
    // A figure of 0 in the data means no label is visible.
    QCOMPARE(ShownFigure(), figure ? std::optional<int>(figure) : std::nullopt);
}

// Home selects position 0 and three Downs reach position 3, the measurement topic with figure 3.
void HelpWindowTest::topicsCanBeChosenByKeyboard() {
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Home);
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Down);
    QCOMPARE(Find<QLabel>("Label2")->text(), QStringLiteral("TAKING THE MEASUREMENT"));
    QCOMPARE(ShownFigure(), std::optional<int>(3));
    // End jumps to the last topic, the formula, which shows no figure.
    QTest::keyClick(List(), Qt::Key_End);
    QCOMPARE(Find<QLabel>("Label2")->text(), QStringLiteral("FORMULA"));
    QCOMPARE(ShownFigure(), std::nullopt);
}

void HelpWindowTest::theFirstKeyChoosesFromTheTop_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("position");

    QTest::newRow("Down chooses the overview") << QList<int>{Qt::Key_Down} << 0;
    QTest::newRow("Home chooses the overview") << QList<int>{Qt::Key_Home} << 0;
    QTest::newRow("Down twice, the second topic") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 1;
    // There are nine entries, so End lands on position 8.
    QTest::newRow("End chooses the formula") << QList<int>{Qt::Key_End} << 8;
}

void HelpWindowTest::theFirstKeyChoosesFromTheTop() {
    QFETCH(QList<int>, keys);
    QFETCH(int, position);

    // Starts from the fresh state, where the list has the focus but no current row, so the first
    // key must choose from the top.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
    for (const int key : keys)
        QTest::keyClick(List(), static_cast<Qt::Key>(key));

    const QList<QListWidgetItem*> selected = List()->selectedItems();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(List()->row(selected.front()), position);
    QCOMPARE(List()->currentRow(), position);
    const help_pages::Page& topic = help_pages::Topic(position);
    QCOMPARE(Find<QLabel>("Label2")->text(), topic.title);
    QCOMPARE(Find<QLabel>("Label3")->text(), topic.text);
}

void HelpWindowTest::theChosenTopicStaysChosen_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("click below the last topic") << "click below";
    QTest::newRow("Ctrl+click on the chosen topic") << "ctrl+click";
    QTest::newRow("Ctrl+Space") << "ctrl+space";
}

void HelpWindowTest::theChosenTopicStaysChosen() {
    QFETCH(QString, action);

    ClickTopic(3);
    QWidget* viewport = List()->viewport();
    // 4 pixels above the viewport's bottom lies below the nine rows; the QVERIFY makes sure that
    // point hits no item.
    const QPoint below(viewport->width() / 2, viewport->height() - 4);
    QVERIFY(!List()->itemAt(below));
    if (action == "click below") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    } else if (action == "ctrl+click") {
        const QPoint topic = List()->visualItemRect(List()->item(3)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, topic);
    } else {
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_Space, Qt::ControlModifier);
    }

    // Whatever the action, the earlier choice survives: one item selected, row 3 current, with its
    // page and figure.
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(List()->row(selected.front()), 3);
    QCOMPARE(List()->currentRow(), 3);
    QCOMPARE(Find<QLabel>("Label2")->text(), QStringLiteral("TAKING THE MEASUREMENT"));
    QCOMPARE(ShownFigure(), std::optional<int>(3));
}

void HelpWindowTest::thePrinterErrorBoxIsPlain() {
    // The icon style lasts only for this test; its destructor restores the previous style before
    // the next row.
    const ScopedDialogButtonIcons iconStyle;
    // The style would put an icon on OK.
    QVERIFY(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
    QVERIFY(!QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).isNull());

    platform::ModalMessageBox box;
    const ModalBoxLook look =
        ShowAndLook(box, QStringLiteral("printer no found-check printer set-up"),
                    QStringLiteral("printer error"));

    // A text, a title and one OK button: no icon in the box or on the button.
    QVERIFY(look.seen);
    QCOMPARE(look.objectName, QStringLiteral("MessageBox"));
    QCOMPARE(look.text, QStringLiteral("printer no found-check printer set-up"));
    QCOMPARE(look.title, QStringLiteral("printer error"));
    QCOMPARE(look.icon, QMessageBox::NoIcon);
    QVERIFY(!look.hasIconPixmap);
    QCOMPARE(look.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QVERIFY(!look.okButtonHasIcon);
}

void HelpWindowTest::closeHidesAndKeepsEverything() {
    ClickTopic(3);
    // Moves the window off its centred place, so a kept position can be told apart from one that
    // was centred again.
    Window()->move(Window()->pos() + QPoint(37, -21));
    const QPoint placed = Window()->pos();
    QWidget* const before = Window();

    // Command1 is the close button.
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    QVERIFY(!Window()->isVisible());
    QCOMPARE(Window(), before); // hidden, not destroyed

    OpenHelp();
    QCOMPARE(Window(), before);
    QVERIFY(Window()->isVisible());
    QCOMPARE(Window()->pos(), placed);
    QCOMPARE(List()->count(), 9);
    QCOMPARE(List()->currentRow(), 3);
    QCOMPARE(Find<QLabel>("Label2")->text(), QStringLiteral("TAKING THE MEASUREMENT"));
    QCOMPARE(ShownFigure(), std::optional<int>(3));
}

void HelpWindowTest::titleBarCloseDestroysAndTheNextOpeningIsFresh_data() {
    // Whether help > contents comes at once, before Qt has deleted the closed
    // window.
    QTest::addColumn<bool>("openedAtOnce");
    QTest::newRow("opened after the window is gone") << false;
    QTest::newRow("opened again at once") << true;
}

void HelpWindowTest::titleBarCloseDestroysAndTheNextOpeningIsFresh() {
    QFETCH(bool, openedAtOnce);

    ClickTopic(5);
    Window()->move(Window()->pos() + QPoint(50, 50));
    // The QPointer turns null when the old window is deleted, which lets the test wait for the
    // deferred deletion.
    QPointer<QWidget> before = Window();

    // Closes the window as the title bar does; close() returns true when the window accepts.
    QVERIFY(Window()->close());
    QVERIFY(!Window()); // unloaded at once
    if (openedAtOnce) {
        QVERIFY(before); // not yet deleted
        OpenHelp();
        // A new window is built even while the old one is still waiting for deletion.
        QVERIFY(Window() && Window() != before.data());
    }
    // Waits until Qt has actually deleted the closed window.
    QTRY_VERIFY(!before);
    if (!openedAtOnce)
        OpenHelp();

    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    // Unlike after the close button, the fresh window is centred again and shows no topic, no
    // selection and the starting title.
    QVERIFY(IsCentredOnScreen(*Window()));
    // Only one Form3 remains, so the old window did not linger beside the new one.
    QCOMPARE(CountWindows("Form3"), 1);
    QCOMPARE(List()->count(), 9);
    QVERIFY(List()->selectedItems().isEmpty());
    QVERIFY(!List()->currentIndex().isValid());
    QCOMPARE(Find<QLabel>("Label2")->text(), QStringLiteral("ROBOT SKARVEL HELP"));
    QCOMPARE(ShownFigure(), std::nullopt);
}

void HelpWindowTest::theWindowGoesWithTheProgram_data() {
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden by its close button") << true;
}

void HelpWindowTest::theWindowGoesWithTheProgram() {
    QFETCH(bool, hidden);

    if (hidden)
        QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    // The about window is opened as well, so the lifetimes of both windows are checked together.
    program_->Calculator().findChild<QAction*>("mnuabout")->trigger();
    const QPointer<QWidget> help = Window();
    const QPointer<QWidget> about = program_->Windows().About().Loaded();
    QVERIFY(help && about);

    // Destroying the program must delete both windows, shown or hidden; their QPointers then read
    // null.
    program_.reset();
    QVERIFY(!help);
    QVERIFY(!about);
}

void HelpWindowTest::openingTwiceGivesOneWindow() {
    QWidget* const first = Window();
    first->move(first->pos() + QPoint(10, 10));
    const QPoint placed = first->pos();
    OpenHelp();
    QCOMPARE(Window(), first);
    QCOMPARE(first->pos(), placed); // not centred again
    QCOMPARE(CountWindows("Form3"), 1);
}

void HelpWindowTest::theHelpMenuLeavesNothingBehind() {
    // The help menu opened by the keyboard and closed again, twice, then
    // opened to choose contents.
    ui::CalculatorWindow& calculator = program_->Calculator();
    // The first two rounds close the menu with Escape without choosing anything; the third presses
    // C, which reaches contents.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Escape, Qt::Key_C}) {
        // Reactivates the calculator every round, so Alt+H reaches its menu bar rather than the
        // popup or the help window.
        calculator.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), calculator.windowHandle());
        QTest::keyClick(&calculator, Qt::Key_H, Qt::AltModifier);
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
#ifndef Q_OS_WIN
        // (Windows leaves the focus with the window a menu opens from.)
        QTRY_COMPARE(QGuiApplication::focusWindow(), menu->windowHandle());
#endif
        QTest::keyClick(menu, key);
        // Each round waits until no popup remains before the next one starts.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    QVERIFY(Window()->isVisible());

    // A closed menu keeps no tie to the application's focus tracking: one
    // left behind by each opening would pile up for as long as the program
    // runs.
    for (const QMenu* menu : calculator.findChildren<QMenu*>()) {
        if (const QWindow* popup = menu->windowHandle()) {
            // With a null method, disconnect returns true only if some connection from this
            // popup's focusObjectChanged to the application still existed.
            QVERIFY2(!QObject::disconnect(popup, &QWindow::focusObjectChanged, qApp, nullptr),
                     qPrintable(menu->objectName()));
        }
    }
}

void HelpWindowTest::resizingMovesNothing() {
    // Passes when the window has a maximize button hint, or when its flags are just the plain
    // Qt::Window.
    QVERIFY(Window()->windowFlags() & Qt::WindowMaximizeButtonHint ||
            Window()->windowFlags() == Qt::Window);
    QMap<QString, QRect> before;
    // Records each direct child's geometry by object name for the comparison after resizing.
    for (QWidget* child : Window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        before[child->objectName()] = child->geometry();
    const QSize shown = Window()->size();
    // Asks for both a maximize and a 900 x 800 resize; either one is enough to change the size.
    Window()->showMaximized();
    Window()->resize(900, 800);
    // The new size comes from the window system; a layout would then move
    // the controls at once or on the relayout Qt posts.
    QTRY_VERIFY(Window()->size() != shown);
    // Delivers any posted layout request, so a layout would have moved the controls before they
    // are compared.
    QCoreApplication::sendPostedEvents();
    for (QWidget* child : Window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QCOMPARE(child->geometry(), before[child->objectName()]);
}

void HelpWindowTest::keysMoveTheFocusAndPressNothing() {
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
    QStringList visited;
    // Three Tabs from the list should visit print, then close, then come back to the list.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"Command2", "Command1", "List1"}));

    // Enter and Esc in the list press neither button: the window stays.
    ButtonPresses presses(*Window());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(List(), key);
    QTest::keyClick(Window(), Qt::Key_Escape);
    QCOMPARE(presses.AfterThePressDelay(), QString());
    QVERIFY(Window() && Window()->isVisible());

    // Enter on close presses it.
    Find<QPushButton>("Command1")->setFocus();
    QTest::keyClick(Find<QPushButton>("Command1"), Qt::Key_Return);
    QTRY_VERIFY(!Window()->isVisible());
}

SKARVEL_WINDOW_TEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
