#include "platform/windows/job_progress.h"

#include <winspool.h>

namespace platform::windows {
namespace {

constexpr DWORD PrinterServerOffline = 0x02000000; // PRINTER_STATUS_SERVER_OFFLINE
constexpr DWORD NotPrintingStatus =
    PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_PENDING_DELETION |
    PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_PAPER_PROBLEM |
    PRINTER_STATUS_OFFLINE | PRINTER_STATUS_OUTPUT_BIN_FULL | PRINTER_STATUS_NOT_AVAILABLE |
    PRINTER_STATUS_NO_TONER | PRINTER_STATUS_USER_INTERVENTION | PRINTER_STATUS_OUT_OF_MEMORY |
    PRINTER_STATUS_DOOR_OPEN | PRINTER_STATUS_SERVER_UNKNOWN | PrinterServerOffline;

// A job held, by the user or by a port that cannot reach its printer.
constexpr DWORD StuckJob = JOB_STATUS_PAUSED | JOB_STATUS_ERROR | JOB_STATUS_OFFLINE |
                           JOB_STATUS_PAPEROUT | JOB_STATUS_BLOCKED_DEVQ |
                           JOB_STATUS_USER_INTERVENTION | JOB_STATUS_DELETING | JOB_STATUS_DELETED |
                           JOB_STATUS_RESTART;
constexpr DWORD DoneJob = JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;

// A printer at work on the jobs ahead, or waking to do so.
constexpr DWORD WorkingPrinter = PRINTER_STATUS_PRINTING | PRINTER_STATUS_IO_ACTIVE |
                                 PRINTER_STATUS_PROCESSING | PRINTER_STATUS_BUSY |
                                 PRINTER_STATUS_WARMING_UP | PRINTER_STATUS_INITIALIZING;

} // namespace

bool PrinterWillNotPrint(DWORD status, DWORD attributes) {
    return (status & NotPrintingStatus) != 0 || (attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0;
}

JobProgress Judge(const JobLook& look, bool lastLook) {
    if (!look.found || (look.jobStatus & DoneJob) != 0)
        return JobProgress::Moving;
    if ((look.jobStatus & StuckJob) != 0 ||
        PrinterWillNotPrint(look.printerStatus, look.printerAttributes))
        return JobProgress::Stuck;
    if (look.pagesPrinted > 0)
        return JobProgress::Moving;
    const bool behindOthers = look.position > 1;
    if (behindOthers && (look.printerStatus & WorkingPrinter) != 0)
        return JobProgress::Moving;
    if (!lastLook)
        return JobProgress::Undecided;
    // Nothing is wrong, and the job is on its way or waits its turn: a
    // printer that is only slow, or slow to wake, is one that prints. A job
    // first in line that the spooler has not even begun cannot move.
    return behindOthers || (look.jobStatus & (JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING)) != 0
               ? JobProgress::Moving
               : JobProgress::Stuck;
}

} // namespace platform::windows
