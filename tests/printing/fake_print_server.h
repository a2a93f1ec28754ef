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
        // Answers every look-up and creates the job at once, and stops
        // reading when the job's document comes, as a scheduler stopped
        // while the document is handed in; it takes little into its buffers,
        // so the document cannot go over. It still answers new connections.
        StallsDuringSubmission,
        // Closes every connection as soon as it has accepted it.
        ClosesAtOnce,
        // Answers the look-ups and creates the job, then closes the
        // connection when the document comes.
        ClosesDuringSubmission,
        // Answers the first request 1.5 s late with "200 OK", then sends
        // header lines without end and without pause.
        LateAnswerWithEndlessHeaders,
        // Answers every request with "401 Unauthorized", asking for a
        // password, and a chunked body without end and without pause.
        UnauthorizedWithEndlessBody,
        // Sends the header of a TLS record as soon as it has accepted a
        // connection, then one byte every two seconds.
        TricklesTlsRecord,
        // Answers the look-ups and creates the job at once, takes the whole
        // document and holds the answer to it for twelve seconds, as a
        // scheduler behind a congested link.
        HoldsTheDocumentAnswer,
        // Takes the whole document, answers successful-ok and closes the
        // connection at once, without waiting for the client to read it.
        ClosesRightAfterAnsweringTheDocument,
        // Takes the first part of the document and stops reading, with
        // receive buffers large enough for the kernel to take the rest: the
        // client's send queue empties although the server has not read it.
        // It still answers new connections.
        StopsReadingPartWay,
        // Never sends an interim "100 Continue", which HTTP allows: it reads
        // each request whole and then answers, as a print server otherwise
        // would.
        NoInterimContinue,
        // Creates the job and closes the connection without answering, so
        // the client cannot know the job's number; it lists the job among
        // the user's when asked.
        LosesTheJobAnswer,
        // Answers every request at once, as a scheduler whose default
        // printer will not print now: its queue stopped (paused), holding
        // every job it is sent, offline, out of paper, or refusing jobs.
        PrinterStopped,
        PrinterHoldsEveryJob,
        PrinterOffline,
        PrinterOutOfPaper,
        PrinterRefusesJobs,
    };

    // On `port` of the loopback address, or on one the system picks.
    explicit FakePrintServer(Fault fault, quint16 port = 0);
    // On a local socket at this path.
    FakePrintServer(Fault fault, const QByteArray& socketPath);
    ~FakePrintServer();
    FakePrintServer(const FakePrintServer&) = delete;
    FakePrintServer& operator=(const FakePrintServer&) = delete;

    // For CUPS_SERVER: "127.0.0.1:<port>", or the local socket's path.
    [[nodiscard]] QByteArray Address() const;
    // Requests it has read in full, answered or not.
    [[nodiscard]] int RequestsRead() const { return requestsRead_; }
    // Requests to create or print a job that have begun to come in.
    [[nodiscard]] int JobsBegun() const { return jobsBegun_; }
    // Jobs created, and of those the ones that got their document whole.
    [[nodiscard]] int JobsCreated() const { return jobsCreated_; }
    [[nodiscard]] int DocumentsTaken() const { return documentsTaken_; }
    // Jobs cancelled by their owner, and jobs released to print: a job is
    // created held.
    [[nodiscard]] int JobsCancelled() const { return jobsCancelled_; }
    [[nodiscard]] int JobsReleased() const { return jobsReleased_; }
    // Whether it could listen where it was asked to.
    [[nodiscard]] bool Listening() const { return listener_ >= 0; }

private:
    void Run();
    void Start();

    Fault fault_;
    QByteArray socketPath_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    quint16 port_ = 0;
    std::atomic<int> requestsRead_{0};
    std::atomic<int> jobsBegun_{0};
    std::atomic<int> jobsCreated_{0};
    std::atomic<int> documentsTaken_{0};
    std::atomic<int> jobsCancelled_{0};
    std::atomic<int> jobsReleased_{0};
    QByteArray jobName_; // the job's, once created; the server's thread's own
    QByteArray jobMark_; // likewise
    std::thread thread_;
};
