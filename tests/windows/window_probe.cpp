// window-probe: watches another program's window the way Windows itself
// does, for the tests under Wine.
//
//   window-probe.exe answers TITLE SECONDS
//       For SECONDS, sends the top-level window titled TITLE a message every
//       50 ms (WM_NULL, as Windows does to tell a hung window) and waits for
//       its answer; then prints "longest <ms> hung <0|1> sent <count>": the
//       longest wait for an answer, and whether Windows ever called the
//       window hung (IsHungAppWindow). Without such a window it prints
//       nothing and fails.
//   window-probe.exe printer NAME STATUS
//       Sets the status of the printer NAME as the spooler reports it (1 is
//       paused, 0 ready): as Windows sets it, or where the spooler does not
//       take that (Wine's), as the status the spooler keeps for the printer.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <winspool.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::wstring Wide(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

int Answers(const std::wstring& title, double seconds) {
    HWND window = FindWindowW(nullptr, title.c_str());
    if (!window)
        return 1;
    constexpr auto Every = std::chrono::milliseconds(50);
    constexpr UINT GiveUpMs = 10'000;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    long long longest = 0;
    int sent = 0;
    bool hung = false;
    while (Clock::now() < end && IsWindow(window)) {
        const Clock::time_point asked = Clock::now();
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, GiveUpMs, &result);
        const long long waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
        longest = std::max(longest, waited);
        hung = hung || IsHungAppWindow(window);
        ++sent;
        std::this_thread::sleep_until(asked + Every);
    }
    std::printf("longest %lld hung %d sent %d\n", longest, hung ? 1 : 0, sent);
    return 0;
}

int SetStatus(const std::wstring& name, DWORD status) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &access))
        return 1;
    bool set = SetPrinterW(printer, 0, reinterpret_cast<LPBYTE>(&status),
                           PRINTER_CONTROL_SET_STATUS) != FALSE;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(std::max<DWORD>(needed, 1));
    if (!set && needed > 0 && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        auto* details = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        details->Status = status;
        set = SetPrinterW(printer, 2, info.data(), 0) != FALSE;
    }
    ClosePrinter(printer);
    return set ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "answers" && argc == 4)
        return Answers(Wide(argv[2]), std::atof(argv[3]));
    if (what == "printer" && argc == 4)
        return SetStatus(Wide(argv[2]), static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    std::fputs("usage: window-probe.exe answers TITLE SECONDS | printer NAME STATUS\n", stderr);
    return 2;
}
