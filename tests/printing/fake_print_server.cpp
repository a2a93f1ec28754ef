#include "tests/printing/fake_print_server.h"

#include <cups/ipp.h>

#include <QList>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// However a test goes, the server stops by itself after this.
constexpr auto Lifetime = std::chrono::seconds(60);
// Five bytes a second, one at a time.
constexpr auto TrickleGap = std::chrono::milliseconds(200);
// A megabyte a second, with no pause long enough for a wait to run out.
constexpr qsizetype StreamBurst = 2048;
// With StreamBurst this is 2048 bytes every 2 ms, about 500 × 2048 = 1,024,000 bytes a second.
constexpr auto StreamGap = std::chrono::milliseconds(2);
// The longest poll waits when nothing is due, so the lifetime check and any due write run at most
// this late.
constexpr auto IdlePoll = std::chrono::milliseconds(50);
// How long the endless headers of LateAnswerWithEndlessHeaders wait before their first byte.
constexpr auto LateAnswerDelay = std::chrono::milliseconds(1'500);
// How long HoldsTheDocumentAnswer keeps back the answer to a request that carried the document.
constexpr auto HeldAnswerDelay = std::chrono::seconds(12);
// The pause between each byte trickled after the TLS record header.
constexpr auto TlsTrickleGap = std::chrono::seconds(2);
// What a stalled server's connection takes in before it stops reading: far
// less than a printout.
constexpr int StalledReceiveBuffer = 4096;
// How much of the document a server that stops part-way reads, a piece at a
// time, and the buffers that take the rest of it for the kernel.
constexpr qsizetype PartWayBytes = 9'500;
// Reads of a stopping server are capped at this, so it stops within one piece past PartWayBytes.
// With a first piece that holds only the headers, it stops after about 10 more pieces, at 10,240
// body bytes.
constexpr qsizetype PartWayPiece = 1024;
// Large enough that the kernel takes the rest of a printout after the server stops reading.
constexpr int RoomyReceiveBuffer = 1 << 20;

// Matches the last part of the printer URI that IppAnswer reports.
constexpr const char* PrinterName = "FakePrinter";
// The job attribute by which the print helper knows its own jobs.
constexpr const char* JobMark = "skarvel-calculator-page";

// Write callback for ippWriteIO: it appends everything to the QByteArray passed as context and
// reports every byte as written, so writing never fails here.
ssize_t AppendTo(void* context, ipp_uchar_t* data, size_t length) {
    static_cast<QByteArray*>(context)->append(reinterpret_cast<const char*>(data),
                                              static_cast<qsizetype>(length));
    return static_cast<ssize_t>(length);
}

// Takes ownership of `ipp` and deletes it. The loop runs ippWriteIO until the attributes are all
// written (DATA) or it fails, in which case the bytes written so far are returned.
QByteArray Encode(ipp_t* ipp) {
    QByteArray bytes;
    ipp_state_t state = IPP_STATE_IDLE;
    while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR)
        state = ippWriteIO(&bytes, &AppendTo, 1, nullptr, ipp);
    ippDelete(ipp);
    return bytes;
}

// What the server knows of its one job.
struct JobState {
    // Counts whole requests that carried the document.
    int documents = 0;
    bool cancelled = false;
    bool released = false;
    QByteArray name;
    QByteArray mark; // the program's mark on the job, as its creation carried it

    // Cancellation wins over release. A job that is neither cancelled nor released reports held,
    // so a new job stays held until a Release-Job.
    [[nodiscard]] ipp_jstate_t State() const {
        if (cancelled)
            return IPP_JSTATE_CANCELED;
        return released ? IPP_JSTATE_PENDING : IPP_JSTATE_HELD;
    }
};

using Fault = FakePrintServer::Fault;

// The default printer's state, as the fault would have it: one that prints
// for every fault but those of its state.
void AddPrinterState(ipp_t* answer, Fault fault) {
    ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                  fault == Fault::PrinterStopped ? IPP_PSTATE_STOPPED : IPP_PSTATE_IDLE);
    // Only the three state faults give a reason; every other fault, and none, reports "none".
    const char* reason = "none";
    if (fault == Fault::PrinterStopped)
        reason = "paused";
    else if (fault == Fault::PrinterOffline)
        reason = "offline-report";
    else if (fault == Fault::PrinterOutOfPaper)
        reason = "media-empty-error";
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr,
                 reason);
    // Jobs are refused only for PrinterRefusesJobs; holding every job is shown through the hold
    // default below, not through the state.
    ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-accepting-jobs",
                  fault == Fault::PrinterRefusesJobs ? 0 : 1);
    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-hold-until-default", nullptr,
                 fault == Fault::PrinterHoldsEveryJob ? "indefinite" : "no-hold");
}

