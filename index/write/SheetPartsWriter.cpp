/*
 * Writes a workbook to a sink as a sequence of parts, one open at a time. create sends the parts
 * that depend only on the sheet count and opens the first sheet; addRow fills it, addSheet closes
 * it and opens the next, and finish closes the last and sends the shared strings and the workbook
 * part. Rows collect in m_chunk and go out in pieces. The first failure stays in m_error, and from
 * then on addRow, addSheet and finish return false.
 */
#include "SheetPartsWriter.h"

#include "SheetParts.h"

#include <vector>

namespace instrumentindex {

namespace {

// The size from which collected rows are sent. Rows are not split, so a piece can be larger.
constexpr std::size_t ChunkBytes = 64 * 1024;

} // namespace

// One RowsXml serves the whole workbook, since the positions of shared strings run on from sheet
// to sheet.
SheetPartsWriter::SheetPartsWriter(PartSink& sink, std::size_t sheets)
    : m_sink(sink)
    , m_sheetCount(sheets)
    , m_rows(std::make_unique<sheetparts::RowsXml>())
{
}

SheetPartsWriter::~SheetPartsWriter() = default;

std::variant<std::unique_ptr<SheetPartsWriter>, std::string>
SheetPartsWriter::create(PartSink& sink, std::string_view sheetName,
                         std::span<const std::string_view> header, const ColumnWidths& widths,
                         std::size_t sheets)
{
    if (sheets == 0)
        return std::string("a workbook has at least one sheet");
    std::unique_ptr<SheetPartsWriter> writer(new SheetPartsWriter(sink, sheets));
    // The sheet's name and widths are checked before any part goes to the sink.
    if (auto problem = sheetNameProblem(sheetName))
        return *problem;
    if (widths.columns() != header.size())
        return "the widths measured are for " + std::to_string(widths.columns()) +
               " columns, the header has " + std::to_string(header.size());
    for (const auto& [name, xml] : sheetparts::fixedParts(sheets))
        if (!writer->writePart(name, xml))
            return writer->m_error;
    // On success the first sheet's part is left open with its header row added, ready for addRow.
    if (!writer->startSheet(sheetName, header, widths))
        return writer->m_error;
    return writer;
}

bool SheetPartsWriter::startSheet(std::string_view sheetName,
                                  std::span<const std::string_view> header,
                                  const ColumnWidths& widths)
{
    if (auto problem = sheetNameProblem(sheetName)) {
        m_error = *problem;
        return false;
    }
    if (widths.columns() != header.size()) {
        m_error = "the widths measured are for " + std::to_string(widths.columns()) +
                  " columns, the header has " + std::to_string(header.size());
        return false;
    }
    for (const sheetparts::SheetSummary& sheet : m_sheets)
        if (sheet.name == sheetName) {
            m_error = "the workbook has a sheet \"" + sheet.name + "\" already";
            return false;
        }
    // Named before the push, while the size is still this sheet's index from 0.
    m_sheetPart = sheetparts::sheetPartName(m_sheets.size());
    m_sheets.push_back({std::string(sheetName), 0, header.size()});
    m_columns = header.size();
    m_row = 0;
    if (!m_sink.begin(m_sheetPart))
        return sinkFailed(m_sheetPart);
    m_chunk = sheetparts::sheetStart(widths);
    // The header goes through addRow as row 0, so m_row counts it too.
    std::vector<CellValue> cells(header.begin(), header.end());
    return addRow(cells);
}

bool SheetPartsWriter::endSheet()
{
    // The closing XML needs the final m_row, and the forced flush sends what is left of the chunk
    // before the part ends.
    m_chunk += sheetparts::sheetEnd(m_row, m_columns);
    if (!flushChunk(true))
        return false;
    if (!m_sink.end())
        return sinkFailed(m_sheetPart);
    m_sheets.back().rows = m_row;
    return true;
}

bool SheetPartsWriter::addSheet(std::string_view sheetName,
                                std::span<const std::string_view> header,
                                const ColumnWidths& widths)
{
    if (!m_error.empty() || m_finished)
        return false;
    if (m_sheets.size() == m_sheetCount) {
        m_error = "the workbook was begun for " + std::to_string(m_sheetCount) + " sheets";
        return false;
    }
    // The open sheet must end first, as startSheet resets m_row and m_sheetPart.
    return endSheet() && startSheet(sheetName, header, widths);
}

// Returns false in every case, so that callers can return its result directly.
bool SheetPartsWriter::sinkFailed(std::string_view what)
{
    m_error = "cannot write " + std::string(what);
    if (const std::string why = m_sink.problem(); !why.empty())
        m_error += ": " + why;
    return false;
}

bool SheetPartsWriter::writePart(std::string_view name, std::string_view xml)
{
    if (!m_sink.begin(name) || !m_sink.write(xml) || !m_sink.end())
        return sinkFailed(name);
    return true;
}

bool SheetPartsWriter::flushChunk(bool always)
{
    if (m_chunk.empty() || (!always && m_chunk.size() < ChunkBytes))
        return true;
    if (!m_sink.write(m_chunk))
        return sinkFailed(m_sheetPart);
    m_chunk.clear();
    return true;
}

bool SheetPartsWriter::addRow(std::span<const CellValue> cells)
{
    if (!m_error.empty() || m_finished)
        return false;
    // A failed append can leave part of a row in m_chunk; with m_error set, it is not sent.
    if (auto problem = m_rows->append(m_chunk, m_row, cells, m_columns)) {
        m_error = *problem;
        return false;
    }
    ++m_row;
    return flushChunk(false);
}

bool SheetPartsWriter::finish()
{
    if (!m_error.empty() || m_finished)
        return false;
    // Set before the closing steps, so finish runs at most once even if one of them fails.
    m_finished = true;
    if (!endSheet())
        return false;
    // The content types and relationships sent at the start name m_sheetCount sheets, so fewer
    // would leave them pointing at absent parts.
    if (m_sheets.size() != m_sheetCount) {
        m_error = "the workbook was begun for " + std::to_string(m_sheetCount) + " sheets, " +
                  std::to_string(m_sheets.size()) + " written";
        return false;
    }
    // These come last: the shared strings need every row, and the workbook part needs the row
    // counts that endSheet records.
    return writePart(sheetparts::SharedStringsPart, m_rows->sharedStrings()) &&
           writePart(sheetparts::WorkbookPart, sheetparts::workbookPart(m_sheets));
}

} // namespace instrumentindex
