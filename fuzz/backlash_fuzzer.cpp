// libFuzzer entry: runs a script of unit choices, calculations and clears on
// one calculation, the way a user's session would, and checks every result.

#include "calc/backlash.h"
#include "fuzz/action_script.h"
#include "fuzz/result_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
#include <vector>

namespace {

// Aborting makes libFuzzer report the input as a crash. The step, counted from 1, names the action
// that failed.
[[noreturn]] void Fail(const std::string& what, std::size_t step) {
    std::fprintf(stderr, "backlash fuzzer: step %zu: %s\n", step, what.c_str());
    std::abort();
}

// How the locales a script can choose write numbers.
calc::NumberSymbols SymbolsOfLocale(int locale) {
    switch (locale) {
    case 1:
        // English groups with a comma, which is never read, so "1,000" is a type mismatch.
        return {".", ",", "-"};
    case 2:
        return {",", ".", "-"};
    case 3:
        // French groups with a narrow no-break space, and any of the four wide spaces is read as
        // its separator.
        return {",", "\u202F", "-"};
    case 4:
        // Swedish also has its own minus sign, U+2212, which is read beside '-'.
        return {",", "\u00A0", "\u2212"};
    default:
        return {};
    }
}

void Run(std::span<const std::uint8_t> data, std::size_t& step) {
    const std::vector<fuzz::Action> script = fuzz::ReadScript(data);
    // Symbols are fixed when the calculation is built, so only the first L in the script counts,
    // wherever it stands; later ones do nothing.
    const auto locale = std::find_if(script.begin(), script.end(), [](const fuzz::Action& action) {
        return action.kind == fuzz::Action::Kind::Locale;
    });
    calc::BacklashCalculation calculation(
        SymbolsOfLocale(locale == script.end() ? 0 : locale->unitCode));
    // The checker mirrors each call below in the same order, so that its units, pending error and
    // shown lines stay in step with the calculation.
    fuzz::ResultChecker checker;
    for (const fuzz::Action& action : script) {
        ++step;
        switch (action.kind) {
        case fuzz::Action::Kind::Locale:
            break;
        case fuzz::Action::Kind::DeflectionUnit:
            // Codes outside 1 to 3 pass through unchanged, and the calculation counts them as no
            // unit chosen.
            calculation.SetDeflectionUnit(static_cast<calc::UnitCode>(action.unitCode));
            checker.DeflectionUnitSet(action.unitCode);
            break;
        case fuzz::Action::Kind::DistanceUnit:
            calculation.SetDistanceUnit(static_cast<calc::UnitCode>(action.unitCode));
            checker.DistanceUnitSet(action.unitCode);
            break;
        case fuzz::Action::Kind::Calculate: {
            const calc::ResultLines result =
                calculation.Calculate(action.deflection, action.distance);
            const std::string fault = checker.CheckCalculate(action.deflection, action.distance,
                                                             result, calculation.ErrorCode());
            if (!fault.empty())
                Fail(fault, step);
            break;
        }
        case fuzz::Action::Kind::Clear:
            calculation.Clear();
            checker.Cleared();
            // The checker does not look at the pending error after Clear, so it is checked here.
            if (!calculation.ErrorCode().empty())
                Fail("Clear left an error pending", step);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t step = 0;
    // Any exception from reading or running the script is a finding. Step is taken by reference,
    // so the message names the action that threw.
    try {
        Run(std::span<const std::uint8_t>(data, size), step);
    } catch (const std::exception& e) {
        Fail(std::string("exception: ") + e.what(), step);
    } catch (...) {
        Fail("exception of unknown type", step);
    }
    return 0;
}
