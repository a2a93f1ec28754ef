/*
 * Keeps the model of what the windows should show and compares the live windows against it. The
 * Calculate and Clear methods of ExpectedState run the model's own BacklashCalculation on the
 * typed texts. HelpOpenedFresh and HelpTopicChosen take the expected help page from help_pages.
 * CheckWindows first counts the Form3 and Form2 windows, then checks the calculator, the help
 * window and the About box in that order. It returns the first difference as a sentence, or an
 * empty string when everything matches.
 */
#include "tests/storm/expected_state.h"

#include "help/topics.h"
#include "tests/support/find_control.h"
#include "tests/support/help_pages.h"
#include "tests/support/window_checks.h"
#include "ui/program_windows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Takes the view's explicit length, so the bytes need not end in NUL, and turns each CRLF into LF
// so that compared texts do not differ only in line endings.
QString FromUtf8(std::string_view text) {
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Keeps failure messages readable for huge entries: a 100-character text shows its first 60
// characters, then "...", then "(100 characters)".
QString Quoted(const QString& text) {
    constexpr qsizetype Shown = 60;
    return QLatin1Char('"') +
           (text.size() > Shown ? text.left(Shown) + QStringLiteral("...") : text) +
           QStringLiteral("\" (%1 characters)").arg(text.size());
}

// Empty means equal; callers chain these comparisons and stop at the first non-empty result.
QString Compare(const QString& what, const QString& actual, const QString& expected) {
    if (actual == expected)
        return {};
    return QStringLiteral("%1 is %2, expected %3").arg(what, Quoted(actual), Quoted(expected));
}

// Callers use the result without a null check, so every name looked up must belong to a control of
// that type in the window.
template <class Control> Control* Find(const QWidget& window, const char* name) {
    return FindControl<Control>(&window, QString::fromLatin1(name));
}

// The number of the checked option among first to first + 2, or 0.
int CheckedOption(const QWidget& window, int first) {
    // Returns 0 when no option is checked, n when exactly one is, and -1 when several are. For
    // example, with Option2 and Option3 both checked it gives 2 and then -1, and -1 never matches
    // an expected value.
    int checked = 0;
    for (int n = first; n < first + 3; ++n) {
        const QByteArray name = "Option" + QByteArray::number(n);
        if (Find<QRadioButton>(window, name.constData())->isChecked())
            checked = checked == 0 ? n : -1;
    }
    return checked;
}

QString CheckCalculator(QWidget& window, const calc::BacklashCalculation& calculation,
                        const ExpectedState& expected) {
    // The calculator must stay visible throughout, even after the program has been ended.
    if (!window.isVisible())
        return QStringLiteral("the calculator window is not shown");
    // Each later comparison runs only while no fault has been found, so the first differing
    // control is the one reported.
    QString fault = Compare(QStringLiteral("Text1"), Find<QLineEdit>(window, "Text1")->text(),
                            expected.deflectionText);
    if (fault.isEmpty())
        fault = Compare(QStringLiteral("Text2"), Find<QLineEdit>(window, "Text2")->text(),
                        expected.distanceText);
    const std::array<const char*, 3> labels{"Label1", "Label2", "Label3"};
    for (std::size_t i = 0; i < labels.size() && fault.isEmpty(); ++i)
        fault = Compare(QString::fromLatin1(labels[i]), Find<QLabel>(window, labels[i])->text(),
                        expected.lines[i]);
    if (!fault.isEmpty())
        return fault;

    // A third result line may only appear while the program's calculation holds an error code.
    if (!Find<QLabel>(window, "Label3")->text().isEmpty() && calculation.ErrorCode().empty())
        return QStringLiteral("the third line is not empty while no error is pending");
    // A failed calculation never stands beside a verdict, nor beside anything
    // else left from before.
    const QString first = Find<QLabel>(window, "Label1")->text();
    const QString second = Find<QLabel>(window, "Label2")->text();
    // These three texts count as a failed calculation, and a failed first line must have an empty
    // second line.
    const bool failed = first == QLatin1String("Type mismatch") ||
                        first == QLatin1String("Division by zero") ||
                        first == QLatin1String("Overflow");
    if (failed && !second.isEmpty())
        return QStringLiteral("\"%1\" stands beside \"%2\"").arg(first, second);
    const bool verdict = second == QLatin1String("The Drive is Good") ||
                         second == QLatin1String("The Drive Needs Replaced");
    // A verdict is only allowed beside a measured result whose text ends in " arc min".
    if (verdict && !first.endsWith(QLatin1String(" arc min")))
        return QStringLiteral("a verdict stands beside \"%1\"").arg(first);
    // The program's pending error must equal the model's, which went through the same units, texts
    // and clears.
    if (calculation.ErrorCode() != expected.calculation.ErrorCode())
        return QStringLiteral("pending error \"%1\", expected \"%2\"")
            .arg(FromUtf8(calculation.ErrorCode()), FromUtf8(expected.calculation.ErrorCode()));
    // A value of -1, meaning several options are checked, shows up in the message as it is.
    if (CheckedOption(window, 1) != expected.deflectionOption ||
        CheckedOption(window, 4) != expected.distanceOption)
        return QStringLiteral("options %1 and %2 are chosen, expected %3 and %4")
            .arg(CheckedOption(window, 1))
            .arg(CheckedOption(window, 4))
            .arg(expected.deflectionOption)
            .arg(expected.distanceOption);
    return {};
}

QString CheckHelp(QWidget* window, const ExpectedState& expected) {
    // The window being loaded must agree with the model in both directions; nothing else is
    // checked when neither side has a help window.
    if ((window != nullptr) != expected.helpLoaded)
        return expected.helpLoaded ? QStringLiteral("the help window is not loaded")
                                   : QStringLiteral("a help window is loaded");
    if (!window)
        return {};
    if (window->isVisible() != expected.helpShown)
        return expected.helpShown ? QStringLiteral("the help window is hidden")
                                  : QStringLiteral("the help window is shown");

    // Outside a print, the list and both buttons must be visible. The message box inspector checks
    // the opposite while a printer box is up.
    auto* list = Find<QListWidget>(*window, "List1");
    if (list->isHidden() || Find<QPushButton>(*window, "Command1")->isHidden() ||
        Find<QPushButton>(*window, "Command2")->isHidden())
        return QStringLiteral("the topic list or a button of the help window stays hidden");
    if (list->count() != help_pages::ListEntries().size())
        return QStringLiteral("the topic list holds %1 entries").arg(list->count());
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // Only the first selected row is compared, and -1 stands for no selection.
    const int selection = selected.isEmpty() ? -1 : list->row(selected.front());
    if (selection != expected.helpSelection)
        return QStringLiteral("topic %1 is selected, expected %2")
            .arg(selection)
            .arg(expected.helpSelection);

    QString fault = Compare(QStringLiteral("the help title"),
                            Find<QLabel>(*window, "Label2")->text(), expected.helpTitle);
    if (fault.isEmpty())
        fault = Compare(QStringLiteral("the help text"), Find<QLabel>(*window, "Label3")->text(),
                        expected.helpText);
    if (!fault.isEmpty())
        return fault;

    // Each ImageN must be shown exactly when n equals helpFigure. With helpFigure 2, only Image2
    // may be visible; with 0, every figure must be hidden.
    int figuresShown = 0;
    for (int n = 1; n <= help::FigureCount; ++n) {
        const QByteArray name = "Image" + QByteArray::number(n);
        const bool shown = !Find<QLabel>(*window, name.constData())->isHidden();
        figuresShown += shown ? 1 : 0;
        if (shown != (n == expected.helpFigure))
            return QStringLiteral("figure %1 is %2").arg(n).arg(shown ? "shown" : "hidden");
    }
    if (figuresShown > 1)
        return QStringLiteral("%1 figures are shown at once").arg(figuresShown);
    return {};
}

// An About box that is loaded must also be visible, because the storm has no action that hides it
// without closing it.
QString CheckAbout(QWidget* window, const ExpectedState& expected) {
    if ((window != nullptr) != expected.aboutLoaded)
        return expected.aboutLoaded ? QStringLiteral("the About box is not loaded")
                                    : QStringLiteral("an About box is loaded");
    if (window && !window->isVisible())
        return QStringLiteral("the About box is loaded but hidden");
    return {};
}

} // namespace

