#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <optional>

#include <cups/ipp.h>

#include <memory>

namespace platform::cups_server {

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

using Clock = std::chrono::steady_clock;

// How long a print may talk to the print server, from the press of print to
// the document handed over. A laptop away from its office's print server can
// reach a host that accepts the connection and then never answers, answers a
// byte at a time, or a name server that never answers: every one of these
// ends here, leaving time to draw the page and put up the message within ten
// seconds of the press.
constexpr std::chrono::milliseconds PrintDeadline{8'000};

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
// next print. Everything goes over the session's own connection, and every
// wait in it (the name lookup, the connection, each read and write) ends at
// the deadline given when the session began; libcups never opens a
// connection of its own on the session's behalf.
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

    // Hands a PDF document to the destination as one print job; false when
    // the server refuses it or the deadline passes first. A job cut off
    // before the document's end leaves the server nothing.
    bool Submit(const Destination& destination, const QByteArray& pdf, const QString& title);

private:
    struct AnswerReader {
        http_t* http;
        Clock::time_point deadline;
        static ssize_t Read(void* context, ipp_uchar_t* buffer, size_t length);
    };

    [[nodiscard]] bool Usable() const;
    // Sends the request (taking it over), followed by the document if there
    // is one, and reads the server's answer: nothing when the server refuses
    // the request, the connection fails or the deadline passes.
    Ipp Exchange(ipp_t* request, const char* resource, const QByteArray& document);

    Clock::time_point deadline_;
    http_t* http_ = nullptr;
};

} // namespace platform::cups_server
