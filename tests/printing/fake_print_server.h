#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

// A print server on the loopback address that speaks enough IPP over HTTP to
// name a default printer, and misbehaves the way a chosen fault does. It runs
// in a thread of its own from construction to destruction, and never longer
// than a minute.
class FakePrintServer {
public:
    enum class Fault {
        // Answers the first request as a print server would, then reads the
        // requests that come and never answers again.
        SilentAfterFirstAnswer,
        // Sends its status line, its headers and an answer without end at
        // five bytes a second, one byte at a time.
        TricklesEverything,
        // Sends its status line and headers at once, then an answer without
        // end at five bytes a second.
        TricklesTheAnswer,
        // Sends its status line and headers at once, then an answer without
        // end at a megabyte a second, never pausing long.
        StreamsTheAnswer,
        // Answers every look-up at once, and stops reading when a print job
        // comes, as a scheduler stopped while the job is handed in.
        StallsDuringSubmission,
        // Closes every connection as soon as it has accepted it.
        ClosesAtOnce,
        // Answers the look-ups, then closes the connection when a job comes.
        ClosesDuringSubmission,
    };

    explicit FakePrintServer(Fault fault);
    ~FakePrintServer();
    FakePrintServer(const FakePrintServer&) = delete;
    FakePrintServer& operator=(const FakePrintServer&) = delete;

    // For CUPS_SERVER: "127.0.0.1:<port>".
    [[nodiscard]] QByteArray Address() const;
    // Requests it has read in full, answered or not.
    [[nodiscard]] int RequestsRead() const { return requestsRead_; }
    // Print jobs that have begun to come in, whole or not.
    [[nodiscard]] int JobsBegun() const { return jobsBegun_; }

private:
    void Run();

    Fault fault_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<int> requestsRead_{0};
    std::atomic<int> jobsBegun_{0};
    std::thread thread_;
};
