// skarvel-print: hands one page, a PDF, to the user's default CUPS printer for
// the program, with libcups's own requests (platform/print_protocol.h). The
// program starts it at a print's first step and ends it at the print's
// deadline, whatever it is waiting for then.
//
// A press ends in a printout or in the message, and what the message says is
// true for good:
// - A printer that will not print now (its queue stopped or paused, offline,
//   in error, not accepting jobs, holding every job or held by the
//   administrator, asking for credentials, or a class none of whose members
//   would print; see cups_queue.h) is a fault before any job is made.
// - The job is created held and released only once the server has the page
//   (a cover page is not the page), and only while there is time left to
//   hear that it has been: a job that a print gave up on never prints,
//   however late the server comes back to it. Such a job is cancelled when
//   the print can, or by the next print on the same printer.
// - Released, the job is printed once it is on its way to its printer; one
//   that cannot move, or whose printer cannot be reached before the print's
//   time is nearly over, is cancelled.
// - The job asks for the page as drawn, alone, whatever the queue's defaults.
//
//   skarvel-print DEADLINE_MS

#include "platform/linux/cups_queue.h"
#include "platform/linux/ipp_answer.h"
#include "platform/print_protocol.h"

#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace protocol = platform::print_protocol;
using platform::cups::DefaultPaper;
using platform::cups::HasKeyword;
using platform::cups::Ipp;
using platform::cups::IsOneOf;
using platform::cups::NotPrintingReason;
using platform::cups::Paper;
using platform::cups::QueueAttributes;
using platform::cups::QueueWillPrintNow;
using platform::cups::Succeeded;

// How long one wait of libcups lasts before it asks whether to go on.
constexpr double WaitSliceSeconds = 0.1;
// The document goes over in pieces of this size.
constexpr std::size_t DocumentPiece = std::size_t{16} * 1024;
// Between tries to reach a server that is starting again, or to ask one
// again that did not do what was asked: the first gap, doubled each time up
// to the longest, so that a server that refuses is not hammered.
constexpr auto FirstRetryGap = std::chrono::milliseconds(50);
constexpr auto LongestRetryGap = std::chrono::milliseconds(800);

// What a backend says of its printer while it cannot reach it, and once it
// has and the page is on its way, as CUPS's backends word it in the job's
// language (English: see CreateJob).
constexpr std::array<std::string_view, 7> NotReachedMessages = {
    "Connecting to printer.",
    "The printer is in use.",
    "The printer is not responding.",
    "The printer may not exist or is unavailable at this time.",
    "The printer is unreachable at this time.",
    "Unable to locate printer.",
    "The printer is not connected."};
constexpr std::array<std::string_view, 3> ReachedMessages = {
    "Connected to printer.", "Copying print data.", "Sending data to printer."};
// A printer-state-reason of a queue whose backend has not reached its printer.
constexpr std::string_view ConnectingReason = "connecting-to-device";

// How often a released job is looked at while it has not yet reached its
// printer.
constexpr auto WatchGap = std::chrono::milliseconds(100);

// Marks the program's jobs, so that a print cancels only what an earlier one
// left: an octet string, which lp and lpr cannot give a job (their options
// become names, texts, keywords, numbers or booleans).
constexpr const char* ProgramsJobMark = "skarvel-calculator-page";
constexpr std::string_view ProgramsJobMarkValue = "skarvel-print";

bool IsProgramsJobMark(ipp_attribute_t* attribute) {
    int length = 0;
    const void* value = ippGetOctetString(attribute, 0, &length);
    return ippGetValueTag(attribute) == IPP_TAG_STRING && value &&
           std::string_view(static_cast<const char*>(value), static_cast<std::size_t>(length)) ==
               ProgramsJobMarkValue;
}

// A server that asks for a password gets none: libcups would otherwise ask
// on the terminal the program was started from, and wait there.
const char* NoPassword(const char* /*prompt*/, http_t* /*http*/, const char* /*method*/,
                       const char* /*resource*/, void* /*data*/) {
    return nullptr;
}

void Report(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void Report(protocol::Word word) {
    Report(protocol::Line(word));
}

int MillisecondsLeft(Clock::time_point limit) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Asked by libcups whenever one of its waits passes with nothing received.
int WithinLimit(http_t* /*http*/, void* limit) {
    return Clock::now() < *static_cast<const Clock::time_point*>(limit) ? 1 : 0;
}

class RetryGaps {
public:
    // Waits for the next try, or says that there is no time for one before
    // `limit`.
    bool Wait(Clock::time_point limit) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
        if (left <= FirstRetryGap)
            return false;
        std::this_thread::sleep_for(std::min(gap_, left - FirstRetryGap));
        gap_ = std::min(gap_ * 2, LongestRetryGap);
        return true;
    }

private:
    std::chrono::milliseconds gap_ = FirstRetryGap;
};

