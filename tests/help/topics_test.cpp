/*
 * Tests the help pages' topic model: the first page, each of the nine topics' list entry, title,
 * line breaks and figure, the exact wording of some bodies, which positions leave a page
 * unchanged, and how the shown figure carries across a series of choices. Every page under test is
 * built the way the window would build it: start from InitialPage and pass each chosen position
 * through SelectTopic, the result of one choice being the input of the next.
 */
#include "help/topics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

using help::HelpPage;

// Counts non-overlapping matches: each search resumes just past the end of the last match, so
// "\r\n\r\n" holds "\r\n" twice, found at 0 and 2.
std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::optional<int> Shown(const HelpPage& page) {
    return page.ShownFigure();
}

// Applies the positions in order to one page, so a later topic sees the figure state an earlier
// one left; positions are narrowed to std::int16_t, the type SelectTopic takes.
HelpPage Choose(std::initializer_list<int> positions) {
    HelpPage page = help::InitialPage();
    for (const int position : positions)
        page = help::SelectTopic(page, static_cast<std::int16_t>(position));
    return page;
}

TEST(InitialPage, ShowsTheHeadingThePromptAndNoFigure) {
    const HelpPage page = help::InitialPage();
    EXPECT_EQ(page.Title, "ROBOT SKARVEL HELP");
    // The prompt is preceded by exactly fourteen blanks.
    EXPECT_EQ(page.Body, std::string(14, ' ') + "<<<<< select a topic from the list >>>>>");
    EXPECT_EQ(Shown(page), std::nullopt);
}

// One row per topic; figureOnFreshPage is the figure shown when the topic is chosen straight from
// the first page, with no earlier figure to keep.
struct TopicShape {
    int position;
    const char* entry;
    const char* title;
    std::size_t lineBreaks;
    std::optional<int> figureOnFreshPage;
};

class Topic : public testing::TestWithParam<TopicShape> {};

TEST_P(Topic, HasItsEntryTitleLineBreaksAndFigure) {
    const TopicShape& shape = GetParam();
    const auto topic = help::TopicFor(static_cast<std::int16_t>(shape.position));
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->ListEntry, shape.entry);
    EXPECT_EQ(help::ListEntries()[static_cast<std::size_t>(shape.position)], shape.entry);
    EXPECT_EQ(topic->Title, shape.title);

    // Line breaks are CR LF pairs only; no body starts or ends with one.
    const std::string_view body = topic->Body;
    // The three counts agree only if every CR is followed by an LF and every LF follows a CR;
    // topic 6, with two blank lines between three paragraphs, has 4 such pairs.
    EXPECT_EQ(Count(body, "\r\n"), shape.lineBreaks);
    EXPECT_EQ(Count(body, "\r"), shape.lineBreaks);
    EXPECT_EQ(Count(body, "\n"), shape.lineBreaks);
    EXPECT_FALSE(body.starts_with("\r") || body.starts_with("\n"));
    EXPECT_FALSE(body.ends_with("\r") || body.ends_with("\n"));

    // A single choice from the first page, so the overview and the formula show no figure here.
    const HelpPage page = Choose({shape.position});
    EXPECT_EQ(page.Title, shape.title);
    EXPECT_EQ(page.Body, body);
    EXPECT_EQ(Shown(page), shape.figureOnFreshPage);
}

// Positions run 0 to 8, while the list entries number them 1 to 9.
INSTANTIATE_TEST_SUITE_P(
    AllNine, Topic,
    testing::Values(
        TopicShape{0, "1)  Overview", "OVERVIEW", 0, std::nullopt},
        TopicShape{1, "2)  Getting started", "HOW TO GET STARTED", 2, 1},
        TopicShape{2, "3)  Dial indicator placement", "DIAL INDICATOR PLACEMENT", 2, 2},
        TopicShape{3, "4)  Taking a measurment", "TAKING THE MEASUREMENT", 0, 3},
        TopicShape{4, "5)  Measurment type", "MEASURMENT TYPE", 0, 4},
        TopicShape{5, "6)  Entering measured data", "ENTERING DATA INTO THE PROGRAM", 2, 5},
        TopicShape{6, "7)  Calculating entered data", "CALCULATING DATA", 4, 6},
        TopicShape{7, "8)  Viewing calculated results", "VIEWING CALCULATION RESULTS", 0, 7},
        TopicShape{8, "9)  Formula used", "FORMULA", 1, std::nullopt}));

