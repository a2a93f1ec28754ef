/*
 * Records each printer step in order, as its name with any argument in brackets, and fails the one
 * step chosen by FailAt with its fault number while every other step reports NoFault. Every public
 * step goes through Step, which first calls the observer, then records the step, then compares its
 * name with the failing one.
 */
#include "tests/support/fake_printer.h"

#include <QWidget>

// AbortDocument is left out because its result is thrown away, so failing it would change nothing.
const QStringList& FakePrinter::StepNames() {
    static const QStringList names = {
        QStringLiteral("PrintEmptyLine"),   QStringLiteral("SetFontName"),
        QStringLiteral("SetFontSize"),      QStringLiteral("SetFontBold"),
        QStringLiteral("PrintWindowImage"), QStringLiteral("EndDocument"),
    };
    return names;
}

// A later call replaces the earlier one, so only one step fails at a time.
void FakePrinter::FailAt(const QString& step, int fault) {
    failingStep_ = step;
    fault_ = fault;
}

void FakePrinter::OnStep(std::function<void(const QString& step)> observer) {
    observer_ = std::move(observer);
}

// The observer runs before the step is recorded, so Steps() does not yet hold it. A null argument
// records the bare name, while SetFontSize(12) records "SetFontSize(12)".
int FakePrinter::Step(const QString& name, const QString& argument) {
    if (observer_)
        observer_(name);
    steps_ << (argument.isNull() ? name : QStringLiteral("%1(%2)").arg(name, argument));
    // A failing step is still recorded above, so Steps() shows how far a printout got.
    return name == failingStep_ ? fault_ : platform::NoFault;
}

int FakePrinter::PrintEmptyLine() {
    return Step(QStringLiteral("PrintEmptyLine"));
}

int FakePrinter::SetFontName(const QString& name) {
    return Step(QStringLiteral("SetFontName"), name);
}

int FakePrinter::SetFontSize(float points) {
    return Step(QStringLiteral("SetFontSize"), QString::number(points));
}

int FakePrinter::SetFontBold(bool bold) {
    return Step(QStringLiteral("SetFontBold"),
                bold ? QStringLiteral("true") : QStringLiteral("false"));
}

// Records the window's object name, so a test can tell which window was printed.
int FakePrinter::PrintWindowImage(QWidget& window) {
    return Step(QStringLiteral("PrintWindowImage"), window.objectName());
}

int FakePrinter::EndDocument() {
    return Step(QStringLiteral("EndDocument"));
}

void FakePrinter::AbortDocument() {
    Step(QStringLiteral("AbortDocument"));
}
