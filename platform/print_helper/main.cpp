// The print helper: hands one document to the default CUPS printer with
// libcups's own requests and says on its standard output how far it came
// (print_helper/reports.h). The program starts it at a print's first step and
// ends it at the print's deadline, whatever it is waiting for then; the
// helper itself gives up talking earlier, to keep time to ask the server
// what became of a job whose answer did not come.
//
//   skarvel-print DEADLINE_MS

#include "platform/print_helper/reports.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace reports = platform::print_helper;

// How long one wait of libcups lasts before it asks whether to go on.
constexpr double WaitSliceSeconds = 0.1;
// Of the time the program gives, the last quarter is kept for asking the
// server about a job whose answer did not come, on a new connection.
constexpr int AskShareQuarters = 1;
// The document goes over in pieces of this size.
constexpr std::size_t DocumentPiece = std::size_t{16} * 1024;
// The helper ends this long before the program's deadline, so that its last
// report reaches the program before the program ends it: the program's
// deadline began a little before the helper did, and a wait of libcups may
// run one slice past its limit.
constexpr auto ReportMargin = std::chrono::milliseconds(250);
// Between tries to reach a server that is starting again.
constexpr auto RetryGap = std::chrono::milliseconds(50);

// A server that asks for a password gets none: libcups would otherwise ask
// on the terminal the program was started from, and wait there.
const char* NoPassword(const char* /*prompt*/, http_t* /*http*/, const char* /*method*/,
                       const char* /*resource*/, void* /*data*/) {
    return nullptr;
}

void Report(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}

int MillisecondsLeft(Clock::time_point limit) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Asked by libcups whenever one of its waits passes with nothing received.
int WithinLimit(http_t* /*http*/, void* limit) {
    return Clock::now() < *static_cast<const Clock::time_point*>(limit) ? 1 : 0;
}

