#include "Batch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace instrumentindex {

namespace {

constexpr std::string_view TagColumn = "tag";

std::string lowerTrimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string where(std::size_t line, std::size_t column)
{
    std::string text = "line " + std::to_string(line);
    if (column > 0)
        text += ", column " + std::to_string(column);
    return text + ": ";
}

ValveResult badRow(std::string message)
{
    ValveResult result;
    result.verdict = ValveResult::Verdict::Error;
    result.outcome = Outcome::BadRow;
    result.ownMessage = std::move(message);
    return result;
}

// How often the progress is told: rarely enough to cost nothing.
constexpr std::size_t ProgressInterval = 4096;

BatchFailure writeFailure(const ByteSink& sink)
{
    return {BatchFailure::Kind::Write, errorText(sink.error()), sink.error()};
}

// Where each needed column is; the tag first, then the values in the rule's order.
std::variant<std::array<std::size_t, 7>, BatchFailure> findColumns(const CsvRecord& header)
{
    const auto indexProblem = [](std::string message) {
        return BatchFailure{BatchFailure::Kind::Index, std::move(message)};
    };
    const std::string at = where(header.line, 0);
    for (std::string_view name : header.fields)
        if (!isValidUtf8(name))
            return indexProblem(at + "the header holds bytes that are not UTF-8");

    std::array<std::size_t, 7> columns;
    columns.fill(std::string::npos);
    for (std::size_t f = 0; f < header.fields.size(); ++f) {
        const std::string name = lowerTrimmed(header.fields[f]);
        for (std::size_t n = 0; n < 7; ++n) {
            const std::string_view wanted = n == 0 ? TagColumn : ValueNames[n - 1];
            if (name != wanted)
                continue;
            if (columns[n] != std::string::npos)
                return indexProblem(at + "the column " + std::string(wanted) + " appears twice");
            columns[n] = f;
        }
    }
    std::string missing;
    for (std::size_t n = 0; n < 7; ++n)
        if (columns[n] == std::string::npos)
            missing +=
                (missing.empty() ? "" : ", ") + std::string(n == 0 ? TagColumn : ValueNames[n - 1]);
    if (!missing.empty())
        return indexProblem(at + "the header lacks the column(s) " + missing +
                            " (needed: tag, ui, ii, pi, coil, cable, min_current)");
    return columns;
}

// "1 MiB", or a count of bytes.
std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t MiB = std::size_t{1} << 20;
    if (bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// What is wrong with the record itself, if anything, in its message.
std::optional<std::string> recordProblem(const CsvRecord& record, std::size_t headerFields,
                                         const BatchOptions& options)
{
    switch (record.problem) {
    case CsvRecord::Problem::TooLong:
        return where(record.line, 0) + "the row is longer than " + sizeText(options.recordLimit);
    case CsvRecord::Problem::MisplacedQuote:
        return where(record.line, record.problemField) + "text after a closing quote";
    case CsvRecord::Problem::UnterminatedQuote:
        return where(record.line, record.problemField) + "a quoted field is never closed";
    case CsvRecord::Problem::None:
        break;
    }
    if (record.fields.size() != headerFields)
        return where(record.line, 0) + std::to_string(record.fields.size()) +
               " fields where the header has " + std::to_string(headerFields);
    for (std::size_t f = 0; !record.utf8 && f < record.fields.size(); ++f)
        if (!isValidUtf8(record.fields[f]))
            return where(record.line, f + 1) + "bytes that are not UTF-8";
    return std::nullopt;
}

// Where the index's columns are, and how many fields its header has.
struct IndexLayout {
    std::array<std::size_t, 7> columns; // tag, then the six values
    std::size_t headerFields;
    std::size_t headerLine;
    bool valuesInOrder; // the six values side by side, in the rule's order

    IndexLayout(const std::array<std::size_t, 7>& found, std::size_t fields, std::size_t line)
        : columns(found)
        , headerFields(fields)
        , headerLine(line)
        , valuesInOrder(true)
    {
        for (std::size_t v = 2; v < columns.size(); ++v)
            valuesInOrder = valuesInOrder && columns[v] == columns[v - 1] + 1;
    }
};

// One row's result, into `result` (one for all rows, so that none is built and torn down per
// row), with its tag pointing into the record.
void judgeRecord(const CsvRecord& record, const IndexLayout& layout, const BatchOptions& options,
                 ValveResult& result, std::string_view& tag)
{
    const auto& columns = layout.columns;
    // Most records are sound: that is told at a glance, the rest looked into.
    const bool sound = record.problem == CsvRecord::Problem::None &&
                       record.fields.size() == layout.headerFields && record.utf8;
    if (!sound)
        if (std::optional<std::string> problem =
                recordProblem(record, layout.headerFields, options)) {
            result = badRow(std::move(*problem));
            return;
        }
    tag = record.fields[columns[0]];
    // The values in the rule's order: where the index has them so, as they stand.
    std::array<std::string_view, 6> reordered;
    const bool inOrder = layout.valuesInOrder;
    if (!inOrder)
        for (std::size_t v = 0; v < 6; ++v)
            reordered[v] = record.fields[columns[v + 1]];
    checkValve(inOrder ? ValueTexts(record.fields.data() + columns[1], 6) : ValueTexts(reordered),
               options.explain, result);
    if (result.verdict == ValveResult::Verdict::Error) {
        const std::size_t column = result.valueIndex >= 0 ? columns[result.valueIndex + 1] + 1 : 0;
        result.ownMessage = where(record.line, column) + std::string(result.message());
    }
}

} // namespace

char findDelimiter(std::string_view header)
{
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (char c : header) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

namespace {

// Reads the header: the delimiter it uses, then where the columns are.
std::variant<IndexLayout, BatchFailure> readHeader(CsvReader& reader, ByteSource& input,
                                                   CsvRecord& record, const BatchOptions& options)
{
    const auto readFailure = [&] {
        return BatchFailure{BatchFailure::Kind::Read, errorText(input.error()), input.error()};
    };
    std::string_view headerLine;
    if (!reader.peekLine(headerLine)) {
        if (reader.failed())
            return readFailure();
        return BatchFailure{BatchFailure::Kind::Index,
                            "the index is empty: a header naming the columns is needed"};
    }
    reader.setDelimiter(findDelimiter(headerLine));

    const bool headerRead = reader.readHeader(record);
    if (!headerRead && reader.failed())
        return readFailure();
    const auto headerProblem = [&](std::string problem) {
        return BatchFailure{BatchFailure::Kind::Index, where(record.line, 0) + problem};
    };
    if (headerRead && record.problem == CsvRecord::Problem::TooLong)
        return headerProblem("the header is longer than " + sizeText(options.recordLimit));
    if (!headerRead || record.problem != CsvRecord::Problem::None)
        return headerProblem("the header cannot be read");
    const auto found = findColumns(record);
    if (const auto* failure = std::get_if<BatchFailure>(&found))
        return *failure;
    return IndexLayout{std::get<std::array<std::size_t, 7>>(found), record.fields.size(),
                       record.line};
}

} // namespace

std::variant<BatchSummary, BatchFailure> runBatch(ByteSource& input, BatchOutput& output,
                                                  const BatchOptions& options)
{
    CsvReader reader(input, options.recordLimit);
    CsvRecord record;
    const auto layout = readHeader(reader, input, record, options);
    if (const auto* failure = std::get_if<BatchFailure>(&layout))
        return *failure;
    const IndexLayout& index = std::get<IndexLayout>(layout);

    BatchSummary summary;
    summary.lastLine = index.headerLine;
    if (!output.begin())
        return writeFailure(output.sink());
    // Whenever the input has nothing more ready, the rows judged so far go out: from a slow
    // pipe each row follows its line. A failed write is found at the next row or the end.
    input.setBeforeWaiting([&output] { (void)output.flush(); });
    const struct Unset { // the output may end with the run, the input is the caller's
        ByteSource& input;
        ~Unset() { input.setBeforeWaiting({}); }
    } unset{input};
    ValveResult result;
    while (reader.read(record)) {
        ++summary.valves;
        summary.lastLine = record.line;
        std::string_view tag;
        judgeRecord(record, index, options, result, tag);
        // Counted without a branch: the verdicts follow the index, and a branch on them
        // would be mispredicted.
        summary.suitable += result.verdict == ValveResult::Verdict::Suitable;
        summary.none += result.verdict == ValveResult::Verdict::None;
        summary.errors += result.verdict == ValveResult::Verdict::Error;
        if (!output.add({record.line, tag, &result}))
            return writeFailure(output.sink());
        if (options.progress && summary.valves % ProgressInterval == 0)
            options.progress->update(summary.valves, reader.bytesRead(), input.size());
    }
    if (!output.flush())
        return writeFailure(output.sink());
    summary.readError = input.error();
    return summary;
}

} // namespace instrumentindex
