#include "SheetRows.h"

#include "DoubleText.h"

namespace instrumentindex {

namespace {

// Digits with at most one point and no zero that the shortest form drops (leading, or
// trailing after the point), of at most 15 significant digits: such a decimal is the shortest
// that reads back as its double, as two of them never read as the same double.
bool isOwnShortestForm(std::string_view text)
{
    constexpr std::size_t ExactDigits = 15;
    if (text.empty() || text.size() > 24 || text.front() < '0' || text.front() > '9')
        return false;
    if (text.front() == '0' && text.size() > 1 && text[1] != '.')
        return false;
    bool point = false;
    std::size_t significant = 0;
    for (const char c : text) {
        if (c == '.') {
            if (point)
                return false;
            point = true;
        } else if (c >= '0' && c <= '9') {
            significant += significant > 0 || c != '0';
        } else {
            return false;
        }
    }
    if (point && (text.back() == '0' || text.back() == '.'))
        return false;
    return significant <= ExactDigits;
}

// A number cell's value in the shortest decimals that read back as the same double, without
// an exponent: spreadsheets store up to 17 digits ("8.3000000000000007", or "8.300000000000001"
// from others), which the entry check would refuse though they stand for 8.3.
void shortestDecimals(std::string& stored)
{
    if (isOwnShortestForm(stored))
        return; // as most cells store their numbers: no conversion needed
    if (const std::optional<double> value = parseDouble(stored))
        stored = shortestFixedText(*value);
    // otherwise as stored: the judgement says what is wrong with it
}

} // namespace

SheetRows::SheetRows(std::unique_ptr<WorkbookReader> reader)
    : m_reader(std::move(reader))
{
}

bool SheetRows::next(CsvRecord& record, bool belowHeader)
{
    record.fields.clear();
    record.problem = CsvRecord::Problem::None;
    record.problemField = 0;
    record.utf8 = true; // the workbook's XML is read as UTF-8
    if (!m_reader->read(m_row))
        return false;
    record.line = m_row.number;
    if (belowHeader) {
        m_row.cells.resize(std::max(m_row.cells.size(), m_fields));
        for (std::size_t role = 1; role < RoleCount; ++role)
            if (Cell& cell = m_row.cells[m_columns[role]]; cell.type == Cell::Type::Number)
                shortestDecimals(cell.text);
    }
    for (const Cell& cell : m_row.cells)
        record.fields.emplace_back(cell.text);
    return true;
}

void SheetRows::useHeader(const ColumnPlaces& columns, std::size_t fields)
{
    m_columns = columns;
    m_fields = fields;
}

bool SheetRows::read(CsvRecord& record)
{
    if (!next(record, true))
        return false;
    record.fields.resize(m_fields);
    // The values in the rule's order: the first that is no number or text is the problem.
    for (std::size_t role = 1; role < RoleCount; ++role) {
        const std::size_t column = m_columns[role];
        const Cell& cell = m_row.cells[column];
        const bool readable = cell.type == Cell::Type::Number || cell.type == Cell::Type::Text ||
                              (cell.type == Cell::Type::Empty && !cell.formula);
        if (!readable) {
            record.problem = CsvRecord::Problem::NotANumberCell;
            record.problemField = column + 1;
            record.problemText = notANumberText(m_reader->sheetName(), column, m_row.number, cell);
            break;
        }
    }
    return true;
}

} // namespace instrumentindex
