#include "platform/system.h"

namespace platform {

void MarkRunning(const char* /*applicationId*/) {
    // Debian's package manager replaces the files of a running program
    // safely: the running copy keeps the files it has open. There is no one
    // to tell.
}

} // namespace platform
