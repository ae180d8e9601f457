// The number reader reads exactly the texts of its grammar, to the value a second, plain
// reading gives: a regular expression for the grammar and the C library's strtod (this
// program never sets a locale, so strtod reads "." in the C locale).
#include "NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

const std::regex Grammar(" *[+-]?([0-9]+(,[0-9]*)?|,[0-9]*)([eE][+-]?[0-9]+)? *");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> read = selection::ReadNumber(text);
    const bool inGrammar = text.find('\0') == std::string::npos && std::regex_match(text, Grammar);

    if (!inGrammar) {
        if (read)
            std::abort(); // read a text outside the grammar
        return 0;
    }

    std::string plain = text;
    if (const auto comma = plain.find(','); comma != std::string::npos)
        plain[comma] = '.';
    // A lone "," reads as 0: strtod needs a digit.
    std::string digits = plain;
    if (const auto dot = digits.find('.');
        dot != std::string::npos &&
        (dot == 0 || !std::isdigit(static_cast<unsigned char>(digits[dot - 1]))))
        digits = digits.substr(0, dot) + '0' +
                 digits.substr(dot); // (insert() trips g++ 12's -Wrestrict)
    errno = 0;
    char* end = nullptr;
    const double expected = std::strtod(digits.c_str(), &end);
    // Beyond the largest double is refused; below the smallest, glibc's strtod gives the
    // correctly rounded value (0 or a subnormal), and so must the reader.
    const bool overflow = errno == ERANGE && std::isinf(expected);
    if (read.has_value() == overflow)
        std::abort(); // refused a readable value, or read one beyond the range of doubles
    if (read && (*read != expected || std::signbit(*read) != std::signbit(expected)))
        std::abort(); // read a different value
    return 0;
}
