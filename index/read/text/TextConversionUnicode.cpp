#include "TextConversion.h"

#include <cstdint>

namespace instrumentindex {

namespace {

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// UTF-8 as glibc reads it: a sequence cut off by the end of the bytes is incomplete when
// what is there are continuation bytes, whatever they would have made; overlong forms and
// surrogates are invalid at their first byte; the old forms up to six bytes, and code points
// beyond U+10FFFF, are taken as they stand.
class Utf8Conversion final : public TextConversion {
public:
    Result convert(std::string_view bytes, std::string& out) override
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const auto lead = static_cast<unsigned char>(bytes[at]);
            std::size_t length = 0;
            std::uint32_t c = 0;
            if (lead < 0x80) {
                out.push_back(static_cast<char>(lead));
                ++at;
                continue;
            }
            if (lead >= 0xC2 && lead < 0xE0) {
                length = 2;
                c = lead & 0x1F;
            } else if ((lead & 0xF0) == 0xE0) {
                length = 3;
                c = lead & 0x0F;
            } else if ((lead & 0xF8) == 0xF0) {
                length = 4;
                c = lead & 0x07;
            } else if ((lead & 0xFC) == 0xF8) { // the old five- and six-byte forms
                length = 5;
                c = lead & 0x03;
            } else if ((lead & 0xFE) == 0xFC) {
                length = 6;
                c = lead & 0x01;
            } else {
                return {Stop::Invalid, at};
            }
            if (at + length > bytes.size()) {
                std::size_t k = 1;
                while (at + k < bytes.size() &&
                       continuation(static_cast<unsigned char>(bytes[at + k])))
                    ++k;
                return {at + k == bytes.size() ? Stop::Incomplete : Stop::Invalid, at};
            }
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(bytes[at + k]);
                if (!continuation(next))
                    return {Stop::Invalid, at};
                c = (c << 6) | (next & 0x3F);
            }
            const bool overlong = length > 2 && (c >> (5 * length - 4)) == 0;
            if (overlong || (c >= 0xD800 && c <= 0xDFFF))
                return {Stop::Invalid, at};
            out.append(bytes.substr(at, length));
            at += length;
        }
        return {Stop::Done, at};
    }
};

// UTF-16 in either byte order: a lone surrogate is invalid at its unit; a unit, or a pair,
// cut off by the end of the bytes is incomplete.
class Utf16Conversion final : public TextConversion {
public:
    explicit Utf16Conversion(bool bigEndian)
        : m_bigEndian(bigEndian)
    {
    }

    Result convert(std::string_view bytes, std::string& out) override
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            if (at + 2 > bytes.size())
                return {Stop::Incomplete, at};
            const std::uint32_t first = unit(bytes, at);
            if (first < 0xD800 || first > 0xDFFF) {
                appendUtf8(out, first);
                at += 2;
                continue;
            }
            if (first >= 0xDC00)
                return {Stop::Invalid, at};
            if (at + 4 > bytes.size())
                return {Stop::Incomplete, at};
            const std::uint32_t second = unit(bytes, at + 2);
            if (second < 0xDC00 || second > 0xDFFF)
                return {Stop::Invalid, at};
            appendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
            at += 4;
        }
        return {Stop::Done, at};
    }

private:
    std::uint32_t unit(std::string_view bytes, std::size_t at) const
    {
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        return m_bigEndian ? (a << 8) | b : (b << 8) | a;
    }

    bool m_bigEndian;
};

} // namespace

std::unique_ptr<TextConversion> openUnicodeConversion(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return std::make_unique<Utf8Conversion>();
    case Encoding::Utf16Le:
        return std::make_unique<Utf16Conversion>(false);
    case Encoding::Utf16Be:
        return std::make_unique<Utf16Conversion>(true);
    default:
        return nullptr;
    }
}

} // namespace instrumentindex
