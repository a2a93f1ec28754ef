// skarvel-spooler: hands one page, a bitmap, to the default printer of the
// Windows spooler for the program (platform/print_protocol.h).
//
// It is a process of its own so that the program can give up on it at the
// print's deadline and end it, whatever spooler call it is waiting in: a
// network printer's spooler calls may block without end, and a document
// whose process ends before EndDoc never prints. A press ends in a printout
// or in the message, and what the message says is true for good:
// - A printer that will not print now (paused, offline, out of paper, in
//   error, set to work offline) is a fault before any document is made.
// - The job is paused as soon as the spooler has made it, and resumed only
//   once it is whole, while there is time left to hear that it has been. A
//   job an earlier print left paused is deleted by the next.
// - Resumed, the job is watched for the rest of the time: one on its way
//   (printing, printed, gone to the printer, or waiting its turn on a
//   printer at work) has printed; one that cannot move (the job or its
//   printer in error, offline, out of paper, waiting for the user, blocked,
//   or a port that cannot reach the printer) is deleted, and the print
//   failed (job_progress.h).
// - A spooler that cannot hold the job (a printer set to print directly;
//   Wine's, which hands it to CUPS) sends the page on inside EndDoc, which
//   starts only while there is time for it at the pace the printer answered
//   so far. An EndDoc that has not returned by the time a job is released
//   may be a printer that has the page and lost its answer, or one that
//   stopped answering before it had the page: nothing tells the two apart,
//   and the print has failed. A page that then comes all the same is a
//   lesser wrong than a print reported done whose page never comes. A held
//   job whose EndDoc overruns stays paused, and failed.
// - A printer that writes a file (the PDF and XPS printers Windows ships)
//   asks the user where the file goes, on the program's window; the print's
//   time stands still while the user chooses, and a choice cancelled prints
//   nothing and is no fault.
// - The page is upright whatever the printer's own setting.
//
//   skarvel-spooler.exe DEADLINE_MS

#include "platform/print_protocol.h"
#include "platform/windows/job_progress.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commdlg.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace protocol = platform::print_protocol;
using platform::windows::JobLook;
using platform::windows::JobProgress;

constexpr double MillimetreHundredthsPerInch = 2540.0;
constexpr double MetresPerInch = 0.0254;

// How often a job the spooler prints is looked at.
constexpr std::chrono::milliseconds LookEvery{50};

