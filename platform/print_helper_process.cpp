#include "platform/print_helper_process.h"

#include "platform/print_protocol.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace platform {
namespace {

namespace protocol = print_protocol;

// How long the window waits for the system to say that a helper it ended has
// gone, before it leaves that to the event loop.
constexpr int EndedWithinMs = 100;
// How much of the helper's output is read at once.
constexpr qint64 ReadPieceBytes = qint64{16} * 1024;

PrinterPage PageFrom(const protocol::Paper& paper) {
    const auto millimetres = [](int hundredths) { return hundredths / 100.0; };
    return PrinterPage{QSizeF(millimetres(paper.width), millimetres(paper.height)),
                       QMarginsF(millimetres(paper.left), millimetres(paper.top),
                                 millimetres(paper.right), millimetres(paper.bottom)),
                       paper.dotsPerInch};
}

} // namespace

PrintHelperProcess::PrintHelperProcess(const QString& program, QDeadlineTimer deadline)
    : deadline_(deadline) {
    // What the helper writes to its error output is not the user's concern.
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(program, {QString::fromStdString(protocol::TimeArgument(
                                 std::chrono::milliseconds(deadline.remainingTime())))});
}

PrintHelperProcess::~PrintHelperProcess() {
    End();
    if (process_->state() == QProcess::NotRunning) {
        delete process_;
        return;
    }
    // Ended, a helper is gone at once, unless the system holds it in a call
    // that cannot be broken off (a printer driver's, say). The window does
    // not wait for that: the process object goes when the process has.
    QObject::connect(process_, &QProcess::finished, process_, &QObject::deleteLater);
    process_->setParent(QCoreApplication::instance());
}

void PrintHelperProcess::End() {
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->kill();
    // Killed, the helper is gone at once; the system's word on it comes a
    // moment later.
    process_->waitForFinished(EndedWithinMs);
}

void PrintHelperProcess::Take(const protocol::Report& report) {
    if (report.word == protocol::Word::Choosing) {
        if (!choosing_)
            choosing_ = std::max<qint64>(deadline_.remainingTime(), 0);
        return;
    }
    if (choosing_) {
        // Whatever comes after the question ends it: the time runs again.
        deadline_ = QDeadlineTimer(*choosing_, Qt::PreciseTimer);
        choosing_.reset();
    }
    switch (report.word) {
    case protocol::Word::Printer:
        page_ = PageFrom(report.paper);
        break;
    case protocol::Word::Printed:
        end_ = PrintEnd::Printed;
        break;
    case protocol::Word::Failed:
        end_ = PrintEnd::Failed;
        break;
    case protocol::Word::Dropped:
        end_ = PrintEnd::Dropped;
        break;
    case protocol::Word::Choosing:
    case protocol::Word::Chosen:
        break;
    }
}

void PrintHelperProcess::ReadReports() {
    // What has come so far, a piece at a time, so that a helper that writes
    // without end costs no more than a piece and does not keep this loop.
    for (qint64 left = process_->bytesAvailable();
         left > 0 && !Settled() && !reader_.Overflowed();) {
        const QByteArray output = process_->read(std::min(left, ReadPieceBytes));
        if (output.isEmpty())
            break;
        left -= output.size();
        reader_.Take(std::string_view(output.constData(), static_cast<std::size_t>(output.size())));
        while (!Settled()) {
            const std::optional<protocol::Report> report = reader_.Next();
            if (!report)
                break;
            Take(*report);
        }
    }
    // A helper that writes without end is not one to wait for, nor to read
    // any more: on Windows the wait for its end would read it all in.
    if (reader_.Overflowed() && !Settled()) {
        end_ = PrintEnd::Failed;
        process_->closeReadChannel(QProcess::StandardOutput);
    }
}

void PrintHelperProcess::WaitUntil(const std::function<bool()>& done) {
    const auto over = [&] {
        ReadReports();
        return done() || process_->state() == QProcess::NotRunning || TimeIsUp();
    };
    if (!over()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        // The deadline stands still while the user answers a question.
        const auto keepTime = [&] {
            if (choosing_)
                deadline.stop();
            else
                deadline.start(static_cast<int>(std::max<qint64>(deadline_.remainingTime(), 0)));
        };
        const auto check = [&] {
            if (over())
                loop.quit();
            else
                keepTime();
        };
        QObject::connect(process_, &QProcess::readyReadStandardOutput, &loop, check);
        QObject::connect(process_, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(process_, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        keepTime();
        // Paint events and the window system's messages come; what the user
        // does waits, to be dropped once the print is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    ReadReports();
    if (!done())
        End();
}

std::optional<PrinterPage> PrintHelperProcess::WaitForPrinter() {
    WaitUntil([this] { return page_.has_value() || Settled(); });
    if (Settled()) {
        // Nothing more is asked of a helper that gave up.
        End();
        return std::nullopt;
    }
    return page_;
}

PrintEnd PrintHelperProcess::Submit(const QString& title, quintptr owner, const QByteArray& page) {
    if (process_->state() == QProcess::NotRunning || Settled())
        return end_.value_or(PrintEnd::Failed);
    process_->write(QByteArray::fromStdString(protocol::HeaderLines(title.toStdString(), owner)));
    process_->write(page);
    process_->closeWriteChannel();
    WaitUntil([this] { return Settled(); });
    End();
    return end_.value_or(PrintEnd::Failed);
}

} // namespace platform
