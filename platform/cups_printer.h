#pragma once

#include "platform/printer.h"

#include <QFont>

#include <chrono>
#include <memory>
#include <optional>

namespace platform {

// The user's default CUPS printer. The first step of a document starts the
// print's one deadline and the print helper, which asks the server for the
// default printer and its paper, and opens a PDF document in memory; the
// drawing steps draw into it at the PDF's own resolution; EndDocument hands
// the finished document to the helper, which gives it to the printer. Every
// fault of the printer, the server or the document is PrinterFault, and so
// is every step when the helper is not installed beside the program.
// Nothing of it touches the print server before the first step.
class CupsPrinter final : public Printer {
public:
    // `deadline`: how long each print may take, PrintDeadline but in tests.
    explicit CupsPrinter(std::chrono::milliseconds deadline = PrintDeadline);
    ~CupsPrinter() override;
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    [[nodiscard]] int PrintEmptyLine() override;
    [[nodiscard]] int SetFontName(const QString& name) override;
    [[nodiscard]] int SetFontSize(float points) override;
    [[nodiscard]] int SetFontBold(bool bold) override;
    [[nodiscard]] int PrintWindowImage(QWidget& window) override;
    [[nodiscard]] int EndDocument() override;
    void AbortDocument() override;

private:
    struct Document;
    int OpenDocument();
    int EnsureDocument();
    int ApplyFont();
    bool HelperInstalled();

    // Kept from one document to the next, as a printer keeps its settings.
    std::chrono::milliseconds deadline_;
    QFont font_;
    std::unique_ptr<Document> document_;
    std::optional<bool> helperInstalled_;
};

} // namespace platform
