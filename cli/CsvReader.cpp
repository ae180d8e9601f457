#include "CsvReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace cli {

namespace {

constexpr std::size_t BlockSize = 1 << 16;

} // namespace

CsvReader::CsvReader(std::FILE* input, std::size_t recordLimit)
    : m_input(input)
    , m_recordLimit(recordLimit)
{
}

bool CsvReader::fill()
{
    if (m_end)
        return false;
    const std::size_t old = m_buffer.size();
    m_buffer.resize(old + BlockSize);
    const std::size_t got = std::fread(m_buffer.data() + old, 1, BlockSize, m_input);
    m_buffer.resize(old + got);
    if (got == 0)
        m_end = true;
    return got > 0;
}

void CsvReader::start()
{
    // A UTF-8 byte order mark before the header is not part of it.
    while (!m_started) {
        if (m_buffer.size() >= 3 || m_end) {
            m_started = true;
            if (m_buffer.size() >= 3 && m_buffer.compare(0, 3, "\xEF\xBB\xBF") == 0)
                m_position = 3;
        } else {
            fill();
        }
    }
}

void CsvReader::discardConsumed()
{
    // Keeps memory flat: what has been read is dropped once it outweighs a block.
    if (m_position >= BlockSize) {
        m_buffer.erase(0, m_position);
        m_position = 0;
    }
}

bool CsvReader::peekLine(std::string_view& line)
{
    start();
    discardConsumed();
    while (true) {
        const std::size_t newline = m_buffer.find('\n', m_position);
        if (newline != std::string::npos || m_end) {
            const std::size_t end = newline == std::string::npos ? m_buffer.size() : newline;
            line = std::string_view(m_buffer).substr(m_position, end - m_position);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return m_position < m_buffer.size();
        }
        if (m_buffer.size() - m_position > m_recordLimit) {
            line = std::string_view(m_buffer).substr(m_position, m_recordLimit);
            return true;
        }
        fill();
    }
}

bool CsvReader::readPlainLine(CsvRecord& record)
{
    // Most lines hold no quote: their fields are cut straight out of the buffer. A line that
    // has one, or is not yet complete in the buffer, goes through the full reader.
    const char* const data = m_buffer.data();
    const std::size_t available = m_buffer.size() - m_position;
    const void* newline = std::memchr(data + m_position, '\n', std::min(available, m_recordLimit + 1));
    if (!newline && (!m_end || available > m_recordLimit))
        return false; // incomplete, or over the limit: the full reader handles both
    const std::size_t lineEnd = newline ? static_cast<const char*>(newline) - data : m_buffer.size();
    if (std::memchr(data + m_position, '"', lineEnd - m_position))
        return false;

    std::size_t contentEnd = lineEnd;
    if (contentEnd > m_position && data[contentEnd - 1] == '\r')
        --contentEnd;
    record.utf8 = isValidUtf8(std::string_view(data + m_position, contentEnd - m_position));
    std::size_t fieldStart = m_position;
    for (std::size_t i = m_position; i < contentEnd; ++i)
        if (data[i] == m_delimiter) {
            record.fields.emplace_back(data + fieldStart, i - fieldStart);
            fieldStart = i + 1;
        }
    record.fields.emplace_back(data + fieldStart, contentEnd - fieldStart);
    m_position = newline ? lineEnd + 1 : lineEnd;
    if (newline)
        ++m_line;
    return true;
}

void CsvReader::skipToLineEnd()
{
    while (true) {
        const std::size_t newline = m_buffer.find('\n', m_position);
        if (newline != std::string::npos) {
            m_position = newline + 1;
            ++m_line;
            return;
        }
        m_position = m_buffer.size();
        discardConsumed();
        if (!fill())
            return;
    }
}