struct Connection {
    http_t* http = nullptr;
    Clock::time_point limit; // where its waits end
    Connection() = default;
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    void Close() {
        if (http)
            httpClose(http);
        http = nullptr;
    }
};

// A connection to the server the standard client settings name (CUPS_SERVER,
// client.conf, or the local scheduler). With `retry`, tried again until
// `limit` while the server cannot be reached, as while it starts again.
bool Connect(Connection& connection, Clock::time_point limit, bool retry) {
    connection.limit = limit;
    RetryGaps gaps;
    for (;;) {
        connection.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                       cupsEncryption(), 1, MillisecondsLeft(limit), nullptr);
        if (connection.http) {
            httpSetTimeout(connection.http, WaitSliceSeconds, &WithinLimit, &connection.limit);
            return true;
        }
        if (!retry || !gaps.Wait(limit))
            return false;
    }
}

struct Printer {
    std::string name;
    std::string uri;
    Paper paper;
    bool willPrintNow = false;
};

// The user's default printer as lp finds it (LPDEST, PRINTER, lpoptions, or
// else the server's), confirmed by the server, with its paper and whether it
// will print now.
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

    const Ipp answer = QueueAttributes(http, printer.uri.c_str());
    if (!Succeeded(answer))
        return std::nullopt;
    printer.paper = DefaultPaper(answer.get());
    printer.willPrintNow = QueueWillPrintNow(http, answer.get());
    return printer;
}

// A request of the user's about a job or jobs, on this printer or, without
// one, on every printer of the server.
ipp_t* UserRequest(ipp_op_t operation, const std::string& printerUri) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

ipp_t* JobRequest(ipp_op_t operation, const Printer& printer, int job) {
    ipp_t* request = UserRequest(operation, printer.uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return request;
}

// The page comes out as drawn, alone, whatever the queue's defaults would
// make of it: each setting that turns, shrinks, mirrors, multiplies or
// empties a page is named, since the scheduler fills in its queue's default
// for any the job leaves out. The page was drawn for the printer's paper, so
// it is not scaled.
void AskForThePageAsDrawn(ipp_t* request) {
    ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_ENUM, "orientation-requested", IPP_ORIENT_PORTRAIT);
    ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", 1);
    ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "number-up", 1);
    ippAddBoolean(request, IPP_TAG_JOB, "mirror", 0);
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "page-set", nullptr, "all");
    ippAddRange(request, IPP_TAG_JOB, "page-ranges", 1, 1);
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "print-scaling", nullptr, "none");
    ippAddBoolean(request, IPP_TAG_JOB, "fit-to-page", 0);
}

// cupsCreateJob's request, to the printer the server has already named (it
// would ask the server about the printer again), for a job that waits until
// it is released, with its page as drawn. The job's number; 0 when the server
// refused, or -1 when its answer did not come. A server that takes the job
// but says that its printer stopped since has it cancelled.
int CreateJob(http_t* http, const Printer& printer, const std::string& title) {
    ipp_t* request = UserRequest(IPP_OP_CREATE_JOB, printer.uri);
    // The backends then say in English what they do with the job, which the
    // watch after its release reads.
    ipp_attribute_t* language =
        ippFindAttribute(request, "attributes-natural-language", IPP_TAG_LANGUAGE);
    ippSetString(request, &language, 0, "en");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "indefinite");
    AskForThePageAsDrawn(request);
    ippAddOctetString(request, IPP_TAG_JOB, ProgramsJobMark, ProgramsJobMarkValue.data(),
                      static_cast<int>(ProgramsJobMarkValue.size()));
    const Ipp answer(cupsDoRequest(http, request, ("/printers/" + printer.name).c_str()));
    if (!answer)
        return -1;
    ipp_attribute_t* job = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
    if (!Succeeded(answer) || !job)
        return 0;
    const int id = ippGetInteger(job, 0);
    if (HasKeyword(answer.get(), "job-state-reasons", "printer-stopped")) {
        const Ipp cancelled(
            cupsDoRequest(http, JobRequest(IPP_OP_CANCEL_JOB, printer, id), "/jobs/"));
        return 0;
    }
    return id;
}

