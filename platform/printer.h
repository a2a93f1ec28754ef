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

// The system's default printer (or the one a test installed).
Printer& SharedPrinter();

// Test seam: while it lives, SharedPrinter returns the given printer.
class ScopedPrinterOverride {
public:
    explicit ScopedPrinterOverride(Printer& printer);
    ~ScopedPrinterOverride();
    ScopedPrinterOverride(const ScopedPrinterOverride&) = delete;
    ScopedPrinterOverride& operator=(const ScopedPrinterOverride&) = delete;

private:
    Printer* previous_;
};

} // namespace platform