// What a scheduler answers: the default printer for a look-up, a job number
// for a job, the job's state when asked for it.
QByteArray IppAnswer(int operation, int requestId, const JobState& job, Fault fault) {
    // Every answer has status OK, IPP version 2.0 and the request's own id, so the client can
    // match it; only the attributes after the operation group depend on the operation.
    ipp_t* answer = ippNew();
    ippSetVersion(answer, 2, 0);
    ippSetStatusCode(answer, IPP_STATUS_OK);
    ippSetRequestId(answer, requestId);
    ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr,
                 "utf-8");
    ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language",
                 nullptr, "en");
    // Cancel and Release get an answer with no job or printer attributes.
    if (operation == IPP_OP_CANCEL_JOB || operation == IPP_OP_RELEASE_JOB)
        return Encode(answer);
    if (operation == IPP_OP_GET_JOBS) {
        // The job is listed only once a job request has come in with a job-name and has not been
        // cancelled; otherwise the list is empty. A job request without a job-name leaves the name
        // null, so its job is never listed.
        if (!job.cancelled && !job.name.isNull()) {
            ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 1);
            ippAddString(answer, IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr,
                         job.name.constData());
            // The mark is listed only if the job's creation carried it.
            if (!job.mark.isNull())
                ippAddOctetString(answer, IPP_TAG_JOB, JobMark, job.mark.constData(),
                                  static_cast<int>(job.mark.size()));
            ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", job.State());
            ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "number-of-documents",
                          job.documents);
        }
        return Encode(answer);
    }
    // Job 1 is reported whether or not any job was created.
    if (operation == IPP_OP_GET_JOB_ATTRIBUTES) {
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 1);
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", job.State());
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "number-of-documents", job.documents);
        return Encode(answer);
    }
    // Every job gets id 1, so a Send-Document after a Create-Job reaches the same job.
    if (operation == IPP_OP_PRINT_JOB || operation == IPP_OP_CREATE_JOB ||
        operation == IPP_OP_SEND_DOCUMENT) {
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 1);
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", job.State());
    } else {
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, PrinterName);
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                     "ipp://localhost/printers/FakePrinter");
        AddPrinterState(answer, fault);
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr,
                     "iso_a4_210x297mm");
    }
    return Encode(answer);
}

