#include "calc/backlash.h"

#include "calc/number_text.h"

#include <algorithm>
#include <cmath>

namespace calc {
namespace {

// 180 / 3.14159 in double precision. The drive makers' tables were worked out
// with this value of pi, so it must not be replaced by M_PI.
constexpr double DegreesPerRadian = 180.0 / 3.14159;
constexpr double ArcMinutesPerDegree = 60.0;
constexpr double ReplacementThresholdArcMinutes = 2.0;

constexpr std::string_view GoodVerdict = "The Drive is Good";
constexpr std::string_view ReplaceVerdict = "The Drive Needs Replaced";
constexpr std::string_view AngleSuffix = " arc min";

constexpr std::string_view TypeMismatch = "Type mismatch";
constexpr std::string_view Overflow = "Overflow";
constexpr std::string_view DivisionByZero = "Division by zero";

// A calculation that could not finish: its message, and nothing left of an
// earlier verdict beside it.
ResultLines Failed(std::string_view message) {
    return ResultLines{{std::string(message), std::string(), std::string()}};
}

std::optional<double> MillimetresPerUnit(std::optional<UnitCode> unit) {
    switch (unit.value_or(UnitCode{})) {
    case Inches:
        return 25.4;
    case Centimetres:
        return 10.0;
    case Millimetres:
        return 1.0;
    default:
        return std::nullopt;
    }
}

// One entry as it goes through the steps, the deflection before the distance.
struct Entry {
    std::string_view text;
    std::optional<UnitCode> unit;
    std::string_view codeWhenEmpty;
    std::string_view codeWithoutUnit;
    double number = 0.0; // as typed
    double millimetres = 0.0;
};

} // namespace

ResultLines BacklashCalculation::Calculate(std::string_view deflectionText,
                                           std::string_view distanceText) {
    std::array<Entry, 2> entries{{
        {deflectionText, deflectionUnit_, "ER1", "ER3"},
        {distanceText, distanceUnit_, "ER2", "ER4"},
    }};
    const Entry& deflection = entries.front();
    const Entry& distance = entries.back();

    // The distance comes second, so with both entries empty its code wins.
    for (const Entry& entry : entries) {
        if (entry.text.empty())
            errorCode_ = entry.codeWhenEmpty;
    }
    if (!errorCode_.empty())
        return ErrorReport();

    // Both texts are read before any unit is looked at.
    for (Entry& entry : entries) {
        const ParsedNumber parsed = ParseNumber(entry.text, symbols_);
        if (parsed.status == ParseStatus::NotANumber)
            return Failed(TypeMismatch);
        if (parsed.status == ParseStatus::TooLarge)
            return Failed(Overflow);
        entry.number = parsed.value;
    }

    for (Entry& entry : entries) {
        const std::optional<double> factor = MillimetresPerUnit(entry.unit);
        if (!factor) {
            errorCode_ = entry.codeWithoutUnit;
            return ErrorReport();
        }
        entry.millimetres = entry.number * *factor;
        if (!std::isfinite(entry.millimetres))
            return Failed(Overflow);
    }

    if (distance.millimetres == 0.0)
        return Failed(DivisionByZero);
    // Left to right, each step rounded to double, as the reference tables were.
    const double arcMinutes =
        deflection.millimetres / distance.millimetres * DegreesPerRadian * ArcMinutesPerDegree;
    const double roundedArcMinutes = RoundToHundredths(arcMinutes);
    if (!std::isfinite(roundedArcMinutes))
        return Failed(Overflow);

    // The verdict looks at the rounded value, which is what the user reads,
    // and at its size only: an indicator zeroed at the other end reads the
    // same play with a minus sign.
    const std::string_view verdict = std::fabs(roundedArcMinutes) < ReplacementThresholdArcMinutes
                                         ? GoodVerdict
                                         : ReplaceVerdict;

    ResultLines result;
    result.lines[0] = FormatNumber(roundedArcMinutes).append(AngleSuffix);
    result.lines[1] = std::string(verdict);
    return result;
}

ResultLines BacklashCalculation::ErrorReport() const {
    // Pending error code, then the three lines that report it.
    static constexpr std::array<std::array<std::string_view, 4>, 4> reports{{
        {"ER1", "ERROR 17", "NO DEFECTION VALUE GIVEN", "CLICK CLEAR TO CONTINUE"},
        {"ER2", "ERROR 18", "NO DISTANCE VALUE GIVEN", "CLICK CLEAR TO CONTINUE"},
        {"ER3", "ERROR 19", "NO DEFECTION MEASURMENT TYPE", "CLICK CLEAR TO CONTINUE"},
        {"ER4", "ERROR 20", "NO DISTANCE MEASURMENT TYPE", "CLICK CLEAR TO CONTINUE"},
    }};
    const auto report = std::find_if(reports.begin(), reports.end(),
                                     [this](const auto& row) { return row[0] == errorCode_; });
    if (report == reports.end())
        return {};
    ResultLines result;
    for (std::size_t line = 0; line < result.lines.size(); ++line)
        result.lines[line] = std::string((*report)[line + 1]);
    return result;
}

} // namespace calc
