#include "calc/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace calc {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// from_chars reports both overflow and underflow as out of range; which one it
// was follows from the decimal exponent of the first significant digit.
bool MagnitudeAboveOne(std::string_view unsigned_text) {
    long leadingPosition = 0; // power of ten of the first significant digit, plus one
    bool seenSignificant = false;
    bool afterPoint = false;
    long integerDigits = 0;
    long leadingFractionZeros = 0;
    std::size_t i = 0;
    for (; i < unsigned_text.size(); ++i) {
        const char c = unsigned_text[i];
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (!IsDigit(c))
            break;
        if (!seenSignificant && c == '0') {
            if (afterPoint)
                ++leadingFractionZeros;
            continue;
        }
        seenSignificant = true;
        if (!afterPoint)
            ++integerDigits;
    }
    if (!seenSignificant)
        return false;
    leadingPosition = integerDigits > 0 ? integerDigits : -leadingFractionZeros;
    long exponent = 0;
    if (i < unsigned_text.size() && (unsigned_text[i] == 'e' || unsigned_text[i] == 'E')) {
        std::string_view exponentText = unsigned_text.substr(i + 1);
        if (!exponentText.empty() && exponentText.front() == '+')
            exponentText.remove_prefix(1);
        const bool negative = !exponentText.empty() && exponentText.front() == '-';
        if (negative)
            exponentText.remove_prefix(1);
        // Past any length a text can have, an exponent only matters by its
        // sign; capping it keeps the sum below from overflowing.
        constexpr long ExponentCap = std::numeric_limits<long>::max() / 4;
        long magnitude = 0;
        const auto [end, error] = std::from_chars(
            exponentText.data(), exponentText.data() + exponentText.size(), magnitude);
        if (error == std::errc::result_out_of_range || magnitude > ExponentCap)
            magnitude = ExponentCap;
        static_cast<void>(end);
        exponent = negative ? -magnitude : magnitude;
    }
    return leadingPosition + exponent > 0;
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
    const char* const first = number.data();
    const char* const last = first + number.size();
    const auto [end, error] = std::from_chars(first, last, magnitude, std::chars_format::general);
    if (end != last)
        return {};
    if (error == std::errc::result_out_of_range) {
        if (MagnitudeAboveOne(number))
            return {ParseStatus::TooLarge, 0.0};
        magnitude = 0.0;
    } else if (error != std::errc{}) {
        return {};
    }
    return {ParseStatus::Ok, negative ? -magnitude : magnitude};
}

std::string FormatNumber(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return "0";

    // Scientific form with 15 significant digits: d.dddddddddddddde±x.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 14);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePosition = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, ePosition)) {
        if (c != '.')
            digits += c;
    }
    const int exponent = std::atoi(std::string(scientific.substr(ePosition + 1)).c_str());

    // Place the decimal point exponent + 1 digits from the left.
    std::string plain;
    const int pointPosition = exponent + 1;
    if (pointPosition <= 0) {
        plain = "0." + std::string(static_cast<std::size_t>(-pointPosition), '0') + digits;
    } else if (static_cast<std::size_t>(pointPosition) >= digits.size()) {
        plain = digits + std::string(static_cast<std::size_t>(pointPosition) - digits.size(), '0');
    } else {
        plain = digits.substr(0, static_cast<std::size_t>(pointPosition)) + "." +
                digits.substr(static_cast<std::size_t>(pointPosition));
    }

    if (plain.find('.') != std::string::npos) {
        while (plain.back() == '0')
            plain.pop_back();
        if (plain.back() == '.')
            plain.pop_back();
    }
    return value < 0 ? "-" + plain : plain;
}

double RoundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

} // namespace calc
