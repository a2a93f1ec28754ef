#include "platform/linux/cups_queue.h"

#include <iterator>

namespace platform::cups {

namespace {

// Why a printer would not print a job sent now, by printer-state-reasons: any
// reason of severity "error", and these whatever their severity. An
// administrator's hold on new jobs keeps them until someone releases them.
constexpr std::array<std::string_view, 6> NotPrintingReasons = {
    "offline", "paused", "shutdown", "stopped", "moving-to-paused", "hold-new-jobs"};

// What a queue may ask of a job's owner before it prints the job: this
// helper has none of it to give, and the job would wait for it for good.
constexpr std::array<std::string_view, 3> CredentialsAskedFor = {"username", "password", "domain"};

int Length(ipp_t* collection, const char* name) {
    ipp_attribute_t* attribute = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attribute ? ippGetInteger(attribute, 0) : 0;
}

// What the scheduler says of a printer or class, as WillPrintNow reads it, and
// a class's members.
const char* const QueueStateWanted[] = {
    "printer-state",          "printer-state-reasons", "printer-is-accepting-jobs",
    "job-hold-until-default", "auth-info-required",    "member-uris",
    "media-col-default",      "media-default"};

} // namespace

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

bool NotPrintingReason(std::string_view reason) {
    constexpr std::string_view Error = "-error";
    if (reason.size() > Error.size() && reason.substr(reason.size() - Error.size()) == Error)
        return true;
    for (const std::string_view suffix : {"-report", "-warning"}) {
        if (reason.size() > suffix.size() && reason.substr(reason.size() - suffix.size()) == suffix)
            reason.remove_suffix(suffix.size());
    }
    return std::find(NotPrintingReasons.begin(), NotPrintingReasons.end(), reason) !=
           NotPrintingReasons.end();
}

namespace {

// Whether the printer would print a job sent now, and not keep it: a job
// that waits in a stopped queue, or in one that holds every job, would print
// whenever someone starts or releases it, long after the message.
bool WillPrintNow(ipp_t* attributes) {
    if (ipp_attribute_t* state = ippFindAttribute(attributes, "printer-state", IPP_TAG_ENUM);
        state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        return false;
    if (ipp_attribute_t* accepting =
            ippFindAttribute(attributes, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        accepting && !ippGetBoolean(accepting, 0))
        return false;
    if (ipp_attribute_t* hold =
            ippFindAttribute(attributes, "job-hold-until-default", IPP_TAG_ZERO)) {
        const char* until = ippGetString(hold, 0, nullptr);
        if (until && std::string_view(until) != "no-hold")
            return false;
    }
    ipp_attribute_t* reasons =
        ippFindAttribute(attributes, "printer-state-reasons", IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < ippGetCount(reasons); ++i) {
        if (const char* reason = ippGetString(reasons, i, nullptr);
            reason && NotPrintingReason(reason))
            return false;
    }
    ipp_attribute_t* credentials =
        ippFindAttribute(attributes, "auth-info-required", IPP_TAG_KEYWORD);
    for (int i = 0; credentials && i < ippGetCount(credentials); ++i) {
        const char* asked = ippGetString(credentials, i, nullptr);
        if (asked && std::find(CredentialsAskedFor.begin(), CredentialsAskedFor.end(),
                               std::string_view(asked)) != CredentialsAskedFor.end())
            return false;
    }
    return true;
}

} // namespace

Ipp QueueAttributes(http_t* http, const char* uri) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(QueueStateWanted)), nullptr, QueueStateWanted);
    return Ipp(cupsDoRequest(http, request, "/"));
}

// Whether a queue would print a job sent now: a class only when one of its
// members would, since a class says nothing of its members' state.
bool QueueWillPrintNow(http_t* http, ipp_t* attributes) {
    if (!WillPrintNow(attributes))
        return false;
    ipp_attribute_t* members = ippFindAttribute(attributes, "member-uris", IPP_TAG_URI);
    if (!members)
        return true;
    for (int i = 0; i < ippGetCount(members); ++i) {
        const Ipp member = QueueAttributes(http, ippGetString(members, i, nullptr));
        if (Succeeded(member) && WillPrintNow(member.get()))
            return true;
    }
    return false;
}

} // namespace platform::cups
