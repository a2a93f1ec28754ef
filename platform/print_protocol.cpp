/*
 * Writes and reads the lines that a print helper and the program exchange, and splits up the
 * helper's time. Helper output goes through ReportReader::Take, which bounds the unfinished line,
 * and then to Next, which cuts out whole lines and hands each one to ParseReport. ParseReport
 * matches the first word against Words and reads a printer line's seven numbers through
 * ParsePaper. HeaderLines builds what ReadSubmission reads back: header lines up to an empty one,
 * then the page up to the end of input. HelperTime derives every stage deadline from one start and
 * one end.
 */
#include "platform/print_protocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace platform::print_protocol {
namespace {

constexpr std::string_view PrinterWord = "printer";
constexpr std::string_view TitleWord = "title";
constexpr std::string_view OwnerWord = "owner";

constexpr std::array<std::pair<Word, std::string_view>, 6> Words = {{
    {Word::Printer, PrinterWord},
    {Word::Choosing, "choosing"},
    {Word::Chosen, "chosen"},
    {Word::Printed, "printed"},
    {Word::Failed, "failed"},
    {Word::Dropped, "dropped"},
}};

// The first word of `line`, and `line` from after the space that ends it.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, space), line.substr(space + 1)};
}

// Succeeds only when from_chars consumes all of `text`, so an empty string, a leading space or
// plus sign, or trailing bytes give nothing. A minus sign parses for signed types, so callers
// reject negatives themselves.
template <class Number> std::optional<Number> ParseNumber(std::string_view text) {
    Number number{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

// Takes seven non-negative numbers, one space apart. Six numbers leave an empty seventh word that
// fails to parse, and a doubled space fails the same way. An eighth number leaves `numbers`
// non-empty.
std::optional<Paper> ParsePaper(std::string_view numbers) {
    std::array<int, 7> values{};
    for (int& value : values) {
        const auto [word, rest] = SplitWord(numbers);
        const std::optional<int> number = ParseNumber<int>(word);
        if (!number || *number < 0)
            return std::nullopt;
        value = *number;
        numbers = rest;
    }
    if (!numbers.empty())
        return std::nullopt;
    return Paper{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

// One line of `input` without its line break (nor a carriage return before
// it). False when the input ends before a line break.
bool ReadLine(std::FILE* input, std::string& line) {
    line.clear();
    for (int c = std::getc(input); c != '\n'; c = std::getc(input)) {
        // A last line without its break is dropped, so a header cut off by the end of input never
        // counts as complete.
        if (c == EOF)
            return false;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

std::string Line(Word word) {
    for (const auto& [known, text] : Words) {
        if (known == word)
            return std::string(text) + '\n';
    }
    return {};
}

std::string PrinterLine(const Paper& paper) {
    std::string line(PrinterWord);
    for (const int value : {paper.width, paper.height, paper.left, paper.top, paper.right,
                            paper.bottom, paper.dotsPerInch})
        line += ' ' + std::to_string(value);
    return line + '\n';
}

std::optional<Report> ParseReport(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const auto [first, rest] = SplitWord(line);
    for (const auto& [word, text] : Words) {
        if (first != text)
            continue;
        // A bare word must be the whole line. "chosen " splits into "chosen" and an empty rest,
        // but the two lengths differ, so it is no report.
        if (word != Word::Printer)
            return rest.empty() && first.size() == line.size() ? std::optional(Report{word, {}})
                                                               : std::nullopt;
        if (const std::optional<Paper> paper = ParsePaper(rest))
            return Report{Word::Printer, *paper};
        // A printer word whose paper does not parse becomes a report of Word::Failed instead of a
        // skipped line.
        return Report{Word::Failed, {}};
    }
    return std::nullopt;
}

void ReportReader::Take(std::string_view output) {
    if (overflowed_)
        return;
    // The line that `output` leaves unfinished, with what came before it.
    const std::size_t lineEnd = output.rfind('\n');
    // With no break in `output`, the unfinished line is all of `unread_` plus `output`: 200
    // buffered bytes and 100 more give 300, which is past MaxLineBytes. With a break, only the
    // bytes after the last break count, and a long whole line before it is caught in Next.
    const std::size_t lastLine = lineEnd == std::string_view::npos ? unread_.size() + output.size()
                                                                   : output.size() - lineEnd - 1;
    if (lastLine > MaxLineBytes) {
        overflowed_ = true;
        // Swapping with an empty string releases the memory, which clear would keep.
        std::string().swap(unread_);
        return;
    }
    unread_ += output;
}

std::optional<Report> ReportReader::Next() {
    for (std::size_t end = unread_.find('\n'); end != std::string::npos; end = unread_.find('\n')) {
        const std::string line = unread_.substr(0, end);
        // The line leaves the buffer before it is parsed, so a line that is no report is not met
        // again.
        unread_.erase(0, end + 1);
        if (line.size() > MaxLineBytes) {
            overflowed_ = true;
            std::string().swap(unread_);
            return std::nullopt;
        }
        if (std::optional<Report> report = ParseReport(line))
            return report;
    }
    return std::nullopt;
}

std::string HeaderLines(std::string_view title, std::uint64_t owner) {
    std::string name(title);
    for (char& c : name) {
        // A title of "A\nB" goes out as "title A B", so a title cannot end the header early.
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::string lines;
    if (!name.empty())
        lines += std::string(TitleWord) + ' ' + name + '\n';
    if (owner != 0)
        lines += std::string(OwnerWord) + ' ' + std::to_string(owner) + '\n';
    return lines + '\n';
}

std::optional<Submission> ReadSubmission(std::FILE* input) {
    Submission submission;
    std::string line;
    for (;;) {
        if (!ReadLine(input, line))
            return std::nullopt;
        if (line.empty())
            break;
        const auto [word, rest] = SplitWord(line);
        // Other words are skipped, and an owner that does not parse reads as 0.
        if (word == TitleWord)
            submission.title = rest;
        else if (word == OwnerWord)
            submission.owner = ParseNumber<std::uint64_t>(rest).value_or(0);
    }
    if (submission.title.empty())
        submission.title = UntitledJob;
    // A byte at a time: the page is small, and a read into a buffer of a
    // size the compiler knows would be one the build could not check.
    for (int c = std::getc(input); c != EOF; c = std::getc(input))
        submission.page.push_back(static_cast<char>(c));
    if (submission.page.empty())
        return std::nullopt;
    return submission;
}

std::string TimeArgument(std::chrono::milliseconds left) {
    return std::to_string(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

std::optional<std::chrono::milliseconds> ParseTimeArgument(std::string_view text) {
    const std::optional<std::chrono::milliseconds::rep> count =
        ParseNumber<std::chrono::milliseconds::rep>(text);
    if (!count || *count < 0)
        return std::nullopt;
    return std::chrono::milliseconds(*count);
}

// The end is ReportMargin short of the time given, and never before start. With 8000 ms given, the
// end falls 7750 ms after start, TalkEnd 5812.5 ms after it and ReleaseBy 6781.25 ms after it.
HelperTime::HelperTime(std::chrono::milliseconds given, Clock::time_point start)
    : start_(start)
    , end_(start + std::max(given - ReportMargin, std::chrono::milliseconds(0))) {}

int HelperTime::SecondsAPrintLasts() const {
    // Adds the margin back and rounds up: 7750 + 250 ms gives 8 s, and an end at start still gives
    // 1.
    return static_cast<int>(
        std::chrono::ceil<std::chrono::seconds>(end_ - start_ + ReportMargin).count());
}

void HelperTime::StoodStill(Clock::duration howLong) {
    // Both ends move, so every span derived from them keeps its length.
    start_ += howLong;
    end_ += howLong;
}

} // namespace platform::print_protocol
