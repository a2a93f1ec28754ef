#pragma once

#include <QString>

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
    // `deadline`: how long each print may take, PrintDeadline but in tests.
    explicit PluginPrinter(std::chrono::milliseconds deadline = PrintDeadline);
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

    std::chrono::milliseconds deadline_;
    std::unique_ptr<Printer> printer_;
};

} // namespace platform
