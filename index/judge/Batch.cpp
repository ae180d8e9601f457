#include "Batch.h"

#include "Explanation.h"
#include "MessageText.h"
#include "TextRows.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

namespace instrumentindex {

namespace {

std::string where(std::size_t line, std::size_t column)
{
    std::string text = "line " + std::to_string(line);
    if (column > 0)
        text += ", column " + std::to_string(column);
    return text + ": ";
}

// A row that cannot be read as a valve, by default for a reason of the row itself.
ValveResult badRow(std::string message, Outcome outcome = Outcome::BadRow, int valueIndex = -1)
{
    return errorResult(outcome, std::move(message), valueIndex);
}

// How often the progress is told: rarely enough to cost nothing.
constexpr std::size_t ProgressInterval = 4096;

BatchFailure writeFailure(const BatchOutput& output)
{
    return {BatchFailure::Kind::Write, output.errorText(), output.error()};
}

// Where the index's columns are, and how many fields its header has.
struct IndexLayout {
    std::array<std::size_t, 7> columns; // tag, then the six values
    std::size_t headerFields;
    std::size_t headerLine;
    bool valuesInOrder;                       // the six values side by side, in the rule's order
    std::optional<std::size_t> gasGroup;      // its column, if the index has one
    std::optional<std::size_t> configuration; // the column pinning a configuration, if one

