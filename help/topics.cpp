/*
 * Holds the nine help topics as a constant table and turns a chosen list position into the next
 * help page. SelectTopic looks the position up through TopicFor, copies the topic's title and body
 * onto a copy of the current page, then applies the topic's figure rule: Keep leaves the figure
 * flags alone, Show clears them and sets one, HideAll clears them all. InitialPage gives the
 * heading and prompt with no figure, and ListEntries gathers the list labels once, in table order.
 */
#include "help/topics.h"

#include <algorithm>

namespace help {
namespace {

// Line breaks inside a body are CR LF, as the labels expect them.
#define HELP_CRLF "\r\n"
// Two CR LF pairs make one empty line between paragraphs.
#define HELP_BLANK_LINE HELP_CRLF HELP_CRLF

constexpr std::string_view Overview =
    "The SKARVEL program is used to calculate the backlash in harmonic and Rotor Vector "
    "drives.This is done by using a dial or digital indicator to measure the play in a drive, "
    "and converting it to 'arc minutes'.";

constexpr std::string_view GettingStarted =
    "Set the manipulator in an upright position, see figure 1. Turn the power to the controller "
    "and servos off. The brakes must be engaged." HELP_BLANK_LINE
    "Follow the Lock Out/Tag Out procedure requirements.";

constexpr std::string_view IndicatorPlacement =
    "Place the dial indicator against the casting as close to the center of the drive as "
    "possible, see figure 2." HELP_BLANK_LINE
    "Push the axis in the opposite direction from that being measured. Reset the dial indicator.";

constexpr std::string_view TakingMeasurement =
    "Pull or push the axis in the direction of the dial indicator. This is the deflection "
    "measurement. Using a tape measurer, measure the distance from the center of the drive to "
    "the pointer of the dial indicator. This is the distance measurement, see figure 3.";

constexpr std::string_view MeasurementType =
    "The SKARVEL program data can be entered in inches, centermeters, and millameters. Click the "
    "approprate tab, see figure 4.";

constexpr std::string_view EnteringData =
    "In text box marked 'ENTER THE DEFLECTION VALUE'enter the value from the dial or digital "
    "indicator." HELP_BLANK_LINE
    "In the text box marked 'ENTER DISTANCE VALUE'enter the measured value between the center of "
    "the drive and the dial or digital indicator, figure 5.";

constexpr std::string_view CalculatingData =
    "CALCULATE BUTTON - Will calculate the Arc Minutes of the entered data." HELP_BLANK_LINE
    "CLEAR BUTTON - Clears the Deflection and Distance text boxes." HELP_BLANK_LINE
    "CLOSE BUTTON - Closes the program.";

constexpr std::string_view ViewingResults =
    "Calculated results will be displayed in the Calculation Result box, see below.";

constexpr std::string_view Formula =
    "The fomula used is:" HELP_CRLF "      (Deflection / Distance) * (180 / 3.14159) * 60";

#undef HELP_BLANK_LINE
#undef HELP_CRLF

// Table order is list order: index i answers list position i. Only the overview keeps whatever
// figure the previous topic showed.
constexpr std::array<HelpTopic, TopicCount> Topics{{
    {"1)  Overview", "OVERVIEW", Overview, FigureRule::Keep()},
    {"2)  Getting started", "HOW TO GET STARTED", GettingStarted, FigureRule::Show(1)},
    {"3)  Dial indicator placement", "DIAL INDICATOR PLACEMENT", IndicatorPlacement,
     FigureRule::Show(2)},
    {"4)  Taking a measurment", "TAKING THE MEASUREMENT", TakingMeasurement, FigureRule::Show(3)},
    {"5)  Measurment type", "MEASURMENT TYPE", MeasurementType, FigureRule::Show(4)},
    {"6)  Entering measured data", "ENTERING DATA INTO THE PROGRAM", EnteringData,
     FigureRule::Show(5)},
    {"7)  Calculating entered data", "CALCULATING DATA", CalculatingData, FigureRule::Show(6)},
    {"8)  Viewing calculated results", "VIEWING CALCULATION RESULTS", ViewingResults,
     FigureRule::Show(7)},
    {"9)  Formula used", "FORMULA", Formula, FigureRule::HideAll()},
}};

// Copies each topic's list label to the same index of a new array.
std::array<std::string_view, TopicCount> CollectListEntries() {
    std::array<std::string_view, TopicCount> entries{};
    std::transform(Topics.begin(), Topics.end(), entries.begin(),
                   [](const HelpTopic& topic) { return topic.ListEntry; });
    return entries;
}

} // namespace

const std::string_view HelpHeading = "ROBOT SKARVEL HELP";
const std::string_view HelpPrompt = "              <<<<< select a topic from the list >>>>>";

// Scans from figure 1 upward and returns the first set flag as a figure number; pages from
// InitialPage and SelectTopic hold at most one, e.g. index 2 set gives 3.
std::optional<int> HelpPage::ShownFigure() const {
    for (int i = 0; i < FigureCount; ++i) {
        if (FigureShown[static_cast<std::size_t>(i)])
            return i + 1;
    }
    return std::nullopt;
}

std::optional<HelpTopic> TopicFor(std::int16_t position) {
    // Negative positions, -1 for no selection included, and positions of 9 or more give nothing.
    if (position < 0 || position >= TopicCount)
        return std::nullopt;
    return Topics[static_cast<std::size_t>(position)];
}

HelpPage InitialPage() {
    return HelpPage{HelpHeading, HelpPrompt, {}};
}

HelpPage SelectTopic(const HelpPage& page, std::int16_t position) {
    const std::optional<HelpTopic> topic = TopicFor(position);
    // An unknown position leaves the page exactly as it was, figures included.
    if (!topic)
        return page;

    // Works on a copy, so the caller's page stays unchanged.
    HelpPage next = page;
    next.Title = topic->Title;
    next.Body = topic->Body;
    switch (topic->Rule.RuleKind) {
    case FigureRule::Kind::Keep:
        break;
    case FigureRule::Kind::Show:
        // Clearing first keeps at most one figure shown; Show(5) sets index 4, since index 0 is
        // figure 1.
        next.FigureShown = {};
        next.FigureShown[static_cast<std::size_t>(topic->Rule.FigureNumber - 1)] = true;
        break;
    case FigureRule::Kind::HideAll:
        next.FigureShown = {};
        break;
    }
    return next;
}

const std::array<std::string_view, TopicCount>& ListEntries() {
    // Gathered on the first call; later calls return the same array.
    static const std::array<std::string_view, TopicCount> entries = CollectListEntries();
    return entries;
}

} // namespace help
