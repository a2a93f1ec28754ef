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
constexpr double Hundredths = 100.0;
constexpr double ReplaceFromArcMinutes = 2.0;

constexpr const char* DriveIsGood = "The Drive is Good";
constexpr const char* DriveNeedsReplacing = "The Drive Needs Replaced";

// Faults of the arithmetic itself: only the first line changes, and no error
// is left pending, so the next Calculate with good numbers goes through.
ResultLines FirstLineOnly(std::string text) {
    ResultLines result;
    result.lines[0] = std::move(text);
    return result;
}

ResultLines TypeMismatch() {
    return FirstLineOnly("Type mismatch");
}
ResultLines Overflow() {
    return FirstLineOnly("Overflow");
}
ResultLines DivisionByZero() {
    return FirstLineOnly("Division by zero");
}

std::optional<double> MillimetresPerUnit(int unitCode) {
    switch (unitCode) {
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

} // namespace

ResultLines BacklashCalculation::Calculate(std::string_view deflectionText,
                                           std::string_view distanceText) {
    if (deflectionText.empty())
        errorCode_ = "ER1";
    if (distanceText.empty())
        errorCode_ = "ER2";
    if (!errorCode_.empty())
        return ErrorReport();

    const ParsedNumber deflectionNumber = ParseNumber(deflectionText);
    if (deflectionNumber.status == ParseStatus::NotANumber)
        return TypeMismatch();
    if (deflectionNumber.status == ParseStatus::TooLarge)
        return Overflow();
    const ParsedNumber distanceNumber = ParseNumber(distanceText);
    if (distanceNumber.status == ParseStatus::NotANumber)
        return TypeMismatch();
    if (distanceNumber.status == ParseStatus::TooLarge)
        return Overflow();

    double deflection = deflectionNumber.value;
    double distance = distanceNumber.value;

    const std::optional<double> deflectionFactor = MillimetresPerUnit(deflectionUnit_);
    if (!deflectionFactor) {
        errorCode_ = "ER3";
        return ErrorReport();
    }
    deflection *= *deflectionFactor;
    if (!std::isfinite(deflection))
        return Overflow();

    const std::optional<double> distanceFactor = MillimetresPerUnit(distanceUnit_);
    if (!distanceFactor) {
        errorCode_ = "ER4";
        return ErrorReport();
    }
    distance *= *distanceFactor;
    if (!std::isfinite(distance))
        return Overflow();

    if (distance == 0.0)
        return DivisionByZero();
    // Left to right, each step rounded to double, as the reference tables were.
    double arcMinutes = deflection / distance;
    arcMinutes = arcMinutes * DegreesPerRadian;
    arcMinutes = arcMinutes * ArcMinutesPerDegree;
    const double scaled = arcMinutes * Hundredths;
    if (!std::isfinite(scaled))
        return Overflow();
    arcMinutes = RoundHalfEven(scaled) / Hundredths;

    // The verdict looks at the rounded value, which is what the user reads.
    const char* verdict = arcMinutes < ReplaceFromArcMinutes ? DriveIsGood : DriveNeedsReplacing;

    ResultLines result;
    result.lines[0] = FormatNumber(arcMinutes) + " arc min";
    result.lines[1] = verdict;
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
