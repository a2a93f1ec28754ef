/*
 * Checks BacklashCalculation from outside: each case picks the two units, passes both entries as
 * text to Calculate, then compares the three returned lines and, where it matters, ErrorCode.
 * Table-driven suites cover worked angles, the sign of the play, error precedence, and entries
 * read under several number symbol sets. Most cases build a fresh calculation, while the sequence
 * tests reuse one object to see what state carries between calls: a pending unit error, the chosen
 * units, and the lines a failure empties. One fixture also swaps the C library locale and restores
 * it afterwards.
 */
#include "calc/backlash.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <ostream>
#include <string>

namespace calc {
// Lets failing expectations show the lines as text.
void PrintTo(const ResultLines& result, std::ostream* out) {
    // An unset line prints as (no change) and an emptied one as "", so a failure message shows
    // whether a line was left alone or cleared.
    for (const auto& line : result.lines)
        *out << (line ? "\"" + *line + "\"" : std::string("(no change)")) << " ";
}
} // namespace calc

using calc::BacklashCalculation;
using calc::ResultLines;

namespace {

using calc::UnitCode;
constexpr UnitCode In = UnitCode::Inches;
constexpr UnitCode Cm = UnitCode::Centimetres;
constexpr UnitCode Mm = UnitCode::Millimetres;
// An empty optional, which makes ErrorCase skip the matching Set call so that unit stays unchosen.
constexpr std::optional<UnitCode> NotChosen;

// Compared whole against the calculation's lines, so any change to its wording must be made here
// as well.
constexpr const char* Good = "The Drive is Good";
constexpr const char* Replace = "The Drive Needs Replaced";
constexpr const char* ClickClear = "CLICK CLEAR TO CONTINUE";

// Unset trailing lines mean the calculation must not touch them; Lines("0.34 arc min", Good)
// therefore expects the third line left unchanged.
ResultLines Lines(std::optional<std::string> first, std::optional<std::string> second = {},
                  std::optional<std::string> third = {}) {
    return ResultLines{{std::move(first), std::move(second), std::move(third)}};
}

// One worked example: the two entries as typed, with their units, and the expected first line and
// verdict.
struct Measurement {
    const char* deflection;
    UnitCode deflectionUnit;
    const char* distance;
    UnitCode distanceUnit;
    const char* firstLine;
    const char* verdict;
};

// Prints only the inputs, so a failing row is named by what was entered.
void PrintTo(const Measurement& m, std::ostream* out) {
    *out << m.deflection << " (unit " << m.deflectionUnit << ") over " << m.distance << " (unit "
         << m.distanceUnit << ")";
}

class WorkedExample : public testing::TestWithParam<Measurement> {};

// The C locale's symbols and the English ones read the same.
const calc::NumberSymbols CSymbols;
// English groups with a comma, yet the DigitGrouping error case refuses "1,000" under these
// symbols too, so a comma group is not read here.
const calc::NumberSymbols EnglishSymbols{".", ",", "-"};

TEST_P(WorkedExample, GivesTheAngleAndVerdictAndLeavesTheThirdLine) {
    const Measurement& m = GetParam();
    // Every row must give the same lines under both symbol sets, and a fresh calculation each time
    // keeps earlier results out.
    for (const calc::NumberSymbols& symbols : {CSymbols, EnglishSymbols}) {
        SCOPED_TRACE("grouping \"" + symbols.groupSeparator + "\"");
        BacklashCalculation calculation(symbols);
        calculation.SetDeflectionUnit(m.deflectionUnit);
        calculation.SetDistanceUnit(m.distanceUnit);
        const ResultLines result = calculation.Calculate(m.deflection, m.distance);
        EXPECT_EQ(result, Lines(m.firstLine, m.verdict));
        // A successful calculation leaves no error code.
        EXPECT_EQ(calculation.ErrorCode(), "");
    }
}

// Example: 0.01 mm over 100 mm is 1e-4, times 180/3.14159 and 60 gives 0.343775, which shows as
// 0.34. Mixed units convert first: 0.002 in over 10 cm is 0.00508 cm over 10 cm, or 1.7464, shown
// as 1.75.
INSTANTIATE_TEST_SUITE_P(
    Examples, WorkedExample,
    testing::Values(Measurement{"0.01", Mm, "100", Mm, "0.34 arc min", Good},
                    Measurement{"0.001", Mm, "100", Mm, "0.03 arc min", Good},
                    Measurement{"0.05803", Mm, "100", Mm, "1.99 arc min", Good},
                    // 1.99596 rounds to 2: the verdict looks at the rounded value.
                    Measurement{"0.05806", Mm, "100", Mm, "2 arc min", Replace},
                    Measurement{"0.1", Mm, "100", Mm, "3.44 arc min", Replace},
                    Measurement{"0.0001", In, "1", In, "0.34 arc min", Good},
                    Measurement{"0.002", In, "10", Cm, "1.75 arc min", Good},
                    Measurement{"0.01", Cm, "10", Cm, "3.44 arc min", Replace},
                    Measurement{"-0.05", Mm, "100", Mm, "-1.72 arc min", Good},
                    Measurement{"1", Mm, "1", Mm, "3437.75 arc min", Replace},
                    Measurement{"0", Mm, "100", Mm, "0 arc min", Good},
                    // The degree factor is 180/3.14159, not 180/pi: with pi this
                    // would read 34377.47.
                    Measurement{"10", Mm, "1", Mm, "34377.5 arc min", Replace},
                    // A negative angle that rounds to zero shows no sign.
                    Measurement{"-0.00001", Mm, "100", Mm, "0 arc min", Good},
                    // Large angles stay in plain decimal, rounded to 15 digits.
                    Measurement{"1e12", Mm, "1", Mm, "3437749674527870 arc min", Replace},
                    Measurement{"1e10", Mm, "1", Mm, "34377496745278.7 arc min", Replace},
                    // Accepted number forms.
                    Measurement{" +.5 ", Mm, "5.", Cm, "34.38 arc min", Replace},
                    Measurement{"1e-3", Mm, "1E2", Mm, "0.03 arc min", Good},
                    Measurement{"\t0.01", Mm, "100\t", Mm, "0.34 arc min", Good},
                    // Below the smallest double reads as zero.
                    Measurement{"1e-400", Mm, "100", Mm, "0 arc min", Good}));

// The verdict judges the size of the play: a dial indicator zeroed at the
// other end reads the same play with a minus sign, and the first line keeps
// that sign. Each row has its mirror, around the threshold and at zero.
class VerdictOnTheSizeOfTheAngle : public testing::TestWithParam<Measurement> {};

TEST_P(VerdictOnTheSizeOfTheAngle, WhateverTheSign) {
    const Measurement& m = GetParam();
    // The default constructor is used here, so these rows run under default symbols only.
    BacklashCalculation calculation;
    calculation.SetDeflectionUnit(m.deflectionUnit);
    calculation.SetDistanceUnit(m.distanceUnit);
    EXPECT_EQ(calculation.Calculate(m.deflection, m.distance), Lines(m.firstLine, m.verdict));
}

// The verdict uses the absolute value: 1.99 and -1.99 are Good, while 2 and -2 are Replace. Two
// negative entries give a positive angle.
INSTANTIATE_TEST_SUITE_P(
    Signs, VerdictOnTheSizeOfTheAngle,
    testing::Values(Measurement{"0.05803", Mm, "100", Mm, "1.99 arc min", Good},
                    Measurement{"-0.05803", Mm, "100", Mm, "-1.99 arc min", Good},
                    // 1.99527 and 1.99596 both round to 2.
                    Measurement{"0.05804", Mm, "100", Mm, "2 arc min", Replace},
                    Measurement{"-0.05804", Mm, "100", Mm, "-2 arc min", Replace},
                    Measurement{"0.05806", Mm, "100", Mm, "2 arc min", Replace},
                    Measurement{"-0.05806", Mm, "100", Mm, "-2 arc min", Replace},
                    Measurement{"0.1", Mm, "100", Mm, "3.44 arc min", Replace},
                    Measurement{"-0.1", Mm, "100", Mm, "-3.44 arc min", Replace},
                    Measurement{"0.05", Mm, "100", Mm, "1.72 arc min", Good},
                    Measurement{"-0.05", Mm, "100", Mm, "-1.72 arc min", Good},
                    Measurement{"0.5", Mm, "1", Mm, "1718.87 arc min", Replace},
                    Measurement{"-0.5", Mm, "1", Mm, "-1718.87 arc min", Replace},
                    // The sign may come from either entry.
                    Measurement{"0.05806", Mm, "-100", Mm, "-2 arc min", Replace},
                    Measurement{"-0.05806", Mm, "-100", Mm, "2 arc min", Replace},
                    Measurement{"0.05803", Mm, "-100", Mm, "-1.99 arc min", Good},
                    Measurement{"0", Mm, "100", Mm, "0 arc min", Good},
                    Measurement{"-0", Mm, "100", Mm, "0 arc min", Good},
                    Measurement{"0", Mm, "-100", Mm, "0 arc min", Good},
                    Measurement{"-0.00001", Mm, "100", Mm, "0 arc min", Good}));

// Units are optional so a case can leave either one unchosen. An empty errorCode marks failures
// that report a message but set no code.
struct ErrorCase {
    const char* name;
    const char* deflection;
    const char* distance;
    std::optional<UnitCode> deflectionUnit;
    std::optional<UnitCode> distanceUnit;
    ResultLines expected;
    const char* errorCode;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class CalculationError : public testing::TestWithParam<ErrorCase> {};

TEST_P(CalculationError, ReportsTheFirstFaultInOrder) {
    const ErrorCase& c = GetParam();
    for (const calc::NumberSymbols& symbols : {CSymbols, EnglishSymbols}) {
        SCOPED_TRACE("grouping \"" + symbols.groupSeparator + "\"");
        BacklashCalculation calculation(symbols);
        // Only the units the case gives are set, so the calculation still holds an unchosen unit
        // for the rest.
        if (c.deflectionUnit)
            calculation.SetDeflectionUnit(*c.deflectionUnit);
        if (c.distanceUnit)
            calculation.SetDistanceUnit(*c.distanceUnit);
        const ResultLines result = calculation.Calculate(c.deflection, c.distance);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(calculation.ErrorCode(), c.errorCode);
    }
}

// Each message is paired with its code in the table below, ER1 to ER4 in this order, and each ends
// with the clear prompt.
const ResultLines Er1 = Lines("ERROR 17", "NO DEFECTION VALUE GIVEN", ClickClear);
const ResultLines Er2 = Lines("ERROR 18", "NO DISTANCE VALUE GIVEN", ClickClear);
const ResultLines Er3 = Lines("ERROR 19", "NO DEFECTION MEASURMENT TYPE", ClickClear);
const ResultLines Er4 = Lines("ERROR 20", "NO DISTANCE MEASURMENT TYPE", ClickClear);
// A failed calculation empties the lines below its message.
const ResultLines Mismatch = Lines("Type mismatch", "", "");
const ResultLines Overflow = Lines("Overflow", "", "");
const ResultLines DivisionByZero = Lines("Division by zero", "", "");

// The rows fix the order of checks. Empty entries come first, and when both are empty the distance
// is reported. Then come number reading, then the deflection unit before the distance unit, and
// last zero distance and overflow. Unit codes outside the known set, such as 7, -1 or 0, count as
// unchosen.
INSTANTIATE_TEST_SUITE_P(
    Errors, CalculationError,
    testing::Values(
        ErrorCase{"BothEmptyReportsDistance", "", "", Mm, Mm, Er2, "ER2"},
        ErrorCase{"DeflectionEmpty", "", "100", Mm, Mm, Er1, "ER1"},
        ErrorCase{"DistanceEmpty", "0.01", "", Mm, Mm, Er2, "ER2"},
        ErrorCase{"NoUnitsReportsDeflectionUnitOnly", "0.01", "100", NotChosen, NotChosen, Er3,
                  "ER3"},
        ErrorCase{"NoDistanceUnit", "0.01", "100", Mm, NotChosen, Er4, "ER4"},
        ErrorCase{"ConversionComesBeforeUnits", "abc", "100", NotChosen, NotChosen, Mismatch, ""},
        ErrorCase{"EmptyCheckComesBeforeConversion", "", "abc", Mm, Mm, Er1, "ER1"},
        ErrorCase{"DistanceNotANumber", "0.01", "x", Mm, Mm, Mismatch, ""},
        ErrorCase{"BlanksOnlyAreNotEmpty", "   ", "100", Mm, Mm, Mismatch, ""},
        ErrorCase{"DecimalComma", "0,01", "100", Mm, Mm, Mismatch, ""},
        ErrorCase{"DigitGrouping", "0.01", "1,000", Mm, Mm, Mismatch, ""},
        ErrorCase{"Hexadecimal", "0x10", "100", Mm, Mm, Mismatch, ""},
        ErrorCase{"Infinity", "inf", "100", Mm, Mm, Mismatch, ""},
        ErrorCase{"NotANumber", "0.01", "nan", Mm, Mm, Mismatch, ""},
        ErrorCase{"TwoSigns", "+-1", "100", Mm, Mm, Mismatch, ""},
        ErrorCase{"SignThenBlank", "- 1", "100", Mm, Mm, Mismatch, ""},
        ErrorCase{"UnitSuffix", "0.01mm", "100", Mm, Mm, Mismatch, ""},
        ErrorCase{"NonAscii", "0.01", "１００", Mm, Mm, Mismatch, ""},
        ErrorCase{"ZeroDistance", "0.01", "0", Mm, Mm, DivisionByZero, ""},
        ErrorCase{"ZeroOverZero", "0", "-0", Mm, Mm, DivisionByZero, ""},
        // Too small for a double reads as zero, in either entry.
        ErrorCase{"DistanceBelowDouble", "1", "1e-400", Mm, Mm, DivisionByZero, ""},
        ErrorCase{"TextBeyondDouble", "1e400", "100", Mm, Mm, Overflow, ""},
        ErrorCase{"HugeExponent", "9e99999999999", "1", Mm, Mm, Overflow, ""},
        ErrorCase{"LargestLongExponent", "1e9223372036854775807", "3", Mm, Mm, Overflow, ""},
        ErrorCase{"SmallestLongExponent", "1e-9223372036854775808", "3", Mm, Mm,
                  Lines("0 arc min", Good), ""},
        ErrorCase{"TinyExponentIsZero", "9e-99999999999", "1", Mm, Mm, Lines("0 arc min", Good),
                  ""},
        ErrorCase{"UnitStepBeyondDouble", "1e308", "100", In, Mm, Overflow, ""},
        ErrorCase{"FormulaBeyondDouble", "1e300", "1e-300", Mm, Mm, Overflow, ""},
        ErrorCase{"RoundingBeyondDouble", "1e306", "1", Mm, Mm, Overflow, ""},
        // Codes from outside the program count as no unit.
        ErrorCase{"UnitCodeOutOfRange", "1", "1", static_cast<UnitCode>(7), Mm, Er3, "ER3"},
        ErrorCase{"NegativeUnitCode", "1", "1", static_cast<UnitCode>(-1), Mm, Er3, "ER3"},
        ErrorCase{"UnitCodeZero", "1", "1", Mm, static_cast<UnitCode>(0), Er4, "ER4"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(PendingError, StaysUntilClearAndIsReplacedByAnEmptyEntry) {
    BacklashCalculation calculation;
    // No unit is chosen yet, so this reports ER3.
    EXPECT_EQ(calculation.Calculate("0.01", "100"), Er3);

    // Choosing the unit is not enough: the error is pending until Clear.
    calculation.SetDeflectionUnit(Mm);
    calculation.SetDistanceUnit(Mm);
    // The ER3 result repeats even though both units are now valid.
    EXPECT_EQ(calculation.Calculate("0.01", "100"), Er3);

    // An entry that is now empty replaces the pending code.
    EXPECT_EQ(calculation.Calculate("", "100"), Er1);
    EXPECT_EQ(calculation.ErrorCode(), "ER1");

    // Clear drops the pending code, and the next calculation with the same entries succeeds.
    calculation.Clear();
    EXPECT_EQ(calculation.ErrorCode(), "");
    EXPECT_EQ(calculation.Calculate("0.01", "100"), Lines("0.34 arc min", Good));
}

TEST(Conversion, ManyDigitsBeyondDoubleOverflowAndManyLeadingZerosReadAsZero) {
    BacklashCalculation calculation;
    calculation.SetDeflectionUnit(Mm);
    calculation.SetDistanceUnit(Mm);
    // A 1 followed by 400 zeros is 1e400, beyond double, so it overflows; the next entry is 1e-401
    // and reads as zero.
    EXPECT_EQ(calculation.Calculate("1" + std::string(400, '0'), "1"), Overflow);
    EXPECT_EQ(calculation.Calculate("0." + std::string(400, '0') + "1", "1"),
              Lines("0 arc min", Good));
    // Text past an embedded NUL still counts: "1\0" is not the number 1.
    EXPECT_EQ(calculation.Calculate(std::string_view("1\0", 2), "1"), Mismatch);
}

// After a verdict, a calculation that fails must not leave that verdict
// standing beside its message, nor ask for a Clear.
TEST(FailedCalculation, EmptiesTheVerdictAndLeavesNothingPending) {
    // One failing pair of entries and the lines it must produce.
    struct Failure {
        const char* deflection;
        const char* distance;
        ResultLines expected;
    };
    BacklashCalculation calculation;
    calculation.SetDeflectionUnit(Mm);
    calculation.SetDistanceUnit(Mm);
    // Each failure follows a fresh success, so a verdict is always standing when it fails.
    for (const Failure& failure :
         {Failure{"0,01", "100", Mismatch}, Failure{"0.01", "abc", Mismatch},
          Failure{"0.01", "0", DivisionByZero}, Failure{"0.01", "1e999", Overflow},
          Failure{"1e300", "1e-300", Overflow}}) {
        SCOPED_TRACE(std::string(failure.deflection) + " over " + failure.distance);
        // ASSERT stops the whole test if the priming success itself fails, since later checks
        // would mean nothing.
        ASSERT_EQ(calculation.Calculate("0.01", "100"), Lines("0.34 arc min", Good));
        EXPECT_EQ(calculation.Calculate(failure.deflection, failure.distance), failure.expected);
        // A failed calculation sets no code, so nothing waits for Clear.
        EXPECT_EQ(calculation.ErrorCode(), "");
    }
    // After the last failure a new calculation works without a Clear.
    EXPECT_EQ(calculation.Calculate("0.1", "100"), Lines("3.44 arc min", Replace));
}

TEST(Units, ClearKeepsTheChosenUnitsAndALaterChoiceReplacesAnEarlierOne) {
    BacklashCalculation calculation;
    calculation.SetDeflectionUnit(Mm);
    calculation.SetDistanceUnit(Mm);
    // Clear leaves the units chosen above in place.
    calculation.Clear();
    EXPECT_EQ(calculation.Calculate("0.01", "100"), Lines("0.34 arc min", Good));

    calculation.SetDeflectionUnit(Cm);
    // 0.01 cm is 0.1 mm, over 100 mm that gives 3.44.
    EXPECT_EQ(calculation.Calculate("0.01", "100"), Lines("3.44 arc min", Replace));
    calculation.SetDistanceUnit(In);
    // 1 in is 2.54 cm, so 0.00254 cm over it is 0.001, again 3.44.
    EXPECT_EQ(calculation.Calculate("0.00254", "1"), Lines("3.44 arc min", Replace));
}

// Qt sets the C library's locale from the environment; the calculation reads
// by the symbols it is handed and writes with a point whatever that locale.
class DecimalCommaLocale : public testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because the text setlocale returns can be overwritten by the next
        // setlocale call.
        previous_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
            // A name is kept only if it installs and its decimal point is a comma, so C.UTF-8
            // counts only where it writes a comma.
            if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',')
                return;
        }
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    // Restores the saved locale, so later tests run under what was there before.
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

// The default calculation ignores the comma locale: it reads with a point, refuses a comma and
// writes the angle with a point.
TEST_F(DecimalCommaLocale, ReadsAndWritesWithAPoint) {
    BacklashCalculation calculation;
    calculation.SetDeflectionUnit(Mm);
    calculation.SetDistanceUnit(Mm);
    EXPECT_EQ(calculation.Calculate("0.01", "100"), Lines("0.34 arc min", Good));
    EXPECT_EQ(calculation.Calculate("0,01", "100"), Mismatch);
    EXPECT_EQ(calculation.Calculate("-0.05", "100"), Lines("-1.72 arc min", Good));
}

// A German technician's entries, and one who groups with a no-break space:
// each reads as the locale writes it or is refused, and the angle keeps its
// point.
struct LocaleEntry {
    const char* name;
    calc::NumberSymbols symbols;
    const char* deflection;
    const char* distance;
    ResultLines expected;
};

void PrintTo(const LocaleEntry& c, std::ostream* out) {
    *out << c.name;
}

class EntriesUnderLocale : public testing::TestWithParam<LocaleEntry> {};

TEST_P(EntriesUnderLocale, ReadAsTheLocaleWritesThemOrMismatch) {
    const LocaleEntry& c = GetParam();
    BacklashCalculation calculation(c.symbols);
    calculation.SetDeflectionUnit(Mm);
    calculation.SetDistanceUnit(Mm);
    EXPECT_EQ(calculation.Calculate(c.deflection, c.distance), c.expected);
}

// German uses a comma for decimals and a point for groups. French groups with a narrow no-break
// space.
const calc::NumberSymbols German{",", ".", "-"};
const calc::NumberSymbols French{",", "\u202F", "-"};

// A pasted cell may carry line breaks, and no-break spaces at either end count as blanks. French
// also reads a plain no-break space as its group. English and C refuse a no-break space inside a
// number, and German refuses point grouping.
INSTANTIATE_TEST_SUITE_P(
    Locales, EntriesUnderLocale,
    testing::Values(
        LocaleEntry{"GermanDecimalComma", German, "0,01", "100", Lines("0.34 arc min", Good)},
        // 1.000 is a thousand to a German reader and 1 to the program of
        // old: neither is guessed.
        LocaleEntry{"GermanPointGrouping", German, "0,01", "1.000", Mismatch},
        LocaleEntry{"GermanThousand", German, "0,01", "1000", Lines("0.03 arc min", Good)},
        LocaleEntry{"GermanDecimalPoint", German, "0.01", "100", Mismatch},
        LocaleEntry{"GermanNegative", German, "-0,05", "100", Lines("-1.72 arc min", Good)},
        LocaleEntry{"FrenchGrouping", French, "0,01", "1\u202F000", Lines("0.03 arc min", Good)},
        LocaleEntry{"FrenchPastedCell", French, "0,1\r\n", "1\u00A0000\n",
                    Lines("0.34 arc min", Good)},
        LocaleEntry{"EnglishPastedCell", EnglishSymbols, "0.01\n", "\u00A0100\u00A0",
                    Lines("0.34 arc min", Good)},
        LocaleEntry{"EnglishNoBreakGrouping", EnglishSymbols, "0.01", "1\u00A0000", Mismatch},
        LocaleEntry{"CNoBreakGrouping", CSymbols, "0.01", "1\u202F000", Mismatch}),
    [](const testing::TestParamInfo<LocaleEntry>& info) { return std::string(info.param.name); });

} // namespace