void Report(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void Report(protocol::Word word) {
    Report(protocol::Line(word));
}

std::wstring Wide(const std::string& utf8) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

class PrinterHandle {
public:
    explicit PrinterHandle(std::wstring name)
        : name_(std::move(name)) {
        if (!OpenPrinterW(name_.data(), &handle_, nullptr))
            handle_ = nullptr;
    }
    ~PrinterHandle() {
        if (handle_)
            ClosePrinter(handle_);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;

    [[nodiscard]] HANDLE Get() const { return handle_; }
    [[nodiscard]] const std::wstring& Name() const { return name_; }

    // A level of GetPrinterW, in a buffer of its own size.
    [[nodiscard]] std::vector<BYTE> Info(DWORD level) const {
        DWORD needed = 0;
        GetPrinterW(handle_, level, nullptr, 0, &needed);
        std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
        if (needed == 0 ||
            !GetPrinterW(handle_, level, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
            return {};
        return buffer;
    }

private:
    std::wstring name_;
    HANDLE handle_ = nullptr;
};

std::optional<std::wstring> DefaultPrinterName() {
    DWORD length = 0;
    GetDefaultPrinterW(nullptr, &length);
    if (length == 0)
        return std::nullopt; // no default printer
    std::wstring name(length, L'\0');
    if (!GetDefaultPrinterW(name.data(), &length))
        return std::nullopt;
    name.resize(wcslen(name.c_str()));
    return name;
}

struct PrinterState {
    bool willPrintNow = false;
    bool writesFile = false;
    bool printsDirectly = false; // the spooler does not hold its jobs
    std::wstring driver;
    std::vector<BYTE> settings; // its DEVMODEW, upright
};

// The printer's status. Level 6 carries it as well: some spoolers keep it
// there alone (Wine's does).
DWORD StatusOf(const PrinterHandle& printer, const PRINTER_INFO_2W& details) {
    DWORD status = details.Status;
    if (const std::vector<BYTE> info6 = printer.Info(6); !info6.empty())
        status |= reinterpret_cast<const PRINTER_INFO_6*>(info6.data())->dwStatus;
    return status;
}

// What the spooler says of the printer.
PrinterState StateOf(const PrinterHandle& printer) {
    PrinterState state;
    const std::vector<BYTE> info2 = printer.Info(2);
    if (info2.empty())
        return state;
    const auto& details = *reinterpret_cast<const PRINTER_INFO_2W*>(info2.data());
    state.willPrintNow =
        !platform::windows::PrinterWillNotPrint(StatusOf(printer, details), details.Attributes);
    state.printsDirectly = (details.Attributes & PRINTER_ATTRIBUTE_DIRECT) != 0;

    // A port that is a file, or one whose driver asks for a file.
    const std::wstring port = Lower(details.pPortName ? details.pPortName : L"");
    state.writesFile = port == L"file:" || port == L"portprompt:" ||
                       (port.size() > 2 && port[1] == L':' && std::iswalpha(port[0]));
    state.driver = details.pDriverName ? details.pDriverName : L"";

    // The printer's own settings, with the page upright.
    const LONG size = DocumentPropertiesW(
        nullptr, printer.Get(), const_cast<LPWSTR>(printer.Name().c_str()), nullptr, nullptr, 0);
    if (size > 0) {
        state.settings.resize(static_cast<size_t>(size));
        auto* settings = reinterpret_cast<DEVMODEW*>(state.settings.data());
        if (DocumentPropertiesW(nullptr, printer.Get(), const_cast<LPWSTR>(printer.Name().c_str()),
                                settings, nullptr, DM_OUT_BUFFER) == IDOK) {
            settings->dmFields |= DM_ORIENTATION;
            settings->dmOrientation = DMORIENT_PORTRAIT;
        } else {
            state.settings.clear();
        }
    }
    return state;
}

std::wstring CurrentUser() {
    wchar_t name[256] = {};
    DWORD length = static_cast<DWORD>(std::size(name));
    return GetUserNameW(name, &length) ? std::wstring(name) : std::wstring();
}

// The jobs of the user's of this title that an earlier print left paused for
// longer than a print lasts: they would otherwise wait in the queue for good.
void DeleteLeftJobs(const PrinterHandle& printer, const std::wstring& title,
                    int printLastsSeconds) {
    DWORD needed = 0;
    DWORD count = 0;
    EnumJobsW(printer.Get(), 0, 255, 1, nullptr, 0, &needed, &count);
    if (needed == 0)
        return;
    std::vector<BYTE> buffer(needed);
    if (!EnumJobsW(printer.Get(), 0, 255, 1, buffer.data(), needed, &needed, &count))
        return;
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME nowFile{};
    SystemTimeToFileTime(&now, &nowFile);
    const std::wstring user = CurrentUser();
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const JOB_INFO_1W& job = jobs[i];
        FILETIME submitted{};
        if (!(job.Status & JOB_STATUS_PAUSED) || !job.pDocument || title != job.pDocument ||
            !job.pUserName || user != job.pUserName ||
            !SystemTimeToFileTime(&job.Submitted, &submitted))
            continue;
        const auto ticks = [](const FILETIME& time) {
            return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        };
        constexpr std::uint64_t TicksPerSecond = 10'000'000;
        if (ticks(nowFile) > ticks(submitted) &&
            (ticks(nowFile) - ticks(submitted)) / TicksPerSecond >
                static_cast<std::uint64_t>(printLastsSeconds))
            SetJobW(printer.Get(), job.JobId, 0, nullptr, JOB_CONTROL_DELETE);
    }
}

// The page as the program sent it: a bitmap file, its header, and its pixels.
struct Bitmap {
    std::vector<char> file;
    const BITMAPINFO* info = nullptr;
    const void* pixels = nullptr;
    int dotsPerInch = 0;
};

std::optional<Bitmap> ReadBitmap(std::vector<char> file) {
    Bitmap bitmap;
    bitmap.file = std::move(file);
    if (bitmap.file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    BITMAPFILEHEADER header{};
    std::memcpy(&header, bitmap.file.data(), sizeof header);
    if (header.bfType != 0x4D42 || header.bfOffBits >= bitmap.file.size())
        return std::nullopt;
    bitmap.info = reinterpret_cast<const BITMAPINFO*>(bitmap.file.data() + sizeof header);
    const BITMAPINFOHEADER& info = bitmap.info->bmiHeader;
    if (info.biWidth <= 0 || info.biHeight == 0 || info.biXPelsPerMeter <= 0)
        return std::nullopt;
    bitmap.pixels = bitmap.file.data() + header.bfOffBits;
    bitmap.dotsPerInch = static_cast<int>(std::lround(info.biXPelsPerMeter * MetresPerInch));
    return bitmap;
}

// The header lines and the page, as the program sends them.
struct Page {
    std::wstring title;
    HWND owner = nullptr; // a window that is there, or none
    std::vector<char> bitmap;
};

std::optional<Page> ReadPage() {
    std::optional<protocol::Submission> submission = protocol::ReadSubmission(stdin);
    if (!submission)
        return std::nullopt;
    Page page;
    page.title = Wide(submission->title);
    page.owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(submission->owner));
    if (page.owner && !IsWindow(page.owner))
        page.owner = nullptr;
    page.bitmap.assign(submission->page.begin(), submission->page.end());
    return page;
}

// Where the printer's file goes, as the user chooses it on the program's
// window; nothing when the user cancels.
std::optional<std::wstring> ChooseFile(const Page& page, const std::wstring& driver) {
    const std::wstring kind = Lower(driver);
    const bool pdf = kind.find(L"pdf") != std::wstring::npos;
    const bool xps = kind.find(L"xps") != std::wstring::npos;
    const wchar_t* filter = pdf   ? L"PDF document (*.pdf)\0*.pdf\0"
                            : xps ? L"XPS document (*.oxps;*.xps)\0*.oxps;*.xps\0"
                                  : L"Printer file (*.prn)\0*.prn\0All files\0*.*\0";
    const wchar_t* extension = pdf ? L"pdf" : xps ? L"oxps" : L"prn";
    std::wstring name = page.title;
    for (wchar_t& c : name) {
        if (std::wcschr(L"\\/:*?\"<>|", c))
            c = L' ';
    }
    name.resize(std::max<size_t>(name.size(), MAX_PATH * 4), L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = page.owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = extension;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&dialog))
        return std::nullopt;
    name.resize(wcslen(name.c_str()));
    return name;
}

class PrinterDc {
public:
    PrinterDc(const PrinterHandle& printer, const PrinterState& state)
        : dc_(CreateDCW(L"WINSPOOL", printer.Name().c_str(), nullptr,
                        state.settings.empty()
                            ? nullptr
                            : reinterpret_cast<const DEVMODEW*>(state.settings.data()))) {}
    ~PrinterDc() {
        if (dc_ && started_ && !ended_)
            AbortDoc(dc_);
        if (dc_)
            DeleteDC(dc_);
    }
    PrinterDc(const PrinterDc&) = delete;
    PrinterDc& operator=(const PrinterDc&) = delete;

    [[nodiscard]] HDC Get() const { return dc_; }
    [[nodiscard]] int Caps(int index) const { return GetDeviceCaps(dc_, index); }

    // The job's number, or 0.
    int Start(const std::wstring& title, const std::optional<std::wstring>& file) {
        DOCINFOW document{};
        document.cbSize = sizeof(document);
        document.lpszDocName = title.c_str();
        if (file)
            document.lpszOutput = file->c_str();
        const int job = StartDocW(dc_, &document);
        started_ = job > 0;
        return std::max(job, 0);
    }
    bool Draw(const Bitmap& bitmap) {
        const int printerDots = Caps(LOGPIXELSX);
        const LONG width = bitmap.info->bmiHeader.biWidth;
        const LONG height = std::labs(bitmap.info->bmiHeader.biHeight);
        const auto dots = [&](LONG pixels) {
            return static_cast<int>(std::lround(double(pixels) * printerDots / bitmap.dotsPerInch));
        };
        if (StartPage(dc_) <= 0)
            return false;
        SetStretchBltMode(dc_, HALFTONE);
        SetBrushOrgEx(dc_, 0, 0, nullptr);
        const int rows = StretchDIBits(dc_, 0, 0, dots(width), dots(height), 0, 0, width, height,
                                       bitmap.pixels, bitmap.info, DIB_RGB_COLORS, SRCCOPY);
        return EndPage(dc_) > 0 && rows > 0;
    }
    bool End() {
        ended_ = true;
        return EndDoc(dc_) > 0;
    }

private:
    HDC dc_;
    bool started_ = false;
    bool ended_ = false;
};

void ReportPrinter(const PrinterDc& dc) {
    const double dotsPerInch = dc.Caps(LOGPIXELSX);
    const auto hundredths = [&](int dots) {
        return static_cast<int>(std::lround(dots * MillimetreHundredthsPerInch / dotsPerInch));
    };
    const int width = dc.Caps(PHYSICALWIDTH);
    const int height = dc.Caps(PHYSICALHEIGHT);
    const int left = dc.Caps(PHYSICALOFFSETX);
    const int top = dc.Caps(PHYSICALOFFSETY);
    const int right = std::max(0, width - left - dc.Caps(HORZRES));
    const int bottom = std::max(0, height - top - dc.Caps(VERTRES));
    Report(protocol::PrinterLine({hundredths(width), hundredths(height), hundredths(left),
                                  hundredths(top), hundredths(right), hundredths(bottom),
                                  static_cast<int>(dotsPerInch)}));
}

// What the spooler says now of the job and of its printer.
JobLook Look(const PrinterHandle& printer, int job) {
    JobLook look;
    DWORD needed = 0;
    GetJobW(printer.Get(), static_cast<DWORD>(job), 1, nullptr, 0, &needed);
    std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(JOB_INFO_1W)));
    if (needed == 0 ||
        !GetJobW(printer.Get(), static_cast<DWORD>(job), 1, info.data(), needed, &needed))
        return look;
    const auto& details = *reinterpret_cast<const JOB_INFO_1W*>(info.data());
    look.found = true;
    look.jobStatus = details.Status;
    look.position = details.Position;
    look.pagesPrinted = details.PagesPrinted;
    if (const std::vector<BYTE> info2 = printer.Info(2); !info2.empty()) {
        const auto& printerDetails = *reinterpret_cast<const PRINTER_INFO_2W*>(info2.data());
        look.printerStatus = StatusOf(printer, printerDetails);
        look.printerAttributes = printerDetails.Attributes;
    }
    return look;
}

