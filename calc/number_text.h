#pragma once

#include <string>
#include <string_view>

// The number forms of the calculation: reading an entry, rounding the angle
// to hundredths and writing it. None of them looks at the process locale:
// reading follows the NumberSymbols it is given, and the angle is always
// written with a point.
namespace calc {

// How the user's locale writes a number, each symbol as UTF-8. The default is
// the C locale's: a point and no digit grouping.
struct NumberSymbols {
    std::string decimalSeparator = ".";
    // Empty when the locale groups no digits.
    std::string groupSeparator;
    // The locale's own minus sign; '-' is always read too.
    std::string minusSign = "-";
};

enum class ParseStatus { Ok, NotANumber, TooLarge };

struct ParsedNumber {
    ParseStatus status = ParseStatus::NotANumber;
    double value = 0.0;
};

// Reads one entry by the number syntax and range rule documented at
// BacklashCalculation::Calculate: a number too small for a double reads as
// zero, one too large is TooLarge.
ParsedNumber ParseNumber(std::string_view text, const NumberSymbols& symbols = {});

// The nearest whole number of hundredths, a tie going to the even one
// (0.125 gives 0.12, 0.135 gives 0.14). Infinite when the hundredths are
// beyond the largest double.
double RoundToHundredths(double value);

// Plain decimal text of a finite value: 15 significant digits, trailing zeros
// after the point dropped, "." as separator, never an exponent, and "0" for a
// negative zero.
std::string FormatNumber(double value);

} // namespace calc
