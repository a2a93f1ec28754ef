#pragma once

namespace platform {

// Marks, for as long as this process lives, that the program runs, where the
// system's installer looks for it before it replaces or removes the
// program's files; `applicationId` names the mark.
void MarkRunning(const char* applicationId);

} // namespace platform