    IndexLayout(const std::array<std::size_t, 7>& found, std::size_t fields, std::size_t line,
                const OptionalPlaces& optional)
        : columns(found)
        , headerFields(fields)
        , headerLine(line)
        , valuesInOrder(true)
        , gasGroup(optional[static_cast<std::size_t>(Role::GasGroup) - RoleCount])
        , configuration(optional[static_cast<std::size_t>(Role::Configuration) - RoleCount])
    {
        for (std::size_t v = 2; v < columns.size(); ++v)
            valuesInOrder = valuesInOrder && columns[v] == columns[v - 1] + 1;
    }
};

// What is wrong with the record itself, if anything, in its message: only the columns the
// rule reads and the output prints (the tag) must be well-formed UTF-8.
std::optional<ValveResult> recordProblem(const CsvRecord& record, const IndexLayout& layout,
                                         const RowSource& rows, const BatchOptions& options)
{
    switch (record.problem) {
    case CsvRecord::Problem::TooLong:
        return badRow(where(record.line, 0) + "the row is longer than " +
                      sizeText(options.recordLimit));
    case CsvRecord::Problem::MisplacedQuote:
        return badRow(where(record.line, record.problemField) + "text after a closing quote");
    case CsvRecord::Problem::UnterminatedQuote:
        return badRow(where(record.line, record.problemField) + "a quoted field is never closed");
    case CsvRecord::Problem::NotANumberCell:
        break; // after the fields' bytes
    case CsvRecord::Problem::None:
        break;
    }
    if (record.fields.size() != layout.headerFields)
        return badRow(where(record.line, 0) + std::to_string(record.fields.size()) +
                      " fields where the header has " + std::to_string(layout.headerFields));
    if (!record.utf8) {
        std::array<std::size_t, 7> used = layout.columns;
        std::sort(used.begin(), used.end());
        for (std::size_t f : used)
            if (!isValidUtf8(record.fields[f]))
                return badRow(where(record.line, f + 1) + rows.undecodableField());
        for (const std::optional<std::size_t>& f : {layout.gasGroup, layout.configuration})
            if (f && !isValidUtf8(record.fields[*f]))
                return badRow(where(record.line, *f + 1) + rows.undecodableField());
    }
    if (record.problem == CsvRecord::Problem::NotANumberCell) {
        const auto value =
            std::find(layout.columns.begin() + 1, layout.columns.end(), record.problemField - 1);
        return badRow(record.problemText, Outcome::BadValue,
                      static_cast<int>(value - layout.columns.begin()) - 1);
    }
    return std::nullopt;
}

// The gas group of the valve's area, where the index gives it: the configurations its
// GasGroup does not list are not suitable; a group that cannot be read is the valve's error.
void applyGasGroup(std::string_view text, std::size_t line, std::size_t column, ValveResult& result)
{
    if (result.verdict == ValveResult::Verdict::Error)
        return;
    const std::optional<GasGroup> group = readGasGroup(text);
    const std::string_view name = OptionalRoleShortNames[0];
    if (!group) {
        const bool empty = text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
        result =
            empty ? errorResult(Outcome::ValueMissing,
                                where(line, column) + std::string(selection::ValueMissingMessage) +
                                    " (" + std::string(name) + " is empty)")
                  : errorResult(Outcome::BadValue, where(line, column) + std::string(name) + " '" +
                                                       std::string(text) +
                                                       "': not a gas group (IIA, IIB or IIC)");
        return;
    }
    result.gasGroup = group;
    if (result.verdict != ValveResult::Verdict::Suitable)
        return;
    result.rows &= rowsForGasGroup(*group);
    if (result.rows == 0) {
        result.verdict = ValveResult::Verdict::None;
        result.outcome = Outcome::None;
        result.fixedMessage = selection::NoRowPassesMessage;
        result.ownMessage.clear();
    }
}

// The configuration a row pins for a plan: kept where it suits the valve, else why not.
void applyPin(std::string_view text, std::size_t line, std::size_t column, ValveResult& result)
{
    if (text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos ||
        result.verdict == ValveResult::Verdict::Error)
        return;
    const std::optional<std::size_t> row = findConfiguration(text);
    if (!row) {
        result.pinProblem = where(line, column) + std::string(OptionalRoleShortNames[1]) + " '" +
                            std::string(text) + "' names no configuration of the table";
        return;
    }
    result.pinnedRow = static_cast<int>(*row);
    if (result.verdict == ValveResult::Verdict::Suitable && (result.rows >> *row & 1))
        return;
    result.pinProblem = where(line, column) + configurationName(*row) + " does not suit: " +
                        (result.explainable ? explainRow(*row, result.values, result.gasGroup)
                                            : std::string(result.message()));
}

// One row's result, into `result` (one for all rows, so that none is built and torn down per
// row), with its tag pointing into the record.
void judgeRecord(const CsvRecord& record, const IndexLayout& layout, const RowSource& rows,
                 const BatchOptions& options, ValveResult& result, std::string_view& tag)
{
    const auto& columns = layout.columns;
    // Most records are sound: that is told at a glance, the rest looked into.
    const bool sound = record.problem == CsvRecord::Problem::None &&
                       record.fields.size() == layout.headerFields && record.utf8;
    if (!sound)
        if (std::optional<ValveResult> problem = recordProblem(record, layout, rows, options)) {
            result = std::move(*problem);
            // A row whose fields are all there keeps its tag, if that can be read.
            if (record.fields.size() == layout.headerFields &&
                (record.problem == CsvRecord::Problem::None ||
                 record.problem == CsvRecord::Problem::NotANumberCell) &&
                isValidUtf8(record.fields[columns[0]]))
                tag = record.fields[columns[0]];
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
               options.explain || layout.configuration.has_value(), result);
    if (result.verdict == ValveResult::Verdict::Error) {
        const std::size_t column = result.valueIndex >= 0 ? columns[result.valueIndex + 1] + 1 : 0;
        result.ownMessage = where(record.line, column) + std::string(result.message());
    }
    result.gasGroup.reset();
    result.pinnedRow = -1;
    result.pinProblem.clear();
    if (layout.gasGroup)
        applyGasGroup(record.fields[*layout.gasGroup], record.line, *layout.gasGroup + 1, result);
    if (layout.configuration)
        applyPin(record.fields[*layout.configuration], record.line, *layout.configuration + 1,
                 result);
}

// "header on line 4; 3 lines above it skipped", or nothing for a header on the first line.
std::string headerNote(const RowSource& rows, std::size_t headerLine)
{
    if (headerLine <= 1)
        return {};
    const std::size_t skipped = headerLine - 1;
    return "header on " + rows.rowWord() + " " + std::to_string(headerLine) + "; " +
           std::to_string(skipped) + " " + rows.rowWord() + (skipped == 1 ? "" : "s") +
           " above it skipped";
}

// Looks for the header: the first row that names every needed column.
std::variant<IndexLayout, BatchFailure> findHeader(RowSource& rows, CsvRecord& record,
                                                   const BatchOptions& options)
{
    HeaderSearch search(options.columns);
    while (true) {
        if (!rows.readHeaderCandidate(record)) {
            if (!rows.unusable().empty())
                return BatchFailure{BatchFailure::Kind::Index, rows.unusable()};
            // A read that failed, or content refused (a DTD, a string over the limit).
            if (!rows.failure().empty())
                return BatchFailure{rows.readError() != 0 ? BatchFailure::Kind::Read
                                                          : BatchFailure::Kind::Index,
                                    rows.failure(), rows.readError()};
            return BatchFailure{BatchFailure::Kind::Index, search.failure()};
        }
        const auto headerProblem = [&](std::string problem) {
            return BatchFailure{BatchFailure::Kind::Index, where(record.line, 0) + problem};
        };
        if (record.line > HeaderLineLimit)
            return BatchFailure{BatchFailure::Kind::Index,
                                search.failure() + "; the header must be on one of the first " +
                                    std::to_string(HeaderLineLimit) + " " + rows.rowWord() + "s"};
        if (record.problem == CsvRecord::Problem::TooLong)
            return headerProblem("the header is longer than " + sizeText(options.recordLimit));
        if (search.offer(record.fields, rows.rowPlace(record.line))) {
            if (record.problem != CsvRecord::Problem::None)
                return headerProblem("the header cannot be read");
            const ColumnPlaces& places = search.places();
            rows.useHeader(places, record.fields.size());
            return IndexLayout{places, record.fields.size(), record.line, search.optionalPlaces()};
        }
    }
}

// A row of empty or blank fields only: what a spreadsheet writes for an empty row of its
// sheet (";;;;;;"). It holds no valve, as a blank line holds none.
bool isEmptyRow(const CsvRecord& record)
{
    if (record.problem != CsvRecord::Problem::None)
        return false;
    for (std::string_view field : record.fields)
        for (char c : field)
            if (c != ' ' && c != '\t')
                return false;
    return true;
}

// The first record whose bytes are not all UTF-8, said (bytes passed through unconverted).
std::string badBytesNote(const CsvRecord& record)
{
    for (std::string_view field : record.fields)
        if (!isValidUtf8(field))
            for (std::size_t i = 0; i < field.size(); ++i)
                if (utf8SequenceAt(field, i) == 0) {
                    static constexpr char Hex[] = "0123456789ABCDEF";
                    const auto byte = static_cast<unsigned char>(field[i]);
                    return std::string("byte 0x") + Hex[byte >> 4] + Hex[byte & 15] + " on line " +
                           std::to_string(record.line) + " is not UTF-8";
                }
    return "line " + std::to_string(record.line) + " is not UTF-8";
}

} // namespace

std::variant<BatchSummary, BatchFailure> runBatch(RowSource& rows, BatchOutput& output,
                                                  const BatchOptions& options)
{
    CsvRecord record;
    const auto layout = findHeader(rows, record, options);
    if (const auto* failure = std::get_if<BatchFailure>(&layout))
        return *failure;
    const IndexLayout& index = std::get<IndexLayout>(layout);

    BatchSummary summary;
    summary.headerLine = summary.lastLine = index.headerLine;
    summary.gasGroupsChecked = index.gasGroup.has_value();
    if (!output.begin())
        return writeFailure(output);
    // Whenever the input has nothing more ready, the rows judged so far go out: from a slow
    // pipe each row follows its line. A failed write is found at the next row or the end.
    rows.setBeforeWaiting([&output] { (void)output.flush(); });
    const struct Unset { // the output may end with the run, the input is the caller's
        RowSource& rows;
        ~Unset() { rows.setBeforeWaiting({}); }
    } unset{rows};
    std::string badBytes; // passed through: the first record that holds some
    const bool findBadBytes = rows.passesThrough();
    ValveResult result;
    while (rows.read(record)) {
        if (isEmptyRow(record))
            continue;
        ++summary.valves;
        summary.lastLine = record.line;
        std::string_view tag;
        judgeRecord(record, index, rows, options, result, tag);
        if (findBadBytes && !record.utf8 && badBytes.empty())
            badBytes = badBytesNote(record);
        // Counted without a branch: the verdicts follow the index, and a branch on them
        // would be mispredicted.
        summary.suitable += result.verdict == ValveResult::Verdict::Suitable;
        summary.none += result.verdict == ValveResult::Verdict::None;
        summary.errors += result.verdict == ValveResult::Verdict::Error;
        if (!output.add({record.line, tag, &result}))
            return writeFailure(output);
        if (options.progress && summary.valves % ProgressInterval == 0)
            options.progress->update(summary.valves, rows.bytesRead(), rows.size());
    }
    if (!output.finish())
        return writeFailure(output);
    summary.readFailure = rows.failure();
    summary.readError = rows.readError();
    if (!summary.readFailure.empty() && summary.readError == 0)
        summary.readError = EIO;
    for (const std::string& note : {rows.notes(), headerNote(rows, index.headerLine),
                                    findBadBytes ? badBytes : rows.contradiction()})
        if (!note.empty())
            summary.reading += (summary.reading.empty() ? "" : "; ") + note;
    return summary;
}

std::variant<BatchSummary, BatchFailure> runBatch(ByteSource& input, BatchOutput& output,
                                                  const BatchOptions& options)
{
    TextRows rows(input, options.encoding, options.recordLimit);
    return runBatch(rows, output, options);
}

} // namespace instrumentindex