// The texts go to the model as UTF-8 bytes, just as the program's windows would pass them.
void ExpectedState::Calculate() {
    const QByteArray deflection = deflectionText.toUtf8();
    const QByteArray distance = distanceText.toUtf8();
    const calc::ResultLines result = calculation.Calculate(
        std::string_view(deflection.constData(), static_cast<std::size_t>(deflection.size())),
        std::string_view(distance.constData(), static_cast<std::size_t>(distance.size())));
    // A result line the calculation leaves empty keeps its old text. So if a calculation sets only
    // the first line, the second and third lines still show what earlier steps left.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (result.lines[i])
            lines[i] = FromUtf8(*result.lines[i]);
    }
}

// Puts the model back to empty entries, empty lines and a cleared calculation, and leaves the unit
// choices as they are.
void ExpectedState::Clear() {
    deflectionText.clear();
    distanceText.clear();
    lines = {};
    calculation.Clear();
}

// Only a newly built help window shows the fresh page with no topic selected. Re-opening a loaded
// window keeps its page.
void ExpectedState::HelpOpenedFresh() {
    helpLoaded = true;
    helpShown = true;
    helpTitle = help_pages::Fresh().title;
    helpText = help_pages::Fresh().text;
    helpFigure = help_pages::Fresh().figure;
    helpSelection = -1;
}

