#include "platform/print_helper_process.h"

#include "platform/print_protocol.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <array>

namespace platform {
namespace {

namespace protocol = print_protocol;

// How long the window waits for the system to say that a helper it ended has
// gone, before it leaves that to the event loop.
constexpr int EndedWithinMs = 100;

std::optional<PrinterPage> PageFrom(const QList<QByteArray>& words) {
    if (words.size() != 8)
        return std::nullopt;
    std::array<double, 7> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        bool ok = false;
        numbers[i] = words[static_cast<qsizetype>(i) + 1].toDouble(&ok);
        if (!ok || numbers[i] < 0)
            return std::nullopt;
    }
    const auto millimetres = [&](std::size_t i) { return numbers[i] / 100.0; };
    return PrinterPage{QSizeF(millimetres(0), millimetres(1)),
                       QMarginsF(millimetres(2), millimetres(3), millimetres(4), millimetres(5)),
                       static_cast<int>(numbers[6])};
}

} // namespace

PrintHelperProcess::PrintHelperProcess(const QString& program, QDeadlineTimer deadline)
    : deadline_(deadline) {
    // What the helper writes to its error output is not the user's concern.
    process_->setStandardErrorFile(QProcess::nullDevice());
    process_->start(program, {QString::number(deadline.remainingTime())});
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

void PrintHelperProcess::Report(const QByteArray& line) {
    const QList<QByteArray> words = line.split(' ');
    const QByteArray& report = words.front();
    if (report == protocol::Choosing) {
        if (!choosing_)
            choosing_ = std::max<qint64>(deadline_.remainingTime(), 0);
        return;
    }
    if (choosing_) {
        // Whatever comes after the question ends it: the time runs again.
        deadline_ = QDeadlineTimer(*choosing_, Qt::PreciseTimer);
        choosing_.reset();
    }
    if (report == protocol::PrinterFound) {
        page_ = PageFrom(words);
        if (!page_)
            end_ = PrintEnd::Failed;
    } else if (report == protocol::Printed) {
        end_ = PrintEnd::Printed;
    } else if (report == protocol::Failed) {
        end_ = PrintEnd::Failed;
    } else if (report == protocol::Dropped) {
        end_ = PrintEnd::Dropped;
    }
}

void PrintHelperProcess::ReadReports() {
    unread_ += process_->readAllStandardOutput();
    for (qsizetype end = unread_.indexOf('\n'); end >= 0 && !Settled();
         end = unread_.indexOf('\n')) {
        const QByteArray line = unread_.left(end);
        unread_.remove(0, end + 1);
        Report(line);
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
    if (Settled())
        return std::nullopt;
    return page_;
}

PrintEnd PrintHelperProcess::Submit(const QString& title, quintptr owner, const QByteArray& page) {
    if (process_->state() == QProcess::NotRunning || Settled())
        return end_.value_or(PrintEnd::Failed);
    // A line of the protocol cannot hold a line break.
    QString name = title;
    name.replace(u'\n', u' ').replace(u'\r', u' ');
    process_->write(QByteArray(protocol::Title) + ' ' + name.toUtf8() + '\n');
    process_->write(QByteArray(protocol::Owner) + ' ' + QByteArray::number(owner) + '\n');
    process_->write("\n");
    process_->write(page);
    process_->closeWriteChannel();
    WaitUntil([this] { return Settled(); });
    End();
    return end_.value_or(PrintEnd::Failed);
}

} // namespace platform
