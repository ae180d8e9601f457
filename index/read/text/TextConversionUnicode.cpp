#include "TextConversion.h"

#include <bit>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace instrumentindex {

namespace {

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
// cut off by the end of the bytes is incomplete. The UTF-8 is made in a small buffer on the
// stack and appended from there; runs of ASCII go four units at a time.
class Utf16Conversion final : public TextConversion {
public:
    explicit Utf16Conversion(bool bigEndian)
        : m_bigEndian(bigEndian)
    {
    }

    Result convert(std::string_view bytes, std::string& out) override
    {
        constexpr std::size_t BufferBytes = 4096;
        char buffer[BufferBytes];
        std::size_t used = 0;
        const auto put = [&](std::uint32_t c) {
            if (c < 0x80) {
                buffer[used++] = static_cast<char>(c);
            } else if (c < 0x800) {
                buffer[used++] = static_cast<char>(0xC0 | (c >> 6));
                buffer[used++] = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                buffer[used++] = static_cast<char>(0xE0 | (c >> 12));
                buffer[used++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                buffer[used++] = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                buffer[used++] = static_cast<char>(0xF0 | (c >> 18));
                buffer[used++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                buffer[used++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                buffer[used++] = static_cast<char>(0x80 | (c & 0x3F));
            }
        };
        // The high bits of four units that are all ASCII are clear, in either byte order (the
        // words are read in the host's order: little-endian, as x86 and WebAssembly are).
        static_assert(std::endian::native == std::endian::little);
        const std::uint64_t nonAscii = m_bigEndian ? 0x80FF80FF80FF80FFu : 0xFF80FF80FF80FF80u;
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t size = bytes.size();
        std::size_t at = 0;
        Result result{Stop::Done, 0};
        while (at < size) {
            if (used + 4 > BufferBytes) {
                out.append(buffer, used);
                used = 0;
            }
            // Runs of ASCII: eight units (or four) to as many bytes, while the buffer has room.
#ifdef __SSE2__
            while (at + 16 <= size && used + 8 <= BufferBytes) {
                __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
                if (m_bigEndian)
                    units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
                const __m128i high = _mm_and_si128(units, _mm_set1_epi16(short(0xFF80)));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())) != 0xFFFF)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(buffer + used),
                                 _mm_packus_epi16(units, units));
                used += 8;
                at += 16;
            }
#endif
            while (at + 8 <= size && used + 4 <= BufferBytes) {
                std::uint64_t word;
                std::memcpy(&word, in + at, 8);
                if ((word & nonAscii) != 0)
                    break;
                if (m_bigEndian)
                    word >>= 8;
                const auto four = static_cast<std::uint32_t>(
                    (word & 0xFF) | ((word >> 8) & 0xFF00) | ((word >> 16) & 0xFF0000) |
                    ((word >> 24) & 0xFF000000));
                std::memcpy(buffer + used, &four, 4);
                used += 4;
                at += 8;
            }
            if (at == size || used + 4 > BufferBytes)
                continue;
            if (at + 2 > size) {
                result.stop = Stop::Incomplete;
                break;
            }
            const std::uint32_t first = unit(in + at);
            if (first < 0xD800 || first > 0xDFFF) {
                put(first);
                at += 2;
                continue;
            }
            if (first >= 0xDC00) {
                result.stop = Stop::Invalid;
                break;
            }
            if (at + 4 > size) {
                result.stop = Stop::Incomplete;
                break;
            }
            const std::uint32_t second = unit(in + at + 2);
            if (second < 0xDC00 || second > 0xDFFF) {
                result.stop = Stop::Invalid;
                break;
            }
            put(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
            at += 4;
        }
        out.append(buffer, used);
        result.taken = at;
        return result;
    }

private:
    std::uint32_t unit(const unsigned char* at) const
    {
        return m_bigEndian ? (std::uint32_t(at[0]) << 8) | at[1]
                           : (std::uint32_t(at[1]) << 8) | at[0];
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
