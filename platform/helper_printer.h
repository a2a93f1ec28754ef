#pragma once

#include "platform/page_document.h"
#include "platform/printer.h"

#include <QFont>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace platform {

// The user's default printer, reached through a print helper process beside
// the program (print_helper_process.h). The first step of a document starts
// the print's one deadline and the helper, which finds the default printer
// and whether it will print now; the drawing steps draw the page in the
// form the helper takes; EndDocument hands the finished page to the helper,
// which gives it to the printer. Every fault of the printer, the helper or
// the page is PrinterFault, and so is every step when the helper is not
// installed. Nothing of it touches the printer before the first step.
class HelperPrinter final : public Printer {
public:
    // `helper`: the helper's path from the program's folder; `makeDocument`
    // makes the page in its form; `deadline`: how long each print may take,
    // PrintDeadline but in tests.
    HelperPrinter(QString helper, PageDocumentMaker makeDocument,
                  std::chrono::milliseconds deadline = PrintDeadline);
    ~HelperPrinter() override;
    HelperPrinter(const HelperPrinter&) = delete;
    HelperPrinter& operator=(const HelperPrinter&) = delete;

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
    bool HelperInstalled();

    QString helper_;
    PageDocumentMaker makeDocument_;
    std::chrono::milliseconds deadline_;
    // Kept from one document to the next, as a printer keeps its settings.
    QFont font_;
    std::unique_ptr<Document> document_;
    std::optional<bool> helperInstalled_;
};

} // namespace platform
