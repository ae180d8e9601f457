/*
 * Turns doubles into text with std::to_chars, which ignores the locale, and pads table columns by
 * characters.
 */
#include "TextFormat.h"

#include <charconv>
#include <cmath>

namespace instrumentindex {

std::string formatNumber(double value)
{
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    return std::string(buffer, end);
}

std::string formatFigure(double value)
{
    if (std::isinf(value))
        return value > 0 ? "unlimited" : "-unlimited";
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    std::string text(buffer, end);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    // A small negative value rounds to "-0.0" and is cut to "-0" above: -0.04 gives "0".
    if (text == "-0")
        text = "0";
    return text;
}

std::string padded(std::string text, std::size_t width)
{
    std::size_t characters = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted: "Ω" is two bytes but one character.
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    text.append(characters < width ? width - characters : 1, ' ');
    return text;
}

} // namespace instrumentindex
