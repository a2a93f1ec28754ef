#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A fuzzer input read as a sequence of calls on the calculation. The format
// stays readable so that seeds can be written by hand:
//
//   D<c>            SetDeflectionUnit(c - '0'); "D3" chooses millimetres, and
//                   any other byte gives an out-of-range code
//   S<c>            SetDistanceUnit(c - '0')
//   C<text>\n<text> Calculate(deflection, distance); each text runs to the next
//                   newline or to the end, and '\' takes the byte after it
//                   literally ("\\\n" puts a newline into a text)
//   X               Clear()
//   L<c>            the locale whose way of writing numbers the calculation
//                   reads for the whole script, by the first L: "L0" C,
//                   "L1" English, "L2" German, "L3" French, "L4" Swedish;
//                   any other byte gives C
//
// Every other byte (blanks, line breaks between actions) is skipped, so any
// byte string is a valid script.
namespace fuzz {

struct Action {
    enum class Kind { DeflectionUnit, DistanceUnit, Calculate, Clear, Locale };
    Kind kind = Kind::Clear;
    int unitCode = 0; // also the locale's number

    std::string deflection;
    std::string distance;
};

std::vector<Action> ReadScript(std::span<const std::uint8_t> data);

} // namespace fuzz
