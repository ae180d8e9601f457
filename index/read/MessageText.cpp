#include "MessageText.h"

#include "TextDecoder.h"

namespace instrumentindex {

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
        } else if (length == 0 || (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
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

} // namespace instrumentindex