// Content-Length is the IPP body's size, and no Connection header is sent, so the connection stays
// open for the next request.
QByteArray HttpAnswer(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The start of an answer whose first value never ends.
QByteArray EndlessAnswerStart(int requestId) {
    // The Content-Length announces far more than will ever come, so the client keeps waiting for
    // the body.
    QByteArray body(8, '\0');
    body[0] = 2; // version 2.0, status successful-ok
    // The request id goes in big-endian: id 258 gives bytes 00 00 01 02.
    body[4] = static_cast<char>((requestId >> 24) & 0xFF);
    body[5] = static_cast<char>((requestId >> 16) & 0xFF);
    body[6] = static_cast<char>((requestId >> 8) & 0xFF);
    body[7] = static_cast<char>(requestId & 0xFF);
    body += '\x01'; // operation attributes
    body += '\x41'; // text
    body += QByteArray("\x00\x0b", 2) + "status-text";
    body += QByteArray("\x7f\xff", 2); // 32767 bytes to come
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 100000000\r\n\r\n" +
           body;
}

// The rest of the value begun by EndlessAnswerStart, and the start of one
// more value of the same attribute, as long again.
QByteArray EndlessAnswerMore() {
    // Each call returns 32,767 + 5 = 32,772 bytes and leaves the body in the middle of a value
    // again, so repeated calls never end it.
    return QByteArray(0x7fff, 'x') + QByteArray("\x41\x00\x00\x7f\xff", 5);
}

// Made once: the server must write faster than the client reads, without
// pausing to build what it writes.
QByteArray EndlessHeaderLines() {
    // Each line is 11 + 100 + 2 = 113 bytes, so one call gives 8192 × 113 = 925,696 bytes of
    // headers with no blank line to end them.
    static const QByteArray lines = [] {
        QByteArray made;
        for (int i = 0; i < 8192; ++i)
            made += "X-Padding: " + QByteArray(100, 'x') + "\r\n";
        return made;
    }();
    return lines;
}

// A 401 with a chunked body. Together with EndlessChunks, the body never reaches its last chunk.
constexpr const char* UnauthorizedHead = "HTTP/1.1 401 Unauthorized\r\n"
                                         "WWW-Authenticate: Basic realm=\"CUPS\"\r\n"
                                         "Content-Type: text/html\r\n"
                                         "Transfer-Encoding: chunked\r\n\r\n";

// 256 chunks of 0x1000 = 4096 bytes, each 6 + 4096 + 2 = 4104 bytes framed, so 1,050,624 bytes a
// call and never a zero-size chunk.
QByteArray EndlessChunks() {
    static const QByteArray chunks = [] {
        QByteArray made;
        for (int i = 0; i < 256; ++i)
            made += "1000\r\n" + QByteArray(0x1000, 'x') + "\r\n";
        return made;
    }();
    return chunks;
}

// The header of a TLS handshake record of 16 kB, whose body never comes whole.
QByteArray TlsRecordHeader() {
    // Sent whole at once; only the bytes after it are trickled.
    return {"\x16\x03\x03\x40\x00", 5};
}

// The value of an attribute of a whole request body, a text or an octet
// string, or a null array.
QByteArray RequestAttribute(const QByteArray& body, const char* name) {
    // The read position into `body`. The callback hands out what is left and returns 0 at its end.
    struct Reader {
        const QByteArray* bytes;
        qsizetype at = 0;
    } reader{&body};
    const auto read = [](void* context, ipp_uchar_t* buffer, size_t length) -> ssize_t {
        auto& from = *static_cast<Reader*>(context);
        const qsizetype count =
            std::min<qsizetype>(static_cast<qsizetype>(length), from.bytes->size() - from.at);
        std::copy_n(from.bytes->constData() + from.at, count, reinterpret_cast<char*>(buffer));
        from.at += count;
        return count;
    };
    ipp_t* request = ippNew();
    ipp_state_t state = IPP_STATE_IDLE;
    // Reads until the attributes are all parsed (DATA) or parsing fails; attributes found before a
    // failure can still be looked up.
    while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR)
        state = ippReadIO(&reader, read, 1, nullptr, request);
    QByteArray value;
    // IPP_TAG_ZERO matches the name in any group and with any value type. An absent attribute
    // leaves `value` null, which IppAnswer tests with isNull.
    if (ipp_attribute_t* attribute = ippFindAttribute(request, name, IPP_TAG_ZERO)) {
        int length = 0;
        // Only an octet string is read as octets; anything else is read as a string.
        if (ippGetValueTag(attribute) == IPP_TAG_STRING) {
            const void* octets = ippGetOctetString(attribute, 0, &length);
            value = QByteArray(static_cast<const char*>(octets), length);
        } else {
            value = ippGetString(attribute, 0, nullptr);
        }
    }
    ippDelete(request);
    return value;
}

// Requests that open a job; Print-Job also carries the document.
bool IsJobRequest(int operation) {
    return operation == IPP_OP_PRINT_JOB || operation == IPP_OP_CREATE_JOB;
}

// Requests that carry the document: Print-Job with its creation, Send-Document after a Create-Job.
bool CarriesTheDocument(int operation) {
    return operation == IPP_OP_PRINT_JOB || operation == IPP_OP_SEND_DOCUMENT;
}

struct Request {
    // Rebuilt from `in` at each parse, so it grows as the request comes.
    QByteArray body; // as far as it has come, without its chunks' framing
    int operation = 0;
    int requestId = 0;
    qsizetype headerEnd = 0; // where the body starts
    // Counted from the start of `in`; once set, `take` removes exactly this many bytes.
    qsizetype length = -1;   // head and body, -1 while the body is incomplete
    bool expectsContinue = false;
};

