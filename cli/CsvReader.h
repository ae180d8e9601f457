#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One record of a CSV file, as RFC 4180 reads it: fields separated by the delimiter, quoted
// fields may hold delimiters, quotes (doubled) and line breaks.
struct CsvRecord {
    enum class Problem {
        None,
        TooLong,          // over the record limit (1 MiB): skipped to the end of its line
        MisplacedQuote,   // text after a closing quote
        UnterminatedQuote // the input ended inside a quoted field
    };

    std::vector<std::string_view> fields; // valid until the next read
    std::size_t line = 0;                 // the physical line the record starts on, from 1
    Problem problem = Problem::None;
    std::size_t problemField = 0; // the field the problem is in, from 1
    bool utf8 = true;             // all of the record's bytes are well-formed UTF-8
};

// Reads CSV records from a stream, holding no more than one record and one read block in
// memory, whatever the size of the input. Lines end in LF or CRLF; a UTF-8 byte order mark
// at the start is skipped; blank lines are not records.
class CsvReader {
public:
    explicit CsvReader(std::FILE* input, std::size_t recordLimit = 1 << 20);

    void setDelimiter(char delimiter) { m_delimiter = delimiter; }
    // Reads the next record; false at the end of the input.
    bool read(CsvRecord& record);
    // The next physical line, unparsed, without its line end (for finding the delimiter).
    bool peekLine(std::string_view& line);

private:
    bool fill(); // appends the next block; false at the end of the input
    void start(); // skips a byte order mark
    void discardConsumed();
    void skipToLineEnd();
    bool readPlainLine(CsvRecord& record); // a complete line without quotes, if that is next

    std::FILE* m_input;
    std::size_t m_recordLimit;
    char m_delimiter = ',';
    std::string m_buffer;
    std::size_t m_position = 0;
    bool m_end = false;
    bool m_started = false;
    std::size_t m_line = 1;
    std::string m_fieldText;               // the unquoted text of the current record's fields
    std::vector<std::size_t> m_fieldEnds;  // where each field ends in m_fieldText
};

// True when the bytes are well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

} // namespace cli
