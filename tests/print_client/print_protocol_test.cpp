// What the program and a print helper say to each other, read and written
// as each side takes it.

#include "platform/print_protocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace protocol = platform::print_protocol;
using namespace std::chrono_literals;

namespace {

// One line a helper might write, and what ParseReport should make of it; paper is compared only
// when a report is expected.
struct ReportCase {
    const char* line;
    std::optional<protocol::Word> word; // nothing: no report
    protocol::Paper paper;
};

// Names the case by its line in the test's name.
void PrintTo(const ReportCase& report, std::ostream* out) {
    *out << '"';
    // A carriage return is written as the two characters \r, so that it cannot move the cursor
    // back over the printed test name.
    for (const char* c = report.line; *c != '\0'; ++c)
        *out << (*c == '\r' ? "\\r" : std::string(1, *c));
    *out << '"';
}

class ParseReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(ParseReportTest, ReadsWhatTheHelperMeant) {
    const ReportCase& expected = GetParam();
    const std::optional<protocol::Report> report = protocol::ParseReport(expected.line);
    // Checks first that a report is present exactly when one is expected, because dereferencing an
    // empty optional below would be undefined.
    ASSERT_EQ(report.has_value(), expected.word.has_value());
    if (!report)
        return;
    EXPECT_EQ(report->word, *expected.word);
    const protocol::Paper& paper = report->paper;
    const protocol::Paper& want = expected.paper;
    // std::tie compares all seven paper fields in one assertion. A failure then shows both tuples
    // instead of stopping at the first field that differs.
    EXPECT_EQ(std::tie(paper.width, paper.height, paper.left, paper.top, paper.right, paper.bottom,
                       paper.dotsPerInch),
              std::tie(want.width, want.height, want.left, want.top, want.right, want.bottom,
                       want.dotsPerInch));
}

// The failed cases show that a "printer" line must carry exactly seven non-negative integers that
// fit, with single spaces. A malformed one still counts as a report and reads as Failed. Unknown
// words, wrong case, extra text or leading and trailing spaces give no report, while one trailing
// \r is accepted.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseReportTest,
    testing::Values(ReportCase{"printer 21000 29700 635 420 635 1270 600",
                               protocol::Word::Printer,
                               {21000, 29700, 635, 420, 635, 1270, 600}},
                    ReportCase{"printer 0 0 0 0 0 0 0\r", protocol::Word::Printer, {}},
                    ReportCase{"printed", protocol::Word::Printed, {}},
                    ReportCase{"failed", protocol::Word::Failed, {}},
                    ReportCase{"dropped", protocol::Word::Dropped, {}},
                    ReportCase{"choosing", protocol::Word::Choosing, {}},
                    ReportCase{"chosen", protocol::Word::Chosen, {}},
                    // A printer that does not give its paper whole cannot be printed on.
                    ReportCase{"printer 21000 29700", protocol::Word::Failed, {}},
                    ReportCase{"printer 21000 29700 0 0 0 0 0 7", protocol::Word::Failed, {}},
                    ReportCase{"printer -21000 29700 0 0 0 0 0", protocol::Word::Failed, {}},
                    ReportCase{"printer 210.5 29700 0 0 0 0 0", protocol::Word::Failed, {}},
                    ReportCase{"printer 99999999999 29700 0 0 0 0 0", protocol::Word::Failed, {}},
                    ReportCase{"printer  21000 29700 0 0 0 0 0", protocol::Word::Failed, {}},
                    // Words the program does not know are no reports.
                    ReportCase{"", std::nullopt, {}}, ReportCase{"PRINTED", std::nullopt, {}},
                    ReportCase{"printedx", std::nullopt, {}},
                    ReportCase{" printed", std::nullopt, {}},
                    ReportCase{"job 12", std::nullopt, {}},
                    ReportCase{"printed later", std::nullopt, {}},
                    ReportCase{"failed ", std::nullopt, {}},
                    ReportCase{"printed\r", protocol::Word::Printed, {}}));

TEST(ReportReaderTest, GivesReportsAsTheirLinesComplete) {
    protocol::ReportReader reader;
    reader.Take("prin");
    EXPECT_FALSE(reader.Next());
    // "noise" is a complete line but no report, so Next skips it. The trailing "prin" waits in the
    // buffer until its line break comes.
    reader.Take("ter 1 2 3 4 5 6 7\nnoise\nprin");
    const std::optional<protocol::Report> printer = reader.Next();
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->word, protocol::Word::Printer);
    EXPECT_EQ(printer->paper.dotsPerInch, 7);
    EXPECT_FALSE(reader.Next());
    reader.Take("ted\n");
    ASSERT_TRUE(reader.Next());
    // Overflowed stays false because no single line came near the limit.
    EXPECT_FALSE(reader.Overflowed());
}

TEST(ReportReaderTest, DropsAHelperThatWritesWithoutALineBreak) {
    protocol::ReportReader reader;
    const std::string piece(1000, 'x');
    // Ten million bytes with no line break: the limit applies to one unfinished line, however many
    // pieces it arrives in.
    for (int i = 0; i < 10'000; ++i)
        reader.Take(piece);
    EXPECT_TRUE(reader.Overflowed());
    // What comes after is not believed.
    reader.Take("\nprinted\n");
    // Once overflowed, the reader gives nothing more, even for a well-formed line after a line
    // break.
    EXPECT_FALSE(reader.Next());
}

TEST(ReportReaderTest, DropsALongLineThatCameWhole) {
    protocol::ReportReader reader;
    // One byte over MaxLineBytes is enough, even when the line break arrives in the same piece.
    reader.Take(std::string(protocol::ReportReader::MaxLineBytes + 1, 'x') + "\nprinted\n");
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.Overflowed());
}

