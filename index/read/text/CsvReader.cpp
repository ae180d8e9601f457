#include "CsvReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace instrumentindex {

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
    setDelimiter(m_delimiter);
}

void CsvReader::setDelimiter(char delimiter)
{
    m_delimiter = delimiter;
    m_byteClass.fill(ByteClass::Plain);
    for (int byte = 0x80; byte < 0x100; ++byte)
        m_byteClass[static_cast<std::size_t>(byte)] = ByteClass::NonAscii;
    m_byteClass[static_cast<unsigned char>(delimiter)] = ByteClass::Delimiter;
    m_byteClass['"'] = ByteClass::Quote;
    m_byteClass['\n'] = m_byteClass['\r'] = ByteClass::LineEnd;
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

bool CsvReader::peekLine(std::string_view& line, std::size_t lastLine)
{
    start();
    skipLineEnds(lastLine);
    if (m_line > lastLine)
        return false;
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

void CsvReader::skipLineEnds(std::size_t lastLine)
{
    while (m_line <= lastLine) {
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

bool CsvReader::readPlainLine(CsvRecord& record)
{
    // Most lines hold no quote, or only simple quoted fields (quoted from the field's first
    // byte to its end, no quote or line break inside): their fields are cut straight out of
    // the buffer, in one pass over the line. A line with any other quoting, not yet complete
    // in the buffer, or over the limit, goes through the full reader.
    const char* const data = m_buffer.data();
    const char* const start = data + m_position;
    const char* const bufferEnd = data + m_buffer.size();
    // Room for a record at the limit and its line end.
    const char* const scanEnd =
        start + std::min<std::size_t>(m_buffer.size() - m_position, m_recordLimit + 1);
    const auto fallBack = [&] {
        record.fields.clear();
        return false;
    };

    const char* fieldStart = start;
    const char* lineEnd = nullptr;
    bool nonAscii = false;

    // What the delimiter, quote or line end at q does to the line: Next, the field before a
    // delimiter is taken; Jump, a quoted field and its delimiter are taken and the scan goes
    // on at p; Done, the line ends and p is where the scan stopped; FallBack, the full reader
    // must read the line.
    enum class Stop { Next, Jump, Done, FallBack };
    const auto atStop = [&](const char* q, const char*& p) {
        const ByteClass kind = m_byteClass[static_cast<unsigned char>(*q)];
        if (kind == ByteClass::Delimiter) {
            record.fields.emplace_back(fieldStart, static_cast<std::size_t>(q - fieldStart));
            fieldStart = q + 1;
            return Stop::Next;
        }
        if (kind == ByteClass::LineEnd) {
            lineEnd = p = q;
            return Stop::Done;
        }
        // A quote: only a simple quoted field stays on this road.
        if (q != fieldStart)
            return Stop::FallBack;
        const char* close = q + 1;
        while (close < scanEnd && *close != '"' && !isLineEnd(*close)) {
            nonAscii = nonAscii || static_cast<unsigned char>(*close) >= 0x80;
            ++close;
        }
        if (close == scanEnd || *close != '"')
            return Stop::FallBack;
        const char* const after = close + 1;
        const ByteClass next =
            after < scanEnd ? m_byteClass[static_cast<unsigned char>(*after)] : ByteClass::LineEnd;
        if (next != ByteClass::Delimiter && next != ByteClass::LineEnd)
            return Stop::FallBack; // a doubled quote, or text after the closing quote
        record.fields.emplace_back(q + 1, static_cast<std::size_t>(close - q - 1));
        if (next == ByteClass::Delimiter) {
            fieldStart = p = after + 1;
            return Stop::Jump;
        }
        // The quoted field ends the line: at its line end, or where the scan stops.
        fieldStart = nullptr;
        if (after < scanEnd)
            lineEnd = after;
        p = after;
        return Stop::Done;
    };

    const char* p = start;
    Stop stop = Stop::Next;
#if defined(__SSE2__)
    // Sixteen bytes at a time while sixteen remain, each stop in them taken in turn. A byte
    // above 0x7F in them past the line end belongs to the next line: it only costs this line
    // a UTF-8 check, which it passes.
    const __m128i delimiters = _mm_set1_epi8(m_delimiter);
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i newlines = _mm_set1_epi8('\n');
    const __m128i returns = _mm_set1_epi8('\r');
    while (stop != Stop::Done && scanEnd - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, delimiters), _mm_cmpeq_epi8(bytes, quotes)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, newlines), _mm_cmpeq_epi8(bytes, returns)));
        nonAscii = nonAscii || _mm_movemask_epi8(bytes) != 0;
        const char* const block = p;
        p += 16;
        for (auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(stops)); bits != 0;
             bits &= bits - 1) {
            stop = atStop(block + std::countr_zero(bits), p);
            if (stop != Stop::Next)
                break;
        }
        if (stop == Stop::FallBack)
            return fallBack();
    }
