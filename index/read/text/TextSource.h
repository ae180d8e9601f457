#pragma once

#include "Streams.h"
#include "TextDecoder.h"

#include <optional>
#include <string>

namespace instrumentindex {

// An index's text as UTF-8, whatever its encoding: a source over the bytes as they come. The
// encoding is forced, or decided from the first block (a byte order mark; else UTF-8 when the
// block is well-formed UTF-8, Windows-1252 when not); from a pipe the first block is what has
// arrived when the next read would wait, so that rows still follow a slow writer. UTF-8
// passes through as it is, its checks left to the reader, which makes them per field anyway;
// any other encoding is converted by the system's iconv, a byte it cannot take becoming an
// UndecodableMark.
class TextSource final : public ByteSource {
public:
    TextSource(ByteSource& input, Encoding encoding = Encoding::Detect);

    std::size_t read(char* buffer, std::size_t size) override;
    // The size of the input's bytes, as bytesRead() counts them.
    std::size_t size() const override { return m_input.size(); }
    void setBeforeWaiting(std::function<void()> beforeWaiting) override
    {
        m_input.setBeforeWaiting(std::move(beforeWaiting));
    }

    // The encoding read: known after the first read.
    [[nodiscard]] Encoding encoding() const { return m_encoding; }
    // The first block decided it.
    [[nodiscard]] bool guessed() const { return m_guessed; }
    // Bytes passed through unconverted (UTF-8): a byte that is not UTF-8 is still in them.
    [[nodiscard]] bool passesThrough() const { return m_passThrough; }
    // The input's bytes read so far (converted text may be longer or shorter).
    [[nodiscard]] std::size_t bytesRead() const { return m_bytesRead; }
    // The first byte the encoding could not take, said, or empty; and why no encoding could
    // be used at all, or empty.
    [[nodiscard]] std::string undecodableText() const;
    [[nodiscard]] const std::string& failure() const { return m_failure; }

private:
    bool start(); // reads the first block and decides; false if nothing came
    std::size_t readInput(char* buffer, std::size_t size);
    std::size_t serve(char* buffer, std::size_t size);

    ByteSource& m_input;
    Encoding m_encoding;
    bool m_guessed = false;
    std::optional<TextDecoder> m_decoder; // once the encoding is known, unless passing through
    std::string m_failure;
    bool m_started = false;
    bool m_passThrough = false;
    bool m_inputEnded = false;
    std::string m_text; // converted text (or the first block, passing through) not yet served
    std::size_t m_served = 0;
    std::string m_block;
    std::size_t m_bytesRead = 0;
};

} // namespace instrumentindex
