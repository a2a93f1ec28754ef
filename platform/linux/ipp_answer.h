/*
 * Small helpers the CUPS helper code shares: an owning pointer that frees an IPP message with
 * ippDelete, plus tests on an answer's status and values.
 */
#pragma once

// What the print helper reads in the scheduler's answers, and an answer
// that frees itself.

#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace platform::cups {

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// A missing answer fails; only the statuses up to successful-ok-conflicting-attributes count as
// success.
inline bool Succeeded(const Ipp& answer) {
    return answer && ippGetStatusCode(answer.get()) <= IPP_STATUS_OK_CONFLICTING;
}

// Only a keyword-tagged attribute is looked at; false when it is absent or no value matches
// exactly.
inline bool HasKeyword(ipp_t* ipp, const char* name, std::string_view keyword) {
    ipp_attribute_t* attribute = ippFindAttribute(ipp, name, IPP_TAG_KEYWORD);
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i) {
        if (const char* value = ippGetString(attribute, i, nullptr); value && value == keyword)
            return true;
    }
    return false;
}

// A null value matches nothing; comparison is exact and case-sensitive.
template <std::size_t N>
bool IsOneOf(const char* value, const std::array<std::string_view, N>& values) {
    return value &&
           std::find(values.begin(), values.end(), std::string_view(value)) != values.end();
}

} // namespace platform::cups
