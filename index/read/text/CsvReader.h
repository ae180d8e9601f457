#pragma once

#include "Streams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace instrumentindex {

// The longest record an index may hold, line end not counted.
inline constexpr std::size_t DefaultRecordLimit = std::size_t{1} << 20;

// One record of a CSV file, as RFC 4180 reads it: fields separated by the delimiter, quoted
// fields may hold delimiters, quotes (doubled) and line breaks. A row of a sheet is given in
// the same shape (its row number as the line), so that one judgement takes both.
struct CsvRecord {
    enum class Problem {
        None,
        TooLong,           // over the record limit: skipped to its end, quotes respected
        MisplacedQuote,    // text after a closing quote
        UnterminatedQuote, // the input ended inside a quoted field
        NotANumberCell     // a sheet's value cell that holds no number or text (problemText)
    };

    std::vector<std::string_view> fields; // valid until the next read
    std::size_t line = 0;                 // the physical line the record starts on, from 1
    Problem problem = Problem::None;
    std::size_t problemField = 0; // the field the problem is in, from 1
    bool utf8 = true;             // all of the record's bytes are well-formed UTF-8
    std::string problemText;      // what a sheet's cell holds instead of a number
};

// Reads CSV records from a source, holding no more than one record and one read block in
// memory, whatever the size of the input. Lines end in LF, CRLF or CR alone (as some
// spreadsheets export); a UTF-8 byte order mark at the start is skipped; blank lines are not
// records. A read error ends the records: failed() then tells it from the end of the input.
class CsvReader {
public:
    // Lines without quotes, or with simple quoted fields only, are cut out of the read block
    // as they are (the fast road); FullReaderOnly reads every record byte by byte, for tests
    // that hold the two roads equal.
    enum class Road { Fast, FullReaderOnly };
    explicit CsvReader(ByteSource& input, std::size_t recordLimit = DefaultRecordLimit,
                       Road road = Road::Fast);

    void setDelimiter(char delimiter);
    // Reads the next record; false at the end of the input or on a read error. A record over
    // the limit is read on to its end, quotes respected, so that the next starts where it should.
    bool read(CsvRecord& record);
    // Reads the next record as the header: over the limit, reading stops there (problem
    // TooLong), for nothing after it is read; an input that never ends is read no further.
    bool readHeader(CsvRecord& record);
    // The next line that is not blank, unparsed, without its line end, cut at the record
    // limit (for finding the delimiter); the record read next starts with it. Blank lines are
    // skipped up to `lastLine` only: false, with line() past it, when they run beyond.
    bool peekLine(std::string_view& line, std::size_t lastLine = SIZE_MAX);
    // The line the next record starts on, once blank lines are skipped.
    [[nodiscard]] std::size_t line() const { return m_line; }
    // A read of the source failed: the records so far are all there are.
    [[nodiscard]] bool failed() const { return m_input.error() != 0; }
    // How far into the input reading has come, in bytes.
    [[nodiscard]] std::size_t bytesRead() const { return m_dropped + m_position; }

private:
    bool fill();         // appends the next block; false at the end of the input or on an error
    void start();        // skips a byte order mark
    void dropConsumed(); // forgets what has been read, once it outweighs a block
    // Those left after the last record, and blank lines, up to `lastLine`.
    void skipLineEnds(std::size_t lastLine = SIZE_MAX);
    bool readPlainLine(CsvRecord& record);  // a complete line without quotes, if that is next
    bool readFullRecord(CsvRecord& record); // false on a read error

    class FieldCollector; // what the full reader keeps of a record

    // Where the full reader stands within a record.
    enum class FieldState { Start, Unquoted, Quoted, QuoteInQuoted };
    struct FullState {
        FieldState field = FieldState::Start;
        bool quotedReturn = false; // the last byte was a CR inside quotes
    };
    // Takes the plain bytes of the field at once; false when the next byte must be read alone.
    bool takePlainRun(FullState& state, FieldCollector& fields);
    // One byte of the record; true when it ended the record.
    bool readByte(FullState& state, FieldCollector& fields, char c);

    ByteSource& m_input;
    std::size_t m_recordLimit;
    Road m_road;
    char m_delimiter = ',';
    // What each byte is to the fast road.
    enum class ByteClass : unsigned char { Plain, NonAscii, Delimiter, Quote, LineEnd };
    std::array<ByteClass, 256> m_byteClass{};
    std::string m_buffer;
    std::size_t m_position = 0;
    std::size_t m_dropped = 0; // bytes read and dropped from the front of the buffer
    bool m_end = false;
    bool m_started = false;
    std::size_t m_line = 1;
    bool m_afterReturn = false;           // the last line ended in CR: a LF next belongs to it
    bool m_stopAtLimit = false;           // reading the header
    std::string m_fieldText;              // the unquoted text of the current record's fields
    std::vector<std::size_t> m_fieldEnds; // where each field ends in m_fieldText
};

// True when the bytes are well-formed UTF-8.
[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// The delimiter of a line of an index: the one of ",", ";" and tab it uses most outside
// quotes ("," when none).
[[nodiscard]] char findDelimiter(std::string_view line);

} // namespace instrumentindex
