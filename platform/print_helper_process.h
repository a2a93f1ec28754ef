#pragma once

#include "platform/page_document.h"
#include "platform/print_protocol.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// How a print that its helper took on ended.
enum class PrintEnd {
    Printed, // the printer has the page
    Failed,  // nothing prints, now or later
    Dropped, // the user chose not to print: nothing prints, and nothing is wrong
};

// One print's helper process (print_protocol.h), the only part of the
// program that talks to the printer. Started at the print's first step, it
// finds the default printer and waits for the page; it is ended at the
// print's deadline whatever it is doing then. While the program waits for
// it the windows repaint and the window system's messages are answered, but
// what the user does is not acted on. While the helper asks the user a
// question the deadline stands still.
class PrintHelperProcess {
public:
    // `program`: the helper's path; `deadline`: the print's.
    PrintHelperProcess(const QString& program, QDeadlineTimer deadline);
    ~PrintHelperProcess();
    PrintHelperProcess(const PrintHelperProcess&) = delete;
    PrintHelperProcess& operator=(const PrintHelperProcess&) = delete;

    // The default printer's page, when the helper found a printer that will
    // print now before the deadline.
    [[nodiscard]] std::optional<PrinterPage> WaitForPrinter();

    // Hands the page over and waits for the helper to say how it ended;
    // Printed only when the printer said that it has the page. `owner` is the
    // native window a question to the user belongs to.
    [[nodiscard]] PrintEnd Submit(const QString& title, quintptr owner, const QByteArray& page);

private:
    void ReadReports();
    void Take(const print_protocol::Report& report);
    [[nodiscard]] bool Settled() const { return end_.has_value(); }
    [[nodiscard]] bool TimeIsUp() const { return !choosing_ && deadline_.hasExpired(); }
    // Waits until `done` says so, the helper has ended, or the deadline; a
    // helper that is not done by then is ended.
    void WaitUntil(const std::function<bool()>& done);
    void End();

    // Deleted with this object, or once it has ended when it had not by then.
    QProcess* const process_ = new QProcess;
    QDeadlineTimer deadline_;
    // While the user answers the helper's question: the time the print had
    // left when it began.
    std::optional<qint64> choosing_;
    print_protocol::ReportReader reader_;
    std::optional<PrinterPage> page_;
    std::optional<PrintEnd> end_;
};

} // namespace platform
