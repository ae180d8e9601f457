#include "TypedNumber.h"

#include "EntryCheck.h"
#include "NumberText.h"

#include <cstdint>

namespace cli {

namespace {

constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

} // namespace

std::optional<double> readTypedNumber(std::string_view typed)
{
    // Digits with at most one "." or ",", and at most eight digits: the entry check passes it
    // (its probe, the separator read as a ninth digit, stays below 10^9), and the exact
    // integer of the digits divided by an exact power of ten rounds once, as the reader does.
    if (typed.size() <= 9) {
        std::uint32_t mantissa = 0;
        int digits = 0;
        int fractionDigits = 0;
        bool separator = false;
        bool plain = true;
        for (const char c : typed) {
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
                ++digits;
                fractionDigits += separator;
            } else if ((c == '.' || c == ',') && !separator) {
                separator = true;
            } else {
                plain = false;
                break;
            }
        }
        if (plain && digits > 0 && digits <= 8)
            return static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
    }
    const selection::EntryCheckResult check = selection::CheckEntry(typed);
    if (check.warn)
        return std::nullopt;
    return selection::ReadNumber(check.text);
}

} // namespace cli
