#pragma once

// Whether a job the spooler has been told to print is on its way to paper,
// from what the spooler says of the job and of its printer. The print helper
// (spooler.cpp) looks again and again within its time, and asks this each
// time.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace platform::windows {

// One look at the job and its printer.
struct JobLook {
    bool found = false; // false: the spooler no longer has the job
    DWORD jobStatus = 0;
    DWORD position = 0; // 1: next to print
    DWORD pagesPrinted = 0;
    DWORD printerStatus = 0; // level 2 and level 6, together
    DWORD printerAttributes = 0;
};

enum class JobProgress {
    Moving,    // on its way: printing, printed, or waiting its turn
    Stuck,     // it cannot move now: it is to be deleted, and the print failed
    Undecided, // nothing yet says either: look again
};

// `lastLook`: there is no time to look again, and a job that has shown no
// sign of moving by then is taken as one that cannot.
[[nodiscard]] JobProgress Judge(const JobLook& look, bool lastLook);

// What the spooler says of a printer that will not print a job now.
[[nodiscard]] bool PrinterWillNotPrint(DWORD status, DWORD attributes);

} // namespace platform::windows
