#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

// What a calculation tells the calculator window to show on its three result
// lines, first to third from the top. std::nullopt leaves a line as it is.
struct ResultLines {
    std::array<std::optional<std::string>, 3> lines;

    friend bool operator==(const ResultLines&, const ResultLines&) = default;
};

// Unit codes as the unit option buttons report them.
enum UnitCode : int { Inches = 1, Centimetres = 2, Millimetres = 3 };

// The backlash calculation. One instance lives for the whole run of the
// program: the unit choices and a pending error outlast every calculation and
// every window.
class BacklashCalculation {
public:
    void SetDeflectionUnit(int unitCode) { deflectionUnit_ = unitCode; }
    void SetDistanceUnit(int unitCode) { distanceUnit_ = unitCode; }

    // Takes both entry texts exactly as typed (UTF-8, untrimmed).
    ResultLines Calculate(std::string_view deflection, std::string_view distance);

    // Forgets a pending error; the unit choices stay.
    void Clear() { errorCode_.clear(); }

    // The pending error code ("ER1" to "ER4"), empty when none is pending.
    [[nodiscard]] std::string_view ErrorCode() const { return errorCode_; }

private:
    ResultLines ErrorReport() const;

    int deflectionUnit_ = 0; // 0: no unit chosen yet
    int distanceUnit_ = 0;
    std::string errorCode_;
};

} // namespace calc
