/*
 * Drives a real help window for tests. The constructor builds it with the given printer and
 * message box, shows it and waits until it is exposed. The helpers then click list entries and the
 * print button with simulated mouse clicks, and read the window back as one string that a test can
 * compare. Every control is looked up by object name on each call through FindControl, which ends
 * the run when a name is missing.
 */
#include "tests/support/help_window_driver.h"

#include "help/figures.h"

#include "tests/support/find_control.h"
#include "ui/help_window.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

// The text and title a failing printout is expected to put in its message box, compared exactly.
const QString PrinterFaultText = QStringLiteral("printer no found-check printer set-up");
const QString PrinterFaultTitle = QStringLiteral("printer error");

// The print button, the close button and the list, in the order VisibleListAndButtons reports
// them.
const QStringList& ListAndButtons() {
    static const QStringList names = {QStringLiteral("Command2"), QStringLiteral("Command1"),
                                      QStringLiteral("List1")};
    return names;
}

HelpWindowDriver::HelpWindowDriver(platform::Printer& printer, platform::MessageBox& messageBox)
    : window_(std::make_unique<ui::HelpWindow>(printer, messageBox)) {
    window_->show();
    // Only a warning: the test goes on, and its later clicks show whether the window was usable.
    if (!QTest::qWaitForWindowExposed(window_.get()))
        qWarning("the help window was not exposed");
}

HelpWindowDriver::~HelpWindowDriver() = default;

QWidget& HelpWindowDriver::Window() const {
    return *window_;
}

QWidget& HelpWindowDriver::Control(const QString& objectName) const {
    return *FindControl(window_.get(), objectName);
}

QListWidget& HelpWindowDriver::List() const {
    return *qobject_cast<QListWidget*>(&Control(QStringLiteral("List1")));
}

QWidget& HelpWindowDriver::PrintButton() const {
    return Control(QStringLiteral("Command2"));
}

QWidget& HelpWindowDriver::CloseButton() const {
    return Control(QStringLiteral("Command1"));
}

// visualItemRect is relative to the viewport, so the click goes to the viewport at the centre of
// the entry.
void HelpWindowDriver::ChooseTopic(int position) const {
    QListWidget& list = List();
    const QRect entry = list.visualItemRect(list.item(position));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, entry.center());
}

void HelpWindowDriver::Print() const {
    QTest::mouseClick(&PrintButton(), Qt::LeftButton);
}

// Gives, for example, title "FORMULA" / text "..." / figures [] / selected row 8. Every visible
// Image control is listed, so two figures at once would show as [1 2], and no selection gives row
// -1.
QString HelpWindowDriver::Page() const {
    const auto text = [this](const char* name) {
        return qobject_cast<QLabel*>(&Control(QString::fromLatin1(name)))->text();
    };
    QStringList figures;
    for (const help::Figure& figure : help::FigureCatalogue()) {
        if (Control(QStringLiteral("Image%1").arg(figure.Number)).isVisible())
            figures << QString::number(figure.Number);
    }
    const QListWidget& list = List();
    return QStringLiteral("title \"%1\" / text \"%2\" / figures [%3] / selected row %4")
        .arg(text("Label2"), text("Label3"), figures.join(QLatin1Char(' ')))
        .arg(list.selectedItems().isEmpty() ? -1 : list.row(list.selectedItems().front()));
}

// Returns the first visible figure in catalogue order, or 0 when none is visible.
int HelpWindowDriver::ShownFigure() const {
    for (const help::Figure& figure : help::FigureCatalogue()) {
        if (Control(QStringLiteral("Image%1").arg(figure.Number)).isVisible())
            return figure.Number;
    }
    return 0;
}

// Gives "Command2 List1" when only the close button is hidden, and an empty string when none of
// the three is visible.
QString HelpWindowDriver::VisibleListAndButtons() const {
    QStringList visible;
    for (const QString& name : ListAndButtons()) {
        if (Control(name).isVisible())
            visible << name;
    }
    return visible.join(QLatin1Char(' '));
}
