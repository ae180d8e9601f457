/*
 * Writes text as a quoted JSON string in one pass, copying plain runs whole and replacing the
 * bytes that need an escape.
 */
#include "JsonText.h"

#include <array>

namespace selection {

// The text must not point into `out`, whose buffer may move as it grows.
void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    static constexpr auto mustEscape = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 0x20; ++c)
            table[c] = true;
        table['"'] = table['\\'] = true;
        return table;
    }();
    out += '"';
    // The runs of plain characters between the escaped ones are copied whole.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would otherwise be negative indices into the
        // table.
        const auto c = static_cast<unsigned char>(text[i]);
        if (!mustEscape[c])
            continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // Copies what follows the last escape, or the whole text when there was none.
    out.append(text.data() + start, text.size() - start);
    out += '"';
}

} // namespace selection
