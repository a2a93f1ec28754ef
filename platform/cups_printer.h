#pragma once

#include "platform/printer.h"

#include <memory>

namespace platform {

// The system's default CUPS printer through QPrinter. The document is opened
// by the first step and handed to the printer by EndDocument.
class CupsPrinter final : public Printer {
public:
    CupsPrinter();
    ~CupsPrinter() override;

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
    std::unique_ptr<Document> document_;
};

} // namespace platform