// Unanswered: the request went, or may have gone, and no answer came back.
// Unknown: the server answered, without saying whether the job prints.
// Gone: the server no longer knows the job. Refused: the server will not do
// what was asked, for this user (only administrators may, say).
enum class Outcome { Printed, Failed, Held, Empty, Unknown, Unanswered, Gone, Refused };

bool IsRefusal(ipp_status_t status) {
    return status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
           status == IPP_STATUS_ERROR_NOT_AUTHENTICATED;
}

// What a request whose answer is missing came to: libcups gives no answer
// for a refusal said in HTTP, as a policy's is.
Outcome Unanswered() {
    return IsRefusal(cupsLastError()) ? Outcome::Refused : Outcome::Unanswered;
}

// A job the print made, and the documents it had before the page went: the
// cover page an administrator puts before every job is a document of the
// job's too. -1 while that count is not known.
struct Job {
    int id = 0;
    int covers = -1;
};

// How many documents the server holds for the job; -1 when it did not say.
int DocumentsOf(ipp_t* answer) {
    ipp_attribute_t* documents = ippFindAttribute(answer, "number-of-documents", IPP_TAG_INTEGER);
    return documents ? ippGetInteger(documents, 0) : -1;
}

// What the print reads of its job: whether it holds the page, and whether
// it moves.
Ipp JobAttributes(http_t* http, const Printer& printer, int job) {
    ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, printer, job);
    static const char* const wanted[] = {"job-state", "job-state-reasons", "number-of-documents",
                                         "job-printer-state-message", "job-printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    return Ipp(cupsDoRequest(http, request, "/jobs/"));
}

// The documents a job has just after it was made: its cover pages.
int CoversOf(http_t* http, const Printer& printer, int job) {
    const Ipp answer = JobAttributes(http, printer, job);
    return Succeeded(answer) ? DocumentsOf(answer.get()) : -1;
}

// What the server says of the job now: Held when it waits, with the page, to
// be released; Empty when it still waits for the page.
Outcome AskAboutJob(http_t* http, const Printer& printer, const Job& job) {
    const Ipp answer = JobAttributes(http, printer, job.id);
    if (!answer)
        return Outcome::Unanswered;
    if (ippGetStatusCode(answer.get()) == IPP_STATUS_ERROR_NOT_FOUND)
        return Outcome::Gone;
    ipp_attribute_t* state = ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
    if (!Succeeded(answer) || !state)
        return Outcome::Unknown;
    // A cover page is a document too: the page is there when the job holds
    // more than its covers.
    const bool whole = job.covers >= 0 && DocumentsOf(answer.get()) > job.covers;
    switch (static_cast<ipp_jstate_t>(ippGetInteger(state, 0))) {
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        return Outcome::Failed;
    case IPP_JSTATE_HELD:
        return whole ? Outcome::Held : Outcome::Empty;
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_PROCESSING:
        // Waiting in, or printing from, a queue that has stopped since: it
        // would print whenever someone starts the queue again.
        if (HasKeyword(answer.get(), "job-state-reasons", "printer-stopped"))
            return Outcome::Held;
        return whole ? Outcome::Printed : Outcome::Empty;
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_COMPLETED:
        return Outcome::Printed;
    }
    return Outcome::Unknown;
}

// A job that will not print goes. A server that refuses because the job is
// done has printed it.
Outcome CancelJob(http_t* http, const Printer& printer, const Job& job) {
    const Ipp answer(cupsDoRequest(http, JobRequest(IPP_OP_CANCEL_JOB, printer, job.id), "/jobs/"));
    if (!answer)
        return Unanswered();
    const ipp_status_t status = ippGetStatusCode(answer.get());
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        return Outcome::Gone;
    if (IsRefusal(status))
        return Outcome::Refused;
    if (status <= IPP_STATUS_OK_CONFLICTING)
        return Outcome::Failed;
    if (status == IPP_STATUS_ERROR_NOT_POSSIBLE) {
        const Outcome now = AskAboutJob(http, printer, job);
        return now == Outcome::Failed || now == Outcome::Gone ? Outcome::Failed : Outcome::Printed;
    }
    return Outcome::Unknown;
}

