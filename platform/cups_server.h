#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace platform {

// How long the print server may stay silent before it is taken as absent. A
// laptop away from its office's print server can reach a host that accepts
// the connection and never answers; the wait must end on its own.
constexpr std::chrono::milliseconds PrintServerPatience{10'000};

// Talks to the CUPS server named by the standard client settings (the
// CUPS_SERVER environment variable, client.conf, or the local scheduler),
// read anew on each call so that a corrected printer set-up counts at the
// next print. No call waits for the server longer than PrintServerPatience
// after it began.
namespace cups_server {

// The user's default destination, confirmed by the server; nothing when there
// is no server, it does not answer in time, or it has no default.
std::optional<QString> DefaultDestination();

struct Job {
    QString destination;
    QString documentPath; // a PDF
    QString title;
    QString media; // a CUPS media name such as "A4"; empty for the queue's own
};

// Hands a finished document to the server; false when the server refuses it
// or does not answer in time.
bool Submit(const Job& job);

} // namespace cups_server
} // namespace platform
