/*
 * Reads an instrument index as delimited text and turns each row into a judged valve, in slices
 * the caller asks for. Construction reads the header, which fixes the delimiter and the field
 * index of each wanted column; a failure there sets m_failure and m_finished, so readSlice() reads
 * nothing. After that, readSlice() reads rows into the shared m_record and judge() adds one entry
 * per row, be it a verdict or an error. A later read failure goes to m_readError and leaves the
 * valves already added in place.
 */
#include "IndexReading.h"

#include "Batch.h"
#include "BatchOutput.h"
#include "IndexValves.h"
#include "ValveCheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view TagColumn = "tag";

std::string where(std::size_t line, std::size_t column)
{
    std::string text = "line " + std::to_string(line);
    if (column > 0)
        text += ", column " + std::to_string(column);
    return text + ": ";
}

// Ignores spaces and tabs around the header and the case of its letters. Only the header is
// lowered, so the wanted name must be in lower case already: " Tag" matches "tag".
bool sameName(std::string_view header, std::string_view wanted)
{
    while (!header.empty() && (header.front() == ' ' || header.front() == '\t'))
        header.remove_prefix(1);
    while (!header.empty() && (header.back() == ' ' || header.back() == '\t'))
        header.remove_suffix(1);
    return std::equal(
        header.begin(), header.end(), wanted.begin(), wanted.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// What the command line says of this header on its own: nothing when the index can be used.
std::string headerProblem(std::size_t line, std::string_view text)
{
    std::string header(line - 1, '\n'); // so that its message names the header's own line
    header.append(text);
    header += '\n';
    instrumentindex::StringSource source(header);
    instrumentindex::StringSink discarded;
    const auto output = instrumentindex::BatchOutput::create(
        instrumentindex::BatchOutput::Format::Csv, discarded, false);
    const auto run = instrumentindex::runBatch(source, *output);
    if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&run))
        return failure->message;
    return {};
}

instrumentindex::ValveResult badRow(std::string message)
{
    instrumentindex::ValveResult result;
    result.verdict = instrumentindex::ValveResult::Verdict::Error;
    result.outcome = instrumentindex::Outcome::BadRow;
    result.ownMessage = std::move(message);
    return result;
}

} // namespace

IndexReading::IndexReading(const std::string& path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        // Neither the source nor the reader exists after this, which is why bytesRead() and size()
        // test their pointers and m_finished must be set.
        m_failure = instrumentindex::errorText(errno);
        m_finished = true;
        return;
    }
    m_source = std::make_unique<instrumentindex::FileSource>(m_fd);
    start();
}

IndexReading::IndexReading(std::unique_ptr<instrumentindex::ByteSource> source)
    : m_source(std::move(source))
{
    start();
}

void IndexReading::start()
{
    m_reader = std::make_unique<instrumentindex::CsvReader>(*m_source);
    if (!readHeader())
        m_finished = true;
}

