/*
 * Helpers for the tests that print through a private CUPS scheduler. The SKARVEL_CUPS_STATE
 * variable names the scheduler's state folder, and files in it are read as trimmed text. Job
 * queries go through libcups on its default connection: one lists every job's state by id, the
 * other reads one integer attribute of a job.
 */
#include "tests/printing/private_scheduler.h"

#include <QFile>

namespace tests {

QString WhyNoPrivateScheduler() {
    if (qEnvironmentVariableIsEmpty("SKARVEL_CUPS_STATE"))
        return QStringLiteral("no private scheduler: run through ctest, whose fixture starts one");
    // Once the variable is set, the reason is the text of the "skip" file, so with no such file
    // the result is empty and the scheduler can be used.
    return ReadStateFile(PrivateSchedulerState(), QStringLiteral("skip"));
}

QDir PrivateSchedulerState() {
    return QDir(qEnvironmentVariable("SKARVEL_CUPS_STATE"));
}

QString ReadStateFile(const QDir& state, const QString& name) {
    QFile file(state.filePath(name));
    // A file that is missing or cannot be opened gives an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

std::map<int, ipp_jstate_t> Jobs() {
    cups_job_t* jobs = nullptr;
    // CUPS_WHICHJOBS_ALL includes finished and cancelled jobs, not only those still pending.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::map<int, ipp_jstate_t> states;
    for (int i = 0; i < count; ++i)
        states[jobs[i].id] = jobs[i].state;
    cupsFreeJobs(count, jobs);
    return states;
}

int JobInteger(int job, const char* name) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 name);
    ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
    ipp_attribute_t* attribute = ippFindAttribute(answer, name, IPP_TAG_INTEGER);
    // -1 when the answer has no integer attribute of that name.
    const int value = attribute ? ippGetInteger(attribute, 0) : -1;
    ippDelete(answer);
    return value;
}

} // namespace tests
