#pragma once

#include "platform/printer.h"

#include <QFont>

#include <memory>

namespace platform {

// The user's default CUPS printer through QPrinter. The first drawing step
// opens the document, after the print server has named its default within
// PrintServerPatience; EndDocument hands the finished document to that
// printer. Every fault of the printer or the server is PrinterFault.
class CupsPrinter final : public Printer {
public:
    CupsPrinter();
    ~CupsPrinter() override;
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    int PrintEmptyLine() override;
    int SetFontName(const QString& name) override;
    int SetFontSize(float points) override;
    int SetFontBold(bool bold) override;
    int PrintWindowImage(QWidget& window) override;
    int EndDocument() override;
    void AbortDocument() override;

private:
    struct Document;
    int OpenDocument();
    int EnsureDocument();
    int ApplyFont();

    // Kept from one document to the next, as a printer keeps its settings.
    QFont font_;
    std::unique_ptr<Document> document_;
};

} // namespace platform