int Failed() {
    Report(protocol::Word::Failed);
    return 1;
}

// Watches the job the spooler prints until it is on its way, or cannot move
// and is deleted.
int Watch(const PrinterHandle& printer, int job, const protocol::HelperTime& time) {
    for (;;) {
        const bool lastLook = Clock::now() + LookEvery >= time.End();
        switch (platform::windows::Judge(Look(printer, job), lastLook)) {
        case JobProgress::Moving:
            Report(protocol::Word::Printed);
            return 0;
        case JobProgress::Stuck:
            SetJobW(printer.Get(), static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE);
            return Failed();
        case JobProgress::Undecided:
            std::this_thread::sleep_for(LookEvery);
            break;
        }
    }
}

// `started`: when the process was made.
int Run(protocol::HelperTime& time, Clock::time_point started) {
    const std::optional<std::wstring> name = DefaultPrinterName();
    if (!name)
        return Failed();
    const PrinterHandle printer(*name);
    if (!printer.Get())
        return Failed();
    const PrinterState state = StateOf(printer);
    if (!state.willPrintNow)
        return Failed();
    PrinterDc dc(printer, state);
    if (!dc.Get() || dc.Caps(LOGPIXELSX) <= 0)
        return Failed();
    ReportPrinter(dc);
    // What it took to reach the printer and learn its paper.
    const Clock::duration talked = Clock::now() - started;

    std::optional<Page> page = ReadPage();
    if (!page)
        return Failed();
    const std::optional<Bitmap> bitmap = ReadBitmap(std::move(page->bitmap));
    if (!bitmap)
        return Failed();

    std::optional<std::wstring> file;
    if (state.writesFile) {
        // However long the user takes, the print's time stands still.
        Report(protocol::Word::Choosing);
        const Clock::time_point asked = Clock::now();
        file = ChooseFile(*page, state.driver);
        time.StoodStill(Clock::now() - asked);
        if (!file) {
            Report(protocol::Word::Dropped);
            return 0;
        }
        Report(protocol::Word::Chosen);
    }

    DeleteLeftJobs(printer, page->title, time.SecondsAPrintLasts());
    const int job = dc.Start(page->title, file);
    if (job == 0)
        return Failed();
    // Held until it is whole, where the spooler holds it, as it then says.
    const bool held =
        !state.printsDirectly &&
        SetJobW(printer.Get(), static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_PAUSE) &&
        (Look(printer, job).jobStatus & JOB_STATUS_PAUSED) != 0;
    if (!dc.Draw(*bitmap))
        return Failed();
    // A job that is not held goes to the printer inside EndDoc, which then
    // talks to it about as much again as it took to reach the printer (under
    // Wine, the spooler's questions to the print server as it loads and for
    // the printer's settings): it starts only within the time for talking,
    // and while twice that much is left before the job must be released. A
    // printer slow to answer everything gets the message before it has the
    // page.
    const Clock::duration endDocNeeds =
        std::max<Clock::duration>(2 * talked, time.ReleaseBy() - time.TalkEnd());
    if (held ? !time.ReleaseTimeLeft() : Clock::now() + endDocNeeds > time.ReleaseBy())
        return Failed();

    // EndDoc releases the job. Left waiting past the time for that, it ends
    // with the process.
    std::future<bool> ended = std::async(std::launch::async, [&dc] { return dc.End(); });
    if (ended.wait_until(time.ReleaseBy()) == std::future_status::timeout)
        return Failed();
    if (!ended.get())
        return Failed();
    if (held) {
        JobLook look = Look(printer, job);
        look.jobStatus &= ~static_cast<DWORD>(JOB_STATUS_PAUSED);
        if (platform::windows::Judge(look, false) == JobProgress::Stuck ||
            !time.ReleaseTimeLeft() ||
            !SetJobW(printer.Get(), static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_RESUME)) {
            SetJobW(printer.Get(), static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE);
            return Failed();
        }
    }
    return Watch(printer, job, time);
}

// How long ago the process was made. Under Wine, loading the spooler asks
// the print server for its printers before main() runs, which a slow server
// makes seconds; the print's time counts from the start all the same.
Clock::duration SinceStarted() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return {};
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                         time.dwLowDateTime);
    };
    constexpr std::int64_t NanosecondsPerTick = 100;
    return std::max(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
                        (ticks(now) - ticks(created)) * NanosecondsPerTick)),
                    Clock::duration::zero());
}

} // namespace

int main(int argc, char* argv[]) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    const std::optional<std::chrono::milliseconds> given =
        argc == 2 ? protocol::ParseTimeArgument(argv[1]) : std::nullopt;
    if (!given)
        return 2;
    const Clock::time_point started = Clock::now() - SinceStarted();
    protocol::HelperTime time(*given, started);
    return Run(time, started);
}