TEST(TopicTexts, KeepTheirExactWording) {
    EXPECT_EQ(help::TopicFor(0)->Body,
              "The SKARVEL program is used to calculate the backlash in harmonic and Rotor Vector "
              "drives.This is done by using a dial or digital indicator to measure the play in a "
              "drive, and converting it to 'arc minutes'.");
    EXPECT_EQ(help::TopicFor(6)->Body,
              "CALCULATE BUTTON - Will calculate the Arc Minutes of the entered data.\r\n\r\n"
              "CLEAR BUTTON - Clears the Deflection and Distance text boxes.\r\n\r\n"
              "CLOSE BUTTON - Closes the program.");
    // The formula's second line is indented by exactly six blanks.
    EXPECT_EQ(help::TopicFor(8)->Body, "The fomula used is:\r\n"
                                       "      (Deflection / Distance) * (180 / 3.14159) * 60");
    EXPECT_EQ(help::TopicFor(4)->Body,
              "The SKARVEL program data can be entered in inches, centermeters, and millameters. "
              "Click the approprate tab, see figure 4.");
}

class OutsideTheList : public testing::TestWithParam<int> {};

TEST_P(OutsideTheList, LeavesThePageExactlyAsItWas) {
    const auto position = static_cast<std::int16_t>(GetParam());
    EXPECT_EQ(help::TopicFor(position), std::nullopt);
    // The pages cover no figure, figure 3, the overview still showing figure 5, and the formula,
    // so an ignored position must keep the title, body and figure flags all unchanged.
    for (const HelpPage& page : {help::InitialPage(), Choose({3}), Choose({5, 0}), Choose({8})})
        EXPECT_EQ(help::SelectTopic(page, position), page);
}

// Covers one past each end of the list, the int16_t limits and a value further out.
INSTANTIATE_TEST_SUITE_P(Positions, OutsideTheList, testing::Values(-1, 9, 10, -32768, 32767, 100));

struct Sequence {
    std::vector<int> positions;
    const char* title;
    std::optional<int> figure;
};

class FigureRules : public testing::TestWithParam<Sequence> {};

TEST_P(FigureRules, KeepShowOrHideAll) {
    const HelpPage page = [&] {
        HelpPage p = help::InitialPage();
        for (const int position : GetParam().positions) {
            p = help::SelectTopic(p, static_cast<std::int16_t>(position));
            // Checked after every step, not only at the end: at no point may more than one figure
            // flag be set.
            EXPECT_LE(std::count(p.FigureShown.begin(), p.FigureShown.end(), true), 1);
        }
        return p;
    }();
    EXPECT_EQ(page.Title, GetParam().title);
    EXPECT_EQ(Shown(page), GetParam().figure);
}

// Each row gives the positions chosen in order, then the title and the figure of the final page.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FigureRules,
    testing::Values(
        // The overview keeps whatever figure the previous topic showed.
        Sequence{{3, 0}, "OVERVIEW", 3}, Sequence{{0}, "OVERVIEW", std::nullopt},
        Sequence{{7, 0, 0}, "OVERVIEW", 7},
        // The formula hides every figure; a later topic shows its own again.
        Sequence{{1, 8}, "FORMULA", std::nullopt}, Sequence{{2, 8, 0}, "OVERVIEW", std::nullopt},
        Sequence{{8, 5}, "ENTERING DATA INTO THE PROGRAM", 5},
        // A later figure replaces an earlier one; the same topic twice is the same page.
        Sequence{{1, 2, 3, 4, 5, 6, 7}, "VIEWING CALCULATION RESULTS", 7},
        Sequence{{6, 6}, "CALCULATING DATA", 6},
        // Choosing nothing keeps the figure too.
        Sequence{{4, -1}, "MEASURMENT TYPE", 4}));

} // namespace
