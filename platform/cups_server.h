#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <optional>

#include "platform/host_lookup.h"
#include "platform/socket_watchdog.h"

#include <cups/ipp.h>

#include <memory>
#include <string>

namespace platform::cups_server {

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

using Clock = std::chrono::steady_clock;

// The paper a queue takes by default, in millimetres; the margins frame the
// area the printer can print on.
struct Paper {
    QSizeF size;
    QMarginsF margins;
};

struct Destination {
    QByteArray uri;             // the queue's printer-uri
    std::optional<Paper> paper; // absent when the queue does not say
};

// One conversation with the CUPS server named by the standard client settings
// (the CUPS_SERVER environment variable, client.conf, or the local scheduler),
// read anew for each session so that a corrected printer set-up counts at the
// next print. Nothing of it outlives the deadline given when the session
// began: the name lookup is bounded by it, and a watchdog shuts the
// session's socket down when it comes, so no connect, handshake, read or
// write lasts longer, whatever the server sends or withholds. libcups never
// opens a connection of its own on the session's behalf.
class Session {
public:
    explicit Session(Clock::time_point deadline);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The user's default destination (lpoptions, LPDEST, or else the
    // server's), confirmed by the server, with its default paper; nothing
    // when there is no server, it does not answer in time or has no default.
    std::optional<Destination> DefaultDestination();

    // Hands a PDF document to the destination as one print job; true when
    // the job is the server's to print. The job is created first; once its
    // document has gone over to the end it stands, whether or not the
    // server's answer comes before the deadline. A document cut off before
    // its end is not printed: its job is cancelled, as far as the deadline
    // allows, and Submit says false.
    bool Submit(const Destination& destination, const QByteArray& pdf, const QString& title);

private:
    struct Reply {
        Ipp answer;                // a successful answer that came in time
        bool requestWhole = false; // the request went over to its last byte
        bool late = false;         // the deadline passed while its answer was awaited
    };

    struct AnswerReader {
        http_t* http;
        const Clock::time_point* limit;
        static ssize_t Read(void* context, ipp_uchar_t* buffer, size_t length);
    };

    static int WithinLimit(http_t* http, void* session);
    bool Connect();
    void Disconnect();
    void WatchSocket();
    void SetLimit(Clock::time_point limit);
    // Sends the request (taking it over), followed by the document if there
    // is one, which must have gone over by `sendBy`, and reads the server's
    // answer until the deadline.
    Reply Exchange(ipp_t* request, const char* resource, const QByteArray& document,
                   Clock::time_point sendBy);
    void CancelJob(const Destination& destination, int job, const char* resource);

    const Clock::time_point deadline_;
    // Where the waits of the moment end: the deadline, or earlier while a
    // document goes out, to leave time to cancel its job.
    Clock::time_point limit_;
    std::string server_;
    int port_ = 0;
    http_encryption_t encryption_ = HTTP_ENCRYPTION_IF_REQUESTED;
    AddressList addresses_;
    SocketWatchdog watchdog_;
    http_t* http_ = nullptr;
};

} // namespace platform::cups_server
