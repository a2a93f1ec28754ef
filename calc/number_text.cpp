#include "calc/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace calc {
namespace {

constexpr int SignificantDigits = 15;
constexpr double HundredthsPerUnit = 100.0;

// The no-break and thin spaces in UTF-8 (U+00A0, U+2007, U+2009, U+202F):
// what a spreadsheet or a locale puts around a number or between its digit
// groups, and what looks like a plain blank on the screen.
constexpr std::array<std::string_view, 4> WideSpaces{"\u00A0", "\u2007", "\u2009", "\u202F"};

// The length of the wide space that `text` starts with, or 0.
std::size_t WideSpaceAt(std::string_view text) {
    for (const std::string_view space : WideSpaces) {
        if (text.starts_with(space))
            return space.size();
    }
    return 0;
}

std::size_t WideSpaceBefore(std::string_view text) {
    for (const std::string_view space : WideSpaces) {
        if (text.ends_with(space))
            return space.size();
    }
    return 0;
}

// Blanks, tabs and line breaks: a cell copied from a spreadsheet arrives with
// a line break after it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text) {
    for (;;) {
        if (!text.empty() && IsBlank(text.front()))
            text.remove_prefix(1);
        else if (const std::size_t space = WideSpaceAt(text))
            text.remove_prefix(space);
        else
            break;
    }
    for (;;) {
        if (!text.empty() && IsBlank(text.back()))
            text.remove_suffix(1);
        else if (const std::size_t space = WideSpaceBefore(text))
            text.remove_suffix(space);
        else
            break;
    }
    return text;
}

// The digit grouping of a locale as far as it can be read without doubt. A
// point or a comma between digits is a decimal separator to some readers and
// a group separator to others ("1.000" is 1 or 1000), so grouping with either
// is never read: the text is not a number. Any other separator (a no-break
// space, an apostrophe) cannot be taken for a decimal separator.
class Grouping {
public:
    explicit Grouping(const NumberSymbols& symbols)
        : separator_(symbols.groupSeparator)
        , readable_(!separator_.empty() && separator_ != "." && separator_ != "," &&
                    separator_ != symbols.decimalSeparator)
        , wide_(WideSpaceAt(separator_) == separator_.size() && !separator_.empty()) {}

    [[nodiscard]] bool Readable() const { return readable_; }

    // The length of the group separator that `text` starts with, or 0. A
    // locale that groups with one kind of no-break or thin space gets the
    // others as well: they look alike, and a paste may bring any of them.
    [[nodiscard]] std::size_t SeparatorAt(std::string_view text) const {
        if (!readable_)
            return 0;
        if (wide_)
            return WideSpaceAt(text);
        return text.starts_with(separator_) ? separator_.size() : 0;
    }

private:
    std::string_view separator_;
    bool readable_;
    bool wide_;
};

constexpr std::size_t GroupDigits = 3;

// The number in the form from_chars reads: the locale's grouping taken out
// and its decimal separator turned into a point. Digit groups are read only
// in the whole part, the first of one to three digits and every further one
// of exactly three. Empty when the text breaks the locale's way of writing a
// number, for instance a point under a locale whose decimal separator is a
// comma.
std::optional<std::string> PlainNumber(std::string_view number, const NumberSymbols& symbols) {
    const Grouping grouping(symbols);
    std::string plain;
    plain.reserve(number.size());

    std::size_t digitsInGroup = 0;
    bool grouped = false;
    while (!number.empty()) {
        const std::size_t digits = static_cast<std::size_t>(
            std::find_if_not(number.begin(), number.end(), IsDigit) - number.begin());
        if (digits > 0) {
            plain.append(number.substr(0, digits));
            digitsInGroup += digits;
            number.remove_prefix(digits);
        } else if (const std::size_t separator = grouping.SeparatorAt(number)) {
            const bool groupComplete = grouped ? digitsInGroup == GroupDigits
                                               : digitsInGroup >= 1 && digitsInGroup <= GroupDigits;
            if (!groupComplete)
                return std::nullopt;
            grouped = true;
            digitsInGroup = 0;
            number.remove_prefix(separator);
        } else {
            break;
        }
    }
    if (grouped && digitsInGroup != GroupDigits)
        return std::nullopt;

    const std::string_view decimal = symbols.decimalSeparator;
    if (!decimal.empty() && number.starts_with(decimal)) {
        plain += '.';
        number.remove_prefix(decimal.size());
    }
    // Only fraction digits and an exponent may follow; from_chars checks
    // their order.
    const bool rest = std::all_of(number.begin(), number.end(), [](char c) {
        return IsDigit(c) || c == 'e' || c == 'E' || c == '+' || c == '-';
    });
    if (!rest)
        return std::nullopt;
    plain.append(number);
    return plain;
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

ParsedNumber ParseNumber(std::string_view text, const NumberSymbols& symbols) {
    std::string_view number = TrimBlanks(text);
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    } else if (!symbols.minusSign.empty() && number.starts_with(symbols.minusSign)) {
        negative = true;
        number.remove_prefix(symbols.minusSign.size());
    }
    // Under a locale that writes numbers as from_chars reads them, with a
    // point and no grouping that could be read, the text is read as it is:
    // a long entry is not copied.
    std::string rewritten;
    std::string_view plain = number;
    if (symbols.decimalSeparator != "." || Grouping(symbols).Readable()) {
        std::optional<std::string> plainNumber = PlainNumber(number, symbols);
        if (!plainNumber)
            return {};
        rewritten = std::move(*plainNumber);
        plain = rewritten;
    }
    // Only digits or a point may open the number itself: this keeps out a
    // second sign, which from_chars would otherwise take.
    if (plain.empty() || !(IsDigit(plain.front()) || plain.front() == '.'))
        return {};

    double magnitude = 0.0;
    const char* const last = plain.data() + plain.size();
    const std::from_chars_result read =
        std::from_chars(plain.data(), last, magnitude, std::chars_format::general);
    if (read.ptr != last)
        return {};
    if (read.ec == std::errc::result_out_of_range) {
        if (OutOfRangeIsTooLarge(plain))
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
