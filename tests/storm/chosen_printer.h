#pragma once

#include "platform/printer.h"

// The printer the help window prints on, switched by the storm from one
// print to the next: the real one or a stand-in that fails a chosen step.
class ChosenPrinter final : public platform::Printer {
public:
    explicit ChosenPrinter(platform::Printer& printer)
        : chosen_(&printer) {}

    void Choose(platform::Printer& printer) { chosen_ = &printer; }

    [[nodiscard]] int PrintEmptyLine() override { return chosen_->PrintEmptyLine(); }
    [[nodiscard]] int SetFontName(const QString& name) override {
        return chosen_->SetFontName(name);
    }
    [[nodiscard]] int SetFontSize(float points) override { return chosen_->SetFontSize(points); }
    [[nodiscard]] int SetFontBold(bool bold) override { return chosen_->SetFontBold(bold); }
    [[nodiscard]] int PrintWindowImage(QWidget& window) override {
        return chosen_->PrintWindowImage(window);
    }
    [[nodiscard]] int EndDocument() override { return chosen_->EndDocument(); }
    void AbortDocument() override { chosen_->AbortDocument(); }

private:
    platform::Printer* chosen_;
};
