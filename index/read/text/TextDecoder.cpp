#include "TextDecoder.h"

#include "TextConversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace instrumentindex {

namespace {

struct EncodingNames {
    Encoding encoding;
    std::string_view given; // as a user names it
    std::string_view shown; // as a summary says it
    std::size_t unit;       // the bytes skipped over an undecodable one
    bool asciiCompatible;   // ASCII bytes are themselves, and never part of a sequence
};
constexpr std::array<EncodingNames, 5> Encodings = {{
    {Encoding::Utf8, "utf-8", "UTF-8", 1, true},
    {Encoding::Utf16Le, "utf-16le", "UTF-16LE", 2, false},
    {Encoding::Utf16Be, "utf-16be", "UTF-16BE", 2, false},
    {Encoding::Windows1252, "windows-1252", "Windows-1252", 1, true},
    {Encoding::Iso8859_1, "iso-8859-1", "ISO-8859-1", 1, true},
}};

const EncodingNames& namesOf(Encoding encoding)
{
    for (const EncodingNames& names : Encodings)
        if (names.encoding == encoding)
            return names;
    return Encodings[0];
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";
constexpr std::string_view Utf16BeMark = "\xFE\xFF";
// The byte order mark each encoding may start with.
std::string_view markOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return Utf8Mark;
    case Encoding::Utf16Le:
        return Utf16LeMark;
    case Encoding::Utf16Be:
        return Utf16BeMark;
    default:
        return {};
    }
}

// True when `bytes` are well-formed UTF-8, but for a sequence cut off at their end when more
// is to come.
bool wellFormedUtf8(std::string_view bytes, bool complete)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8SequenceAt(bytes, i);
        if (length == 0)
            return !complete && utf8SequenceCutOff(bytes, i);
        i += length;
    }
    return true;
}

// The line ends in `text`.
std::size_t lineEnds(std::string_view text)
{
    std::size_t count = 0;
    for (const char *at = text.data(), *end = text.data() + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))));
         ++at)
        ++count;
    return count;
}

// The first block: what the guess between UTF-8 and Windows-1252 is made from, however the
// caller cuts the input.
constexpr std::size_t FirstBlock = 64 * 1024;

} // namespace

namespace {

// The length of the sequence at `at` if well-formed; 0 if not, or if `bytes` end inside it
// (then `cutOff` says whether what is there is a well-formed start).
std::size_t checkSequence(std::string_view bytes, std::size_t at, bool& cutOff)
{
    cutOff = false;
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= bytes.size()) {
            cutOff = true;
            return 0;
        }
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

std::size_t utf8SequenceAt(std::string_view bytes, std::size_t at)
{
    bool cutOff;
    return checkSequence(bytes, at, cutOff);
}

bool utf8SequenceCutOff(std::string_view bytes, std::size_t at)
{
    bool cutOff;
    return checkSequence(bytes, at, cutOff) == 0 && cutOff;
}

std::optional<Encoding> encodingFromName(std::string_view name)
{
    for (const EncodingNames& names : Encodings)
        if (names.given == name)
            return names.encoding;
    return std::nullopt;
}

std::string_view encodingName(Encoding encoding)
{
    return encoding == Encoding::Detect ? std::string_view("detected") : namesOf(encoding).shown;
}

TextDecoder::TextDecoder(Encoding encoding)
    : m_encoding(encoding)
{
}

TextDecoder::~TextDecoder() = default;

namespace {

// UTF-16 without a byte order mark, told as spreadsheets tell it from its NUL bytes: text
// mostly below U+0100 has a NUL in every other byte, the second of each unit in UTF-16LE, the
// first in UTF-16BE, and hardly one in the other place; no text in a byte encoding holds NULs
// so. Nothing when the start shows neither pattern.
std::optional<Encoding> utf16ByItsNuls(std::string_view start)
{
    const std::size_t units = start.size() / 2;
    if (units < 2)
        return std::nullopt;
    std::size_t first = 0;  // units whose first byte is NUL
    std::size_t second = 0; // units whose second byte is NUL
    for (std::size_t u = 0; u < units; ++u) {
        first += start[2 * u] == '\0';
        second += start[2 * u + 1] == '\0';
    }
    const auto pattern = [&](std::size_t nuls, std::size_t others) {
        return nuls * 4 >= units && others * 16 <= nuls;
    };
    if (pattern(second, first))
        return Encoding::Utf16Le;
    if (pattern(first, second))
        return Encoding::Utf16Be;
    return std::nullopt;
}

} // namespace

Encoding TextDecoder::detect(std::string_view start, bool complete, bool& guessed)
{
    const auto startsWith = [&](std::string_view mark) {
        return start.substr(0, mark.size()) == mark;
    };
    guessed = false;
    if (startsWith(Utf8Mark))
        return Encoding::Utf8;
    if (startsWith(Utf16LeMark))
        return Encoding::Utf16Le;
    if (startsWith(Utf16BeMark))
        return Encoding::Utf16Be;
    guessed = true;
    if (const std::optional<Encoding> utf16 = utf16ByItsNuls(start))
        return *utf16;
    return wellFormedUtf8(start, complete) ? Encoding::Utf8 : Encoding::Windows1252;
}

void TextDecoder::choose(std::string_view start, bool last)
{
    const auto startsWith = [&](std::string_view mark) {
        return start.substr(0, mark.size()) == mark;
    };
    if (m_encoding == Encoding::Detect)
        m_encoding = detect(start, last, m_guessed);
    // A mark that agrees with the encoding is no text.
    const std::string_view mark = markOf(m_encoding);
    if (!mark.empty() && startsWith(mark)) {
        m_pending.erase(0, mark.size());
        m_offset = mark.size();
    }
    open();
}

void TextDecoder::open()
{
    m_conversion = openTextConversion(m_encoding, m_failure);
    if (!m_conversion)
        return;
    if (namesOf(m_encoding).unit == 1 && m_encoding != Encoding::Utf8) {
        // A single-byte encoding: the conversion's answer for each byte above ASCII, asked once.
        m_singleBytes.resize(0x80);
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            const char in = static_cast<char>(byte);
            std::string converted;
            if (m_conversion->convert(std::string_view(&in, 1), converted).stop ==
                TextConversion::Stop::Done)
                m_singleBytes[byte - 0x80] = std::move(converted);
        }
    }
}

