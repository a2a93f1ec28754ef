#include "platform/cups_server.h"

#include "platform/host_lookup.h"

#include <cups/cups.h>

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

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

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
    if (!Usable())
        return std::nullopt;

    // No name: the user's own default (LPDEST, lpoptions) or else the
    // server's, asked on this connection only.
    cups_dest_t* found = cupsGetNamedDest(http_, nullptr, nullptr);
    if (!found)
        return std::nullopt;
    Destination destination;
    destination.name = QString::fromUtf8(found->name);
    if (const char* uri =
            cupsGetOption("printer-uri-supported", found->num_options, found->options))
        destination.uri = uri;
    cupsFreeDests(1, found);
    if (destination.uri.isEmpty()) {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                         "/printers/%s", destination.name.toUtf8().constData());
        destination.uri = uri;
    }

    if (!Usable())
        return std::nullopt;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 destination.uri.constData());
    static const char* const wanted[] = {"media-col-default", "media-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Ipp attributes(cupsDoRequest(http_, request, "/"));
    if (!attributes || ippGetStatusCode(attributes.get()) > IPP_STATUS_OK_CONFLICTING)
        return std::nullopt;
    destination.paper = DefaultPaper(attributes.get());
    return destination;
}

bool Session::Submit(const Destination& destination, const QByteArray& pdf, const QString& title) {
    const BrokenPipeIgnored brokenPipeIgnored;
    if (!Usable() || pdf.isEmpty())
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
    const Ipp requestHolder(request);

    char resource[HTTP_MAX_URI] = "/";
    char scheme[32];
    char userpass[256];
    char host[HTTP_MAX_HOST];
    int port = 0;
    httpSeparateURI(HTTP_URI_CODING_ALL, destination.uri.constData(), scheme, sizeof scheme,
                    userpass, sizeof userpass, host, sizeof host, &port, resource, sizeof resource);

    http_status_t status = cupsSendRequest(http_, request, resource,
                                           ippLength(request) + static_cast<size_t>(pdf.size()));
    for (qsizetype sent = 0; status == HTTP_STATUS_CONTINUE && sent < pdf.size();
         sent += DocumentPiece) {
        if (!Usable())
            return false;
        const qsizetype piece = std::min(DocumentPiece, pdf.size() - sent);
        status = cupsWriteRequestData(http_, pdf.constData() + sent, static_cast<size_t>(piece));
    }
    if (status != HTTP_STATUS_CONTINUE)
        return false;

    // Whole now: the job stands whether or not its answer comes in time.
    const Ipp response(cupsGetResponse(http_, resource));
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING)
        return false;
    ipp_attribute_t* job = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
    return job && ippGetInteger(job, 0) > 0;
}

} // namespace platform::cups_server
