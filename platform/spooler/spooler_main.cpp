// skarvel-spooler: hands one page to the default printer of the Windows
// spooler for the program (see spooler_protocol.h for what they say).
//
// It is a process of its own so that the program can give up on it at its
// deadline and end it, whatever spooler call it is waiting in: a network
// printer's spooler calls may block without end, and a document whose process
// ends before EndDoc never prints.
#include "platform/spooler/spooler_protocol.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace protocol = platform::spooler_protocol;

// Each line is flushed at once, so the program sees a report while the helper goes on waiting.
void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A line cut off by the end of input gives nothing, and a carriage return before the break is
// dropped.
std::optional<std::string> Hear() {
    std::string line;
    for (int c = std::getc(stdin); c != '\n'; c = std::getc(stdin)) {
        if (c == EOF)
            return std::nullopt;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::wstring Wide(const std::string& utf8) {
    // The first call measures and the second converts. Invalid or empty input measures 0 and gives
    // an empty string.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

// The word that starts a line, and the rest after one space.
std::pair<std::string, std::string> Split(const std::string& line) {
    const size_t space = line.find(' ');
    if (space == std::string::npos)
        return {line, {}};
    return {line.substr(0, space), line.substr(space + 1)};
}

HDC OpenDefaultPrinter() {
    DWORD length = 0;
    // With no buffer, the call puts the length it needs, terminator included, in `length`.
    GetDefaultPrinterW(nullptr, &length);
    if (length == 0)
        return nullptr; // no default printer
    std::wstring name(length, L'\0');
    if (!GetDefaultPrinterW(name.data(), &length))
        return nullptr;
    return CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr);
}

class Page {
public:
    // width_ and height_ are the printable area in device pixels, and top_ is how far down the
    // page the next line or image goes.
    Page(HDC printer, int dotsPerInch)
        : printer_(printer)
        , dotsPerInch_(dotsPerInch)
        , width_(GetDeviceCaps(printer, HORZRES))
        , height_(GetDeviceCaps(printer, VERTRES)) {}

    // Opens the document on its first drawing step.
    bool Begin(const std::wstring& title) {
        if (started_)
            return true;
        DOCINFOW document{};
        document.cbSize = sizeof(document);
        document.lpszDocName = title.c_str();
        if (StartDocW(printer_, &document) <= 0)
            return false;
        // started_ is set as soon as the document exists, before StartPage, so Abort cancels the
        // document even when StartPage fails.
        started_ = true;
        return StartPage(printer_) > 0;
    }

    bool EmptyLine(double points, bool bold, const std::wstring& face) {
        // A negative height asks for that character height: 12 points at 600 dots per inch gives
        // -100.
        const int height = -static_cast<int>(std::lround(points * dotsPerInch_ / 72.0));
        HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
        if (!font)
            return false;
        HGDIOBJ previous = SelectObject(printer_, font);
        TEXTMETRICW metrics{};
        const BOOL measured = GetTextMetricsW(printer_, &metrics);
        // The font is only measured, so the previous one is selected again before DeleteObject,
        // since a selected font must not be deleted.
        SelectObject(printer_, previous);
        DeleteObject(font);
        top_ += metrics.tmHeight + metrics.tmExternalLeading;
        return measured != FALSE;
    }

    // At its size on the page, made smaller only where the room left below
    // the current line is too small for it.
    bool Image(const std::vector<unsigned char>& pixels, int width, int height, int dotsWide,
               int dotsHigh) {
        if (width <= 0 || height <= 0 || dotsWide <= 0 || dotsHigh <= 0)
            return false;
        // fit is at most 1 and shrinks the image to the page width and to the room left below
        // top_. A printable area of 4800 by 6600, top_ at 1000 and an image of 5000 by 3000 dots
        // give min(1, 0.96, 1.87) = 0.96, so the image is drawn at 4800 by 2880.
        const double fit = std::min(
            {1.0, double(width_) / dotsWide, std::max(0.0, double(height_ - top_)) / dotsHigh});
        const int drawnWidth = static_cast<int>(std::lround(dotsWide * fit));
        const int drawnHeight = static_cast<int>(std::lround(dotsHigh * fit));
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // the top row first
        info.bmiHeader.biPlanes = 1;
        // 32 bits per pixel means four bytes each, which matches the buffer that DrawPage reads.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(printer_, HALFTONE);
        // HALFTONE mode needs the brush origin set again after it is chosen.
        SetBrushOrgEx(printer_, 0, 0, nullptr);
        const int rows = StretchDIBits(printer_, 0, top_, drawnWidth, drawnHeight, 0, 0, width,
                                       height, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        top_ += drawnHeight;
        return rows > 0;
    }

    // A page that was never begun cannot be finished; the End step calls Begin first, so an empty
    // page is still begun.
    bool Finish() { return started_ && EndPage(printer_) > 0; }
    bool HandOver() { return EndDoc(printer_) > 0; }
    void Abort() {
        if (started_)
            AbortDoc(printer_);
    }

private:
    HDC printer_;
    int dotsPerInch_;
    int width_;
    int height_;
    int top_ = 0;
    bool started_ = false;
};

// Reads the page from the program and draws it; false on any fault.
bool DrawPage(Page& page) {
    std::wstring title;
    for (;;) {
        const std::optional<std::string> line = Hear();
        if (!line)
            return false;
        const auto [word, rest] = Split(*line);
        // Only a title heard before the first drawing step names the document, since Begin uses it
        // just once.
        if (word == protocol::Title) {
            title = Wide(rest);
        } else if (word == protocol::Line) {
            std::istringstream fields(rest);
            double points = 0;
            int bold = 0;
            if (!(fields >> points >> bold))
                return false;
            std::string face;
            // The face is the rest of the line after the two numbers and the spaces before it.
            std::getline(fields >> std::ws, face);
            if (!page.Begin(title) || !page.EmptyLine(points, bold != 0, Wide(face)))
                return false;
        } else if (word == protocol::Image) {
            std::istringstream fields(rest);
            int width = 0;
            int height = 0;
            int dotsWide = 0;
            int dotsHigh = 0;
            // The dimensions are bounded before the buffer is sized. The pixels follow the line as
            // raw bytes, width × height × 4, which is 1,920,000 bytes for 800 by 600.
            if (!(fields >> width >> height >> dotsWide >> dotsHigh) || width <= 0 || height <= 0 ||
                width > 65'536 || height > 65'536)
                return false;
            std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
            if (std::fread(pixels.data(), 1, pixels.size(), stdin) != pixels.size())
                return false;
            if (!page.Begin(title) || !page.Image(pixels, width, height, dotsWide, dotsHigh))
                return false;
        } else if (word == protocol::End) {
            return page.Begin(title) && page.Finish();
        } else {
            // An unknown word ends the drawing as a fault.
            return false;
        }
    }
}

int Run() {
    HDC printer = OpenDefaultPrinter();
    if (!printer) {
        Say(protocol::Fault);
        return 1;
    }
    Page page(printer, GetDeviceCaps(printer, LOGPIXELSY));
    // The Open line carries the vertical resolution, the same one the Page uses for font sizes.
    Say(std::string(protocol::Open) + " " + std::to_string(GetDeviceCaps(printer, LOGPIXELSY)));

    bool handedOver = false;
    if (DrawPage(page)) {
        Say(protocol::Drawn);
        // Only an exact Commit line hands the document over; end of input or any other line leaves
        // it to be aborted.
        if (Hear() == std::optional<std::string>(protocol::Commit))
            handedOver = page.HandOver();
    }
    if (!handedOver)
        page.Abort();
    // The DC is deleted only after EndDoc or AbortDoc has closed the document on it.
    DeleteDC(printer);
    Say(handedOver ? protocol::Done : protocol::Fault);
    return handedOver ? 0 : 1;
}

} // namespace

int main() {
    // Binary mode keeps the C runtime from translating line ends, so pixel bytes arrive unchanged
    // and each line leaves with a bare "\n".
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    return Run();
}