// Lets the held job print; what the server then says of it.
Outcome ReleaseJob(http_t* http, const Printer& printer, const Job& job) {
    const Ipp answer(
        cupsDoRequest(http, JobRequest(IPP_OP_RELEASE_JOB, printer, job.id), "/jobs/"));
    if (!answer)
        return Unanswered();
    if (IsRefusal(ippGetStatusCode(answer.get())))
        return Outcome::Refused;
    if (!Succeeded(answer)) {
        const Outcome now = AskAboutJob(http, printer, job);
        return now == Outcome::Gone ? Outcome::Failed : now;
    }
    const Outcome now = AskAboutJob(http, printer, job);
    // Released, it prints, unless the server says otherwise. A scheduler
    // that keeps no history forgets a job the moment it has printed it; one
    // still held after its release waits for someone else (credentials, an
    // administrator) and is not printing.
    if (now == Outcome::Unanswered || now == Outcome::Unknown || now == Outcome::Gone)
        return Outcome::Printed;
    return now;
}

// What a look at a released job tells.
enum class Sight {
    OnItsWay,   // printed, forgotten as printed, or going to its printer
    Lost,       // cancelled or aborted by someone else
    CannotMove, // held, stopped, or in a queue that will not print now
    NotReached, // its backend has not reached the printer
    Moving,     // being transformed, or waiting behind jobs that print
    NoWord,     // no answer
};

Sight LookAtReleasedJob(http_t* http, const Printer& printer, const Job& job) {
    const Ipp answer = JobAttributes(http, printer, job.id);
    if (!answer)
        return Sight::NoWord;
    // A scheduler without job history forgets a job as it ends.
    if (ippGetStatusCode(answer.get()) == IPP_STATUS_ERROR_NOT_FOUND)
        return Sight::OnItsWay;
    ipp_attribute_t* state = ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
    if (!Succeeded(answer) || !state)
        return Sight::NoWord;
    ipp_t* said = answer.get();
    switch (static_cast<ipp_jstate_t>(ippGetInteger(state, 0))) {
    case IPP_JSTATE_COMPLETED:
        return Sight::OnItsWay;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        return Sight::Lost;
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_STOPPED:
        // Held for credentials or by someone, or stopped with its printer.
        return Sight::CannotMove;
    case IPP_JSTATE_PROCESSING: {
        if (HasKeyword(said, "job-state-reasons", "printer-stopped"))
            return Sight::CannotMove;
        // The pages the filters have made say nothing of the printer: only
        // its backend's word that it has reached it does.
        ipp_attribute_t* message =
            ippFindAttribute(said, "job-printer-state-message", IPP_TAG_TEXT);
        const char* text = message ? ippGetString(message, 0, nullptr) : nullptr;
        if (IsOneOf(text, ReachedMessages))
            return Sight::OnItsWay;
        ipp_attribute_t* reasons =
            ippFindAttribute(said, "job-printer-state-reasons", IPP_TAG_KEYWORD);
        for (int i = 0; reasons && i < ippGetCount(reasons); ++i) {
            const char* reason = ippGetString(reasons, i, nullptr);
            if (reason && NotPrintingReason(reason))
                return Sight::CannotMove;
            if (reason && std::string_view(reason) == ConnectingReason)
                return Sight::NotReached;
        }
        return IsOneOf(text, NotReachedMessages) ? Sight::NotReached : Sight::Moving;
    }
    case IPP_JSTATE_PENDING:
        break;
    }
    // Waiting: behind other jobs, or for a printer of its queue that will
    // print.
    const Ipp queue = QueueAttributes(http, printer.uri.c_str());
    if (!Succeeded(queue))
        return Sight::NoWord;
    return QueueWillPrintNow(http, queue.get()) ? Sight::Moving : Sight::CannotMove;
}

// What becomes of a job the server has released: printed once it is on its
// way to its printer, or while it moves (transformed, or queued behind jobs
// that print) when `until` comes. A job that cannot move is cancelled at
// once; one whose backend has not reached its printer by `until` is
// cancelled then, since it would print whenever the printer is switched on.
Outcome WatchReleasedJob(http_t* http, const Printer& printer, const Job& job,
                         Clock::time_point until) {
    Sight last = Sight::Moving;
    for (;;) {
        const Sight now = LookAtReleasedJob(http, printer, job);
        if (now == Sight::OnItsWay)
            return Outcome::Printed;
        if (now == Sight::Lost)
            return Outcome::Failed;
        if (now == Sight::CannotMove)
            break;
        if (now != Sight::NoWord)
            last = now;
        if (Clock::now() + WatchGap >= until) {
            if (last != Sight::NotReached)
                return Outcome::Printed;
            break;
        }
        std::this_thread::sleep_for(WatchGap);
    }
    const Outcome cancelled = CancelJob(http, printer, job);
    // Gone, it has ended; a job the server cannot cancel any more prints.
    return cancelled == Outcome::Gone ? Outcome::Printed : cancelled;
}

