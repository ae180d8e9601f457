#include "NumberText.h"

#include <fast_float/fast_float.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

// The rule's boundaries (equal currents pass, equal powers fail) depend on every value being
// an IEEE double, rounded once: no x87 excess precision.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

namespace selection {

namespace {

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t skipBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i;
}

std::size_t skipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

} // namespace

std::optional<double> ReadNumber(std::string_view text)
{
    // The text is rewritten into the form fast_float reads ("-12.5e3"): it never consults
    // the locale, rounds correctly (to a subnormal or zero when the value is that small), and
    // builds the same everywhere, the browser's libc++ included.
    std::string normal;
    normal.reserve(text.size() + 2);

    std::size_t i = skipBlanks(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            normal += '-';
        ++i;
    }

    const std::size_t integerStart = i;
    i = skipDigits(text, i);
    const std::string_view integerDigits = text.substr(integerStart, i - integerStart);

    bool hasComma = false;
    std::string_view fractionDigits;
    if (i < text.size() && text[i] == ',') {
        hasComma = true;
        const std::size_t fractionStart = ++i;
        i = skipDigits(text, i);
        fractionDigits = text.substr(fractionStart, i - fractionStart);
    }
    if (integerDigits.empty() && !hasComma)
        return std::nullopt; // a lone sign, or nothing but blanks

    normal += integerDigits.empty() ? std::string_view("0") : integerDigits;
    if (!fractionDigits.empty()) {
        normal += '.';
        normal += fractionDigits;
    }

    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        normal += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            normal += text[i++];
        const std::size_t exponentStart = i;
        i = skipDigits(text, i);
        if (i == exponentStart)
            return std::nullopt;
        normal += text.substr(exponentStart, i - exponentStart);
    }

    if (skipBlanks(text, i) != text.size())
        return std::nullopt;

    double value = 0;
    const char* const end = normal.data() + normal.size();
    const auto [stop, error] = fast_float::from_chars(normal.data(), end, value);
    // Digits that read as infinity are beyond the largest double.
    if (error != std::errc{} || stop != end || std::isinf(value))
        return std::nullopt;
    return value;
}

bool IsInt32Text(std::string_view text)
{
    std::size_t i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    const std::string_view rest = text.substr(i);
    std::size_t prefix = 0;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    else if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        prefix = 1;

    if (prefix > 0) {
        // Up to 32 bits of hexadecimal digits, the sign notwithstanding.
        const std::string_view digits = rest.substr(prefix);
        if (digits.empty())
            return false;
        std::uint64_t value = 0;
        for (char c : digits) {
            const int digit = hexDigitValue(c);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu)
                return false;
        }
        return true;
    }

    if (rest.empty())
        return false;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (char c : rest) {
        if (!isDigit(c))
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            return false;
    }
    return true;
}

} // namespace selection
