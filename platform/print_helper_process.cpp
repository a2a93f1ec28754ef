#include "platform/print_helper_process.h"

#include "platform/print_helper/reports.h"

#include <QEventLoop>
#include <QList>
#include <QTimer>

namespace platform {
namespace {

namespace reports = print_helper;

// Once ended, the helper is gone at once; this only bounds the wait for the
// system to say so.
constexpr int EndWaitMs = 1'000;

std::optional<Paper> PaperFrom(const QList<QByteArray>& words) {
    if (words.size() != 7)
        return std::nullopt;
    double hundredths[6] = {};
    for (int i = 0; i < 6; ++i)
        hundredths[i] = words[i + 1].toDouble() / 100.0;
    const QSizeF size(hundredths[0], hundredths[1]);
    if (size.isEmpty())
        return std::nullopt;
    return Paper{size, QMarginsF(hundredths[2], hundredths[3], hundredths[4], hundredths[5])};
}

} // namespace

PrintHelperProcess::PrintHelperProcess(const QString& program, QDeadlineTimer deadline)
    : deadline_(deadline) {
    // What the helper writes to its error output is not the user's concern.
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start(program, {QString::number(deadline.remainingTime())});
}

PrintHelperProcess::~PrintHelperProcess() {
    End();
}

void PrintHelperProcess::End() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(EndWaitMs);
}

void PrintHelperProcess::ReadReports() {
    unread_ += process_.readAllStandardOutput();
    for (qsizetype end = unread_.indexOf('\n'); end >= 0; end = unread_.indexOf('\n')) {
        const QList<QByteArray> words = unread_.left(end).split(' ');
        unread_.remove(0, end + 1);
        const QByteArray& report = words.front();
        if (report == reports::PrinterFound) {
            printerFound_ = true;
            paper_ = PaperFrom(words);
        } else if (report == reports::Printed || report == reports::Failed) {
            settled_ = true;
            printed_ = report == reports::Printed;
        }
    }
}

void PrintHelperProcess::WaitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    const auto check = [&] {
        ReadReports();
        if (done() || process_.state() == QProcess::NotRunning)
            loop.quit();
    };
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, check);
    QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process_, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    ReadReports();
    if (!done() && process_.state() != QProcess::NotRunning && !deadline_.hasExpired()) {
        deadline.start(static_cast<int>(deadline_.remainingTime()));
        // Paint events come; what the user does waits, to be dropped once
        // the print is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    ReadReports();
    if (!done())
        End();
}

bool PrintHelperProcess::WaitForPrinter() {
    WaitUntil([this] { return printerFound_ || settled_; });
    return printerFound_ && !settled_;
}

bool PrintHelperProcess::Submit(const QString& title, const QByteArray& pdf) {
    if (process_.state() == QProcess::NotRunning)
        return false;
    QString line = title;
    line.replace(u'\n', u' ');
    process_.write(line.toUtf8() + '\n');
    process_.write(pdf);
    process_.closeWriteChannel();
    WaitUntil([this] { return settled_; });
    End();
    return printed_;
}

} // namespace platform
