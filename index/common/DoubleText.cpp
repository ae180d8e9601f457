#include "DoubleText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace instrumentindex {

namespace printfform {

namespace {

std::string printed(const char* format, int precision, double value)
{
    char buffer[400]; // the text of all but the longest: printed again when it is longer
    const int length = std::snprintf(buffer, sizeof buffer, format, precision, value);
    if (length < 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, precision, value);
    return text;
}

bool readsBackAs(const std::string& text, double value)
{
    return std::strtod(text.c_str(), nullptr) == value;
}

} // namespace

std::string significantText(double value, int digits)
{
    return printed("%.*g", digits, value);
}

std::string fixedText(double value, int decimals)
{
    return printed("%.*f", decimals, value);
}

std::string shortestFixedText(double value)
{
    if (!std::isfinite(value))
        return printed("%.*f", 0, value);
    // More decimals never read back worse, so the fewest that do are found by halving; the
    // correctly rounded text of that many decimals is the nearest of them, as std::to_chars
    // chooses. 1,074 decimals hold the smallest double exactly.
    int low = 0;
    int high = 1074;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (readsBackAs(fixedText(value, middle), value))
            high = middle;
        else
            low = middle + 1;
    }
    return fixedText(value, low);
}

std::optional<double> parseDouble(std::string_view text)
{
    // strtod takes more than std::from_chars does: leading blanks, a "+" and hexadecimal;
    // those are refused first.
    std::string_view rest = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
    if (rest.empty())
        return std::nullopt;
    const unsigned char first = static_cast<unsigned char>(rest[0]);
    const bool word = std::tolower(first) == 'i' || std::tolower(first) == 'n';
    if (!std::isdigit(first) && first != '.' && !word)
        return std::nullopt;
    if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return std::nullopt;
    const std::string whole(text);
    char* end = nullptr;
    const double value = std::strtod(whole.c_str(), &end);
    if (end != whole.c_str() + whole.size())
        return std::nullopt;
    if (word)
        return value;
    // Beyond the range: a text of digits that came out infinite, or zero from digits that
    // were not all zeros (a subnormal result is a value, as std::from_chars has it).
    if (std::isinf(value))
        return std::nullopt;
    if (value == 0) {
        const std::size_t exponent = rest.find_first_of("eE");
        if (rest.substr(0, exponent).find_first_of("123456789") != std::string_view::npos)
            return std::nullopt;
    }
    return value;
}

} // namespace printfform

#if defined(__cpp_lib_to_chars)

namespace {

std::to_chars_result convert(char* first, char* last, double value, std::chars_format format,
                             int precision)
{
    return precision < 0 ? std::to_chars(first, last, value, format)
                         : std::to_chars(first, last, value, format, precision);
}

std::string converted(double value, std::chars_format format, int precision)
{
    char buffer[400]; // the text of all but the longest: converted again when it is longer
    if (const auto end = convert(buffer, buffer + sizeof buffer, value, format, precision);
        end.ec == std::errc())
        return std::string(buffer, end.ptr);
    // A double has at most 309 digits before the point and 1,074 after it that matter.
    std::string text(precision < 0 ? 1400 : 320 + static_cast<std::size_t>(precision), '\0');
    const auto end = convert(text.data(), text.data() + text.size(), value, format, precision);
    text.resize(end.ec == std::errc() ? static_cast<std::size_t>(end.ptr - text.data()) : 0);
    return text;
}

} // namespace

std::string significantText(double value, int digits)
{
    return converted(value, std::chars_format::general, digits);
}

std::string fixedText(double value, int decimals)
{
    return converted(value, std::chars_format::fixed, decimals);
}

std::string shortestFixedText(double value)
{
    return converted(value, std::chars_format::fixed, -1);
}

std::optional<double> parseDouble(std::string_view text)
{
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [parsed, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || parsed != end)
        return std::nullopt;
    return value;
}

#else

std::string significantText(double value, int digits)
{
    return printfform::significantText(value, digits);
}

std::string fixedText(double value, int decimals)
{
    return printfform::fixedText(value, decimals);
}

std::string shortestFixedText(double value)
{
    return printfform::shortestFixedText(value);
}

std::optional<double> parseDouble(std::string_view text)
{
    return printfform::parseDouble(text);
}

#endif

} // namespace instrumentindex