// The body of a chunked request as far as it has come, and where the request
// ends, -1 while its last chunk has not come.
qsizetype Dechunk(const QByteArray& in, qsizetype from, QByteArray& body) {
    for (qsizetype at = from;;) {
        const qsizetype lineEnd = in.indexOf("\r\n", at);
        if (lineEnd < 0)
            return -1;
        bool ok = false;
        const qsizetype size =
            in.mid(at, lineEnd - at).split(';').front().trimmed().toLongLong(&ok, 16);
        // A size line that cannot be read is treated as not yet complete.
        if (!ok)
            return -1;
        const qsizetype data = lineEnd + 2;
        if (size == 0) {
            // The request ends at the first CRLF after the last chunk's size line.
            const qsizetype trailerEnd = in.indexOf("\r\n", data);
            return trailerEnd < 0 ? -1 : trailerEnd + 2;
        }
        // A chunk that has only partly come is still added, so the document faults can see how far
        // the body has got.
        body += in.mid(data, std::min(size, in.size() - data));
        if (in.size() < data + size + 2)
            return -1;
        at = data + size + 2;
    }
}

// The request at the start of `in`, as far as it has come.
std::optional<Request> Parse(const QByteArray& in) {
    // Nothing can be told until the blank line that ends the headers has come.
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    Request request;
    request.headerEnd = end + 4;
    qsizetype contentLength = 0;
    bool chunked = false;
    // Splitting on '\n' and trimming drops the '\r'. Lowercasing makes header names match in any
    // case.
    for (const QByteArray& line : in.left(end).split('\n')) {
        const QByteArray lower = line.trimmed().toLower();
        // A value that is not a number gives 0, an empty body.
        if (lower.startsWith("content-length:"))
            contentLength = lower.mid(15).trimmed().toLongLong();
        else if (lower.startsWith("transfer-encoding:") && lower.contains("chunked"))
            chunked = true;
        else if (lower.startsWith("expect:") && lower.contains("100-continue"))
            request.expectsContinue = true;
    }
    QByteArray body;
    // A chunked transfer wins over any Content-Length.
    if (chunked)
        request.length = Dechunk(in, request.headerEnd, body);
    else {
        // A partial body is kept, but `length` stays -1 until all contentLength bytes are in.
        body = in.mid(request.headerEnd, contentLength);
        if (in.size() >= request.headerEnd + contentLength)
            request.length = request.headerEnd + contentLength;
    }
    request.body = body;
    // The IPP header holds the operation in bytes 2–3 and the request id in 4–7, both big-endian:
    // bytes 00 02 give operation 2, Print-Job. With fewer than 8 bytes both stay 0.
    if (body.size() >= 8) {
        const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(body[i]); };
        request.operation = (byte(2) << 8) | byte(3);
        request.requestId = (byte(4) << 24) | (byte(5) << 16) | (byte(6) << 8) | byte(7);
    }
    return request;
}

struct Connection {
    int fd = -1;
    QByteArray in;
    QByteArray out;
    // Cleared when the server stops taking requests on this connection. It is then no longer
    // polled for input, and `take` does nothing.
    bool reading = true;
    bool continued = false;  // "100 Continue" sent for the request coming in
    bool jobCounted = false; // the request coming in was counted as a job
    bool endless = false;    // after `out`, sends more of the answer for ever
    bool closeWhenSent = false;
    // Refills `out` whenever it runs empty on an endless connection.
    QByteArray (*more)() = &EndlessAnswerMore;
    Clock::time_point notBefore; // sends nothing before this
    // -1 sends `out` as fast as the socket takes it. A positive value sends that many bytes first
    // at full speed, counting down to 0. At 0 every send is cut to `burst` bytes and followed by
    // `gap`.
    qsizetype trickleFrom = -1;  // bytes of `out` from here on go a burst at a time
    qsizetype burst = 1;
    std::chrono::milliseconds gap = TrickleGap;
    // Earliest time of the next trickled send; it is checked only while trickling.
    Clock::time_point nextByte;
};

} // namespace

FakePrintServer::FakePrintServer(Fault fault, const QByteArray& socketPath)
    : fault_(fault)
    , socketPath_(socketPath) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must both fit in sun_path, so a path of exactly its size is
    // refused too.
    if (socketPath.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        qFatal("the fake print server's socket path is too long");
    // Copies at most one byte less than sun_path, and the value-initialised address keeps the last
    // byte zero.
    socketPath.toStdString().copy(address.sun_path, sizeof address.sun_path - 1);
    ::unlink(address.sun_path);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0)
        qFatal("the fake print server cannot listen on %s", socketPath.constData());
    Start();
}

