// run-command [--standard-user] COMMAND_LINE
//
// Runs COMMAND_LINE exactly as Windows takes a command line (as Apps &
// features or a deployment tool runs a registered uninstall command, whose
// quoting and unquoted "_?=" no shell would pass on as they are), waits for
// it and ends with its exit code; 125 when it cannot be started.
//
// With --standard-user it runs with this process's token less the
// Administrators group (kept only to deny) and every privilege but the one
// to traverse folders: the rights of a user without administrator rights, as
// Windows gives an administrator's programs before they are elevated. Wine
// does not check a folder's or key's rights against a token, so under Wine
// this shows what a program decides from the rights it holds, and nothing
// stops it writing where it decided not to.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr int CannotStart = 125;

// The token of a standard user made from this process's own, or nullptr.
HANDLE StandardUserToken() {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY,
                          &own))
        return nullptr;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    HANDLE restricted = nullptr;
    if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)) {
        SID_AND_ATTRIBUTES denyOnly{administrators, 0};
        if (!CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE, 1, &denyOnly, 0, nullptr, 0, nullptr,
                                   &restricted))
            restricted = nullptr;
    }
    CloseHandle(own);
    return restricted;
}

} // namespace

int main() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int next = 1;
    const bool standardUser =
        arguments != nullptr && count > next && std::wstring(arguments[next]) == L"--standard-user";
    if (standardUser)
        ++next;
    if (arguments == nullptr || count != next + 1) {
        std::fputs("usage: run-command [--standard-user] COMMAND_LINE\n", stderr);
        return CannotStart;
    }
    std::wstring commandLine = arguments[next];

    HANDLE token = nullptr;
    if (standardUser) {
        token = StandardUserToken();
        if (token == nullptr) {
            std::fprintf(stderr, "run-command: no standard user's token (error %lu)\n",
                         GetLastError());
            return CannotStart;
        }
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started =
        token != nullptr
            ? CreateProcessAsUserW(token, nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &process)
            : CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process);
    if (!started) {
        std::fprintf(stderr, "run-command: cannot start it (error %lu)\n", GetLastError());
        return CannotStart;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = CannotStart;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (token != nullptr)
        CloseHandle(token);
    LocalFree(arguments);
    return static_cast<int>(exitCode);
}
