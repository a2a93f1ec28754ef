#pragma once

#include <string>
#include <string_view>

// The number forms of the calculation: reading an entry, rounding the angle
// to hundredths and writing it. None of them looks at the process locale: a
// technician's decimal-comma desktop must give the same lines.
namespace calc {

enum class ParseStatus { Ok, NotANumber, TooLarge };

struct ParsedNumber {
    ParseStatus status = ParseStatus::NotANumber;
    double value = 0.0;
};

// Reads one entry by the number syntax and range rule documented at
// BacklashCalculation::Calculate: a number too small for a double reads as
// zero, one too large is TooLarge.
ParsedNumber ParseNumber(std::string_view text);

// The nearest whole number of hundredths, a tie going to the even one
// (0.125 gives 0.12, 0.135 gives 0.14). Infinite when the hundredths are
// beyond the largest double.
double RoundToHundredths(double value);

// Plain decimal text of a finite value: 15 significant digits, trailing zeros
// after the point dropped, "." as separator, never an exponent, and "0" for a
// negative zero.
std::string FormatNumber(double value);

} // namespace calc
