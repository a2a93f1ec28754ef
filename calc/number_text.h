#pragma once

#include <string>
#include <string_view>

// Number <-> text conversions of the calculation. Both ignore the process
// locale: a technician's decimal-comma desktop must give the same lines.
namespace calc {

enum class ParseStatus { Ok, NotANumber, TooLarge };

struct ParsedNumber {
    ParseStatus status = ParseStatus::NotANumber;
    double value = 0.0;
};

// Reads a finite decimal number: optional blanks around it, an optional sign
// ('+' or '-'), digits with an optional '.', an optional exponent. Anything
// else (hexadecimal, inf, nan, digit grouping, a decimal comma) is not a
// number. A magnitude beyond the largest double is TooLarge; one below the
// smallest reads as zero.
ParsedNumber ParseNumber(std::string_view text);

// Plain decimal text of a value: 15 significant digits, no exponent, trailing
// zeros after the point dropped, "." as separator, "0" for a negative zero.
std::string FormatNumber(double value);

// Round to the nearest whole number, a tie going to the even neighbour.
double RoundHalfEven(double value);

} // namespace calc
