#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace instrumentindex {

class TextConversion;

// The encodings an index may be written in.
enum class Encoding {
    Detect, // from the byte order mark, else UTF-16 by its NUL bytes, else UTF-8 if the first
            // block is, else Windows-1252
    Utf8,
    Utf16Le,
    Utf16Be,
    Windows1252,
    Iso8859_1
};

// "utf-8", "utf-16le", "utf-16be", "windows-1252", "iso-8859-1" (the names a user gives);
// nothing for another name.
[[nodiscard]] std::optional<Encoding> encodingFromName(std::string_view name);
// The name a summary gives: "UTF-8", "UTF-16LE", "UTF-16BE", "Windows-1252", "ISO-8859-1".
[[nodiscard]] std::string_view encodingName(Encoding encoding);

// Stands in the decoded text for each byte (or UTF-16 unit) the encoding cannot take. It is
// never part of well-formed UTF-8, so a field that holds it is known to be undecodable, and
// only the fields somebody reads need to say so.
inline constexpr char UndecodableMark = '\xFF';
[[nodiscard]] inline bool holdsUndecodable(std::string_view text)
{
    return text.find(UndecodableMark) != std::string_view::npos;
}

// The length of the well-formed UTF-8 sequence at `at` (1 for ASCII), or 0.
[[nodiscard]] std::size_t utf8SequenceAt(std::string_view bytes, std::size_t at);
// The bytes end inside a sequence at `at` that is well-formed so far.
[[nodiscard]] bool utf8SequenceCutOff(std::string_view bytes, std::size_t at);

// Turns an index's bytes, block by block, into UTF-8 (TextConversion: the
// system's iconv, or the browser's decoder). A byte order
// mark decides the encoding and is dropped; without one (and nothing forced) the first block
// (64 KiB, or the whole input if shorter) decides: UTF-16LE or BE when every other byte is
// NUL, as text mostly below U+0100 is in UTF-16; else UTF-8 when it is well-formed UTF-8,
// Windows-1252 otherwise. A later byte the
// chosen encoding cannot take becomes an UndecodableMark, and the first such is kept with
// its place.
class TextDecoder {
public:
    explicit TextDecoder(Encoding encoding = Encoding::Detect);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Appends the UTF-8 of the next block of the input to `out`; `last` with the final block
    // (a sequence cut off at the end of the input is undecodable then). An encoding the
    // system cannot convert ends decoding: failure() says so.
    void decode(std::string_view block, std::string& out, bool last = false);

    // The encoding Detect reads an input in that starts with `start` (`complete`: nothing
    // follows); `guessed` when no byte order mark decided it.
    [[nodiscard]] static Encoding detect(std::string_view start, bool complete, bool& guessed);

    // The encoding read (after the first block); Detect before.
    [[nodiscard]] Encoding encoding() const { return m_encoding; }
    // The first block decided it (no byte order mark and nothing forced).
    [[nodiscard]] bool guessed() const { return m_guessed; }

    // Where an undecodable byte stood: its offset in the input (from 0, the byte order mark
    // counted) and the line it is on (from 1).
    struct Place {
        std::size_t offset = 0;
        std::size_t line = 0;
    };
    [[nodiscard]] std::optional<Place> firstUndecodable() const { return m_firstUndecodable; }
    [[nodiscard]] std::size_t undecodableCount() const { return m_undecodable; }
    // "byte 0x81 at offset 1234 (line 56) is not Windows-1252", for the first one.
    [[nodiscard]] std::string undecodableText() const;
    // Why decoding could not go on at all, or empty.
    [[nodiscard]] const std::string& failure() const { return m_failure; }

private:
    void choose(std::string_view block, bool last);
    void open();
    void convert(std::string_view bytes, std::string& out, bool last);
    // Converts bytes that start at input offset `base`; returns how many were taken (the rest
    // waits in m_pending). `complete`: a sequence cut off at their end is undecodable.
    std::size_t convertRun(std::string_view bytes, std::size_t base, std::string& out,
                           bool complete);
    void markUndecodable(std::string& out, std::size_t offset, unsigned char byte);

    Encoding m_encoding;
    bool m_guessed = false;
    std::unique_ptr<TextConversion> m_conversion;
    std::string m_pending;                  // the start of a sequence the last block cut off
    std::vector<std::string> m_singleBytes; // a single-byte encoding: the UTF-8 of 0x80-0xFF
    std::size_t m_offset = 0;               // of the next input byte not yet converted
    std::size_t m_line = 1;                 // of the first byte of this call's output
    std::size_t m_outStart = 0;             // where this call's output starts in `out`
    std::size_t m_undecodable = 0;
    std::optional<Place> m_firstUndecodable;
    unsigned char m_firstByte = 0;
    std::string m_failure;
};

} // namespace instrumentindex
