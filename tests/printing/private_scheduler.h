#pragma once

#include <cups/cups.h>

#include <QDir>
#include <QString>

#include <map>

namespace tests {

// Why the tests that print for real cannot use the private scheduler that
// ctest's fixture starts (not run through ctest, or the scheduler could not
// start), or empty when they can.
QString WhyNoPrivateScheduler();

// The folder where the private scheduler keeps its state.
QDir PrivateSchedulerState();

// What the private scheduler of the printing tests has written about itself
// into its state folder (its server, its printers, its output folder, or why
// it could not start); empty when the file is not there.
QString ReadStateFile(const QDir& state, const QString& name);

// Every job that the scheduler of this process's server knows, by id, with
// its state.
std::map<int, ipp_jstate_t> Jobs();

// An integer attribute of a job as the scheduler keeps it, the defaults of
// its queue filled in; -1 when it has none.
int JobInteger(int job, const char* name);

} // namespace tests
