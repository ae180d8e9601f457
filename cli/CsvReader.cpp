#include "CsvReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace cli {

namespace {

constexpr std::size_t BlockSize = 1 << 16;

constexpr bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

CsvReader::CsvReader(ByteSource& input, std::size_t recordLimit, Road road)
    : m_input(input)
    , m_recordLimit(recordLimit)
    , m_road(road)
{
}

bool CsvReader::fill()
{
    if (m_end)
        return false;
    const std::size_t old = m_buffer.size();
    m_buffer.resize(old + BlockSize);
    const std::size_t got = m_input.read(m_buffer.data() + old, BlockSize);
    m_buffer.resize(old + got);
    if (got == 0)
        m_end = true; // the end of the input, or an error the source keeps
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

void CsvReader::dropConsumed()
{
    // Keeps memory flat: what has been read is dropped once it outweighs a block.
    if (m_position >= BlockSize) {
        m_buffer.erase(0, m_position);
        m_dropped += m_position;
        m_position = 0;
    }
}

bool CsvReader::peekLine(std::string_view& line)
{
    start();
    dropConsumed();
    while (true) {
        const std::size_t lineEnd = m_buffer.find_first_of("\r\n", m_position);
        if (lineEnd != std::string::npos || m_end) {
            const std::size_t end = lineEnd == std::string::npos ? m_buffer.size() : lineEnd;
            line = std::string_view(m_buffer).substr(m_position, end - m_position);
            return m_position < m_buffer.size() && !failed();
        }
        if (m_buffer.size() - m_position > m_recordLimit) {
            line = std::string_view(m_buffer).substr(m_position, m_recordLimit);
            return true;
        }
        fill();
    }
}

void CsvReader::skipLineEnds()
{
    while (true) {
        dropConsumed();
        if (m_position >= m_buffer.size() && !fill())
            return;
        const char c = m_buffer[m_position];
        if (c == '\n') {
            if (!m_afterReturn)
                ++m_line; // a LF after a CR ends the same line
        } else if (c == '\r') {
            ++m_line;
        } else {
            m_afterReturn = false;
            return;
        }
        m_afterReturn = c == '\r';
        ++m_position;
    }
}

namespace {

// Cuts a line's fields out of it, as views, when each quoted field is a simple one: quoted
// from its first byte to its delimiter, with no quote inside (so none doubled). False for
// anything else, which the full reader handles.
bool cutSimpleFields(std::string_view line, char delimiter, std::vector<std::string_view>& fields)
{
    std::size_t position = 0;
    while (true) {
        std::size_t end;
        if (position < line.size() && line[position] == '"') {
            const std::size_t close = line.find('"', position + 1);
            if (close == std::string_view::npos)
                return false; // closed on a later line, if at all
            end = close + 1;
            if (end < line.size() && line[end] != delimiter)
                return false; // a doubled quote, or text after the closing quote
            fields.push_back(line.substr(position + 1, close - position - 1));
        } else {
            end = line.find(delimiter, position);
            if (end == std::string_view::npos)
                end = line.size();
            const std::string_view field = line.substr(position, end - position);
            if (field.find('"') != std::string_view::npos)
                return false; // a quote inside an unquoted field
            fields.push_back(field);
        }
        if (end >= line.size())
            return true;
        position = end + 1;
    }
}

} // namespace

bool CsvReader::readPlainLine(CsvRecord& record)
{
    // Most lines hold no quote, or only simple quoted fields: their fields are cut straight
    // out of the buffer. A line with any other quoting, not yet complete in the buffer, or
    // over the limit, goes through the full reader. (memchr finds the few bytes that matter
    // many bytes at a time.)
    const char* const data = m_buffer.data();
    const std::size_t available = m_buffer.size() - m_position;
    // Room for a record at the limit and its CRLF.
    const std::size_t window = std::min(available, m_recordLimit + 2);
    const auto* newline = static_cast<const char*>(std::memchr(data + m_position, '\n', window));
    const std::size_t searched =
        newline ? static_cast<std::size_t>(newline - data) - m_position : window;
    const auto* cr = static_cast<const char*>(std::memchr(data + m_position, '\r', searched));
    const char* const lineEnd = cr ? cr : newline; // a CR ends the line, alone or before a LF
    if (!lineEnd && (!m_end || available > m_recordLimit))
        return false;
    const std::size_t length =
        lineEnd ? static_cast<std::size_t>(lineEnd - data) - m_position : available;
    if (length > m_recordLimit)
        return false;

    const std::size_t contentEnd = m_position + length;
    if (std::memchr(data + m_position, '"', length)) {
        if (!cutSimpleFields(std::string_view(data + m_position, length), m_delimiter,
                             record.fields)) {
            record.fields.clear();
            return false;
        }
    } else {
        std::size_t fieldStart = m_position;
        for (std::size_t i = m_position; i < contentEnd; ++i)
            if (data[i] == m_delimiter) {
                record.fields.emplace_back(data + fieldStart, i - fieldStart);
                fieldStart = i + 1;
            }
        record.fields.emplace_back(data + fieldStart, contentEnd - fieldStart);
    }
    record.utf8 = isValidUtf8(std::string_view(data + m_position, length));
    m_position = contentEnd;
    if (lineEnd) {
        m_afterReturn = *lineEnd == '\r';
        ++m_position;
        ++m_line;
    }
    return true;
}

bool CsvReader::read(CsvRecord& record)
{
    record.fields.clear();
    record.problem = CsvRecord::Problem::None;
    record.problemField = 0;
    record.utf8 = true;
    start();
    skipLineEnds();
    if (m_position >= m_buffer.size())
        return false; // the end of the input, or a read error

    record.line = m_line;
    if (m_road == Road::Fast && readPlainLine(record))
        return true;
    return readFullRecord(record);
}

bool CsvReader::readFullRecord(CsvRecord& record)
{
    m_fieldText.clear();
    m_fieldEnds.clear();

    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state = State::FieldStart;
    std::size_t length = 0;    // of the record so far, line ends not counted
    bool tooLong = false;      // over the limit: read on to the record's end, keeping nothing
    bool quotedReturn = false; // the last byte was a CR inside quotes

    const auto finishField = [&] { m_fieldEnds.push_back(m_fieldText.size()); };
    const auto noteProblem = [&](CsvRecord::Problem problem) {
        if (record.problem == CsvRecord::Problem::None) {
            record.problem = problem;
            record.problemField = m_fieldEnds.size() + 1;
        }
    };
    const auto count = [&](std::size_t bytes) {
        length += bytes;
        if (!tooLong && length > m_recordLimit) {
            tooLong = true;
            record.problem = CsvRecord::Problem::TooLong;
            record.problemField = m_fieldEnds.size() + 1;
        }
    };
    const auto keep = [&](const char* bytes, std::size_t size) {
        count(size);
        if (!tooLong)
            m_fieldText.append(bytes, size);
    };
    const auto endLine = [&](char c) {
        finishField();
        ++m_line;
        m_afterReturn = c == '\r';
    };

    while (true) {
        if (m_position >= m_buffer.size()) {
            // Refilled in place: what this record has kept is in m_fieldText already.
            m_dropped += m_position;
            m_buffer.clear();
            m_position = 0;
            if (!fill()) {
                if (failed())
                    return false; // a record cut short by a read error is no record
                if (state == State::Quoted)
                    noteProblem(CsvRecord::Problem::UnterminatedQuote);
                finishField();
                break;
            }
        }

        // Plain runs of a field are taken at once; only the bytes that matter are looked at.
        if (state == State::Unquoted || state == State::Quoted) {
            const char* const data = m_buffer.data();
            std::size_t run = m_position;
            const std::size_t end = m_buffer.size();
            if (state == State::Unquoted)
                while (run < end && data[run] != m_delimiter && !isLineEnd(data[run]))
                    ++run;
            else
                while (run < end && data[run] != '"' && !isLineEnd(data[run]))
                    ++run;
            if (run > m_position) {
                keep(data + m_position, run - m_position);
                m_position = run;
                quotedReturn = false;
                continue; // the buffer is refilled at the top
            }
        }

        const char c = m_buffer[m_position++];
        bool done = false;
        switch (state) {
        case State::FieldStart:
            if (c == '"') {
                count(1);
                state = State::Quoted;
                break;
            }
            state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted:
            if (c == m_delimiter) {
                count(1);
                finishField();
                state = State::FieldStart;
            } else if (isLineEnd(c)) {
                endLine(c);
                done = true;
            } else {
                keep(&c, 1);
            }
            break;
        case State::Quoted:
            if (c == '"') {
                count(1);
                state = State::QuoteInQuoted;
                break;
            }
            // A line break inside quotes is text; CRLF counts as one line.
            if (c == '\r' || (c == '\n' && !quotedReturn))
                ++m_line;
            keep(&c, 1);
            quotedReturn = c == '\r';
            break;
        case State::QuoteInQuoted:
            if (c == '"') {
                keep(&c, 1); // a doubled quote
                state = State::Quoted;
            } else if (c == m_delimiter) {
                count(1);
                finishField();
                state = State::FieldStart;
            } else if (isLineEnd(c)) {
                endLine(c);
                done = true;
            } else {
                noteProblem(CsvRecord::Problem::MisplacedQuote);
                keep(&c, 1);
                state = State::Unquoted;
            }
            break;
        }
        if (done)
            break;
    }

    if (tooLong) {
        m_fieldText.clear();
        m_fieldEnds.assign(1, 0);
    }
    // Field by field: the fields' text is kept without the delimiters between them, and a
    // sequence cut by a delimiter could look whole once joined.
    record.utf8 = true;
    std::size_t begin = 0;
    for (std::size_t end : m_fieldEnds) {
        record.fields.emplace_back(m_fieldText.data() + begin, end - begin);
        record.utf8 = record.utf8 && isValidUtf8(record.fields.back());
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
