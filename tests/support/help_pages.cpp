/*
 * Holds the help window's expected pages as fixed data: nine topics built once into a
 * function-local static array, the fresh page, and the list entries gathered from the topics.
 * Topic and ListEntries read the same array, so list entry i is always the listEntry of Topic(i).
 */
#include "tests/support/help_pages.h"

#include <array>

namespace help_pages {
namespace {

// Marks a topic whose choice leaves the figure already shown in place, unlike 0, which shows none;
// only the overview topic uses it.
constexpr int Keeps = -1;

// As a static local the array is built on the first call and shared by every caller afterwards.
// Its size of nine is part of its type, so adding a topic means changing both sizes here.
const std::array<Page, 9>& Topics() {
    // Each entry is list entry, title, text and figure. Each "\n" ends a line of the window, so
    // "\n\n" stands for a blank line, and any change to a string here changes what the tests
    // demand of the window.
    static const std::array<Page, 9> topics{{
        {QStringLiteral("1)  Overview"), QStringLiteral("OVERVIEW"),
         QStringLiteral("The SKARVEL program is used to calculate the backlash in harmonic and "
                        "Rotor Vector drives.This is done by using a dial or digital indicator to "
                        "measure the play in a drive, and converting it to 'arc minutes'."),
         Keeps},
        {QStringLiteral("2)  Getting started"), QStringLiteral("HOW TO GET STARTED"),
         QStringLiteral("Set the manipulator in an upright position, see figure 1. Turn the power "
                        "to the controller and servos off. The brakes must be engaged.\n"
                        "\n"
                        "Follow the Lock Out/Tag Out procedure requirements."),
         1},
        {QStringLiteral("3)  Dial indicator placement"), QStringLiteral("DIAL INDICATOR PLACEMENT"),
         QStringLiteral("Place the dial indicator against the casting as close to the center of "
                        "the drive as possible, see figure 2.\n"
                        "\n"
                        "Push the axis in the opposite direction from that being measured. Reset "
                        "the dial indicator."),
         2},
        {QStringLiteral("4)  Taking a measurment"), QStringLiteral("TAKING THE MEASUREMENT"),
         QStringLiteral("Pull or push the axis in the direction of the dial indicator. This is the "
                        "deflection measurement. Using a tape measurer, measure the distance from "
                        "the center of the drive to the pointer of the dial indicator. This is the "
                        "distance measurement, see figure 3."),
         3},
        {QStringLiteral("5)  Measurment type"), QStringLiteral("MEASURMENT TYPE"),
         QStringLiteral("The SKARVEL program data can be entered in inches, centermeters, and "
                        "millameters. Click the approprate tab, see figure 4."),
         4},
        {QStringLiteral("6)  Entering measured data"),
         QStringLiteral("ENTERING DATA INTO THE PROGRAM"),
         QStringLiteral("In text box marked 'ENTER THE DEFLECTION VALUE'enter the value from the "
                        "dial or digital indicator.\n"
                        "\n"
                        "In the text box marked 'ENTER DISTANCE VALUE'enter the measured value "
                        "between the center of the drive and the dial or digital indicator, "
                        "figure 5."),
         5},
        {QStringLiteral("7)  Calculating entered data"), QStringLiteral("CALCULATING DATA"),
         QStringLiteral("CALCULATE BUTTON - Will calculate the Arc Minutes of the entered data.\n"
                        "\n"
                        "CLEAR BUTTON - Clears the Deflection and Distance text boxes.\n"
                        "\n"
                        "CLOSE BUTTON - Closes the program."),
         6},
        {QStringLiteral("8)  Viewing calculated results"),
         QStringLiteral("VIEWING CALCULATION RESULTS"),
         QStringLiteral("Calculated results will be displayed in the Calculation Result box, see "
                        "below."),
         7},
        {QStringLiteral("9)  Formula used"), QStringLiteral("FORMULA"),
         QStringLiteral("The fomula used is:\n"
                        "      (Deflection / Distance) * (180 / 3.14159) * 60"),
         0},
    }};
    return topics;
}

} // namespace

// The empty list entry keeps this page out of ListEntries, the figure 0 means no picture, and the
// leading blanks of the prompt are part of the expected text.
const Page& Fresh() {
    static const Page fresh{
        QString(), QStringLiteral("ROBOT SKARVEL HELP"),
        QStringLiteral("              <<<<< select a topic from the list >>>>>"), 0};
    return fresh;
}

// std::array::at throws std::out_of_range for a position outside 0 to 8 instead of reading past
// the array.
const Page& Topic(int position) {
    return Topics().at(static_cast<std::size_t>(position));
}

// An immediately invoked lambda fills the list once, in topic order, so ListEntries()[0] is "1)
// Overview".
const QStringList& ListEntries() {
    static const QStringList entries = [] {
        QStringList list;
        for (const Page& page : Topics())
            list << page.listEntry;
        return list;
    }();
    return entries;
}

} // namespace help_pages