TEST(ReportReaderTest, KeepsReadingLongRunsOfShortLines) {
    protocol::ReportReader reader;
    for (int i = 0; i < 1000; ++i)
        reader.Take("noise\n");
    reader.Take("failed\n");
    const std::optional<protocol::Report> report = reader.Next();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->word, protocol::Word::Failed);
    // A thousand short lines add up to far more than one long line, yet no overflow occurs,
    // because only the current line counts against the limit.
    EXPECT_FALSE(reader.Overflowed());
}

TEST(WrittenLinesTest, AreTheWordsTheHelperSays) {
    EXPECT_EQ(protocol::PrinterLine({21000, 29700, 635, 420, 0, 1270, 600}),
              "printer 21000 29700 635 420 0 1270 600\n");
    EXPECT_EQ(protocol::Line(protocol::Word::Printed), "printed\n");
    EXPECT_EQ(protocol::Line(protocol::Word::Choosing), "choosing\n");
    // A \r\n inside the title becomes two spaces, so the title cannot break the one-line header
    // format. A blank line ends the header.
    EXPECT_EQ(protocol::HeaderLines("Help\r\nTopic", 42), "title Help  Topic\nowner 42\n\n");
    // An empty title and a zero owner write no header lines at all, only the blank line that ends
    // the header.
    EXPECT_EQ(protocol::HeaderLines("", 0), "\n");
}

// The program's input to a helper, as the helper reads it.
std::optional<protocol::Submission> Read(const std::string& input) {
    // The temporary file is closed by fclose when the unique_ptr goes out of scope.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    std::fwrite(input.data(), 1, input.size(), file.get());
    // Rewinding after the write lets ReadSubmission read from the first byte.
    std::rewind(file.get());
    return protocol::ReadSubmission(file.get());
}

TEST(SubmissionTest, HelperReadsTheHeaderAndThePageByteForByte) {
    // The length is given explicitly because the page holds a zero byte, which would otherwise end
    // the string; it also holds \r\n and 0xff, which must come through unchanged.
    const std::string page("%PDF\n\r\n\0\xff", 9);
    const std::optional<protocol::Submission> read =
        Read("title Help\nowner 18446744073709551615\n\n" + page);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "Help");
    // The owner is the largest 64-bit unsigned value, so it must be read without overflow.
    EXPECT_EQ(read->owner, 18446744073709551615U);
    EXPECT_EQ(read->page, page);
}

TEST(SubmissionTest, HelperTakesHeaderLinesEndedTheWindowsWay) {
    const std::optional<protocol::Submission> read = Read("title Help\r\nowner 7\r\n\r\npage");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "Help");
    EXPECT_EQ(read->owner, 7U);
    EXPECT_EQ(read->page, "page");
}

TEST(SubmissionTest, AnUntitledPageHasTheProgramsName) {
    // An owner that is not a number reads as 0, and the unknown "news" line is ignored.
    const std::optional<protocol::Submission> read = Read("owner x\nnews 1\n\npage");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "Skarvel Calculator");
    EXPECT_EQ(read->owner, 0U);
}

TEST(SubmissionTest, AnInputCutShortIsNoPage) {
    // A missing blank line means the header never ended; a header with nothing after its blank
    // line is also refused.
    EXPECT_FALSE(Read(""));
    EXPECT_FALSE(Read("title Help\nowner 7"));
    EXPECT_FALSE(Read("title Help\n\n"));
}

TEST(TimeArgumentTest, IsWholeMillisecondsLeft) {
    EXPECT_EQ(protocol::TimeArgument(7996ms), "7996");
    // Time already past is sent as 0 rather than a negative count.
    EXPECT_EQ(protocol::TimeArgument(-3ms), "0");
    EXPECT_EQ(protocol::ParseTimeArgument("7996"), 7996ms);
    // Only plain decimal digits that fit are accepted: a sign, a unit, spaces, hex or an
    // overflowing value all fail.
    for (const char* wrong : {"", "-1", "8s", "8000 ", " 8000", "0x10", "99999999999999999999"})
        EXPECT_FALSE(protocol::ParseTimeArgument(wrong)) << wrong;
}

TEST(HelperTimeTest, SharesTheTimeBetweenTheStages) {
    const protocol::HelperTime::Clock::time_point start{};
    protocol::HelperTime time(8000ms, start);
    // 8000 ms less the 250 ms margin for the last report: 7750 ms.
    EXPECT_EQ(time.End(), start + 7750ms);
    // The last quarter is for asking after a lost answer.
    EXPECT_EQ(time.TalkEnd(), start + 5812500us);
    // A release comes no later than an eighth before the end.
    EXPECT_EQ(time.ReleaseBy(), start + 6781250us);
    // 8000 ms gives 8 seconds.
    EXPECT_EQ(time.SecondsAPrintLasts(), 8);
    // Time spent standing still moves End and ReleaseBy later by the full 20 s: 7750 ms + 20 s =
    // 27750 ms.
    time.StoodStill(20s);
    EXPECT_EQ(time.End(), start + 27750ms);
    EXPECT_EQ(time.ReleaseBy(), start + 26781250us);
}

// 100 ms is less than the 250 ms margin, so the remaining time clamps to zero instead of falling
// before start.
TEST(HelperTimeTest, TimeShorterThanTheMarginEndsAtOnce) {
    const protocol::HelperTime::Clock::time_point start{};
    const protocol::HelperTime time(100ms, start);
    EXPECT_EQ(time.End(), start);
    EXPECT_EQ(time.ReleaseBy(), start);
}

} // namespace