IndexReading::~IndexReading()
{
    // The reader uses the source and the source uses the descriptor, so they go in that order.
    // Left to the members' own destruction, both would outlive the close() below.
    m_reader.reset();
    m_source.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t IndexReading::bytesRead() const
{
    return m_reader ? m_reader->bytesRead() : 0;
}

std::size_t IndexReading::size() const
{
    return m_source ? m_source->size() : 0;
}

bool IndexReading::readHeader()
{
    std::string_view peeked;
    if (!m_reader->peekLine(peeked)) {
        m_failure = m_reader->failed()
                        ? instrumentindex::errorText(m_source->error())
                        : std::string("the index is empty: a header naming the columns is needed");
        return false;
    }
    // A copy, because the text is needed again after the reader has moved past the peeked line.
    const std::string headerText(peeked);
    m_about.delimiter = instrumentindex::findDelimiter(headerText);
    m_reader->setDelimiter(m_about.delimiter);
    if (!m_reader->readHeader(m_record)) {
        m_failure = m_reader->failed() ? instrumentindex::errorText(m_source->error())
                                       : std::string("the header cannot be read");
        return false;
    }
    m_failure = headerProblem(m_record.line, headerText);
    if (!m_failure.empty())
        return false;

    // Entry 0 is the tag and entry n the value named ValueNames[n - 1]; if a name occurs twice,
    // the later field wins. judge() uses the entries as indexes without testing for npos, relying
    // on headerProblem() to have refused an index that lacks a column.
    m_columns.fill(std::string::npos);
    for (std::size_t f = 0; f < m_record.fields.size(); ++f)
        for (std::size_t n = 0; n < m_columns.size(); ++n)
            if (sameName(m_record.fields[f],
                         n == 0 ? TagColumn : instrumentindex::ValueNames[n - 1]))
                m_columns[n] = f;
    m_headerFields = m_record.fields.size();
    m_about.encoding = "UTF-8";
    m_about.headerLine = m_record.line;
    m_about.linesSkipped = 0; // blank lines only: the header is the first line that is not
    m_lastLine = m_record.line;
    return true;
}

// Bad rows count towards the slice too. The end is noticed only by a read that finds nothing: with
// 10 rows and a count of 5, two calls return true and the third returns false without adding a
// valve.
bool IndexReading::readSlice(IndexValves& valves, std::size_t count)
{
    for (std::size_t n = 0; n < count && !m_finished; ++n) {
        if (!m_reader->read(m_record)) {
            m_finished = true;
            if (m_reader->failed())
                m_readError = "the file could not be read after line " +
                              std::to_string(m_lastLine) + ": " +
                              instrumentindex::errorText(m_source->error());
            break;
        }
        m_lastLine = m_record.line;
        judge(m_record, valves);
    }
    return !m_finished;
}

void IndexReading::judge(const instrumentindex::CsvRecord& record, IndexValves& valves)
{
    using Problem = instrumentindex::CsvRecord::Problem;
    const auto bad = [&](std::size_t column, const std::string& what) {
        valves.add(record.line, {}, {}, badRow(where(record.line, column) + what));
    };
    switch (record.problem) {
    case Problem::TooLong:
        return bad(0, "the row is longer than 1 MiB");
    case Problem::MisplacedQuote:
        return bad(record.problemField, "text after a closing quote");
    case Problem::UnterminatedQuote:
        return bad(record.problemField, "a quoted field is never closed");
    case Problem::None:
        break;
    }
    // Must precede the lookups through m_columns, which are within range only when the row has as
    // many fields as the header.
    if (record.fields.size() != m_headerFields)
        return bad(0, std::to_string(record.fields.size()) + " fields where the header has " +
                          std::to_string(m_headerFields));
    // Runs only when the record is not marked as UTF-8, to find the field to name; f counts from
    // 0, hence f + 1.
    for (std::size_t f = 0; !record.utf8 && f < record.fields.size(); ++f)
        if (!instrumentindex::isValidUtf8(record.fields[f]))
            return bad(f + 1, "bytes that are not UTF-8");

    std::array<std::string_view, 6> values;
    for (std::size_t v = 0; v < values.size(); ++v)
        values[v] = record.fields[m_columns[v + 1]];
    // Reused from row to row, so checkValve() must leave nothing of the previous valve in it.
    instrumentindex::ValveResult& result = m_result;
    instrumentindex::checkValve(values, false, result);
    if (result.verdict == instrumentindex::ValveResult::Verdict::Error) {
        // The inner + 1 skips the tag's entry and the outer one makes the column count from 1:
        // valueIndex 2 found in field 4 is reported as column 5. A negative index means no single
        // value is to blame.
        const std::size_t column =
            result.valueIndex >= 0 ? m_columns[static_cast<std::size_t>(result.valueIndex) + 1] + 1
                                   : 0;
        result.ownMessage = where(record.line, column) + std::string(result.message());
    }
    valves.add(record.line, record.fields[m_columns[0]], values, result);
}
