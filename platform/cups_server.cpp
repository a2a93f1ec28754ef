#include "platform/cups_server.h"

#include "platform/host_lookup.h"

#include <cups/cups.h>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/un.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace platform::cups_server {
namespace {

// How long one wait of libcups lasts before it asks whether to go on. It
// asks only when a wait passes with nothing received: a server that trickles
// ends at the deadline this way, one that never pauses by the watchdog.
constexpr double WaitSliceSeconds = 0.01;
constexpr int WaitSliceMilliseconds = 10;

// The document goes over in pieces, the deadline looked at between them.
constexpr qsizetype DocumentPiece = qsizetype{16} * 1024;

// The last eighth of the time is kept for cancelling a job whose document
// could not be handed over: a cancel over the loopback or the office network
// takes milliseconds.
constexpr int SendShareEighths = 7;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// A server that asks for a password gets none: libcups would otherwise ask
// on the terminal the program was started from, and wait there.
const char* NoPassword(const char* /*prompt*/, http_t* /*http*/, const char* /*method*/,
                       const char* /*resource*/, void* /*data*/) {
    return nullptr;
}

// A server that drops the connection while the request is written must end
// the print with a fault, not the program with SIGPIPE.
class BrokenPipeIgnored {
public:
    BrokenPipeIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~BrokenPipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
    BrokenPipeIgnored(const BrokenPipeIgnored&) = delete;
    BrokenPipeIgnored& operator=(const BrokenPipeIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// Where the session's sockets lead: the server's addresses, or its local socket.
std::vector<sockaddr_storage> Peers(const std::string& server, const http_addrlist_t* addresses) {
    std::vector<sockaddr_storage> peers;
    if (server.starts_with('/')) {
        sockaddr_storage peer{};
        auto& local = reinterpret_cast<sockaddr_un&>(peer);
        local.sun_family = AF_UNIX;
        server.copy(local.sun_path, sizeof local.sun_path - 1);
        peers.push_back(peer);
    }
    for (const http_addrlist_t* entry = addresses; entry; entry = entry->next) {
        sockaddr_storage peer{};
        const std::size_t size =
            entry->addr.addr.sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        std::memcpy(&peer, &entry->addr, std::min(size, sizeof entry->addr));
        peers.push_back(peer);
    }
    return peers;
}

// Whether everything written to the socket has reached the other side: on a
// network socket the peer has acknowledged it, on a local one read it.
bool SentAll(int fd) {
    int unsent = 0;
    return ioctl(fd, SIOCOUTQ, &unsent) == 0 && unsent == 0;
}

// Waits one slice for the peer to close or reset the connection.
bool HungUp(int fd) {
    pollfd watched{fd, 0, 0};
    return poll(&watched, 1, WaitSliceMilliseconds) > 0;
}

// "[::1]" as client.conf writes an IPv6 address, "::1" as the resolver reads it.
std::string ResolverName(std::string host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

// Hundredths of a millimetre, as IPP gives lengths, in millimetres.
double Millimetres(ipp_t* collection, const char* name) {
    ipp_attribute_t* attribute = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attribute ? ippGetInteger(attribute, 0) / 100.0 : 0.0;
}

std::optional<Paper> DefaultPaper(ipp_t* attributes) {
    if (ipp_attribute_t* media =
            ippFindAttribute(attributes, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
        ipp_t* collection = ippGetCollection(media, 0);
        ipp_attribute_t* sizeAttribute =
            ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION);
        if (sizeAttribute) {
            ipp_t* size = ippGetCollection(sizeAttribute, 0);
            const QSizeF paper(Millimetres(size, "x-dimension"), Millimetres(size, "y-dimension"));
            if (!paper.isEmpty()) {
                return Paper{paper, QMarginsF(Millimetres(collection, "media-left-margin"),
                                              Millimetres(collection, "media-top-margin"),
                                              Millimetres(collection, "media-right-margin"),
                                              Millimetres(collection, "media-bottom-margin"))};
            }
        }
    }
    if (ipp_attribute_t* media = ippFindAttribute(attributes, "media-default", IPP_TAG_ZERO)) {
        if (const pwg_media_t* pwg = pwgMediaForPWG(ippGetString(media, 0, nullptr)))
            return Paper{QSizeF(pwg->width / 100.0, pwg->length / 100.0), QMarginsF()};
    }
    return std::nullopt;
}

} // namespace

// Hands ippReadIO the answer's body as it comes, looking at the deadline
// between pieces.
ssize_t Session::AnswerReader::Read(void* context, ipp_uchar_t* buffer, size_t length) {
    const auto& reader = *static_cast<const AnswerReader*>(context);
    size_t got = 0;
    while (got < length) {
        if (Clock::now() >= *reader.limit)
            return -1;
        if (!httpWait(reader.http, WaitSliceMilliseconds))
            continue;
        const ssize_t read =
            httpRead2(reader.http, reinterpret_cast<char*>(buffer) + got, length - got);
        if (read <= 0)
            return -1;
        got += static_cast<size_t>(read);
    }
    return static_cast<ssize_t>(got);
}

Session::Session(Clock::time_point deadline)
    : deadline_(deadline)
    , limit_(deadline)
    , watchdog_(deadline) {
    // Forget the server chosen at an earlier print: the settings may have
    // changed since, and libcups would otherwise keep the first one.
    cupsSetServer(nullptr);
    cupsSetPasswordCB2(&NoPassword, nullptr);
    server_ = cupsServer();
    port_ = ippPort();
    encryption_ = cupsEncryption();

    // A local socket needs no lookup; a host name is looked up here, where
    // the wait is bounded, and libcups is handed the addresses.
    if (!server_.starts_with('/')) {
        addresses_ = LookUpHost(ResolverName(server_), port_, deadline_);
        if (!addresses_)
            return;
    }
    watchdog_.SetPeers(Peers(server_, addresses_.get()));
    Connect();
}

Session::~Session() {
    Disconnect();
}

// Called by libcups on the session's thread whenever one of its waits passes
// with nothing received, the encryption's handshake inside the connect
// included: the first moment the new socket can be handed to the watchdog.
int Session::WithinLimit(http_t* http, void* session) {
    auto& self = *static_cast<Session*>(session);
    self.watchdog_.Watch(httpGetFd(http));
    return Clock::now() < self.limit_ ? 1 : 0;
}

bool Session::Connect() {
    // Created without connecting (a timeout of 0), so that every wait of
    // the connect, and of the encryption's handshake that a port of 443 or
    // the settings start inside it, already asks the session whether to go on.
    http_ = httpConnect2(server_.c_str(), port_, addresses_.get(), AF_UNSPEC, encryption_, 1, 0,
                         nullptr);
    if (!http_)
        return false;
    httpSetTimeout(http_, WaitSliceSeconds, &Session::WithinLimit, this);
    if (httpReconnect2(http_, MillisecondsLeft(limit_), nullptr) != 0 || Clock::now() >= limit_) {
        Disconnect();
        return false;
    }
    WatchSocket();
    return true;
}

void Session::Disconnect() {
    if (http_)
        httpClose(http_);
    http_ = nullptr;
}

void Session::WatchSocket() {
    if (http_)
        watchdog_.Watch(httpGetFd(http_));
}

void Session::SetLimit(Clock::time_point limit) {
    limit_ = std::min(limit, deadline_);
    watchdog_.SetLimit(limit_);
}

std::optional<Destination> Session::DefaultDestination() {
    const BrokenPipeIgnored brokenPipeIgnored;
    if (!http_ || Clock::now() >= deadline_)
        return std::nullopt;
    // lp's own choice (LPDEST, PRINTER, the user's and then the system's
    // lpoptions, or else the server's default), confirmed by the server over
    // this session's connection, where the watchdog bounds it like every
    // other wait of the session.
    SetLimit(deadline_);
    cups_dest_t* dest = cupsGetNamedDest(http_, nullptr, nullptr);
    WatchSocket();
    if (!dest)
        return std::nullopt;
    const char* found = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    const QByteArray printerUri = found ? QByteArray(found) : QByteArray();
    cupsFreeDests(1, dest);
    if (printerUri.isEmpty())
        return std::nullopt;

    // Its paper, margins included, which the destination does not carry.
    static const char* const wanted[] = {"media-col-default", "media-default"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri.constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Reply reply = Exchange(request, "/", QByteArray(), deadline_);
    if (!reply.answer)
        return std::nullopt;
    return Destination{printerUri, DefaultPaper(reply.answer.get())};
}

namespace {

ipp_t* JobRequest(ipp_op_t operation, const Destination& destination) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 destination.uri.constData());
    return request;
}

void AddJob(ipp_t* request, int job) {
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
}

void AddUser(ipp_t* request) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
}

} // namespace

bool Session::Submit(const Destination& destination, const QByteArray& pdf, const QString& title) {
    const BrokenPipeIgnored brokenPipeIgnored;
    if (pdf.isEmpty())
        return false;

    char resource[HTTP_MAX_URI] = "/";
    char scheme[32];
    char userpass[256];
    char host[HTTP_MAX_HOST];
    int port = 0;
    httpSeparateURI(HTTP_URI_CODING_ALL, destination.uri.constData(), scheme, sizeof scheme,
                    userpass, sizeof userpass, host, sizeof host, &port, resource, sizeof resource);

    // The job first, with nothing to print: its small answer carries the
    // job's number, so that a document that cannot be handed over in time
    // leaves a job that can be cancelled rather than one that prints late.
    ipp_t* create = JobRequest(IPP_OP_CREATE_JOB, destination);
    AddUser(create);
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 title.toUtf8().constData());
    const Reply created = Exchange(create, resource, QByteArray(), deadline_);
    ipp_attribute_t* jobAttribute =
        created.answer ? ippFindAttribute(created.answer.get(), "job-id", IPP_TAG_INTEGER)
                       : nullptr;
    const int job = jobAttribute ? ippGetInteger(jobAttribute, 0) : 0;
    if (job <= 0)
        return false;

