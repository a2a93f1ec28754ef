#include "platform/cups_server.h"

#include <cups/cups.h>

#include <QByteArray>

namespace platform::cups_server {
namespace {

using Clock = std::chrono::steady_clock;

// How often a silent wait wakes up to look at the clock.
constexpr double PollSeconds = 0.25;

// A connection to the print server whose every wait ends at one deadline.
// libcups on its own waits for an answer without end.
class BoundedConnection {
public:
    BoundedConnection()
        : deadline_(Clock::now() + PrintServerPatience) {
        // Forget the server chosen at an earlier print: the settings may have
        // changed since, and libcups would otherwise keep the first one.
        cupsSetServer(nullptr);
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             static_cast<int>(PrintServerPatience.count()), nullptr);
        if (http_)
            httpSetTimeout(http_, PollSeconds, &BoundedConnection::KeepWaiting, this);
    }

    ~BoundedConnection() {
        if (http_)
            httpClose(http_);
    }

    BoundedConnection(const BoundedConnection&) = delete;
    BoundedConnection& operator=(const BoundedConnection&) = delete;

    [[nodiscard]] http_t* Get() const { return http_; }

private:
    static int KeepWaiting(http_t* /*http*/, void* self) {
        return Clock::now() < static_cast<const BoundedConnection*>(self)->deadline_ ? 1 : 0;
    }

    Clock::time_point deadline_;
    http_t* http_ = nullptr;
};

} // namespace

std::optional<QString> DefaultDestination() {
    const BoundedConnection connection;
    if (!connection.Get())
        return std::nullopt;
    // No name: the user's own default (lpoptions, LPDEST) or else the server's.
    cups_dest_t* destination = cupsGetNamedDest(connection.Get(), nullptr, nullptr);
    if (!destination)
        return std::nullopt;
    QString name = QString::fromLocal8Bit(destination->name);
    cupsFreeDests(1, destination);
    return name;
}

bool Submit(const Job& job) {
    const BoundedConnection connection;
    if (!connection.Get())
        return false;

    const QByteArray destination = job.destination.toLocal8Bit();
    const QByteArray path = job.documentPath.toLocal8Bit();
    const QByteArray title = job.title.toLocal8Bit();
    const QByteArray media = job.media.toLocal8Bit();

    cups_option_t* options = nullptr;
    int optionCount = 0;
    optionCount = cupsAddOption("document-format", "application/pdf", optionCount, &options);
    if (!media.isEmpty())
        optionCount = cupsAddOption("media", media.constData(), optionCount, &options);

    const int jobId = cupsPrintFile2(connection.Get(), destination.constData(), path.constData(),
                                     title.constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    return jobId > 0;
}

} // namespace platform::cups_server
