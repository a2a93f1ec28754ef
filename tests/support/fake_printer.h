#pragma once

#include "platform/printer.h"

#include <QString>
#include <QStringList>

#include <functional>

// A printer for tests: it records each step it is asked for and can fail one
// chosen step with a chosen fault number. It prints nothing.
class FakePrinter final : public platform::Printer {
public:
    // The steps that can fail, in the order a printout takes them.
    static const QStringList& StepNames();

    // The step with this name reports the fault instead of completing.
    void FailAt(const QString& step, int fault);
    // Runs at the start of every step, before it is recorded (to look at the
    // window while the printer works, for instance).
    void OnStep(std::function<void(const QString& step)> observer);

    // The steps asked for so far, failed ones included, each with what it
    // was given: "SetFontName(arial)", "PrintWindowImage(Form3)".
    [[nodiscard]] const QStringList& Steps() const { return steps_; }

    [[nodiscard]] int PrintEmptyLine() override;
    [[nodiscard]] int SetFontName(const QString& name) override;
    [[nodiscard]] int SetFontSize(float points) override;
    [[nodiscard]] int SetFontBold(bool bold) override;
    [[nodiscard]] int PrintWindowImage(QWidget& window) override;
    [[nodiscard]] int EndDocument() override;
    void AbortDocument() override;

private:
    int Step(const QString& name, const QString& argument = {});

    QStringList steps_;
    QString failingStep_;
    int fault_ = platform::NoFault;
    std::function<void(const QString&)> observer_;
};
