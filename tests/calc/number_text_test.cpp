#include "calc/number_text.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace {

// The angle's number on the first line, from the unrounded angle: rounding by
// std::nearbyint and writing by std::to_chars must give the required text at
// every edge where they could differ from it.
struct FirstLine {
    const char* name;
    double arcMinutes;
    std::string text;
};

void PrintTo(const FirstLine& row, std::ostream* out) {
    *out << row.name;
}

class FirstLineNumber : public testing::TestWithParam<FirstLine> {};

TEST_P(FirstLineNumber, RoundsToHundredthsAndWritesPlainDecimal) {
    EXPECT_EQ(calc::FormatNumber(calc::RoundToHundredths(GetParam().arcMinutes)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FirstLineNumber,
    testing::Values(
        // The worked examples: angle before rounding, then the first line.
        FirstLine{"Example0_01mmOver100mm", 0.3437749674527867, "0.34"},
        FirstLine{"Example0_001mmOver100mm", 0.034377496745278666, "0.03"},
        FirstLine{"Example0_05803mmOver100mm", 1.9949261361285209, "1.99"},
        FirstLine{"Example0_05806mmOver100mm", 1.9959574610308795, "2"},
        FirstLine{"Example0_1mmOver100mm", 3.4377496745278666, "3.44"},
        FirstLine{"Example0_0001inOver1in", 0.34377496745278674, "0.34"},
        FirstLine{"Example0_002inOver10cm", 1.746376834660156, "1.75"},
        FirstLine{"Example0_01cmOver10cm", 3.4377496745278666, "3.44"},
        FirstLine{"ExampleMinus0_05mmOver100mm", -1.7188748372639333, "-1.72"},
        FirstLine{"Example1mmOver1mm", 3437.749674527867, "3437.75"},
        FirstLine{"Example0mmOver100mm", 0.0, "0"},
        // Ties in hundredths go to the even one: 12.5 to 12, 13.5 to 14,
        // -12.5 to -12.
        FirstLine{"Tie12_5Hundredths", 0.125, "0.12"},
        FirstLine{"Tie13_5Hundredths", 0.135, "0.14"},
        FirstLine{"TieMinus12_5Hundredths", -0.125, "-0.12"},
        FirstLine{"TieMinus13_5Hundredths", -0.135, "-0.14"},
        FirstLine{"Tie2_5Hundredths", 0.025, "0.02"}, FirstLine{"TieBelowThreshold", 1.995, "2"},
        FirstLine{"TieAboveThreshold", 2.005, "2"},
        // At and beyond 10^15 the text stays plain, to 15 significant digits.
        FirstLine{"TenToTheFifteenth", 1e15, "1000000000000000"},
        FirstLine{"RoundsUpToTenToTheFifteenth", 999999999999999.7, "1000000000000000"},
        FirstLine{"AngleOf1e12mmOver1mm", 3437749674527866.5, "3437749674527870"},
        FirstLine{"NegativeBeyondTenToTheFifteenth", -3437749674527866.5, "-3437749674527870"},
        FirstLine{"EighteenDigits", 123456789012345678.0, "123456789012346000"},
        FirstLine{"TwentyOneDigits", 1.5e20, "150000000000000000000"},
        FirstLine{"OneWithThreeHundredZeros", 1e300, "1" + std::string(300, '0')},
        FirstLine{"FifteenDigitsRoundUp", 99999999999999.99, "100000000000000"},
        FirstLine{"SixteenDigitsLoseTheLast", 12345678901234.567, "12345678901234.6"},
        // Tiny angles round to zero or to a single hundredth.
        FirstLine{"BelowHalfAHundredth", 0.004, "0"},
        FirstLine{"HalfAHundredthIsATieToZero", 0.005, "0"},
        FirstLine{"JustAboveHalfAHundredth", 0.0050000001, "0.01"},
        FirstLine{"VerySmall", 1e-300, "0"},
        FirstLine{"SmallestDouble", std::numeric_limits<double>::denorm_min(), "0"},
        // A negative angle that rounds to zero shows no sign.
        FirstLine{"NegativeZero", -0.0, "0"}, FirstLine{"NegativeBelowHalfAHundredth", -0.004, "0"},
        FirstLine{"NegativeTieToZero", -0.005, "0"}, FirstLine{"NegativeVerySmall", -1e-300, "0"},
        FirstLine{"NegativeJustAboveHalfAHundredth", -0.0050000001, "-0.01"}),
    [](const testing::TestParamInfo<FirstLine>& info) { return std::string(info.param.name); });

struct Formatted {
    double value;
    std::string text;
};

void PrintTo(const Formatted& row, std::ostream* out) {
    *out << std::setprecision(17) << row.value;
}

class FormatNumberTest : public testing::TestWithParam<Formatted> {};

TEST_P(FormatNumberTest, WritesPlainDecimalWithFifteenSignificantDigits) {
    EXPECT_EQ(calc::FormatNumber(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatNumberTest,
    testing::Values(Formatted{0.34, "0.34"}, Formatted{0.03, "0.03"}, Formatted{2.0, "2"},
                    Formatted{3437.75, "3437.75"}, Formatted{-1.72, "-1.72"}, Formatted{0.0, "0"},
                    Formatted{-0.0, "0"}, Formatted{0.1, "0.1"}, Formatted{100.0, "100"},
                    Formatted{1e15, "1000000000000000"}, Formatted{1.5e20, "150000000000000000000"},
                    Formatted{123456789012345.67, "123456789012346"},
                    Formatted{12345678901234.57, "12345678901234.6"}, Formatted{0.01, "0.01"},
                    Formatted{9.995, "9.995"},
                    Formatted{std::numeric_limits<double>::max(),
                              "179769313486232" + std::string(294, '0')},
                    // Below 10^-4 the text stays plain too.
                    Formatted{0.0001, "0.0001"}, Formatted{1e-7, "0.0000001"},
                    Formatted{-1.5e-5, "-0.000015"},
                    Formatted{1.234567890123456e-10, "0.000000000123456789012346"},
                    Formatted{std::numeric_limits<double>::denorm_min(),
                              "0." + std::string(323, '0') + "494065645841247"}));

struct Rounded {
    double value;
    double rounded;
};

void PrintTo(const Rounded& row, std::ostream* out) {
    *out << std::setprecision(17) << row.value;
}

class RoundToHundredthsTest : public testing::TestWithParam<Rounded> {};

TEST_P(RoundToHundredthsTest, GoesToTheNearestAndTiesToEven) {
    EXPECT_EQ(calc::RoundToHundredths(GetParam().value), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundToHundredthsTest,
                         testing::Values(Rounded{0.125, 0.12}, Rounded{0.135, 0.14},
                                         Rounded{-0.125, -0.12}, Rounded{-0.135, -0.14},
                                         Rounded{0.005, 0}, Rounded{0.015, 0.02},
                                         Rounded{0.3437749674527867, 0.34}, Rounded{1.9959, 2},
                                         Rounded{-1.71887, -1.72}, Rounded{0.124999999, 0.12},
                                         // Large values keep their last hundredths.
                                         Rounded{45035996273704.97, 45035996273704.97},
                                         Rounded{1e15, 1e15},
                                         // Hundredths beyond the largest double cannot be rounded.
                                         Rounded{std::numeric_limits<double>::max(),
                                                 std::numeric_limits<double>::infinity()}));

} // namespace

namespace {

// How the locales of the table write numbers, as Qt's locale data gives them.
struct Locale {
    const char* name;
    calc::NumberSymbols symbols;
};

const Locale C{"C", {".", "", "-"}};
const Locale EnUs{"en_US", {".", ",", "-"}};
const Locale DeDe{"de_DE", {",", ".", "-"}};
// Groups with a narrow no-break space.
const Locale FrFr{"fr_FR", {",", "\u202F", "-"}};
// Groups with a no-break space and writes a minus sign of its own.
const Locale SvSe{"sv_SE", {",", "\u00A0", "\u2212"}};

struct LocaleReading {
    const Locale* locale;
    const char* text;
    std::optional<double> number; // none: not a number
};

void PrintTo(const LocaleReading& row, std::ostream* out) {
    *out << row.locale->name << " \"" << row.text << "\"";
}

class ReadingUnderLocale : public testing::TestWithParam<LocaleReading> {};

TEST_P(ReadingUnderLocale, ReadsAsTheLocaleWritesOrRefuses) {
    const LocaleReading& row = GetParam();
    const calc::ParsedNumber parsed = calc::ParseNumber(row.text, row.locale->symbols);
    if (row.number) {
        ASSERT_EQ(parsed.status, calc::ParseStatus::Ok);
        EXPECT_EQ(parsed.value, *row.number);
    } else {
        EXPECT_EQ(parsed.status, calc::ParseStatus::NotANumber) << "read as " << parsed.value;
    }
}

constexpr std::optional<double> Refused;

INSTANTIATE_TEST_SUITE_P(
    Locales, ReadingUnderLocale,
    testing::Values(
        // C and English: a point, and no grouping read.
        LocaleReading{&C, "0.01", 0.01}, LocaleReading{&C, "0,01", Refused},
        LocaleReading{&C, "1.000", 1.0}, LocaleReading{&C, "1,000", Refused},
        LocaleReading{&C, "1\u00A0000", Refused}, LocaleReading{&C, "1\u202F000", Refused},
        LocaleReading{&EnUs, "0.01", 0.01}, LocaleReading{&EnUs, "12.500", 12.5},
        LocaleReading{&EnUs, "0,01", Refused}, LocaleReading{&EnUs, "1,000", Refused},
        LocaleReading{&EnUs, "1\u00A0000", Refused}, LocaleReading{&EnUs, "\u22121", Refused},
        // A pasted cell: line breaks and no-break spaces around count as blanks.
        LocaleReading{&C, "0.01\r\n", 0.01}, LocaleReading{&C, "\n-0.05\n", -0.05},
        LocaleReading{&EnUs, "\u00A00.01\u202F", 0.01}, LocaleReading{&C, "0.\n01", Refused},
        // German: a decimal comma; grouping with a point is never read,
        // neither as 1000 nor as 1.
        LocaleReading{&DeDe, "0,01", 0.01}, LocaleReading{&DeDe, ",5", 0.5},
        LocaleReading{&DeDe, "-0,05", -0.05}, LocaleReading{&DeDe, "1,000", 1.0},
        LocaleReading{&DeDe, "1,5e2", 150.0}, LocaleReading{&DeDe, "0,01\n", 0.01},
        LocaleReading{&DeDe, "1.000", Refused}, LocaleReading{&DeDe, "12.500", Refused},
        LocaleReading{&DeDe, "1.000,5", Refused}, LocaleReading{&DeDe, "0.01", Refused},
        LocaleReading{&DeDe, "1\u00A0000", Refused}, LocaleReading{&DeDe, "1,0,0", Refused},
        // French: grouping with a narrow no-break space, read in threes in
        // the whole part; the other no-break and thin spaces look the same.
        LocaleReading{&FrFr, "0,01", 0.01}, LocaleReading{&FrFr, "1\u202F000", 1000.0},
        LocaleReading{&FrFr, "1\u00A0000", 1000.0}, LocaleReading{&FrFr, "1\u2009000,5", 1000.5},
        LocaleReading{&FrFr, "12\u202F345\u202F678", 12345678.0},
        LocaleReading{&FrFr, "\u202F1\u202F000\u202F\n", 1000.0},
        LocaleReading{&FrFr, "1\u202F000e3", 1e6}, LocaleReading{&FrFr, "0.01", Refused},
        LocaleReading{&FrFr, "1 000", Refused}, LocaleReading{&FrFr, "1\u202F00", Refused},
        LocaleReading{&FrFr, "1\u202F0000", Refused},
        LocaleReading{&FrFr, "1\u202F00\u202F000", Refused},
        LocaleReading{&FrFr, "1234\u202F567", Refused},
        LocaleReading{&FrFr, "1\u202F\u202F000", Refused},
        LocaleReading{&FrFr, "0,000\u202F5", Refused},
        LocaleReading{&FrFr, "1e1\u202F000", Refused}, LocaleReading{&FrFr, "-\u202F1", Refused},
        // Swedish: its own minus sign as well as '-'.
        LocaleReading{&SvSe, "\u22120,05", -0.05}, LocaleReading{&SvSe, "-0,05", -0.05},
        LocaleReading{&SvSe, "1\u00A0000", 1000.0}, LocaleReading{&SvSe, "1\u202F000", 1000.0},
        LocaleReading{&SvSe, "\u2212-1", Refused}, LocaleReading{&SvSe, "1.5", Refused}));

} // namespace