struct Connection {
    http_t* http = nullptr;
    Clock::time_point limit; // where its waits end
    Connection() = default;
    ~Connection() {
        if (http)
            httpClose(http);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

// A connection to the server the standard client settings name (CUPS_SERVER,
// client.conf, or the local scheduler). With `retry`, tried again until
// `limit` while the server cannot be reached, as while it starts again.
bool Connect(Connection& connection, Clock::time_point limit, bool retry) {
    connection.limit = limit;
    for (;;) {
        connection.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                       cupsEncryption(), 1, MillisecondsLeft(limit), nullptr);
        if (connection.http) {
            httpSetTimeout(connection.http, WaitSliceSeconds, &WithinLimit, &connection.limit);
            return true;
        }
        if (!retry || Clock::now() + RetryGap >= limit)
            return false;
        std::this_thread::sleep_for(RetryGap);
    }
}

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

struct Paper {
    int width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
};

int Length(ipp_t* collection, const char* name) {
    ipp_attribute_t* attribute = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attribute ? ippGetInteger(attribute, 0) : 0;
}

Paper DefaultPaper(ipp_t* attributes) {
    if (ipp_attribute_t* media =
            ippFindAttribute(attributes, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
        ipp_t* collection = ippGetCollection(media, 0);
        if (ipp_attribute_t* size =
                ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION)) {
            ipp_t* dimensions = ippGetCollection(size, 0);
            const Paper paper{Length(dimensions, "x-dimension"),
                              Length(dimensions, "y-dimension"),
                              Length(collection, "media-left-margin"),
                              Length(collection, "media-top-margin"),
                              Length(collection, "media-right-margin"),
                              Length(collection, "media-bottom-margin")};
            if (paper.width > 0 && paper.height > 0)
                return paper;
        }
    }
    if (ipp_attribute_t* media = ippFindAttribute(attributes, "media-default", IPP_TAG_ZERO)) {
        if (const pwg_media_t* pwg = pwgMediaForPWG(ippGetString(media, 0, nullptr)))
            return Paper{pwg->width, pwg->length};
    }
    return {};
}

struct Printer {
    std::string name;
    std::string uri;
    Paper paper;
};

// The user's default printer as lp finds it (LPDEST, PRINTER, lpoptions, or
// else the server's), confirmed by the server, with its paper.
std::optional<Printer> DefaultPrinter(http_t* http) {
    cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (!dest)
        return std::nullopt;
    Printer printer;
    printer.name = dest->name;
    const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    printer.uri = uri ? uri : "";
    cupsFreeDests(1, dest);
    if (printer.uri.empty())
        return std::nullopt;

    static const char* const wanted[] = {"media-col-default", "media-default"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printer.uri.c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Ipp answer(cupsDoRequest(http, request, "/"));
    if (!answer || ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
        return std::nullopt;
    printer.paper = DefaultPaper(answer.get());
    return printer;
}

ipp_t* JobRequest(ipp_op_t operation, const Printer& printer, int job) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printer.uri.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

// cupsCreateJob's request, to the printer the server has already named:
// cupsCreateJob itself would ask the server about the printer again.
// The job's number; 0 when the server refused, or -1 when its answer did not
// come.
int CreateJob(http_t* http, const Printer& printer, const std::string& title) {
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printer.uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    const Ipp answer(cupsDoRequest(http, request, ("/printers/" + printer.name).c_str()));
    if (!answer)
        return -1;
    ipp_attribute_t* job = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
    if (ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING || !job)
        return 0;
    return ippGetInteger(job, 0);
}

// Unanswered: the request went, or may have gone, and no answer came back.
// Unknown: the server answered, without saying whether the job prints.
enum class Outcome { Printed, Failed, Unknown, Unanswered };

// Whether the job will print, by what the server says of it now.
Outcome AskAboutJob(http_t* http, const Printer& printer, int job) {
    ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, printer, job);
    static const char* const wanted[] = {"job-state", "number-of-documents"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Ipp answer(cupsDoRequest(http, request, "/jobs/"));
    if (!answer)
        return Outcome::Unanswered;
    if (ippGetStatusCode(answer.get()) == IPP_STATUS_ERROR_NOT_FOUND)
        return Outcome::Failed; // the server no longer has it
    ipp_attribute_t* state = ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
    if (ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING || !state)
        return Outcome::Unknown;
    switch (static_cast<ipp_jstate_t>(ippGetInteger(state, 0))) {
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        return Outcome::Failed;
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_COMPLETED:
        return Outcome::Printed;
    default: {
        // Pending or held: it prints once it has its document.
        ipp_attribute_t* documents =
            ippFindAttribute(answer.get(), "number-of-documents", IPP_TAG_INTEGER);
        return documents && ippGetInteger(documents, 0) > 0 ? Outcome::Printed : Outcome::Unknown;
    }
    }
}

// A job still waiting for its document is cancelled: it would otherwise
// wait on the server with nothing to print. A server that refuses because
// the job is done has printed it.
Outcome CancelJob(http_t* http, const Printer& printer, int job) {
    const Ipp answer(cupsDoRequest(http, JobRequest(IPP_OP_CANCEL_JOB, printer, job), "/jobs/"));
    if (!answer)
        return Outcome::Unanswered;
    const ipp_status_t status = ippGetStatusCode(answer.get());
    if (status <= IPP_STATUS_OK_CONFLICTING || status == IPP_STATUS_ERROR_NOT_FOUND)
        return Outcome::Failed;
    if (status == IPP_STATUS_ERROR_NOT_POSSIBLE)
        return AskAboutJob(http, printer, job) == Outcome::Failed ? Outcome::Failed
                                                                  : Outcome::Printed;
    return Outcome::Unknown;
}

// The user's jobs on the printer that have this name and no document and
// have not ended.
std::vector<int> EmptyJobsNamed(http_t* http, const Printer& printer, const std::string& title) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printer.uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    static const char* const wanted[] = {"job-id", "job-name", "number-of-documents"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Ipp answer(cupsDoRequest(http, request, "/"));
    std::vector<int> empty;
    if (!answer)
        return empty;
    int id = 0;
    int documents = -1;
    std::string name;
    const auto endOfJob = [&] {
        if (id > 0 && documents == 0 && name == title)
            empty.push_back(id);
        id = 0;
        documents = -1;
        name.clear();
    };
    for (ipp_attribute_t* attribute = ippFirstAttribute(answer.get()); attribute;
         attribute = ippNextAttribute(answer.get())) {
        const char* attributeName = ippGetName(attribute);
        if (ippGetGroupTag(attribute) != IPP_TAG_JOB || !attributeName) {
            endOfJob();
            continue;
        }
        const std::string_view named(attributeName);
        if (named == "job-id")
            id = ippGetInteger(attribute, 0);
        else if (named == "number-of-documents")
            documents = ippGetInteger(attribute, 0);
        else if (named == "job-name")
            name = ippGetString(attribute, 0, nullptr);
    }
    endOfJob();
    return empty;
}

// A job created by a request whose answer was lost has no document and
// would wait on the server for one: the user's empty jobs of this name go.
// Another print of this name by the same user, at the same moment, could
// only be another empty one.
void CancelUnansweredJob(const Printer& printer, const std::string& title,
                         Clock::time_point limit) {
    Connection connection;
    if (!Connect(connection, limit, true))
        return;
    for (const int job : EmptyJobsNamed(connection.http, printer, title))
        static_cast<void>(CancelJob(connection.http, printer, job));
}

// What became of a job whose document's answer did not come, or came as a
// refusal: asked on a new connection, since the one the document went over
// may have died in the middle of a request. A server that is stopping can
// still take a connection and then close it unanswered, and the one that
// starts after it may have the whole document: so the server is asked again
// until it answers, and a job is only cancelled once it has said the job
// still waits for its document. Unknown when `limit` passes first.
Outcome SettleJob(const Printer& printer, int job, Clock::time_point limit) {
    for (;;) {
        Connection connection;
        if (!Connect(connection, limit, true))
            return Outcome::Unknown;
        Outcome said = AskAboutJob(connection.http, printer, job);
        if (said == Outcome::Unknown)
            said = CancelJob(connection.http, printer, job);
        if (said == Outcome::Printed || said == Outcome::Failed)
            return said;
        if (Clock::now() + RetryGap >= limit)
            return Outcome::Unknown;
        std::this_thread::sleep_for(RetryGap);
    }
}

// The document as it came on the standard input, after a line with the
// job's title.
bool ReadDocument(std::string& title, std::string& document) {
    if (!std::getline(std::cin, title))
        return false;
    document.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !document.empty();
}

// Hands the document over as the job's one document; the server's answer
// to it, or nothing when none came.
Ipp SendDocument(http_t* http, const Printer& printer, int job, const std::string& title,
                 const std::string& document) {
    if (cupsStartDocument(http, printer.name.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return nullptr;
    for (std::size_t sent = 0; sent < document.size(); sent += DocumentPiece) {
        const std::size_t piece = std::min(DocumentPiece, document.size() - sent);
        if (cupsWriteRequestData(http, document.data() + sent, piece) != HTTP_STATUS_CONTINUE)
            return nullptr;
    }
    Report(reports::DocumentSent);
    // cupsFinishDocument's own steps, keeping the answer: a refusal from the
    // server is then told apart from an answer that never came.
    return Ipp(cupsGetResponse(http, ("/printers/" + printer.name).c_str()));
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::milliseconds(std::atoi(argv[1])) - ReportMargin;
    const Clock::time_point talkEnd = end - (end - start) * AskShareQuarters / 4;
    cupsSetPasswordCB2(&NoPassword, nullptr);

    Connection connection;
    if (!Connect(connection, talkEnd, false))
        return 1;
    const std::optional<Printer> printer = DefaultPrinter(connection.http);
    if (!printer) {
        Report(reports::Failed);
        return 1;
    }
    const Paper& paper = printer->paper;
    Report(std::string(reports::PrinterFound) + ' ' + std::to_string(paper.width) + ' ' +
           std::to_string(paper.height) + ' ' + std::to_string(paper.left) + ' ' +
           std::to_string(paper.top) + ' ' + std::to_string(paper.right) + ' ' +
           std::to_string(paper.bottom));

    std::string title;
    std::string document;
    if (!ReadDocument(title, document))
        return 1;

    // The job first, with nothing to print: its answer carries the job's
    // number, by which the server can be asked about it whatever happens
    // to the document.
    const int job = CreateJob(connection.http, *printer, title);
    if (job <= 0) {
        // Nothing is printed either way; a job may stand empty.
        if (job < 0) {
            httpClose(connection.http);
            connection.http = nullptr;
            CancelUnansweredJob(*printer, title, end);
        }
        Report(reports::Failed);
        return 1;
    }
    Report(std::string(reports::JobCreated) + ' ' + std::to_string(job));

    const Ipp answer = SendDocument(connection.http, *printer, job, title, document);
    if (answer && ippGetStatusCode(answer.get()) <= IPP_STATUS_OK_CONFLICTING) {
        Report(reports::Printed);
        return 0;
    }
    // No answer, or a refusal: what the server says of the job decides.
    httpClose(connection.http);
    connection.http = nullptr;
    switch (SettleJob(*printer, job, end)) {
    case Outcome::Printed:
        Report(reports::Printed);
        return 0;
    case Outcome::Failed:
        Report(reports::Failed);
        return 1;
    case Outcome::Unknown:
    case Outcome::Unanswered:
        return 1;
    }
    return 1;
}
