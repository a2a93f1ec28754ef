#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace platform {

// Fault numbers of the printer steps. Only a printer fault is told apart.
constexpr int NoFault = 0;
constexpr int PrinterFault = 482;

// The shared printer, step by step. Each step returns NoFault or the number
// of the fault that stopped it; after a fault the caller abandons the steps
// that follow.
class Printer {
public:
    virtual ~Printer() = default;

    virtual int PrintEmptyLine() = 0;
    virtual int SetFontName(const QString& name) = 0;
    virtual int SetFontSize(float points) = 0;
    virtual int SetFontBold(bool bold) = 0;
    // An image of the window as it shows now (hidden controls absent).
    virtual int PrintWindowImage(QWidget& window) = 0;
    // Hands the document to the printer.
    virtual int EndDocument() = 0;
    // Discards a document that a fault left open, so the next one starts clean.
    virtual void AbortDocument() = 0;
};

// The system's default printer, through the printer support module. The
// module is loaded on the first step, not before: nothing of the printing
// support is touched until the user asks for a printout. When it cannot be
// loaded every step is a printer fault, which the user is told about.
class PluginPrinter final : public Printer {
public:
    PluginPrinter();
    ~PluginPrinter() override;
    PluginPrinter(const PluginPrinter&) = delete;
    PluginPrinter& operator=(const PluginPrinter&) = delete;

    int PrintEmptyLine() override;
    int SetFontName(const QString& name) override;
    int SetFontSize(float points) override;
    int SetFontBold(bool bold) override;
    int PrintWindowImage(QWidget& window) override;
    int EndDocument() override;
    void AbortDocument() override;

private:
    Printer& Loaded();

    std::unique_ptr<Printer> printer_;
};

} // namespace platform
