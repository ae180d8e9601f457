// Every row of an index but an empty one yields exactly one output row, and nothing crashes.
// The rows and the lines they start on are found a second way, by a plain walk over the bytes
// that knows only where records and lines end and which hold only blanks; and the reader's
// fast road gives the records its full road gives, the input handed to it whole or a few bytes
// at a time.
#include "Batch.h"
#include "CsvReader.h"
#include "TextDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Small, so that records over the limit, and quoted fields that run past it over several
// lines, are within the fuzzer's reach.
constexpr std::size_t RecordLimit = 64;

// A record as a plain walk finds it: the line it starts on, and whether it is empty (its
// fields hold only blanks, and it has no problem: no misplaced or unclosed quote, not over
// the limit), which is no valve.
struct WalkedRecord {
    std::size_t line;
    bool empty;
};

// The records, the header's first: quotes open only at a field's start, lines end in LF,
// CRLF or CR (inside quotes too), blank lines are no records.
std::vector<WalkedRecord> walkRecords(std::string_view input, char delimiter)
{
    if (input.substr(0, 3) == "\xEF\xBB\xBF")
        input.remove_prefix(3);
    std::vector<WalkedRecord> records;
    std::size_t line = 1;
    std::size_t start = 0;
    bool fieldStart = true, quoted = false, afterQuote = false, lineHasData = false;
    bool content = false; // more than blanks in its fields, or a problem
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto finish = [&](std::size_t end) {
        if (lineHasData)
            records.back().empty = !content && end - start <= RecordLimit;
    };
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        const bool lineEnd = c == '\r' || (c == '\n' && (i == 0 || input[i - 1] != '\r'));
        if (quoted) {
            line += lineEnd;
            if (c == '"') {
                quoted = false;
                afterQuote = true;
            } else {
                content = content || !blank(c);
            }
            continue;
        }
        if (c == '\n' || c == '\r') {
            line += lineEnd;
            finish(i);
            lineHasData = false;
            fieldStart = true;
            afterQuote = false;
            continue;
        }
        if (!lineHasData) {
            records.push_back({line, false});
            start = i;
            content = false;
        }
        lineHasData = true;
        if (c == '"' && (fieldStart || afterQuote)) {
            content = content || afterQuote; // a doubled quote is a quote in the text
            quoted = true;                   // opening, or a doubled quote inside a quoted field
            afterQuote = false;
            fieldStart = false;
            continue;
        }
        // Text after a closing quote is a problem; a delimiter is none, nor is a blank.
        content = content || (afterQuote && c != delimiter) || (c != delimiter && !blank(c));
        afterQuote = false;
        fieldStart = c == delimiter;
    }
    content = content || quoted; // a quoted field never closed
    finish(input.size());
    return records;
}

// The valves after the header: its records but the empty ones.
std::size_t countValves(std::string_view input, char delimiter)
{
    const std::vector<WalkedRecord> records = walkRecords(input, delimiter);
    return records.empty() ? 0
                           : static_cast<std::size_t>(
                                 std::count_if(records.begin() + 1, records.end(),
                                               [](const WalkedRecord& r) { return !r.empty; }));
}

// The delimiter as the reader finds it, from the first line that is not blank: the property
// is about where records end.
char delimiterOf(std::string_view input)
{
    if (input.substr(0, 3) == "\xEF\xBB\xBF")
        input.remove_prefix(3);
    input.remove_prefix(std::min(input.find_first_not_of("\r\n"), input.size()));
    return instrumentindex::findDelimiter(input.substr(0, input.find_first_of("\r\n")));
}

