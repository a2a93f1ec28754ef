#pragma once

namespace platform {

// Marks, for as long as this process lives, that the program runs: the
// installer and the uninstaller look for the mark and replace or remove none
// of the program's files under a running copy. The mark is a pair of named
// mutexes called after the application id, one in the global namespace that
// an installer in any session sees, and one in this session's own namespace,
// which holds even where another user's copy owns the global name. Windows
// takes both away when the process ends, however it ends.
void MarkRunning(const char* applicationId);

} // namespace platform