    ipp_t* send = JobRequest(IPP_OP_SEND_DOCUMENT, destination);
    AddJob(send, job);
    AddUser(send);
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/pdf");
    ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
    const Clock::time_point now = Clock::now();
    const Clock::time_point sendBy = now + (deadline_ - now) * SendShareEighths / 8;
    const Reply sent = Exchange(send, resource, pdf, sendBy);
    if (sent.answer)
        return true;
    // The whole document is in the server's hands: the job stands and
    // prints, and saying otherwise would have the user print it twice.
    if (sent.requestWhole && sent.late)
        return true;

    // The server refused the document, dropped the connection or did not
    // take it in time: the job has nothing to print and goes.
    CancelJob(destination, job, resource);
    return false;
}

// Best effort, on a connection of its own: the one the document went over
// may still be in the middle of it.
void Session::CancelJob(const Destination& destination, int job, const char* resource) {
    Disconnect();
    SetLimit(deadline_);
    if (Clock::now() >= deadline_ || !Connect())
        return;
    ipp_t* cancel = JobRequest(IPP_OP_CANCEL_JOB, destination);
    AddJob(cancel, job);
    AddUser(cancel);
    static_cast<void>(Exchange(cancel, resource, QByteArray(), deadline_));
}

Session::Reply Session::Exchange(ipp_t* request, const char* resource, const QByteArray& document,
                                 Clock::time_point sendBy) {
    const Ipp owned(request);
    Reply reply;
    if (!http_ || Clock::now() >= deadline_)
        return reply;

    SetLimit(sendBy);
    http_status_t status = cupsSendRequest(
        http_, request, resource, ippLength(request) + static_cast<size_t>(document.size()));
    WatchSocket();
    for (qsizetype sent = 0; status == HTTP_STATUS_CONTINUE && sent < document.size();
         sent += DocumentPiece) {
        if (Clock::now() >= limit_)
            return reply;
        const qsizetype piece = std::min(DocumentPiece, document.size() - sent);
        status =
            cupsWriteRequestData(http_, document.constData() + sent, static_cast<size_t>(piece));
    }
    // The server may have begun its answer while the request went out.
    if (status != HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK)
        return reply;
    if (httpGetState(http_) == HTTP_STATE_POST_RECV)
        return reply;
    // Written is not yet received: a server that has stopped reading leaves
    // the end of the document in our socket's buffer.
    while (!SentAll(httpGetFd(http_))) {
        if (Clock::now() >= limit_ || HungUp(httpGetFd(http_)))
            return reply;
    }
    reply.requestWhole = true;

    // The answer is read here rather than by cupsGetResponse, which gives up
    // on an answer that pauses longer than one wait slice.
    SetLimit(deadline_);
    const auto lateIfFailed = [&] {
        reply.late = Clock::now() >= deadline_;
        return std::move(reply);
    };
    while (status == HTTP_STATUS_CONTINUE) {
        const http_state_t state = httpGetState(http_);
        if (Clock::now() >= limit_ ||
            (state != HTTP_STATE_POST_RECV && state != HTTP_STATE_POST_SEND))
            return lateIfFailed();
        status = httpUpdate(http_);
        WatchSocket();
    }
    if (status != HTTP_STATUS_OK)
        return lateIfFailed();
    Ipp answer(ippNew());
    AnswerReader reader{http_, &limit_};
    for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;) {
        state = ippReadIO(&reader, &AnswerReader::Read, 1, nullptr, answer.get());
        if (state == IPP_STATE_ERROR)
            return lateIfFailed();
    }
    if (ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
        return reply;
    reply.answer = std::move(answer);
    return reply;
}

} // namespace platform::cups_server