bool CsvReader::read(CsvRecord& record)
{
    record.fields.clear();
    record.problem = CsvRecord::Problem::None;
    record.problemField = 0;
    record.utf8 = true;
    start();

    // Blank lines are not records.
    while (true) {
        discardConsumed();
        if (m_position >= m_buffer.size() && !fill())
            return false;
        const char c = m_buffer[m_position];
        if (c == '\n') {
            ++m_position;
            ++m_line;
        } else if (c == '\r' && (m_position + 1 < m_buffer.size() || fill()) &&
                   m_buffer[m_position + 1] == '\n') {
            m_position += 2;
            ++m_line;
        } else {
            break;
        }
    }

    record.line = m_line;
    if (readPlainLine(record))
        return true;
    m_fieldText.clear();
    m_fieldEnds.clear();
    const std::size_t start = m_position;
    std::size_t consumedBefore = 0; // bytes of this record dropped from the buffer by a refill

    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted, ReturnAfterQuote };
    State state = State::FieldStart;
    bool done = false;
    std::size_t recordStart = start;

    auto finishField = [&] { m_fieldEnds.push_back(m_fieldText.size()); };

    while (!done) {
        if (m_position >= m_buffer.size()) {
            // Keep the record's bytes while refilling; only its length matters after this.
            consumedBefore += m_position - recordStart;
            m_buffer.erase(0, m_position);
            m_position = 0;
            recordStart = 0;
            if (!fill()) {
                // End of input: the record ends here.
                if (state == State::Quoted) {
                    record.problem = CsvRecord::Problem::UnterminatedQuote;
                    record.problemField = m_fieldEnds.size() + 1;
                }
                if (state == State::Unquoted && !m_fieldText.empty() && m_fieldText.back() == '\r')
                    m_fieldText.pop_back();
                finishField();
                break;
            }
        }
        if (consumedBefore + (m_position - recordStart) > m_recordLimit) {
            record.problem = CsvRecord::Problem::TooLong;
            record.problemField = m_fieldEnds.size() + 1;
            skipToLineEnd();
            m_fieldText.clear();
            m_fieldEnds.assign(1, 0);
            break;
        }

        // Plain runs of a field are copied at once; only the bytes that matter are looked at.
        if (state == State::Unquoted || state == State::Quoted) {
            const char* const data = m_buffer.data();
            std::size_t run = m_position;
            const std::size_t end = m_buffer.size();
            if (state == State::Unquoted)
                while (run < end && data[run] != m_delimiter && data[run] != '\n')
                    ++run;
            else
                while (run < end && data[run] != '"' && data[run] != '\n')
                    ++run;
            if (run > m_position) {
                m_fieldText.append(data + m_position, run - m_position);
                m_position = run;
                continue; // the limit is checked, and the buffer refilled, at the top
            }
        }

        const char c = m_buffer[m_position++];
        switch (state) {
        case State::FieldStart:
            if (c == '"') {
                state = State::Quoted;
                break;
            }
            state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted:
            if (c == m_delimiter) {
                finishField();
                state = State::FieldStart;
            } else if (c == '\n') {
                if (!m_fieldText.empty() && m_fieldText.back() == '\r' &&
                    (m_fieldEnds.empty() || m_fieldText.size() > m_fieldEnds.back()))
                    m_fieldText.pop_back(); // CRLF
                finishField();
                ++m_line;
                done = true;
            } else {
                m_fieldText.push_back(c);
            }
            break;
        case State::Quoted:
            if (c == '"')
                state = State::QuoteInQuoted;
            else {
                if (c == '\n')
                    ++m_line;
                m_fieldText.push_back(c);
            }
            break;
        case State::QuoteInQuoted:
            if (c == '"') {
                m_fieldText.push_back('"'); // a doubled quote
                state = State::Quoted;
            } else if (c == m_delimiter) {
                finishField();
                state = State::FieldStart;
            } else if (c == '\n') {
                finishField();
                ++m_line;
                done = true;
            } else if (c == '\r') {
                state = State::ReturnAfterQuote; // a CRLF ends the record; a lone CR is text
            } else {
                if (record.problem == CsvRecord::Problem::None) {
                    record.problem = CsvRecord::Problem::MisplacedQuote;
                    record.problemField = m_fieldEnds.size() + 1;
                }
                m_fieldText.push_back(c);
                state = State::Unquoted;
            }
            break;
        case State::ReturnAfterQuote:
            if (c == '\n') {
                finishField();
                ++m_line;
                done = true;
                break;
            }
            if (record.problem == CsvRecord::Problem::None) {
                record.problem = CsvRecord::Problem::MisplacedQuote;
                record.problemField = m_fieldEnds.size() + 1;
            }
            m_fieldText.push_back('\r');
            --m_position; // read this byte again, as text after the quote
            state = State::Unquoted;
            break;
        }
    }

    record.utf8 = isValidUtf8(m_fieldText);
    std::size_t begin = 0;
    for (std::size_t end : m_fieldEnds) {
        record.fields.emplace_back(m_fieldText.data() + begin, end - begin);
        begin = end;
    }
    return true;
}

bool isValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080u) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned minimum;
        unsigned code;
        if ((*p & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, code = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, code = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, code = *p & 0x07;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

} // namespace cli
