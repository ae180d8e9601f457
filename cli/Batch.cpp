/*
 * Turns a CSV index into one checked result per record. runBatch maps the needed column names to
 * field positions from the header, then takes records one at a time, hands six values in a fixed
 * order to checkValve and passes the result to the output. A header fault ends the run before
 * anything is written, while a faulty row becomes an Error result and the loop goes on. Fields are
 * views that last only until the next read, so each row is handed over before another is read.
 */
#include "Batch.h"

#include "CsvReader.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace cli {

namespace {

constexpr std::string_view TagColumn = "tag";

std::string lowerTrimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 0x7F can be as plain char.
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

// Gives a row that never reaches checkValve the same Error verdict as one it rejects, so both are
// counted and written alike.
ValveResult badRow(std::string message)
{
    ValveResult result;
    result.verdict = ValveResult::Verdict::Error;
    result.outcome = "bad-row";
    result.ownMessage = std::move(message);
    return result;
}

} // namespace

char findDelimiter(std::string_view header)
{
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (char c : header) {
        // A doubled quote flips the flag twice and so changes nothing.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    // A tie, including a header with neither character, gives the comma.
    return semicolons > commas ? ';' : ',';
}

std::variant<BatchSummary, BatchFailure> runBatch(std::FILE* input, BatchOutput& output, bool explain)
{
    CsvReader reader(input);
    std::string_view headerLine;
    // Peeking consumes nothing, so the delimiter can be set before the same line is read as a
    // record.
    if (!reader.peekLine(headerLine))
        return BatchFailure{"the index is empty: a header naming the columns is needed"};
    reader.setDelimiter(findDelimiter(headerLine));

    CsvRecord record;
    if (!reader.read(record) || record.problem != CsvRecord::Problem::None)
        return BatchFailure{"line 1: the header cannot be read"};
    for (std::string_view name : record.fields)
        if (!isValidUtf8(name))
            return BatchFailure{"line 1: the header holds bytes that are not UTF-8"};

    // Where each needed column is; the tag first, then the values in the rule's order.
    std::array<std::size_t, 7> columns;
    // npos marks a column not found yet; the duplicate and missing checks below rely on it.
    columns.fill(std::string::npos);
    // Kept apart because record is reused for every row.
    const std::size_t headerFields = record.fields.size();
    for (std::size_t f = 0; f < headerFields; ++f) {
        const std::string name = lowerTrimmed(record.fields[f]);
        // Slot 0 is the tag and slot n is ValueNames[n - 1]. A name matching no slot is ignored,
        // so unneeded columns may repeat.
        for (std::size_t n = 0; n < 7; ++n) {
            const std::string_view wanted = n == 0 ? TagColumn : ValueNames[n - 1];
            if (name != wanted)
                continue;
            if (columns[n] != std::string::npos)
                return BatchFailure{"line 1: the column " + std::string(wanted) + " appears twice"};
            columns[n] = f;
        }
    }
    std::string missing;
    for (std::size_t n = 0; n < 7; ++n)
        if (columns[n] == std::string::npos)
            missing += (missing.empty() ? "" : ", ") + std::string(n == 0 ? TagColumn : ValueNames[n - 1]);
    if (!missing.empty())
        return BatchFailure{"line 1: the header lacks the column(s) " + missing +
                            " (needed: tag, ui, ii, pi, coil, cable, min_current)"};

    output.begin();
    BatchSummary summary;
    while (reader.read(record)) {
        ++summary.valves;
        ValveResult result;
        std::string_view tag;
        // The problem is tested before the field count, since an overlong record comes back with a
        // single empty field.
        if (record.problem == CsvRecord::Problem::TooLong) {
            result = badRow(where(record.line, 0) + "the line is longer than 1 MiB");
        } else if (record.problem == CsvRecord::Problem::MisplacedQuote) {
            result = badRow(where(record.line, record.problemField) + "text after a closing quote");
        } else if (record.problem == CsvRecord::Problem::UnterminatedQuote) {
            result = badRow(where(record.line, record.problemField) + "a quoted field is never closed");
        } else if (record.fields.size() != headerFields) {
            result = badRow(where(record.line, 0) + std::to_string(record.fields.size()) +
                            " fields where the header has " + std::to_string(headerFields));
        } else {
            // Number of the first bad field counted from 1; 0 means none. Fields are searched only
            // when the reader has flagged the record.
            std::size_t undecodable = 0;
            for (std::size_t f = 0; !record.utf8 && f < record.fields.size() && undecodable == 0; ++f)
                if (!isValidUtf8(record.fields[f]))
                    undecodable = f + 1;
            if (undecodable > 0) {
                result = badRow(where(record.line, undecodable) + "bytes that are not UTF-8");
            } else {
                tag = record.fields[columns[0]];
                std::array<std::string_view, 6> values;
                for (std::size_t v = 0; v < 6; ++v)
                    values[v] = record.fields[columns[v + 1]];
                result = checkValve(values, explain);
                if (result.verdict == ValveResult::Verdict::Error) {
                    // A negative valueIndex names no column. Otherwise + 1 skips the tag slot and
                    // the outer + 1 counts from 1: valueIndex 0 with ui in the second field gives
                    // column 2.
                    const std::size_t column = result.valueIndex >= 0 ? columns[result.valueIndex + 1] + 1 : 0;
                    result.ownMessage = where(record.line, column) + std::string(result.message());
                }
            }
        }

        switch (result.verdict) {
        case ValveResult::Verdict::Suitable:
            ++summary.suitable;
            break;
        case ValveResult::Verdict::None:
            ++summary.none;
            break;
        case ValveResult::Verdict::Error:
            ++summary.errors;
            break;
        }
        output.add({record.line, tag, &result});
    }
    output.flush();
    return summary;
}

} // namespace cli