void TextDecoder::decode(std::string_view block, std::string& out, bool last)
{
    if (!m_failure.empty())
        return;
    const std::size_t outStart = out.size();
    if (!m_conversion) {
        // The encoding is decided on the first block.
        m_pending.append(block);
        // Detected, the encoding waits for the first 64 KiB; forced, it is known at once, but
        // its byte order mark may still be cut by the block's end.
        const std::string_view mark = markOf(m_encoding);
        const bool markMayFollow =
            m_pending.size() < mark.size() && mark.substr(0, m_pending.size()) == m_pending;
        if (!last &&
            (m_encoding == Encoding::Detect ? m_pending.size() < FirstBlock : markMayFollow))
            return;
        choose(m_pending, last);
        if (!m_failure.empty())
            return;
        std::string start;
        start.swap(m_pending);
        convert(start, out, last);
    } else if (m_pending.empty()) {
        convert(block, out, last);
    } else {
        std::string joined = m_pending + std::string(block);
        m_pending.clear();
        convert(joined, out, last);
    }
    m_line += lineEnds(std::string_view(out).substr(outStart));
}

void TextDecoder::markUndecodable(std::string& out, std::size_t offset, unsigned char byte)
{
    if (!m_firstUndecodable) {
        const std::size_t line = m_line + lineEnds(std::string_view(out).substr(m_outStart));
        m_firstUndecodable = Place{offset, line};
        m_firstByte = byte;
    }
    ++m_undecodable;
    out.push_back(UndecodableMark);
}

namespace {

// Where the run of ASCII bytes from `from` ends, eight bytes at a time.
std::size_t asciiRunEnd(std::string_view bytes, std::size_t from)
{
    constexpr std::uint64_t HighBits = 0x8080808080808080u;
    std::size_t i = from;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & HighBits)
            break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

void TextDecoder::convert(std::string_view bytes, std::string& out, bool last)
{
    m_outStart = out.size();
    const std::size_t base = m_offset;
    std::size_t done = 0;
    if (namesOf(m_encoding).asciiCompatible) {
        // ASCII stands for itself in these encodings, and a sequence never holds an ASCII byte:
        // runs of it are copied. Well-formed UTF-8 is copied too; the bytes of a single-byte
        // encoding take what the conversion gave for them when it was opened.
        while (done < bytes.size()) {
            const std::size_t asciiEnd = asciiRunEnd(bytes, done);
            out.append(bytes.data() + done, asciiEnd - done);
            done = asciiEnd;
            std::size_t otherEnd = done;
            while (otherEnd < bytes.size() && static_cast<unsigned char>(bytes[otherEnd]) >= 0x80)
                ++otherEnd;
            if (otherEnd == done)
                break;
            const std::string_view run = bytes.substr(done, otherEnd - done);
            if (!m_singleBytes.empty()) {
                for (std::size_t i = 0; i < run.size(); ++i) {
                    const std::string& utf8 =
                        m_singleBytes[static_cast<unsigned char>(run[i]) - 0x80];
                    if (utf8.empty())
                        markUndecodable(out, base + done + i, static_cast<unsigned char>(run[i]));
                    else
                        out += utf8;
                }
                done = otherEnd;
            } else if (wellFormedUtf8(run, true)) {
                out.append(run);
                done = otherEnd;
            } else {
                // Cut off by an ASCII byte, a sequence is as complete as it will get.
                const bool complete = last || otherEnd < bytes.size();
                done += convertRun(run, base + done, out, complete);
            }
        }
    } else {
        done = convertRun(bytes, base, out, last);
    }
    m_offset = base + done;
}

std::size_t TextDecoder::convertRun(std::string_view bytes, std::size_t base, std::string& out,
                                    bool complete)
{
    const std::size_t unit = namesOf(m_encoding).unit;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto [stop, taken] = m_conversion->convert(bytes.substr(done), out);
        done += taken;
        if (stop == TextConversion::Stop::Done)
            break;
        const std::size_t left = bytes.size() - done;
        if (stop == TextConversion::Stop::Incomplete && !complete) {
            // Cut off by the end of the block: wait for the rest.
            m_pending.assign(bytes.substr(done));
            return bytes.size();
        }
        // Not this encoding, or cut off for good.
        const std::size_t skipped =
            std::min(stop == TextConversion::Stop::Incomplete ? left : unit, left);
        markUndecodable(out, base + done, static_cast<unsigned char>(bytes[done]));
        done += skipped;
    }
    return done;
}

std::string TextDecoder::undecodableText() const
{
    if (!m_firstUndecodable)
        return {};
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string byte = "0x";
    byte += Hex[m_firstByte >> 4];
    byte += Hex[m_firstByte & 0xF];
    std::string text = "byte " + byte + " at offset " + std::to_string(m_firstUndecodable->offset) +
                       " (line " + std::to_string(m_firstUndecodable->line) + ") is not " +
                       std::string(encodingName(m_encoding));
    if (m_undecodable > 1)
        text += " (" + std::to_string(m_undecodable) + " such in all)";
    return text;
}

} // namespace instrumentindex