FakePrintServer::FakePrintServer(Fault fault, quint16 port)
    : fault_(fault) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // Set on the listener before listen, so each accepted connection starts with it. A small
    // buffer fills soon after reading stops, blocking the client's send. A roomy one lets the rest
    // of the document sit in the kernel instead.
    if (fault == Fault::StallsDuringSubmission || fault == Fault::StopsReadingPartWay) {
        // Accepted connections inherit it.
        const int size =
            fault == Fault::StallsDuringSubmission ? StalledReceiveBuffer : RoomyReceiveBuffer;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname writes back the port the kernel chose when `port` is 0.
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (listener_ < 0 || ::bind(listener_, generic, length) != 0 ||
        ::getsockname(listener_, generic, &length) != 0 || ::listen(listener_, 16) != 0) {
        // A port below 1024 needs privileges the test may not have.
        if (port == 0)
            qFatal("the fake print server cannot listen on the loopback address");
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
    }
    // Either the port asked for or the one the kernel chose.
    port_ = ntohs(address.sin_port);
    Start();
}

void FakePrintServer::Start() {
    // The pipe must exist before the thread starts, since Run polls its read end from the first
    // pass.
    if (::pipe(stopPipe_) != 0)
        qFatal("the fake print server cannot make its stop pipe");
    thread_ = std::thread(&FakePrintServer::Run, this);
}

// A byte in the pipe wakes Run's poll and ends its loop. Run closes its connections on the way
// out, and joining comes before closing the pipe the thread is polling.
FakePrintServer::~FakePrintServer() {
    const char stop = 's';
    if (::write(stopPipe_[1], &stop, 1) != 1)
        qWarning("cannot tell the fake print server to stop");
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    if (listener_ >= 0)
        ::close(listener_);
    // Only the Unix-socket server has a file to remove.
    if (!socketPath_.isEmpty())
        ::unlink(socketPath_.constData());
}

QByteArray FakePrintServer::Address() const {
    if (!socketPath_.isEmpty())
        return socketPath_;
    return "127.0.0.1:" + QByteArray::number(port_);
}