// A job of the program's, made by the user on the printer, that waits on the
// server: held, or pending without the page.
struct WaitingJob {
    int id = 0;
    std::string name;
    bool empty = false;
    int ageSeconds = 0;
};

std::vector<WaitingJob> WaitingJobs(http_t* http, const Printer& printer) {
    ipp_t* request = UserRequest(IPP_OP_GET_JOBS, printer.uri);
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    static const char* const wanted[] = {
        "job-id",           "job-name",   "job-state",           "number-of-documents",
        "time-at-creation", "job-sheets", "job-printer-up-time", ProgramsJobMark};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Ipp answer(cupsDoRequest(http, request, "/"));
    std::vector<WaitingJob> waiting;
    if (!Succeeded(answer))
        return waiting;
    struct Job {
        int id = 0, state = 0, documents = -1, covers = 0, created = 0, now = 0;
        bool programs = false;
        std::string name;
    } job;
    const auto endOfJob = [&] {
        const bool empty = job.documents >= 0 && job.documents <= job.covers;
        if (job.id > 0 && job.programs &&
            (job.state == IPP_JSTATE_HELD || (job.state == IPP_JSTATE_PENDING && empty)))
            waiting.push_back({job.id, job.name, empty, job.now - job.created});
        job = Job{};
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
            job.id = ippGetInteger(attribute, 0);
        else if (named == "job-state")
            job.state = ippGetInteger(attribute, 0);
        else if (named == "number-of-documents")
            job.documents = ippGetInteger(attribute, 0);
        else if (named == "time-at-creation")
            job.created = ippGetInteger(attribute, 0);
        else if (named == "job-printer-up-time")
            job.now = ippGetInteger(attribute, 0);
        else if (named == "job-name")
            job.name = ippGetString(attribute, 0, nullptr);
        else if (named == "job-sheets") {
            // The cover page before the job is a document of its own.
            const char* first = ippGetString(attribute, 0, nullptr);
            job.covers = first && std::string_view(first) != "none" ? 1 : 0;
        } else if (named == ProgramsJobMark)
            job.programs = IsProgramsJobMark(attribute);
    }
    endOfJob();
    return waiting;
}

// The jobs that earlier prints left waiting on this printer go: they would
// otherwise wait there for good. One that has waited no longer than a print
// lasts may be another print's, going on now. Jobs of other printers, and
// jobs the user made, are not the print's to cancel.
void CancelLeftJobs(http_t* http, const Printer& printer, int printLastsSeconds) {
    for (const WaitingJob& job : WaitingJobs(http, printer)) {
        if (job.ageSeconds > printLastsSeconds)
            static_cast<void>(CancelJob(http, printer, Job{job.id}));
    }
}

// A job created by a request whose answer was lost has no document and
// would wait on the server for one: the user's empty jobs of this title go.
// Another print of this title by the same user, at the same moment, could
// only be another empty one.
void CancelEmptyJobs(const Printer& printer, const std::string& title, Clock::time_point limit) {
    Connection connection;
    if (!Connect(connection, limit, true))
        return;
    for (const WaitingJob& job : WaitingJobs(connection.http, printer)) {
        if (job.empty && job.name == title)
            static_cast<void>(CancelJob(connection.http, printer, Job{job.id}));
    }
}

// What becomes of a job whose document's answer did not come, or came as a
// refusal, or whose release's answer did not: asked on a new connection,
// since the one the document went over may have died in the middle of a
// request. A server that is stopping can still take a connection and then
// close it unanswered, and the one that starts after it may have the whole
// document: so the server is asked again until it answers. A job held with
// the page is released while there is time to hear the answer, and
// cancelled after; a job still waiting for the page, or that may not be
// released (`mayRelease`: the server refused the page, or the release), is
// cancelled. A job the server no longer knows once a release has gone to it
// (`releaseSent`) has printed: a held job goes only when someone cancels it.
// A held job the server will neither release nor cancel prints only when an
// administrator releases it. Unknown when `end` passes first.
Outcome SettleJob(const Printer& printer, const Job& job, bool mayRelease, bool releaseSent,
                  Clock::time_point releaseBy, Clock::time_point end) {
    RetryGaps gaps;
    for (;;) {
        Connection connection;
        if (!Connect(connection, end, true))
            return Outcome::Unknown;
        Outcome said = AskAboutJob(connection.http, printer, job);
        if (said == Outcome::Gone)
            said = releaseSent ? Outcome::Printed : Outcome::Failed;
        if (said == Outcome::Held && mayRelease && Clock::now() < releaseBy) {
            said = ReleaseJob(connection.http, printer, job);
            mayRelease = said != Outcome::Refused;
            releaseSent = releaseSent || mayRelease;
            if (said == Outcome::Printed)
                said = WatchReleasedJob(connection.http, printer, job, releaseBy);
        }
        if (said == Outcome::Held || said == Outcome::Empty || said == Outcome::Unknown ||
            said == Outcome::Refused)
            said = CancelJob(connection.http, printer, job);
        if (said == Outcome::Gone)
            said = releaseSent ? Outcome::Printed : Outcome::Failed;
        if (said == Outcome::Refused && !releaseSent)
            said = Outcome::Failed;
        if (said == Outcome::Printed || said == Outcome::Failed)
            return said;
        if (!gaps.Wait(end))
            return Outcome::Unknown;
    }
}

