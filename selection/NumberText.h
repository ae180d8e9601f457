#pragma once

#include <optional>
#include <string_view>

namespace selection {

// Reads a value text as the matching rule does: optional leading blanks, an optional "+" or
// "-", decimal digits with "," as the decimal separator, an optional exponent ("E"/"e", an
// optional sign, digits) and optional trailing blanks. At least one digit or the comma must
// stand before the exponent, so a lone "," reads as 0 while a lone sign is not a number.
//
// The result is the correctly rounded double, whatever the process locale says: a value too
// small for a double reads as 0 (or a subnormal), as rounding gives it. A text outside the
// grammar, or a value beyond the largest double, gives nullopt.
[[nodiscard]] std::optional<double> ReadNumber(std::string_view text);

// True when the text is a 32-bit integer as the entry check probes it: optional leading
// blanks, one optional sign, then either decimal digits whose signed value fits 32 bits, or
// "$", "x", "X", "0x" or "0X" followed by hexadecimal digits whose value fits 32 bits.
// Nothing may follow the digits.
[[nodiscard]] bool IsInt32Text(std::string_view text);

} // namespace selection