void FakePrintServer::Run() {
    // The server stops after Lifetime even if it is never destroyed.
    const Clock::time_point end = Clock::now() + Lifetime;
    std::vector<Connection> connections;
    // Shared by every connection, so SilentAfterFirstAnswer answers one request in the server's
    // whole life.
    bool answeredOnce = false;

    // Only marks the connection closed. It is erased at the top of the next pass, so indices into
    // `polled` stay matched for the rest of this one.
    const auto closeConnection = [](Connection& connection) {
        ::close(connection.fd);
        connection.fd = -1;
    };

    // A snapshot built from the counters: any cancel marks the job cancelled and any counted
    // release marks it released.
    const auto job = [this] {
        return JobState{documentsTaken_.load(), jobsCancelled_.load() > 0, jobsReleased_.load() > 0,
                        jobName_, jobMark_};
    };

    // What the server does with a request that has come in part or in full.
    const auto take = [&](Connection& connection) {
        // Loops so that several requests sent back to back in one read are each answered in order.
        while (connection.reading) {
            const std::optional<Request> request = Parse(connection.in);
            if (!request)
                return;
            // Sent as soon as the headers parse and before the body, once per request; `continued`
            // is reset when the request is complete.
            if (request->expectsContinue && !connection.continued &&
                fault_ != Fault::NoInterimContinue) {
                connection.out += "HTTP/1.1 100 Continue\r\n\r\n";
                connection.continued = true;
            }
            // Counted as soon as the first 8 body bytes name a job operation, once per request,
            // even if the request never completes; jobsCreated_ counts only whole ones.
            if (IsJobRequest(request->operation) && !connection.jobCounted) {
                ++jobsBegun_;
                connection.jobCounted = true;
            }
            // These faults act as soon as the document request's operation is known, before the
            // whole body has come.
            if (CarriesTheDocument(request->operation)) {
                if (fault_ == Fault::StallsDuringSubmission) {
                    connection.reading = false;
                    return;
                }
                if (fault_ == Fault::ClosesDuringSubmission) {
                    closeConnection(connection);
                    return;
                }
                // Measures raw bytes after the headers, so chunk framing counts toward
                // PartWayBytes.
                if (fault_ == Fault::StopsReadingPartWay &&
                    connection.in.size() - request->headerEnd >= PartWayBytes) {
                    connection.reading = false;
                    return;
                }
            }
            // Waits for more bytes. A complete request whose body is too short to name an
            // operation stays in `in` unanswered.
            if (request->length < 0 || request->operation == 0)
                return;
            // Drops exactly this request, so the next pass of the loop parses the one after it.
            connection.in.remove(0, request->length);
            connection.continued = false;
            connection.jobCounted = false;
            ++requestsRead_;
            if (IsJobRequest(request->operation)) {
                ++jobsCreated_;
                // Each job request replaces the name and mark of the one before.
                jobName_ = RequestAttribute(request->body, "job-name");
                jobMark_ = RequestAttribute(request->body, JobMark);
                // The job is counted as created, but the connection closes before any answer is
                // sent.
                if (fault_ == Fault::LosesTheJobAnswer) {
                    closeConnection(connection);
                    return;
                }
            }
            if (CarriesTheDocument(request->operation))
                ++documentsTaken_;
            if (request->operation == IPP_OP_CANCEL_JOB)
                ++jobsCancelled_;
            // A release after a cancel is not counted; the job would stay cancelled either way,
            // since State checks cancellation first.
            if (request->operation == IPP_OP_RELEASE_JOB && !job().cancelled)
                ++jobsReleased_;

            switch (fault_) {
            // Later requests are still read and counted but get no answer, and their connections
            // stay open.
            case Fault::SilentAfterFirstAnswer:
                if (!answeredOnce)
                    connection.out += HttpAnswer(
                        IppAnswer(request->operation, request->requestId, job(), fault_));
                answeredOnce = true;
                break;
            case Fault::TricklesEverything:
            case Fault::TricklesTheAnswer:
            // `trickleFrom` is where trickling starts, counted from the start of `out`, so
            // anything already queued, such as a 100 Continue, goes first. TricklesEverything
            // trickles this answer from its status line on; the other two send its HTTP head whole
            // and trickle the IPP body.
            case Fault::StreamsTheAnswer: {
                const QByteArray answer = EndlessAnswerStart(request->requestId);
                connection.trickleFrom =
                    connection.out.size() +
                    (fault_ == Fault::TricklesEverything ? 0 : answer.indexOf("\r\n\r\n") + 4);
                connection.out += answer;
                connection.endless = true;
                connection.reading = false;
                if (fault_ == Fault::StreamsTheAnswer) {
                    connection.burst = StreamBurst;
                    connection.gap = StreamGap;
                }
                return;
            }
            // The status line waits 1.5 s; after it come header lines without end and never the
            // blank line that would end them.
            case Fault::LateAnswerWithEndlessHeaders:
                connection.out += "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n";
                connection.notBefore = Clock::now() + LateAnswerDelay;
                connection.endless = true;
                connection.more = &EndlessHeaderLines;
                connection.reading = false;
                return;
            case Fault::UnauthorizedWithEndlessBody:
                connection.out += UnauthorizedHead;
                connection.endless = true;
                connection.more = &EndlessChunks;
                connection.reading = false;
                return;
            // The answer is queued at once but not sent for 12 s. Reading stops, so nothing after
            // the document is taken.
            case Fault::HoldsTheDocumentAnswer:
                connection.out +=
                    HttpAnswer(IppAnswer(request->operation, request->requestId, job(), fault_));
                if (CarriesTheDocument(request->operation)) {
                    connection.notBefore = Clock::now() + HeldAnswerDelay;
                    connection.reading = false;
                    return;
                }
                break;
            // The connection closes once the whole answer has been sent.
            case Fault::ClosesRightAfterAnsweringTheDocument:
                connection.out +=
                    HttpAnswer(IppAnswer(request->operation, request->requestId, job(), fault_));
                if (CarriesTheDocument(request->operation)) {
                    connection.closeWhenSent = true;
                    connection.reading = false;
                    return;
                }
                break;
            // Includes the printer-state faults, which show only through the printer attributes.
            default:
                connection.out +=
                    HttpAnswer(IppAnswer(request->operation, request->requestId, job(), fault_));
                break;
            }
        }
    };

    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= end)
            break;
        // Closed connections are erased before polling, so `polled[i + 2]` is always connection i.
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const Connection& c) { return c.fd < 0; }),
                          connections.end());

        // The stop pipe and the listener always take the first two slots.
        std::vector<pollfd> polled = {{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        // Shrinks to the soonest moment a held or trickled connection is due.
        auto wait = IdlePoll;
        for (const Connection& connection : connections) {
            short events = connection.reading ? POLLIN : 0;
            const bool trickling = connection.trickleFrom == 0;
            // Nothing is sent before `notBefore`, so the socket is not even polled for writing
            // until then.
            if (now < connection.notBefore) {
                wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          connection.notBefore - now));
            } else if (!connection.out.isEmpty() || connection.endless) {
                // A trickling connection is polled for writing only once its next byte is due;
                // until then it only shortens the wait.
                if (!trickling || now >= connection.nextByte)
                    events |= POLLOUT;
                else
                    wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              connection.nextByte - now));
            }
            polled.push_back({connection.fd, events, 0});
        }
        // The extra millisecond makes the wait end after the due time, since the cast to
        // milliseconds rounds down. A failed poll, such as one interrupted by a signal, just
        // starts the pass again.
        if (::poll(polled.data(), polled.size(), static_cast<int>(wait.count()) + 1) < 0)
            continue;
        // Any event on the stop pipe ends the server.
        if (polled[0].revents != 0)
            break;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            Connection& connection = connections[i];
            const short revents = polled[i + 2].revents;
            if (connection.fd < 0)
                continue;
            if (revents & POLLIN) {
                char buffer[65536];
                // A server that stops part-way reads a piece at a time, to
                // stop where it means to.
                const std::size_t wanted =
                    fault_ == Fault::StopsReadingPartWay ? PartWayPiece : sizeof buffer;
                // A return of 0 means the peer has closed, and a negative one is an error; both
                // close the connection.
                const ssize_t got = ::recv(connection.fd, buffer, wanted, 0);
                if (got <= 0) {
                    closeConnection(connection);
                    continue;
                }
                connection.in.append(buffer, got);
                take(connection);
                // `take` may have closed the connection.
                if (connection.fd < 0)
                    continue;
            }
            if (revents & POLLOUT) {
                // An endless connection gets its next piece only once everything queued has gone.
                if (connection.out.isEmpty() && connection.endless)
                    connection.out = connection.more();
                const bool trickling = connection.trickleFrom == 0;
                // While trickling, at most `burst` bytes go. Before the trickle point, only the
                // bytes up to it go. Otherwise everything goes. For example, with `trickleFrom` at
                // 90, the first send sends at most 90 bytes, and a partial send lowers
                // `trickleFrom` by what went.
                const qsizetype count = trickling
                                            ? std::min(connection.burst, connection.out.size())
                                        : connection.trickleFrom > 0 ? connection.trickleFrom
                                                                     : connection.out.size();
                // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a
                // SIGPIPE.
                const ssize_t sent =
                    ::send(connection.fd, connection.out.constData(), count, MSG_NOSIGNAL);
                if (sent < 0) {
                    closeConnection(connection);
                    continue;
                }
                connection.out.remove(0, sent);
                if (connection.trickleFrom > 0)
                    connection.trickleFrom -= sent;
                // Taken from after the send, so each trickled burst is at least `gap` after the
                // one before.
                if (trickling)
                    connection.nextByte = Clock::now() + connection.gap;
                if (connection.out.isEmpty() && connection.closeWhenSent) {
                    closeConnection(connection);
                    continue;
                }
            }
            // Checked after reading and writing, so data that came with the hang-up is still
            // taken.
            if (revents & (POLLHUP | POLLERR))
                closeConnection(connection);
        }
        // At most one connection is accepted each pass.
        if (polled[1].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                if (fault_ == Fault::ClosesAtOnce)
                    ::close(fd);
                else {
                    Connection connection;
                    connection.fd = fd;
                    // The five header bytes go at once because `trickleFrom` equals their length.
                    // After them `trickleFrom` is 0, so bytes refilled by the default `more` go
                    // one at a time. The first of them waits until TlsTrickleGap after the accept,
                    // as `nextByte` is set here.
                    if (fault_ == Fault::TricklesTlsRecord) {
                        connection.out = TlsRecordHeader();
                        connection.trickleFrom = connection.out.size();
                        connection.endless = true;
                        connection.gap = TlsTrickleGap;
                        connection.nextByte = Clock::now() + TlsTrickleGap;
                    }
                    connections.push_back(std::move(connection));
                }
            }
        }
    }
    // Connections still open at the end are closed here; the listener and the pipe are closed by
    // the destructor.
    for (Connection& connection : connections) {
        if (connection.fd >= 0)
            ::close(connection.fd);
    }
}
