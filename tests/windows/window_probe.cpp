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
//   window-probe.exe file-printer NAME SECONDS
//       Adds a printer NAME that writes a file (port FILE:), with the driver
//       of the default printer, makes it the default and stays for SECONDS:
//       Wine chooses its default printer again whenever its spooler starts
//       anew, and not while a program that has it loaded runs.
//   window-probe.exe work-offline NAME 1|0
//       Sets the printer NAME to work offline, or not, as its "Use Printer
//       Offline" does.
//   window-probe.exe texts TITLE
//       Prints, a line each, the text of every visible top-level window whose
//       title begins with TITLE and of its visible controls, as the window
//       gives it (WM_GETTEXT): what a screen reader reads of a native window.
//       Without such a window it prints nothing and fails.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <winspool.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::wstring Wide(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(std::wcslen(wide.c_str()));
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

int WorkOffline(const std::wstring& name, bool offline) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &access))
        return 1;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(std::max<DWORD>(needed, 1));
    bool set = needed > 0 && GetPrinterW(printer, 2, info.data(), needed, &needed);
    if (set) {
        auto* details = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        if (offline)
            details->Attributes |= PRINTER_ATTRIBUTE_WORK_OFFLINE;
        else
            details->Attributes &= ~PRINTER_ATTRIBUTE_WORK_OFFLINE;
        set = SetPrinterW(printer, 2, info.data(), 0) != FALSE;
    }
    ClosePrinter(printer);
    return set ? 0 : 1;
}

int FilePrinter(const std::wstring& name, double seconds) {
    DWORD length = 0;
    GetDefaultPrinterW(nullptr, &length);
    std::wstring current(std::max<DWORD>(length, 1), L'\0');
    if (length == 0 || !GetDefaultPrinterW(current.data(), &length))
        return 1;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(current.data(), &printer, nullptr))
        return 1;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(std::max<DWORD>(needed, 1));
    const bool read = needed > 0 && GetPrinterW(printer, 2, info.data(), needed, &needed);
    ClosePrinter(printer);
    if (!read)
        return 1;
    PRINTER_INFO_2W added = *reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    std::wstring port = L"FILE:";
    std::wstring addedName = name;
    added.pPrinterName = addedName.data();
    added.pPortName = port.data();
    added.pShareName = nullptr;
    added.Attributes &= ~PRINTER_ATTRIBUTE_DEFAULT;
    if (HANDLE made = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&added)))
        ClosePrinter(made);
    else if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS)
        return 1;
    if (!SetDefaultPrinterW(name.c_str()))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return 0;
}

std::string Utf8(const std::wstring& wide) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// A window's text; a window that does not answer within a second has none.
std::wstring TextOf(HWND window) {
    constexpr UINT GiveUpMs = 1000;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, GiveUpMs, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, GiveUpMs, &copied))
        return {};
    text.resize(copied);
    return text;
}

void PrintText(HWND window) {
    if (const std::wstring text = TextOf(window); !text.empty())
        std::printf("%s\n", Utf8(text).c_str());
}

int Texts(const std::wstring& title) {
    struct Search {
        std::wstring title;
        int found = 0;
    } search{title};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* search = reinterpret_cast<Search*>(context);
            if (!IsWindowVisible(window) || TextOf(window).rfind(search->title, 0) != 0)
                return TRUE;
            ++search->found;
            PrintText(window);
            EnumChildWindows(
                window,
                [](HWND control, LPARAM) -> BOOL {
                    if (IsWindowVisible(control))
                        PrintText(control);
                    return TRUE;
                },
                0);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    std::fflush(stdout);
    return search.found > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "answers" && argc == 4)
        return Answers(Wide(argv[2]), std::atof(argv[3]));
    if (what == "file-printer" && argc == 4)
        return FilePrinter(Wide(argv[2]), std::atof(argv[3]));
    if (what == "work-offline" && argc == 4)
        return WorkOffline(Wide(argv[2]), std::string(argv[3]) == "1");
    if (what == "texts" && argc == 3)
        return Texts(Wide(argv[2]));
    std::fputs("usage: window-probe.exe answers TITLE SECONDS | file-printer NAME SECONDS |"
               " work-offline NAME 1|0 | texts TITLE\n",
               stderr);
    return 2;
}
