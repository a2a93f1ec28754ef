#pragma once

#include "platform/printer.h"

#include <QString>

#include <chrono>
#include <memory>

namespace platform {

// The user's default printer on Windows, through the spooler, drawn on with
// GDI by a process of the program's own (skarvel-spooler.exe, beside the
// program). A network printer's spooler calls can block for as long as the
// network pleases; the window's handler waits for that process only until the
// print's one deadline, which starts with the first step of a document, and
// then ends it. The document is handed to the spooler only when the window
// says so, before the deadline: a press ends in the printout or in the
// fault, never both. Every fault of the spooler or the printer is
// PrinterFault.
class SpoolerPrinter final : public Printer {
public:
    explicit SpoolerPrinter(std::chrono::milliseconds deadline = PrintDeadline);
    ~SpoolerPrinter() override;
    SpoolerPrinter(const SpoolerPrinter&) = delete;
    SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

    [[nodiscard]] int PrintEmptyLine() override;
    [[nodiscard]] int SetFontName(const QString& name) override;
    [[nodiscard]] int SetFontSize(float points) override;
    [[nodiscard]] int SetFontBold(bool bold) override;
    [[nodiscard]] int PrintWindowImage(QWidget& window) override;
    [[nodiscard]] int EndDocument() override;
    void AbortDocument() override;

private:
    struct Job;
    int EnsureJob();

    std::chrono::milliseconds deadline_;
    // The font of the lines that follow, kept from one document to the next
    // as a printer keeps its settings.
    QString fontName_ = QStringLiteral("Arial");
    float fontPoints_ = 12.0F;
    bool fontBold_ = false;
    std::unique_ptr<Job> job_;
};

} // namespace platform
