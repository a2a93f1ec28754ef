#pragma once

#include <QString>
#include <QtPlugin>

#include <chrono>
#include <memory>

class QWidget;

namespace platform {

// Fault numbers of the printer steps. Only a printer fault is told apart.
constexpr int NoFault = 0;
constexpr int PrinterFault = 482;

// How long a print may talk to the print server, from its first step to the
// document handed over. A laptop away from its office's print server can
// reach a host that accepts the connection and then never answers, answers a
// byte at a time or without end, or a name server that never answers: every
// one of these ends here, leaving time to draw the page and put up the
// message within ten seconds of the press.
constexpr std::chrono::milliseconds PrintDeadline{8'000};

// The shared printer, step by step. Each step returns NoFault or the number
// of the fault that stopped it; after a fault the caller abandons the steps
// that follow.
class Printer {
public:
    virtual ~Printer() = default;

    [[nodiscard]] virtual int PrintEmptyLine() = 0;
    [[nodiscard]] virtual int SetFontName(const QString& name) = 0;
    [[nodiscard]] virtual int SetFontSize(float points) = 0;
    [[nodiscard]] virtual int SetFontBold(bool bold) = 0;
    // An image of the window as it shows now (hidden controls absent).
    [[nodiscard]] virtual int PrintWindowImage(QWidget& window) = 0;
    // Hands the document to the printer.
    [[nodiscard]] virtual int EndDocument() = 0;
    // Discards a document that a fault left open, so the next one starts clean.
    virtual void AbortDocument() = 0;
};

// What the printer support module offers the program: a printer on the
// system's default CUPS printer. The module is a Qt plugin that implements
// this interface; the program knows it by this interface alone.
class PrinterFactory {
public:
    virtual ~PrinterFactory() = default;
    // Each print of the printer talks to the server for `deadline` at most.
    [[nodiscard]] virtual std::unique_ptr<Printer>
    CreatePrinter(std::chrono::milliseconds deadline) = 0;
};

// The system's default printer, through the printer support module. The
// module is loaded on the first step, not before: nothing of the printing
// support is touched until the user asks for a printout. When it cannot be
// loaded every step is a printer fault, which the user is told about.
class PluginPrinter final : public Printer {
public:
    // `deadline`: how long each print may take, PrintDeadline but in tests.
    explicit PluginPrinter(std::chrono::milliseconds deadline = PrintDeadline);
    ~PluginPrinter() override;
    PluginPrinter(const PluginPrinter&) = delete;
    PluginPrinter& operator=(const PluginPrinter&) = delete;

    [[nodiscard]] int PrintEmptyLine() override;
    [[nodiscard]] int SetFontName(const QString& name) override;
    [[nodiscard]] int SetFontSize(float points) override;
    [[nodiscard]] int SetFontBold(bool bold) override;
    [[nodiscard]] int PrintWindowImage(QWidget& window) override;
    [[nodiscard]] int EndDocument() override;
    void AbortDocument() override;

private:
    Printer& Loaded();

    std::chrono::milliseconds deadline_;
    std::unique_ptr<Printer> printer_;
};

} // namespace platform

#define SKARVEL_PRINTER_FACTORY_IID "example.halvorne.SkarvelCalculator.PrinterFactory/2.0"
Q_DECLARE_INTERFACE(platform::PrinterFactory, SKARVEL_PRINTER_FACTORY_IID)
