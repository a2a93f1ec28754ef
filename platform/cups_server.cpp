#include "platform/cups_server.h"

#include "platform/host_lookup.h"

#include <cups/cups.h>

#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <string>

namespace platform::cups_server {
namespace {

// How long one wait of libcups lasts before it asks whether to go on. libcups
// asks only when a wait passes with nothing sent or received, so a server
// that trickles its answer a few bytes a second is stopped at the deadline
// only if the slice is shorter than its pauses.
constexpr double WaitSliceSeconds = 0.01;
constexpr int WaitSliceMilliseconds = 10;

// The document goes over in pieces, the deadline looked at between them.
constexpr qsizetype DocumentPiece = qsizetype{16} * 1024;

int BeforeDeadline(http_t* /*http*/, void* deadline) {
    return Clock::now() < *static_cast<const Clock::time_point*>(deadline) ? 1 : 0;
}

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

// The user's default destination as lp finds it without asking the server:
// LPDEST, PRINTER (but "lp", which names no printer), then the "Default"
// line of the user's and of the system's lpoptions.
std::optional<QByteArray> UserDefault() {
    for (const char* variable : {"LPDEST", "PRINTER"}) {
        const QByteArray name = qgetenv(variable);
        if (!name.isEmpty() && name != "lp")
            return name.split('/').front();
    }
    QStringList files;
    if (const QByteArray home = qgetenv("HOME"); !home.isEmpty())
        files << QString::fromLocal8Bit(home) + QStringLiteral("/.cups/lpoptions");
    const QByteArray serverRoot = qgetenv("CUPS_SERVERROOT");
    files << (serverRoot.isEmpty() ? QStringLiteral("/etc/cups")
                                   : QString::fromLocal8Bit(serverRoot)) +
                 QStringLiteral("/lpoptions");
    for (const QString& path : std::as_const(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().simplified().split(' ');
            if (words.size() >= 2 && words.front().compare("Default", Qt::CaseInsensitive) == 0)
                return words[1].split('/').front();
        }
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
        if (Clock::now() >= reader.deadline)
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
    : deadline_(deadline) {
    // Forget the server chosen at an earlier print: the settings may have
    // changed since, and libcups would otherwise keep the first one.
    cupsSetServer(nullptr);
    cupsSetPasswordCB2(&NoPassword, nullptr);
    const std::string server = cupsServer();
    const int port = ippPort();

    // A local socket needs no lookup; a host name is looked up here, where
    // the wait is bounded, and libcups is handed the addresses.
    AddressList addresses;
    if (!server.starts_with('/')) {
        addresses = LookUpHost(ResolverName(server), port, deadline_);
        if (!addresses)
            return;
    }

    // Encryption, where the settings ask for it, is taken up only once the
    // connection waits no longer than the deadline.
    const http_encryption_t encryption = cupsEncryption();
    http_ = httpConnect2(server.c_str(), port, addresses.get(), AF_UNSPEC,
                         HTTP_ENCRYPTION_IF_REQUESTED, 1, MillisecondsLeft(deadline_), nullptr);
    if (!http_)
        return;
    httpSetTimeout(http_, WaitSliceSeconds, &BeforeDeadline, &deadline_);
    if (encryption != HTTP_ENCRYPTION_IF_REQUESTED && encryption != HTTP_ENCRYPTION_NEVER &&
        httpEncryption(http_, encryption) != 0) {
        httpClose(http_);
        http_ = nullptr;
    }
}

Session::~Session() {
    if (http_)
        httpClose(http_);
}

bool Session::Usable() const {
    return http_ && Clock::now() < deadline_;
}

std::optional<Destination> Session::DefaultDestination() {
    const BrokenPipeIgnored brokenPipeIgnored;
    static const char* const wanted[] = {"printer-uri-supported", "media-col-default",
                                         "media-default"};

    // The user's own default, as lp finds it, or else the server's.
    ipp_t* request = nullptr;
    if (const std::optional<QByteArray> name = UserDefault()) {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                         "/printers/%s", name->constData());
        request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    } else {
        request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    }
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);

    const Ipp answer = Exchange(request, "/", QByteArray());
    if (!answer)
        return std::nullopt;
    ipp_attribute_t* uri = ippFindAttribute(answer.get(), "printer-uri-supported", IPP_TAG_URI);
    if (!uri)
        return std::nullopt;
    return Destination{QByteArray(ippGetString(uri, 0, nullptr)), DefaultPaper(answer.get())};
}

bool Session::Submit(const Destination& destination, const QByteArray& pdf, const QString& title) {
    const BrokenPipeIgnored brokenPipeIgnored;
    if (pdf.isEmpty())
        return false;

    // One Print-Job request carries the document: the server makes a job of
    // it only once the whole request has come, so a request cut off at the
    // deadline leaves nothing behind.
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 destination.uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 title.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/pdf");

    char resource[HTTP_MAX_URI] = "/";
    char scheme[32];
    char userpass[256];
    char host[HTTP_MAX_HOST];
    int port = 0;
    httpSeparateURI(HTTP_URI_CODING_ALL, destination.uri.constData(), scheme, sizeof scheme,
                    userpass, sizeof userpass, host, sizeof host, &port, resource, sizeof resource);

    const Ipp answer = Exchange(request, resource, pdf);
    ipp_attribute_t* job =
        answer ? ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER) : nullptr;
    return job && ippGetInteger(job, 0) > 0;
}

Ipp Session::Exchange(ipp_t* request, const char* resource, const QByteArray& document) {
    const Ipp owned(request);
    if (!Usable())
        return nullptr;

    http_status_t status = cupsSendRequest(
        http_, request, resource, ippLength(request) + static_cast<size_t>(document.size()));
    for (qsizetype sent = 0; status == HTTP_STATUS_CONTINUE && sent < document.size();
         sent += DocumentPiece) {
        if (!Usable())
            return nullptr;
        const qsizetype piece = std::min(DocumentPiece, document.size() - sent);
        status =
            cupsWriteRequestData(http_, document.constData() + sent, static_cast<size_t>(piece));
    }
    // The server may have begun its answer while the request went out.
    if (status != HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK)
        return nullptr;

    // The request is whole now: a job stands whether or not its answer comes
    // in time. The answer is read here rather than by cupsGetResponse, which
    // gives up on an answer that pauses longer than one wait slice, and
    // reads one that never pauses for as long as it lasts.
    while (status == HTTP_STATUS_CONTINUE) {
        const http_state_t state = httpGetState(http_);
        if (!Usable() || (state != HTTP_STATE_POST_RECV && state != HTTP_STATE_POST_SEND))
            return nullptr;
        status = httpUpdate(http_);
    }
    if (status != HTTP_STATUS_OK)
        return nullptr;
    Ipp answer(ippNew());
    AnswerReader reader{http_, deadline_};
    for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;) {
        state = ippReadIO(&reader, &AnswerReader::Read, 1, nullptr, answer.get());
        if (state == IPP_STATE_ERROR)
            return nullptr;
    }
    if (ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
        return nullptr;
    return answer;
}

} // namespace platform::cups_server