#endif
    // Byte by byte: the rest, or the whole line without SSE2.
    while (stop != Stop::Done && p < scanEnd) {
        const ByteClass kind = m_byteClass[static_cast<unsigned char>(*p)];
        if (kind == ByteClass::Plain || kind == ByteClass::NonAscii) {
            nonAscii = nonAscii || kind == ByteClass::NonAscii; // only then is UTF-8 checked
            ++p;
            continue;
        }
        const char* const q = p++;
        stop = atStop(q, p);
        if (stop == Stop::FallBack)
            return fallBack();
    }
    const char* const contentEnd = lineEnd ? lineEnd : p;
    if (!lineEnd && !(p == bufferEnd && m_end))
        return fallBack(); // incomplete in the buffer, or too long
    const auto length = static_cast<std::size_t>(contentEnd - start);
    if (length > m_recordLimit)
        return fallBack();
    if (fieldStart)
        record.fields.emplace_back(fieldStart, static_cast<std::size_t>(contentEnd - fieldStart));
    record.utf8 = !nonAscii || isValidUtf8(std::string_view(start, length));
    m_position += length;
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

bool CsvReader::readHeader(CsvRecord& record)
{
    m_stopAtLimit = true;
    const bool got = read(record);
    m_stopAtLimit = false;
    return got;
}

// What the full reader keeps of a record: the fields' unquoted text, where each ends, the
// record's length against the limit, and its first problem.
class CsvReader::FieldCollector {
public:
    FieldCollector(CsvRecord& record, std::string& text, std::vector<std::size_t>& ends,
                   std::size_t limit)
        : m_record(record)
        , m_text(text)
        , m_ends(ends)
        , m_limit(limit)
    {
        m_text.clear();
        m_ends.clear();
    }

    // Bytes of the record that are not kept (delimiters, quotes) still count to its length.
    void count(std::size_t bytes)
    {
        m_length += bytes;
        if (!m_tooLong && m_length > m_limit) {
            m_tooLong = true;
            m_record.problem = CsvRecord::Problem::TooLong;
            m_record.problemField = m_ends.size() + 1;
        }
    }
    // Over the limit nothing more is kept: the record is read on to its end.
    void keep(const char* bytes, std::size_t size)
    {
        count(size);
        if (!m_tooLong)
            m_text.append(bytes, size);
    }
    void finishField() { m_ends.push_back(m_text.size()); }
    void noteProblem(CsvRecord::Problem problem)
    {
        if (m_record.problem == CsvRecord::Problem::None) {
            m_record.problem = problem;
            m_record.problemField = m_ends.size() + 1;
        }
    }

    // The fields into the record, each checked for UTF-8 on its own: the text is kept without
    // the delimiters between fields, and a sequence cut by one could look whole once joined.
    void publish()
    {
        if (m_tooLong) {
            m_text.clear();
            m_ends.assign(1, 0);
        }
        m_record.utf8 = true;
        std::size_t begin = 0;
        for (std::size_t end : m_ends) {
            m_record.fields.emplace_back(m_text.data() + begin, end - begin);
            m_record.utf8 = m_record.utf8 && isValidUtf8(m_record.fields.back());
            begin = end;
        }
    }

private:
    CsvRecord& m_record;
    std::string& m_text;
    std::vector<std::size_t>& m_ends;
    std::size_t m_limit;
    std::size_t m_length = 0; // of the record so far, line ends not counted
    bool m_tooLong = false;
};