// The selection is always recorded, even when it is -1.
void ExpectedState::HelpTopicChosen(int position) {
    helpSelection = position;
    if (position < 0)
        return;
    const help_pages::Page& topic = help_pages::Topic(position);
    helpTitle = topic.title;
    helpText = topic.text;
    // A topic whose figure is negative leaves the previously shown figure in place.
    if (topic.figure >= 0)
        helpFigure = topic.figure;
}

// Expects an option from 1 to 6; for example option 5 gives (5 - 1) % 3 = 1, which is centimetres.
// Option 0 gives a negative index, which at() rejects.
calc::UnitCode UnitOfOption(int option) {
    constexpr std::array<calc::UnitCode, 3> units{
        calc::UnitCode::Inches, calc::UnitCode::Centimetres, calc::UnitCode::Millimetres};
    return units.at(static_cast<std::size_t>((option - 1) % 3));
}

// Duplicate windows are checked before the expected counts, so two help windows are reported as
// such rather than as a wrong count.
QString CheckWindows(ui::ProgramWindows& windows, const calc::BacklashCalculation& calculation,
                     const ExpectedState& expected) {
    if (CountWindows(QStringLiteral("Form3")) > 1)
        return QStringLiteral("more than one help window");
    if (CountWindows(QStringLiteral("Form2")) > 1)
        return QStringLiteral("more than one About box");
    if (CountWindows(QStringLiteral("Form3")) != (expected.helpLoaded ? 1 : 0))
        return QStringLiteral("%1 help windows exist").arg(CountWindows(QStringLiteral("Form3")));
    if (CountWindows(QStringLiteral("Form2")) != (expected.aboutLoaded ? 1 : 0))
        return QStringLiteral("%1 About boxes exist").arg(CountWindows(QStringLiteral("Form2")));

    QString fault = CheckCalculator(windows.Calculator(), calculation, expected);
    if (fault.isEmpty())
        fault = CheckHelp(windows.Help().Loaded(), expected);
    if (fault.isEmpty())
        fault = CheckAbout(windows.About().Loaded(), expected);
    return fault;
}
