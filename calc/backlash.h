#pragma once

#include "calc/number_text.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace calc {

// What a calculation tells the calculator window to show on its three result
// lines, first to third from the top. std::nullopt leaves a line as it is.
struct ResultLines {
    std::array<std::optional<std::string>, 3> lines;

    friend bool operator==(const ResultLines&, const ResultLines&) = default;
};

// Unit codes as the unit option buttons report them. Any other value of the
// type (a code from outside the program) counts as no unit chosen.
enum UnitCode : int { Inches = 1, Centimetres = 2, Millimetres = 3 };

// The backlash calculation. One instance lives for the whole run of the
// program: the unit choices and a pending error outlast every calculation and
// every window.
class BacklashCalculation {
public:
    // Reads the entries as the user's locale writes numbers; by default as
    // the C locale does.
    explicit BacklashCalculation(NumberSymbols symbols = {})
        : symbols_(std::move(symbols)) {}

    void SetDeflectionUnit(UnitCode unit) { deflectionUnit_ = unit; }
    void SetDistanceUnit(UnitCode unit) { distanceUnit_ = unit; }

    // Takes both entry texts exactly as typed (UTF-8, untrimmed). The
    // verdict judges the size of the angle rounded to hundredths: under 2 arc
    // min the drive is good, from 2 up, either way round, it needs replacing.
    //
    // An entry is a number when, after blanks, tabs, line breaks, no-break
    // and thin spaces around it, it is an optional '+', '-' or the locale's
    // minus sign and a decimal: digits with at most one decimal separator
    // (the locale's), at least one digit, then optionally 'e' or 'E', an
    // optional sign and digits. The whole part may be grouped as the locale
    // groups digits, in threes, unless the locale groups with a point or a
    // comma: such a text reads as one number to one reader and as another to
    // the next, so it is a "Type mismatch". Hexadecimal, "inf", "nan", the
    // other one of point and comma, and a blank inside are a "Type mismatch"
    // too. Under the C and English locales "0.01" and "1e-3" are numbers,
    // "0,01" and "1,000" are not; under German "0,01" is a number, "0.01"
    // and "1.000" are not; under French "1 000,5" (with a no-break space)
    // is a number.
    //
    // Numbers out of range, one rule throughout: a number that is too large
    // for a double (beyond about 1.8e308, whether as typed, in millimetres or
    // as the angle in hundredths of an arc minute) is an "Overflow"; one too
    // small for a double (below about 4.9e-324 as typed, or a quotient that
    // small) is 0. A distance of 0 is a "Division by zero".
    //
    // A failed calculation ("Type mismatch", "Overflow", "Division by zero")
    // shows its message on the first line and empties the other two, so no
    // earlier verdict stays beside it; it leaves no error pending.
    ResultLines Calculate(std::string_view deflection, std::string_view distance);

    // Forgets a pending error; the unit choices stay.
    void Clear() { errorCode_.clear(); }

    // The pending error code ("ER1" to "ER4"), empty when none is pending.
    [[nodiscard]] std::string_view ErrorCode() const { return errorCode_; }

private:
    ResultLines ErrorReport() const;

    NumberSymbols symbols_;
    std::optional<UnitCode> deflectionUnit_; // empty until the user chooses one
    std::optional<UnitCode> distanceUnit_;
    std::string errorCode_;
};

} // namespace calc
