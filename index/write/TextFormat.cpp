#include "TextFormat.h"

#include "DoubleText.h"
#include "TextDecoder.h"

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
    if (text == "-0")
        text = "0";
    return text;
}

std::string excerpt(std::string_view text, std::size_t characters)
{
    static constexpr std::string_view Replacement = "\uFFFD";
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        if (count == characters) {
            out += "\u2026";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceAt(text, i);
        if (c < 0x20) {
            // U+2400 + c, in UTF-8 E2 90 80+c.
            out += "\xE2\x90";
            out += static_cast<char>(0x80 + c);
        } else if (c == 0x7F) {
            out += "\u2421";
        } else if (length == 0 ||
                   (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
            out += Replacement; // not UTF-8 here, or a C1 control (U+0080 to U+009F)
        } else {
            out.append(text.substr(i, length));
        }
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string sizeText(std::uint64_t bytes)
{
    static constexpr const char* Units[] = {"GiB", "MiB", "KiB"};
    int shift = 30;
    for (const char* unit : Units) {
        const std::uint64_t size = std::uint64_t{1} << shift;
        if (bytes >= size && bytes % size == 0)
            return std::to_string(bytes / size) + " " + unit;
        shift -= 10;
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string padded(std::string text, std::size_t width)
{
    std::size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    text.append(characters < width ? width - characters : 1, ' ');
    return text;
}

} // namespace instrumentindex
