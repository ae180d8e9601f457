#include "TextSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace instrumentindex {

namespace {

// As much as the encoding is decided from, at most.
constexpr std::size_t FirstBlock = 64 * 1024;
constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

TextSource::TextSource(ByteSource& input, Encoding encoding)
    : m_input(input)
    , m_encoding(encoding)
{
}

std::size_t TextSource::readInput(char* buffer, std::size_t size)
{
    const std::size_t got = m_input.read(buffer, size);
    m_bytesRead += got;
    if (got == 0) {
        m_inputEnded = true;
        m_error = m_input.error();
    }
    return got;
}

bool TextSource::start()
{
    m_started = true;
    // The first block: whole, or what a pipe has given when it would keep the next read
    // waiting.
    std::string first(FirstBlock, '\0');
    std::size_t filled = 0;
    while (filled < FirstBlock && !m_inputEnded && (filled == 0 || !m_input.wouldWait()))
        filled += readInput(first.data() + filled, FirstBlock - filled);
    first.resize(filled);
    if (m_error != 0)
        return false;
    if (m_encoding == Encoding::Detect)
        m_encoding = TextDecoder::detect(first, m_inputEnded, m_guessed);
    m_passThrough = m_encoding == Encoding::Utf8;
    if (m_passThrough) {
        m_text = std::move(first); // the reader skips a UTF-8 mark itself
        return true;
    }
    m_decoder.emplace(m_encoding);
    m_decoder->decode(first, m_text, m_inputEnded);
    if (!m_decoder->failure().empty()) {
        m_failure = m_decoder->failure();
        m_error = EILSEQ; // failure() says why
        return false;
    }
    return true;
}

std::size_t TextSource::serve(char* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, m_text.size() - m_served);
    std::memcpy(buffer, m_text.data() + m_served, count);
    m_served += count;
    return count;
}

std::size_t TextSource::read(char* buffer, std::size_t size)
{
    if (m_error != 0 || (!m_started && !start()))
        return 0;
    while (m_served == m_text.size()) {
        if (m_inputEnded)
            return 0;
        m_text.clear();
        m_served = 0;
        if (m_passThrough)
            return readInput(buffer, size); // straight into the reader's buffer
        // UTF-16 takes two bytes for each ASCII character: its blocks are twice as long, so
        // that the reader gets as much text from a read as from one of UTF-8.
        const bool twoByteUnits =
            m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16Be;
        m_block.resize(twoByteUnits ? 2 * BlockSize : BlockSize);
        const std::size_t got = readInput(m_block.data(), m_block.size());
        if (got == 0 && m_error != 0)
            return 0;
        m_decoder->decode(std::string_view(m_block.data(), got), m_text, got == 0);
    }
    return serve(buffer, size);
}

std::string TextSource::undecodableText() const
{
    return m_decoder ? m_decoder->undecodableText() : std::string();
}

} // namespace instrumentindex
