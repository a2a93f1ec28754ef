#pragma once

#include <QtGlobal>

// What a press came to, a printout, the message, both or neither, and when
// it ended: a line for bench/print_faults.sh to count.
inline void ReportOutcome(bool printout, bool message, qint64 elapsedMs) {
    const char* outcome =
        printout ? (message ? "both" : "printout") : (message ? "message" : "neither");
    qInfo("outcome: %s after %lld ms", outcome, elapsedMs);
}
