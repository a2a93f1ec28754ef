#include "platform/spooler_printer.h"

#include "platform/spooler/spooler_protocol.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace platform {
namespace {

namespace protocol = spooler_protocol;
using Clock = std::chrono::steady_clock;

// Windows are laid out at 96 device-independent pixels to the inch: drawn at
// that scale the window has on paper the size it has on a usual screen.
constexpr double WindowPixelsPerInch = 96.0;

// The window's image is drawn at the printer's resolution up to this one,
// beyond which a window's picture shows no more detail and only costs
// memory; the printer scales it the rest of the way.
constexpr int MostImageDotsPerInch = 600;

// A document handed over before the deadline is in the spooler's hands: on
// a local spooler EndDoc only closes the spool file. It gets this long past
// the deadline to say so, rather than be told as a fault and then print. A
// hand-over that takes longer (a spooler that sends the document on to the
// printer itself, as Wine's does, to a printer that hangs) is ended with the
// process before the message shows, so nothing prints; the message box still
// has a second of the ten after the press.
constexpr std::chrono::milliseconds HandOverGrace{1'000};

QByteArray Word(const char* word) {
    return QByteArray(word);
}

} // namespace

// One document: the spooler process that prints it, and its deadline.
struct SpoolerPrinter::Job {
    explicit Job(Clock::time_point deadline)
        : deadline(deadline) {}

    ~Job() {
        if (spooler->state() == QProcess::NotRunning) {
            delete spooler;
            return;
        }
        // Whatever it is waiting in, a spooler process that did not finish
        // is ended here, before it hands anything over. The window does not
        // wait for it to be gone: its process object goes when it has, or
        // with the program.
        spooler->kill();
        QObject::connect(spooler, &QProcess::finished, spooler, &QObject::deleteLater);
        spooler->setParent(QCoreApplication::instance());
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    int Remaining(Clock::time_point until) const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

    // The spooler's next line, or nothing when it ended or `until` passed.
    std::optional<QByteArray> Hear(Clock::time_point until) {
        while (!spooler->canReadLine()) {
            if (spooler->state() == QProcess::NotRunning || Remaining(until) == 0)
                return std::nullopt;
            spooler->waitForReadyRead(Remaining(until));
        }
        return spooler->readLine().trimmed();
    }

    bool Say(const QByteArray& bytes) {
        spooler->write(bytes);
        while (spooler->bytesToWrite() > 0) {
            if (spooler->state() == QProcess::NotRunning || Remaining(deadline) == 0)
                return false;
            spooler->waitForBytesWritten(Remaining(deadline));
        }
        return true;
    }

    // Waits for the printer to be open: its resolution, or nothing.
    std::optional<int> DotsPerInch() {
        if (!dotsPerInch) {
            const std::optional<QByteArray> line = Hear(deadline);
            const QList<QByteArray> fields = line ? line->split(' ') : QList<QByteArray>();
            bool number = false;
            const int dots = fields.size() == 2 && fields[0] == Word(protocol::Open)
                                 ? fields[1].toInt(&number)
                                 : 0;
            if (!number || dots <= 0)
                return std::nullopt;
            dotsPerInch = dots;
        }
        return dotsPerInch;
    }

    const Clock::time_point deadline;
    QProcess* spooler = new QProcess;
    std::optional<int> dotsPerInch;
    bool titled = false;
};

SpoolerPrinter::SpoolerPrinter(std::chrono::milliseconds deadline)
    : deadline_(deadline) {}

SpoolerPrinter::~SpoolerPrinter() = default;

int SpoolerPrinter::EnsureJob() {
    if (job_)
        return NoFault;
    // The print's one deadline starts with its first step.
    auto job = std::make_unique<Job>(Clock::now() + deadline_);
    job->spooler->setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                             QLatin1String(protocol::ProgramName));
    // What the spooler process says of its own troubles is no concern of the window.
    job->spooler->setProcessChannelMode(QProcess::SeparateChannels);
    job->spooler->setStandardErrorFile(QProcess::nullDevice());
    job->spooler->start();
    if (!job->spooler->waitForStarted(job->Remaining(job->deadline)))
        return PrinterFault;
    job_ = std::move(job);
    return NoFault;
}

int SpoolerPrinter::PrintEmptyLine() {
    if (const int fault = EnsureJob())
        return fault;
    if (!job_->DotsPerInch())
        return PrinterFault;
    const QByteArray line = Word(protocol::Line) + ' ' + QByteArray::number(fontPoints_) + ' ' +
                            (fontBold_ ? '1' : '0') + ' ' + fontName_.toUtf8() + '\n';
    return job_->Say(line) ? NoFault : PrinterFault;
}

int SpoolerPrinter::SetFontName(const QString& name) {
    // A line of the protocol holds the name: it cannot hold a line break.
    fontName_ = QString(name).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return NoFault;
}

int SpoolerPrinter::SetFontSize(float points) {
    fontPoints_ = points;
    return NoFault;
}

int SpoolerPrinter::SetFontBold(bool bold) {
    fontBold_ = bold;
    return NoFault;
}

int SpoolerPrinter::PrintWindowImage(QWidget& window) {
    if (const int fault = EnsureJob())
        return fault;
    const std::optional<int> printerDots = job_->DotsPerInch();
    if (!printerDots || window.size().isEmpty())
        return PrinterFault;

    const double scale = std::min(*printerDots, MostImageDotsPerInch) / WindowPixelsPerInch;
    QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The window paints itself as it does on the screen, hidden controls
        // absent, at the resolution of the paper.
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        window.render(&painter, QPoint(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    const QSize dots = (QSizeF(window.size()) * (*printerDots / WindowPixelsPerInch)).toSize();

    QByteArray message;
    if (!job_->titled) {
        message += Word(protocol::Title) + ' ' +
                   window.windowTitle().replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8() +
                   '\n';
        job_->titled = true;
    }
    message += Word(protocol::Image) + ' ' + QByteArray::number(image.width()) + ' ' +
               QByteArray::number(image.height()) + ' ' + QByteArray::number(dots.width()) + ' ' +
               QByteArray::number(dots.height()) + '\n';
    // RGB32 rows are the pixels of a 32-bit top-down DIB, with no padding.
    for (int row = 0; row < image.height(); ++row)
        message.append(reinterpret_cast<const char*>(image.constScanLine(row)),
                       static_cast<qsizetype>(image.width()) * 4);
    return job_->Say(message) ? NoFault : PrinterFault;
}

int SpoolerPrinter::EndDocument() {
    if (!job_)
        return NoFault; // nothing was printed, nothing to hand over
    const std::unique_ptr<Job> job = std::move(job_);
    if (!job->DotsPerInch() || !job->Say(Word(protocol::End) + '\n') ||
        job->Hear(job->deadline) != Word(protocol::Drawn))
        return PrinterFault;
    // The one point after which the document prints: it passes only before
    // the deadline.
    if (job->Remaining(job->deadline) == 0 || !job->Say(Word(protocol::Commit) + '\n'))
        return PrinterFault;
    return job->Hear(job->deadline + HandOverGrace) == Word(protocol::Done) ? NoFault
                                                                            : PrinterFault;
}

void SpoolerPrinter::AbortDocument() {
    // Ending the spooler process before it hands the document over drops it.
    job_.reset();
}

} // namespace platform
