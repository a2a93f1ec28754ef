#include "platform/running_mark.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace platform {

// The mark is a pair of named mutexes called after the application id: one in
// the global namespace, which an installer in any session sees, and one in
// this session's own, which holds even where another user's copy owns the
// global name. Windows takes both away when the process ends, however it
// ends.
void MarkRunning(const char* applicationId) {
    // The handles are never closed: Windows closes them as the process ends,
    // after its last DLL is let go, so the mark stays while the program's
    // files are in use. A name that cannot be had (another user's copy holds
    // the global one) is marked already.
    for (const char* space : {"Global\\", "Local\\"}) {
        const std::string name = std::string(space) + applicationId;
        // The id is ASCII: each of its bytes is one UTF-16 unit.
        const std::wstring wideName(name.begin(), name.end());
        CreateMutexW(nullptr, FALSE, wideName.c_str());
    }
}

} // namespace platform