// The input from the start of physical line `line` (from 1; line ends LF, CRLF or CR, quoted
// or not), after a UTF-8 byte order mark.
std::string_view fromLine(std::string_view input, std::size_t line)
{
    if (input.substr(0, 3) == "\xEF\xBB\xBF")
        input.remove_prefix(3);
    std::size_t i = 0;
    for (std::size_t at = 1; at < line && i < input.size(); ++i)
        if (input[i] == '\n' ||
            (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n')))
            ++at;
    return input.substr(i);
}

// Hands out the input a few bytes at a time, as a pipe may, so that the reader's blocks end
// inside lines and quoted fields, at places that differ from input to input: the sizes, 1 to
// 48 bytes, come from a hash of the input.
class ShortReads final : public instrumentindex::ByteSource {
public:
    explicit ShortReads(std::string_view bytes)
        : m_bytes(bytes)
    {
        for (const char c : bytes)
            m_state = (m_state ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    }
    std::size_t read(char* buffer, std::size_t size) override
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        const std::size_t n =
            std::min({size, m_bytes.size() - m_at, static_cast<std::size_t>(1 + m_state % 48)});
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }
    std::size_t size() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
    std::uint64_t m_state = 0xCBF29CE484222325u;
};

// The reader's fast road gives the records its full road gives, field for field.
void roadsAgree(std::string_view input)
{
    instrumentindex::StringSource fastInput(input);
    ShortReads shortInput(input);
    instrumentindex::StringSource fullInput(input);
    instrumentindex::CsvReader fast(fastInput, RecordLimit);
    instrumentindex::CsvReader fastInPieces(shortInput, RecordLimit);
    instrumentindex::CsvReader full(fullInput, RecordLimit,
                                    instrumentindex::CsvReader::Road::FullReaderOnly);
    const char delimiter = delimiterOf(input);
    fast.setDelimiter(delimiter);
    fastInPieces.setDelimiter(delimiter);
    full.setDelimiter(delimiter);
    instrumentindex::CsvRecord a;
    instrumentindex::CsvRecord pieces;
    instrumentindex::CsvRecord b;
    const auto same = [](const instrumentindex::CsvRecord& x, const instrumentindex::CsvRecord& y) {
        return x.fields == y.fields && x.line == y.line && x.problem == y.problem &&
               x.problemField == y.problemField && x.utf8 == y.utf8;
    };
    // Each record starts on the line a plain walk over the bytes finds.
    const std::vector<WalkedRecord> lines = walkRecords(input, delimiter);
    for (std::size_t record = 0;; ++record) {
        const bool readA = fast.read(a);
        const bool readPieces = fastInPieces.read(pieces);
        const bool readB = full.read(b);
        if (readA != readB || readPieces != readB)
            std::abort();
        if (!readA)
            return;
        if (!same(a, b) || !same(pieces, b))
            std::abort();
        if (record >= lines.size() || a.line != lines[record].line)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    roadsAgree(input);
    instrumentindex::StringSource in(input);
    instrumentindex::StringSink out;
    bool headerRead = false;
    std::size_t valves = 0;
    std::size_t headerLine = 0;
    {
        const auto output = instrumentindex::BatchOutput::create(
            instrumentindex::BatchOutput::Format::Json, out, true);
        instrumentindex::BatchOptions options;
        options.explain = true;
        options.recordLimit = RecordLimit;
        const auto outcome = instrumentindex::runBatch(in, *output, options);
        if (const auto* summary = std::get_if<instrumentindex::BatchSummary>(&outcome)) {
            headerRead = true;
            valves = summary->valves;
            headerLine = summary->headerLine;
            if (summary->suitable + summary->none + summary->errors != valves ||
                summary->readError != 0)
                std::abort();
        }
    }
    std::size_t outputRows = 0;
    for (char c : out.text())
        outputRows += c == '\n'; // one JSON object per line, newlines escaped

    if (outputRows != valves)
        std::abort();
    // An oversize record is one bad row too, an empty one none: as many rows as the walk finds
    // records after the header, split at the header's delimiter. (UTF-16 is another walk's: its
    // bytes are not these.)
    bool guessed = false;
    const instrumentindex::Encoding encoding = instrumentindex::TextDecoder::detect(
        input.substr(0, 64 * 1024), input.size() <= 64 * 1024, guessed);
    const bool utf16 = encoding == instrumentindex::Encoding::Utf16Le ||
                       encoding == instrumentindex::Encoding::Utf16Be;
    if (headerRead && !utf16) {
        const std::string_view fromHeader = fromLine(input, headerLine);
        if (valves != countValves(fromHeader, delimiterOf(fromHeader)))
            std::abort();
    }
    return 0;
}
