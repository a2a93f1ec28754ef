#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMarginsF>
#include <QProcess>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// The paper of the default printer, in millimetres; the margins frame the
// area it can print on.
struct Paper {
    QSizeF size;
    QMarginsF margins;
};

// One print's helper process, the only part of the program that talks to
// the print server. Started at the print's first step, it finds the default
// printer and waits for the document; it is ended at the print's deadline
// whatever it is doing then. While the program waits for it, the windows
// repaint but take no input.
class PrintHelperProcess {
public:
    // `program`: the helper's path.
    PrintHelperProcess(const QString& program, QDeadlineTimer deadline);
    ~PrintHelperProcess();
    PrintHelperProcess(const PrintHelperProcess&) = delete;
    PrintHelperProcess& operator=(const PrintHelperProcess&) = delete;

    // Whether the server named a default printer before the deadline; its
    // paper when it said what that is.
    [[nodiscard]] bool WaitForPrinter();
    [[nodiscard]] const std::optional<Paper>& PrinterPaper() const { return paper_; }

    // Hands the document over and waits for the helper to say how it ended;
    // true only when the server said that the job is its to print.
    [[nodiscard]] bool Submit(const QString& title, const QByteArray& pdf);

private:
    void ReadReports();
    // Waits until `done` says so, the helper has ended, or the deadline.
    void WaitUntil(const std::function<bool()>& done);
    void End();

    QProcess process_;
    QDeadlineTimer deadline_;
    QByteArray unread_;
    bool printerFound_ = false;
    std::optional<Paper> paper_;
    bool settled_ = false;
    bool printed_ = false;
};

} // namespace platform
