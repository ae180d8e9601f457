#pragma once

#include <optional>
#include <string>
#include <string_view>

// Doubles to text and back, in the forms the index's outputs and its workbook reader use, in
// one place. Where the standard library converts doubles itself (std::to_chars and
// std::from_chars, as the native build's does), those are used; the WebAssembly build's
// library lacks them, and there the C library's printf and strtod give the same text, which a
// test holds equal to std::to_chars over many generated doubles.
namespace instrumentindex {

// As printf's "%.*g": at most `digits` significant digits, no trailing zeros.
[[nodiscard]] std::string significantText(double value, int digits);
// As printf's "%.*f": exactly `decimals` digits after the point.
[[nodiscard]] std::string fixedText(double value, int decimals);
// The fewest decimals, without an exponent, that read back as the same double (an integer
// beyond 2^53 in all its digits).
[[nodiscard]] std::string shortestFixedText(double value);
// The double a whole text stands for (digits with an optional "-", point and exponent, or
// inf or nan), or nothing: another character, or beyond the range of a double.
[[nodiscard]] std::optional<double> parseDouble(std::string_view text);

// The same through the C library, whatever the standard library has: the WebAssembly build's
// form, held to the other by a test. It assumes the "C" locale, as a program that never
// calls setlocale has (the browser's always is).
namespace printfform {
[[nodiscard]] std::string significantText(double value, int digits);
[[nodiscard]] std::string fixedText(double value, int decimals);
[[nodiscard]] std::string shortestFixedText(double value);
[[nodiscard]] std::optional<double> parseDouble(std::string_view text);
} // namespace printfform

} // namespace instrumentindex
