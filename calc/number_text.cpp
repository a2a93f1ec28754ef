#include "calc/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace calc {
namespace {

constexpr int SignificantDigits = 15;
constexpr double HundredthsPerUnit = 100.0;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The exponent of a number text as from_chars reads and to_chars writes it
// ("5", "+5", "-12"). Past any length a text can have, an exponent only
// matters by its sign: capping it keeps the sum in OutOfRangeIsTooLarge from
// overflowing.
long ExponentValue(std::string_view exponentText) {
    constexpr long ExponentCap = std::numeric_limits<long>::max() / 4;
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    const bool negative = !exponentText.empty() && exponentText.front() == '-';
    if (negative)
        exponentText.remove_prefix(1);
    long magnitude = 0;
    const std::from_chars_result read =
        std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), magnitude);
    if (read.ec == std::errc::result_out_of_range || magnitude > ExponentCap)
        magnitude = ExponentCap;
    return negative ? -magnitude : magnitude;
}

// from_chars reports a number too large and one too small alike as out of
// range. They differ by the power of ten of the first significant digit:
// from 10^0 up the number was too large. Takes an unsigned number text that
// from_chars has read whole and that has a significant digit.
bool OutOfRangeIsTooLarge(std::string_view number) {
    const std::size_t exponentAt = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponentAt);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstSignificant = mantissa.find_first_of("123456789");
    if (firstSignificant == std::string_view::npos)
        return false;
    const long powerOfFirstDigit = firstSignificant < point
                                       ? static_cast<long>(point - firstSignificant) - 1
                                       : -static_cast<long>(firstSignificant - point);
    const long exponent =
        exponentAt == std::string_view::npos ? 0 : ExponentValue(number.substr(exponentAt + 1));
    return powerOfFirstDigit + exponent >= 0;
}

// A number that to_chars wrote with an exponent, in plain decimal instead:
// "3.43774967452787" and 15 give "3437749674527870", "1.5" and -5 give
// "0.000015". to_chars uses an exponent only below 10^-4 and from 10^15 up,
// so the point never falls among the digits.
std::string SpelledOut(std::string_view mantissa, int exponent) {
    std::string text;
    if (!mantissa.empty() && mantissa.front() == '-') {
        text = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    if (exponent < 0)
        return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    return text + digits + std::string(integerDigits - std::min(integerDigits, digits.size()), '0');
}

} // namespace

ParsedNumber ParseNumber(std::string_view text) {
    std::string_view number = TrimBlanks(text);
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // Only digits or a point may open the number itself: this keeps out a
    // second sign, "inf" and "nan", which from_chars would otherwise take.
    if (number.empty() || !(IsDigit(number.front()) || number.front() == '.'))
        return {};

    double magnitude = 0.0;
    const char* const last = number.data() + number.size();
    const std::from_chars_result read =
        std::from_chars(number.data(), last, magnitude, std::chars_format::general);
    if (read.ptr != last)
        return {};
    if (read.ec == std::errc::result_out_of_range) {
        if (OutOfRangeIsTooLarge(number))
            return {ParseStatus::TooLarge, 0.0};
        magnitude = 0.0;
    } else if (read.ec != std::errc{}) {
        return {};
    }
    return {ParseStatus::Ok, negative ? -magnitude : magnitude};
}

double RoundToHundredths(double value) {
    // nearbyint rounds in the current rounding mode; nothing in the program
    // leaves the default one, to nearest with ties to even.
    return std::nearbyint(value * HundredthsPerUnit) / HundredthsPerUnit;
}

std::string FormatNumber(double value) {
    // A negative zero is a small negative angle rounded away: no sign to show.
    if (value == 0.0)
        return "0";
    // Room for "-d.dddddddddddddde-ddd".
    std::array<char, 32> buffer{};
    const std::to_chars_result written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                      std::chars_format::general, SignificantDigits);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(written.ptr - buffer.data()));
    const std::size_t exponentAt = text.find('e');
    if (exponentAt == std::string_view::npos)
        return std::string(text);

    // A double's exponent is within a few hundred of zero.
    const auto exponent = static_cast<int>(ExponentValue(text.substr(exponentAt + 1)));
    return SpelledOut(text.substr(0, exponentAt), exponent);
}

} // namespace calc