bool CsvReader::readFullRecord(CsvRecord& record)
{
    FieldCollector fields(record, m_fieldText, m_fieldEnds, m_recordLimit);
    FullState state;
    while (true) {
        if (m_position >= m_buffer.size()) {
            // Refilled in place: what this record has kept is in the collector already.
            m_dropped += m_position;
            m_buffer.clear();
            m_position = 0;
            if (!fill()) {
                if (failed())
                    return false; // a record cut short by a read error is no record
                if (state.field == FieldState::Quoted)
                    fields.noteProblem(CsvRecord::Problem::UnterminatedQuote);
                fields.finishField();
                break;
            }
        }
        if (m_stopAtLimit && record.problem == CsvRecord::Problem::TooLong)
            break; // the rest of the record is never read
        if (takePlainRun(state, fields))
            continue; // the buffer is refilled at the top
        if (readByte(state, fields, m_buffer[m_position++]))
            break;
    }
    fields.publish();
    return true;
}

bool CsvReader::takePlainRun(FullState& state, FieldCollector& fields)
{
    // Plain runs of a field are taken at once; only the bytes that matter are looked at.
    if (state.field != FieldState::Unquoted && state.field != FieldState::Quoted)
        return false;
    const char* const data = m_buffer.data();
    const std::size_t end = m_buffer.size();
    std::size_t run = m_position;
    if (state.field == FieldState::Unquoted)
        while (run < end && data[run] != m_delimiter && !isLineEnd(data[run]))
            ++run;
    else
        while (run < end && data[run] != '"' && !isLineEnd(data[run]))
            ++run;
    if (run == m_position)
        return false;
    fields.keep(data + m_position, run - m_position);
    m_position = run;
    state.quotedReturn = false;
    return true;
}

bool CsvReader::readByte(FullState& state, FieldCollector& fields, char c)
{
    const auto endLine = [&] {
        fields.finishField();
        ++m_line;
        m_afterReturn = c == '\r';
        return true; // the record is complete
    };
    const auto nextField = [&] {
        fields.count(1);
        fields.finishField();
        state.field = FieldState::Start;
        return false;
    };
    switch (state.field) {
    case FieldState::Start:
        if (c == '"') {
            fields.count(1);
            state.field = FieldState::Quoted;
            return false;
        }
        state.field = FieldState::Unquoted;
        [[fallthrough]];
    case FieldState::Unquoted:
        if (c == m_delimiter)
            return nextField();
        if (isLineEnd(c))
            return endLine();
        fields.keep(&c, 1);
        return false;
    case FieldState::Quoted:
        if (c == '"') {
            fields.count(1);
            state.field = FieldState::QuoteInQuoted;
            state.quotedReturn = false; // a LF after the quote starts a line of its own
            return false;
        }
        // A line break inside quotes is text; CRLF counts as one line.
        if (c == '\r' || (c == '\n' && !state.quotedReturn))
            ++m_line;
        fields.keep(&c, 1);
        state.quotedReturn = c == '\r';
        return false;
    case FieldState::QuoteInQuoted:
        if (c == '"') {
            fields.keep(&c, 1); // a doubled quote
            state.field = FieldState::Quoted;
            return false;
        }
        if (c == m_delimiter)
            return nextField();
        if (isLineEnd(c))
            return endLine();
        fields.noteProblem(CsvRecord::Problem::MisplacedQuote);
        fields.keep(&c, 1);
        state.field = FieldState::Unquoted;
        return false;
    }
    return false;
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

char findDelimiter(std::string_view line)
{
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    std::size_t tabs = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
        else if (!quoted && c == '\t')
            ++tabs;
    }
    if (tabs > commas && tabs > semicolons)
        return '\t';
    return semicolons > commas ? ';' : ',';
}

} // namespace instrumentindex
