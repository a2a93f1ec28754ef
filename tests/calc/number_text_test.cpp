#include "calc/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct Formatted {
    double value;
    std::string text;
};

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
                              "179769313486232" + std::string(294, '0')}));

struct Rounded {
    double value;
    double rounded;
};

class RoundHalfEvenTest : public testing::TestWithParam<Rounded> {};

TEST_P(RoundHalfEvenTest, GoesToTheNearestAndTiesToEven) {
    EXPECT_EQ(calc::RoundHalfEven(GetParam().value), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundHalfEvenTest,
                         testing::Values(Rounded{12.5, 12}, Rounded{13.5, 14}, Rounded{-12.5, -12},
                                         Rounded{-13.5, -14}, Rounded{0.5, 0}, Rounded{1.5, 2},
                                         Rounded{34.37749674527867, 34}, Rounded{199.59, 200},
                                         Rounded{-171.887, -172}, Rounded{12.4999999, 12},
                                         Rounded{4503599627370497.0, 4503599627370497.0}));

} // namespace
