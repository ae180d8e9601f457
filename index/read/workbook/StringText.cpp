/*
 * Turns the escapes in a string into UTF-8 within the string's own buffer: one position reads,
 * another writes at or behind it, and what is left over is cut off at the end.
 */
#include "StringText.h"

namespace instrumentindex {

void decodeEscapes(std::string& text, std::size_t from)
{
    // The code unit of a whole escape at i, or -1; the length test comes first, so the fixed
    // offsets after it stay within the text.
    const auto unitAt = [&](std::size_t i) -> int {
        if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
            return -1;
        int unit = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            const char c = text[k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    };
    std::size_t in = text.find("_x", from);
    if (in == std::string::npos)
        return;
    std::size_t out = in;
    while (in < text.size()) {
        // What has been written is not read again, so _x005F_x0041_ gives the plain text _x0041_
        // and not A.
        int unit = text[in] == '_' ? unitAt(in) : -1;
        if (unit < 0) {
            text[out++] = text[in++];
            continue;
        }
        in += 7;
        char32_t code = static_cast<char32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // in is already past the high half, so this looks at the escape right behind it: D83D
            // and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const int low = unitAt(in);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
                in += 7;
            } else {
                // in stays where it is, so a following escape that is no low half is decoded for
                // itself.
                code = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            text[out++] = static_cast<char>(code);
        } else if (code < 0x800) {
            text[out++] = static_cast<char>(0xC0 | (code >> 6));
            text[out++] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text[out++] = static_cast<char>(0xE0 | (code >> 12));
            text[out++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text[out++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text[out++] = static_cast<char>(0xF0 | (code >> 18));
            text[out++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text[out++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text[out++] = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    text.resize(out);
}

} // namespace instrumentindex
