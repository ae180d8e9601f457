#include "SheetPartsWriter.h"

#include "SheetParts.h"

#include <vector>

namespace instrumentindex {

namespace {

constexpr std::size_t ChunkBytes = 64 * 1024;

} // namespace

SheetPartsWriter::SheetPartsWriter(PartSink& sink, std::string_view sheetName, std::size_t columns)
    : m_sink(sink)
    , m_sheetName(sheetName)
    , m_sheetPart(sheetparts::sheetPartName(0))
    , m_columns(columns)
    , m_rows(std::make_unique<sheetparts::RowsXml>())
{
}

SheetPartsWriter::~SheetPartsWriter() = default;

std::variant<std::unique_ptr<SheetPartsWriter>, std::string>
SheetPartsWriter::create(PartSink& sink, std::string_view sheetName,
                         std::span<const std::string_view> header, const ColumnWidths& widths)
{
    if (auto problem = sheetNameProblem(sheetName))
        return *problem;
    if (widths.columns() != header.size())
        return "the widths measured are for " + std::to_string(widths.columns()) +
               " columns, the header has " + std::to_string(header.size());
    std::unique_ptr<SheetPartsWriter> writer(new SheetPartsWriter(sink, sheetName, header.size()));
    for (const auto& [name, xml] : sheetparts::fixedParts(1))
        if (!writer->writePart(name, xml))
            return writer->m_error;

    if (!sink.begin(writer->m_sheetPart)) {
        writer->sinkFailed(writer->m_sheetPart);
        return writer->m_error;
    }
    writer->m_chunk = sheetparts::sheetStart(widths);
    std::vector<CellValue> cells(header.begin(), header.end());
    if (!writer->addRow(cells))
        return writer->m_error;
    return writer;
}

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
    m_finished = true;
    m_chunk += sheetparts::sheetEnd(m_row, m_columns);
    if (!flushChunk(true))
        return false;
    if (!m_sink.end())
        return sinkFailed(m_sheetPart);
    const sheetparts::SheetSummary sheet{m_sheetName, m_row, m_columns};
    return writePart(sheetparts::SharedStringsPart, m_rows->sharedStrings()) &&
           writePart(sheetparts::WorkbookPart, sheetparts::workbookPart({&sheet, 1}));
}

} // namespace instrumentindex
