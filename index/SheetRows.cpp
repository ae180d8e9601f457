#include "SheetRows.h"

#include "DoubleText.h"

namespace instrumentindex {

namespace {

// A number cell's value in the shortest decimals that read back as the same double, without
// an exponent: spreadsheets store up to 17 digits ("8.3000000000000007", or "8.300000000000001"
// from others), which the entry check would refuse though they stand for 8.3.
void shortestDecimals(std::string& stored)
{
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
