/*
 * Turns numbers and table cells into the text the outputs show.
 */
#include "TextFormat.h"

#include "DoubleText.h"

#include <cmath>

namespace instrumentindex {

std::string formatNumber(double value)
{
    return significantText(value, 15);
}

std::string formatFigure(double value)
{
    if (std::isinf(value))
        return value > 0 ? "unlimited" : "-unlimited";
    std::string text = fixedText(value, 1);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    // A small negative such as -0.04 rounds to "-0.0" and loses its ".0" above, which would leave
    // a sign on zero.
    if (text == "-0")
        text = "0";
    return text;
}

std::string padded(std::string text, std::size_t width)
{
    std::size_t characters = 0;
    // A byte of the form 10xxxxxx continues a UTF-8 character, so "Ω" counts once.
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    text.append(characters < width ? width - characters : 1, ' ');
    return text;
}

} // namespace instrumentindex
