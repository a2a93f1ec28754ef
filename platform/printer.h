#pragma once

#include <QString>

#include <chrono>

class QWidget;

namespace platform {

// Fault numbers of the printer steps. Only a printer fault is told apart.
constexpr int NoFault = 0;
constexpr int PrinterFault = 482;

// How long a print may take, from its first step to the server's word on
// the job. A laptop away from its office's print server can reach a host
// that accepts the connection and then never answers, answers a byte at a
// time or without end, or a name server that never answers: every one of
// these ends here, leaving time to put up the message within ten seconds of
// the press.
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

} // namespace platform
