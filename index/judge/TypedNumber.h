#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace instrumentindex {

// The full road for readTypedNumber: the entry check, then the rule's reader.
[[nodiscard]] std::optional<double> readCheckedNumber(std::string_view typed);

// The number a typed value stands for, as the window would have it: the text put through the
// entry check, then read by the rule; nullopt when the check refuses it or the rule cannot
// read what it leaves (the hexadecimal forms). The forms engineers type most ("30", "27.5",
// "27,5") are checked and read in one pass, inline; the rest take the full road.
[[nodiscard]] inline std::optional<double> readTypedNumber(std::string_view typed)
{
    // Digits with at most one "." or ",", and at most eight digits: the entry check passes it
    // (its probe, the separator read as a ninth digit, stays below 10^9), and the exact
    // integer of the digits divided by an exact power of ten rounds once, as the reader does.
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (!typed.empty() && typed.size() <= 9) {
        const char* p = typed.data();
        const char* const end = p + typed.size();
        const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
        std::uint32_t mantissa = 0; // at most nine digits: no overflow
        const char* const integerStart = p;
        while (p < end && isDigit(*p))
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(*p++ - '0');
        const auto integerDigits = p - integerStart;
        std::ptrdiff_t fractionDigits = 0;
        if (p < end && (*p == '.' || *p == ',')) {
            const char* const fractionStart = ++p;
            while (p < end && isDigit(*p))
                mantissa = mantissa * 10 + static_cast<std::uint32_t>(*p++ - '0');
            fractionDigits = p - fractionStart;
        }
        const auto digits = integerDigits + fractionDigits;
        if (p == end && digits > 0 && digits <= 8)
            return static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
    }
    return readCheckedNumber(typed);
}

} // namespace instrumentindex
