#pragma once

#include "calc/backlash.h"

#include <array>
#include <string>
#include <string_view>

// What must hold for every result of the calculation, whatever it was given.
// The checker follows the calls on the calculation and knows what it can
// know without doing the arithmetic: which units are valid, which error must
// be pending, how a result line may look, and what a window that shows every
// result (and empties its lines on Clear) would show.
namespace fuzz {

class ResultChecker {
public:
    void DeflectionUnitSet(int unitCode) { deflectionUnit_ = unitCode; }
    void DistanceUnitSet(int unitCode) { distanceUnit_ = unitCode; }
    void Cleared() {
        pendingCode_.clear();
        shownLines_ = {};
    }

    // Checks one Calculate: its texts, what it returned and the error code it
    // left. Returns a description of the first broken rule, empty if none.
    std::string CheckCalculate(std::string_view deflection, std::string_view distance,
                               const calc::ResultLines& result, std::string_view errorCode);

private:
    [[nodiscard]] std::string CheckShownLines() const;

    int deflectionUnit_ = 0; // the raw code the script sent; 0 until then
    int distanceUnit_ = 0;
    std::string pendingCode_;
    std::array<std::string, 3> shownLines_;
};

// The first line of a successful calculation: a plain decimal with at most two
// decimals and the " arc min" suffix. Returns the angle's text without the
// suffix, or an empty view if the line is not of that form.
std::string_view AngleText(std::string_view firstLine);

} // namespace fuzz
