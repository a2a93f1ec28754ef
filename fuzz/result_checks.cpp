/*
 * Judges each Calculate result by rules that need none of the arithmetic. CheckCalculate works out
 * which error must be reported, if any, and judges the first line as an error report, a failure
 * message or an angle. It then records the returned code as pending and copies each written line
 * into shownLines_, where CheckShownLines checks what a window would show. Unit codes, the pending
 * code and shown lines carry over between calls, so the setters and Cleared must follow the
 * calculation's calls in order.
 */
#include "fuzz/result_checks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace fuzz {
namespace {

struct ErrorRow {
    std::string_view code;
    std::string_view number;
    std::string_view message;
};

// An error report shows the number, the message and ClickClear on the first to third lines.
constexpr std::array<ErrorRow, 4> ErrorTable{{
    {"ER1", "ERROR 17", "NO DEFECTION VALUE GIVEN"},
    {"ER2", "ERROR 18", "NO DISTANCE VALUE GIVEN"},
    {"ER3", "ERROR 19", "NO DEFECTION MEASURMENT TYPE"},
    {"ER4", "ERROR 20", "NO DISTANCE MEASURMENT TYPE"},
}};
constexpr std::string_view ClickClear = "CLICK CLEAR TO CONTINUE";

// The messages of a calculation that could not finish. Each empties the two
// lines below it and leaves no error pending.
constexpr std::array<std::string_view, 3> FailureMessages{"Type mismatch", "Division by zero",
                                                          "Overflow"};

constexpr std::string_view AngleSuffix = " arc min";
constexpr std::string_view Good = "The Drive is Good";
constexpr std::string_view Replace = "The Drive Needs Replaced";

// These are the values of calc::UnitCode; any other raw code from the script means no unit is
// chosen.
bool IsUnit(int code) {
    return code == 1 || code == 2 || code == 3;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsFailureMessage(std::string_view line) {
    return std::find(FailureMessages.begin(), FailureMessages.end(), line) != FailureMessages.end();
}

bool IsVerdict(std::string_view line) {
    return line == Good || line == Replace;
}

std::optional<ErrorRow> RowFor(std::string_view code) {
    const auto* row =
        std::find_if(ErrorTable.begin(), ErrorTable.end(),
                     [code](const ErrorRow& candidate) { return candidate.code == code; });
    if (row == ErrorTable.end())
        return std::nullopt;
    return *row;
}

bool Is(const std::optional<std::string>& line, std::string_view text) {
    return line && *line == text;
}

// In fault messages, this tells a line left unchanged apart from one set to an empty text.
std::string Show(const std::optional<std::string>& line) {
    return line ? '"' + *line + '"' : std::string("(no change)");
}

std::string Describe(const calc::ResultLines& result, std::string_view errorCode) {
    return " [lines " + Show(result.lines[0]) + " " + Show(result.lines[1]) + " " +
           Show(result.lines[2]) + ", error code \"" + std::string(errorCode) + "\"]";
}

std::string CheckErrorReport(const calc::ResultLines& result, std::string_view errorCode) {
    const std::optional<ErrorRow> row = RowFor(errorCode);
    if (!row)
        return "unknown error code";
    if (!Is(result.lines[0], row->number) || !Is(result.lines[1], row->message) ||
        !Is(result.lines[2], ClickClear))
        return "error report does not match the error table";
    return {};
}

std::string CheckAngle(const calc::ResultLines& result) {
    const std::string_view angle = AngleText(*result.lines[0]);
    if (angle.empty())
        return "first line is neither an angle, a fault nor an error";
    double value = 0.0;
    const auto [end, error] = std::from_chars(angle.data(), angle.data() + angle.size(), value);
    if (error != std::errc{} || end != angle.data() + angle.size())
        return "angle does not read back as a number";
    if (!result.lines[1])
        return "angle without a verdict";
    // The verdict follows the size of the angle as shown: "-1.99" needs Good, while "2" and "-2"
    // need Replace.
    if (*result.lines[1] != (std::fabs(value) < 2.0 ? Good : Replace))
        return "verdict does not match the angle";
    return {};
}

} // namespace

std::string_view AngleText(std::string_view firstLine) {
    // The suffix alone, with no number before it, is rejected too.
    if (firstLine.size() <= AngleSuffix.size() || !firstLine.ends_with(AngleSuffix))
        return {};
    const std::string_view number = firstLine.substr(0, firstLine.size() - AngleSuffix.size());
    std::string_view rest = number;
    if (rest.starts_with('-'))
        rest.remove_prefix(1);
    std::size_t integerDigits = 0;
    while (integerDigits < rest.size() && IsDigit(rest[integerDigits]))
        ++integerDigits;
    // A whole part is required, with no leading zero: "0.5" passes, ".5" and "05" do not.
    if (integerDigits == 0 || (integerDigits > 1 && rest.front() == '0'))
        return {};
    const std::string_view fraction = rest.substr(integerDigits);
    if (!fraction.empty()) {
        // ".d" or ".dd", trailing zeros stripped.
        if (fraction.front() != '.' || fraction.size() < 2 || fraction.size() > 3)
            return {};
        const std::string_view decimals = fraction.substr(1);
        if (!std::all_of(decimals.begin(), decimals.end(), IsDigit) || fraction.back() == '0')
            return {};
    }
    // A negative zero is written as "0", so "-0" never stands for an angle; "-0.5" is unaffected.
    if (number == "-0")
        return {};
    return number;
}

std::string ResultChecker::CheckCalculate(std::string_view deflection, std::string_view distance,
                                          const calc::ResultLines& result,
                                          std::string_view errorCode) {
    // A pending error is reported again on every Calculate until Clear. An empty entry replaces
    // it, with ER2 winning when both entries are empty. Only a zero-length text counts as empty,
    // not one made of blanks.
    std::string expectedCode = pendingCode_;
    if (deflection.empty())
        expectedCode = "ER1";
    if (distance.empty())
        expectedCode = "ER2";

    std::string fault;
    // The checks run in order: a first line left unchanged, an expected error, a new error, a
    // failure message, and last an angle.
    if (!result.lines[0]) {
        fault = "first line left unchanged";
    } else if (!expectedCode.empty()) {
        // Empty entries and a pending error win over everything else.
        if (errorCode != expectedCode)
            fault = "expected error code " + expectedCode;
        else
            fault = CheckErrorReport(result, errorCode);
    } else if (!errorCode.empty()) {
        // A new error from the unit steps: the deflection unit is looked at first.
        if (errorCode == "ER3" && IsUnit(deflectionUnit_))
            fault = "ER3 with a deflection unit chosen";
        else if (errorCode == "ER4" && (!IsUnit(deflectionUnit_) || IsUnit(distanceUnit_)))
            fault = "ER4 without a deflection unit or with a distance unit chosen";
        else if (errorCode != "ER3" && errorCode != "ER4")
            fault = "error code that only empty entries may give";
        else
            fault = CheckErrorReport(result, errorCode);
    } else if (IsFailureMessage(*result.lines[0])) {
        // The two lines must be written as empty texts, not left unchanged. A division by zero is
        // only reachable after both unit steps have passed.
        if (!Is(result.lines[1], "") || !Is(result.lines[2], ""))
            fault = "a failed calculation did not empty the second and third lines";
        else if (*result.lines[0] == "Division by zero" &&
                 (!IsUnit(deflectionUnit_) || !IsUnit(distanceUnit_)))
            fault = "a division without both units chosen";
    } else if (!IsUnit(deflectionUnit_) || !IsUnit(distanceUnit_)) {
        fault = "an angle without both units chosen";
    } else if (result.lines[2]) {
        // An angle leaves the third line unchanged. With CheckShownLines, this means an angle can
        // only follow a result or Clear that left that line empty.
        fault = "an angle changed the third line";
    } else {
        fault = CheckAngle(result);
    }

    // The returned code becomes the pending one that the next call expects, whether or not this
    // call passed.
    pendingCode_ = std::string(errorCode);
    for (std::size_t line = 0; line < shownLines_.size(); ++line) {
        if (result.lines[line])
            shownLines_[line] = *result.lines[line];
    }
    // The window rules run only when the call's own rules passed, so the fault names the first
    // broken rule.
    if (fault.empty())
        fault = CheckShownLines();
    if (fault.empty())
        return {};
    return fault + Describe(result, errorCode);
}

// What a window that writes every result into its lines shows now: whatever
// came before, a message and a verdict never stand together.
std::string ResultChecker::CheckShownLines() const {
    const std::string_view first = shownLines_[0];
    // A verdict may stand only beside an angle, and an angle only above an empty third line.
    if (IsVerdict(shownLines_[1]) && AngleText(first).empty())
        return "a verdict stands beside \"" + std::string(first) + "\"";
    if (!AngleText(first).empty() && !shownLines_[2].empty())
        return "an angle stands beside \"" + shownLines_[2] + "\"";
    if (IsFailureMessage(first) && !(shownLines_[1].empty() && shownLines_[2].empty()))
        return "\"" + std::string(first) + "\" stands beside earlier lines";
    // A result that ends the error must have written over this line, so the prompt may stay only
    // while an error is pending.
    if (shownLines_[2] == ClickClear && pendingCode_.empty())
        return "\"CLICK CLEAR TO CONTINUE\" shown without an error pending";
    return {};
}

} // namespace fuzz
