#include "TextConversion.h"

#include <array>
#include <cstdint>
#include <emscripten.h>

// The code points the browser's own decoder reads the Windows-1252 bytes 0x80-0xFF as, into
// codePoints[0..127]. Streamed: node's one-shot road reads this label as ISO-8859-1.
// clang-format off
EM_JS(void, browser_windows1252_code_points, (int* codePoints), {
    const bytes = new Uint8Array(128).map((_, i) => 0x80 + i);
    const text = new TextDecoder("windows-1252").decode(bytes, {stream: true});
    for (let i = 0; i < 128; ++i)
        HEAP32[(codePoints >> 2) + i] = text.length === 128 ? text.charCodeAt(i) : -1;
});
// clang-format on

namespace instrumentindex {

namespace {

// A single-byte encoding by the code point of each byte; -1 for a byte it does not have.
class SingleByteConversion final : public TextConversion {
public:
    explicit SingleByteConversion(const std::array<std::int32_t, 256>& codePoints)
        : m_codePoints(codePoints)
    {
    }

    Result convert(std::string_view bytes, std::string& out) override
    {
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            const std::int32_t c = m_codePoints[static_cast<unsigned char>(bytes[at])];
            if (c < 0)
                return {Stop::Invalid, at};
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xE0 | (c >> 12)));
                out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        return {Stop::Done, bytes.size()};
    }

private:
    std::array<std::int32_t, 256> m_codePoints;
};

std::array<std::int32_t, 256> codePointsOf(Encoding encoding)
{
    std::array<std::int32_t, 256> codePoints{};
    // ISO-8859-1 is the first 256 code points, byte for byte; so is ASCII in Windows-1252.
    for (int byte = 0; byte < 256; ++byte)
        codePoints[byte] = byte;
    if (encoding == Encoding::Windows1252) {
        int upper[128];
        browser_windows1252_code_points(upper);
        for (int byte = 0x80; byte < 256; ++byte) {
            // The browser reads the five bytes Windows-1252 leaves undefined as the C1 controls
            // of the same number; the system's iconv refuses them, and so does this.
            const int c = upper[byte - 0x80];
            codePoints[byte] = c >= 0x80 && c <= 0x9F ? -1 : c;
        }
    }
    return codePoints;
}

} // namespace

std::unique_ptr<TextConversion> openTextConversion(Encoding encoding, std::string& failure)
{
    if (auto unicode = openUnicodeConversion(encoding))
        return unicode;
    if (encoding != Encoding::Windows1252 && encoding != Encoding::Iso8859_1) {
        failure = "the browser cannot convert from " + std::string(encodingName(encoding));
        return nullptr;
    }
    return std::make_unique<SingleByteConversion>(codePointsOf(encoding));
}

} // namespace instrumentindex