// Hands the page over as the job's one document; the server's answer to it,
// or nothing when none came.
Ipp SendDocument(http_t* http, const Printer& printer, int job, const std::string& title,
                 const std::string& page) {
    if (cupsStartDocument(http, printer.name.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return nullptr;
    for (std::size_t sent = 0; sent < page.size(); sent += DocumentPiece) {
        const std::size_t piece = std::min(DocumentPiece, page.size() - sent);
        if (cupsWriteRequestData(http, page.data() + sent, piece) != HTTP_STATUS_CONTINUE)
            return nullptr;
    }
    // cupsFinishDocument's own steps, keeping the answer: a refusal from the
    // server is then told apart from an answer that never came.
    return Ipp(cupsGetResponse(http, ("/printers/" + printer.name).c_str()));
}

int Ended(Outcome outcome) {
    switch (outcome) {
    case Outcome::Printed:
        Report(protocol::Word::Printed);
        return 0;
    case Outcome::Failed:
        Report(protocol::Word::Failed);
        return 1;
    default:
        // The server did not say: the program's deadline tells the user.
        return 1;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const std::optional<std::chrono::milliseconds> given =
        argc == 2 ? protocol::ParseTimeArgument(argv[1]) : std::nullopt;
    if (!given)
        return 2;
    const protocol::HelperTime time(*given);
    const Clock::time_point end = time.End();
    const Clock::time_point releaseBy = time.ReleaseBy();
    cupsSetPasswordCB2(&NoPassword, nullptr);

    Connection connection;
    if (!Connect(connection, time.TalkEnd(), false))
        return 1;
    const std::optional<Printer> printer = DefaultPrinter(connection.http);
    if (!printer || !printer->willPrintNow) {
        Report(protocol::Word::Failed);
        return 1;
    }
    Report(protocol::PrinterLine(printer->paper));

    const std::optional<protocol::Submission> submission = protocol::ReadSubmission(stdin);
    if (!submission)
        return 1;
    const std::string& title = submission->title;

    CancelLeftJobs(connection.http, *printer, time.SecondsAPrintLasts());

    // The job first, held and with nothing to print: its answer carries the
    // job's number, by which the server can be asked about it whatever
    // happens to the document.
    const int created = CreateJob(connection.http, *printer, title);
    if (created <= 0) {
        // Nothing is printed either way; a job may stand empty.
        if (created < 0) {
            connection.Close();
            CancelEmptyJobs(*printer, title, end);
        }
        Report(protocol::Word::Failed);
        return 1;
    }

    const Job job{created, CoversOf(connection.http, *printer, created)};

    const Ipp answer = SendDocument(connection.http, *printer, job.id, title, submission->page);
    bool releaseSent = false;
    // A page the server refused is never released, whatever else the job
    // holds, nor is a job whose release the server refused asked for again.
    bool mayRelease = !answer || Succeeded(answer);
    if (Succeeded(answer) && Clock::now() < releaseBy) {
        connection.limit = end;
        Outcome released = ReleaseJob(connection.http, *printer, job);
        mayRelease = released != Outcome::Refused;
        releaseSent = mayRelease;
        if (released == Outcome::Printed)
            released = WatchReleasedJob(connection.http, *printer, job, releaseBy);
        if (released == Outcome::Printed || released == Outcome::Failed)
            return Ended(released);
    }
    // No answer, a refusal, no time left to release it, or a release that
    // went unanswered: what the server says of the job decides.
    connection.Close();
    return Ended(SettleJob(*printer, job, mayRelease, releaseSent, releaseBy, end));
}
