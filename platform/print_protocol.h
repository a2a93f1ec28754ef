#pragma once

// What the program and a print helper say to each other, built and read here
// alone: the program and both helpers compile this one piece. It needs
// nothing but the C++ library, so that a helper carries no toolkit.
//
// The helper is a process of its own beside the program (skarvel-print on
// Linux, skarvel-spooler.exe on Windows), started at a print's first step
// with the milliseconds the print has left as its one argument, and ended by
// the program when they have passed, whatever it is waiting for then:
//
//   helper -> program  "printer <width> <height> <left> <top> <right> <bottom> <dpi>"
//                      the default printer is there and will print now; its
//                      paper and the margins of what it prints on, in
//                      hundredths of a millimetre (all 0 when it does not
//                      say), and its resolution (0 when the page goes to it
//                      as a vector document)
//   program -> helper  "title <text>"   the document's name
//                      "owner <id>"     the window the print is made from,
//                                       for a question the helper asks
//                      an empty line, then the page as the helper takes it
//                      up to the end of the input
//   helper -> program  "choosing"   the user chooses where the printer's
//                      file goes: the print's time stands still
//                      "chosen"     the choice is made: the time runs again
//                      "printed"    the printer has the page and will print it
//                      "failed"     nothing prints, and nothing will later
//                      "dropped"    the user chose not to print: nothing
//                      prints, and there is nothing to tell
//
// A helper that ends without a word has failed. The helper commits the page
// to the printer only while there is time left to hear that it has, so that
// a page that prints is never reported as a fault.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform::print_protocol {

// The default printer's paper as the helper reports it, in hundredths of a
// millimetre; dotsPerInch 0 for a printer that takes a vector document.
struct Paper {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int dotsPerInch = 0;
};

// What a helper says.
enum class Word { Printer, Choosing, Chosen, Printed, Failed, Dropped };

struct Report {
    Word word = Word::Failed;
    Paper paper; // with Word::Printer
};

// The line that says `word` (Word::Printer takes PrinterLine), with its
// line break.
[[nodiscard]] std::string Line(Word word);
[[nodiscard]] std::string PrinterLine(const Paper& paper);

// A line from the helper without its line break. Nothing for a line that is
// no report, a word of them with more after it included. A printer line that
// does not give its paper whole is a helper that failed.
[[nodiscard]] std::optional<Report> ParseReport(std::string_view line);

// The program's side of a helper's output: takes it as it comes and gives
// back its reports. A line longer than any report can be is a helper gone
// wrong: what it writes from then on is dropped unread, so that a helper
// writing without end costs the program no memory.
class ReportReader {
public:
    static constexpr std::size_t MaxLineBytes = 256;

    void Take(std::string_view output);
    // The next whole report, skipping lines that are none.
    [[nodiscard]] std::optional<Report> Next();
    // Whether the helper wrote a line past the bound.
    [[nodiscard]] bool Overflowed() const { return overflowed_; }

private:
    std::string unread_;
    bool overflowed_ = false;
};

// What the program sends: the header, then the page.
struct Submission {
    std::string title;
    std::uint64_t owner = 0; // 0: no window
    std::string page;
};

// The job's name when the program gives none.
inline constexpr std::string_view UntitledJob = "Skarvel Calculator";

// The header lines and the empty line that ends them. A title cannot break
// its line.
[[nodiscard]] std::string HeaderLines(std::string_view title, std::uint64_t owner);

// The header and the page from `input` up to its end. Nothing when the input
// ends within the header or brings no page.
[[nodiscard]] std::optional<Submission> ReadSubmission(std::FILE* input);

// The helper's one argument.
[[nodiscard]] std::string TimeArgument(std::chrono::milliseconds left);
[[nodiscard]] std::optional<std::chrono::milliseconds> ParseTimeArgument(std::string_view text);

// The helper's time, shared between the stages of a print. The helper stops
// ReportMargin before the program's deadline, which started a little before
// the helper did, so that its last report arrives in time. Of what is left,
// the first three quarters are for talking to the printer on the first
// connection and the last quarter for asking, on a new one, what became of
// a job whose answer did not come; a job is released or resumed no later
// than an eighth before the end, so that the answer to that has time to
// come. While the user chooses where a file goes, the time stands still.
class HelperTime {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds ReportMargin{250};

    explicit HelperTime(std::chrono::milliseconds given, Clock::time_point start = Clock::now());

    [[nodiscard]] Clock::time_point End() const { return end_; }
    [[nodiscard]] Clock::time_point TalkEnd() const { return end_ - (end_ - start_) / 4; }
    [[nodiscard]] Clock::time_point ReleaseBy() const { return end_ - (end_ - start_) / 8; }
    [[nodiscard]] bool ReleaseTimeLeft() const { return Clock::now() < ReleaseBy(); }
    // As long as one print lasts, in whole seconds: the time the program
    // gave. A job left waiting for longer is no print's that is still going
    // on.
    [[nodiscard]] int SecondsAPrintLasts() const;
    void StoodStill(Clock::duration howLong);

private:
    Clock::time_point start_;
    Clock::time_point end_;
};

} // namespace platform::print_protocol
