#pragma once

#include "PartSink.h"
#include "SheetLayout.h"
#include "SheetParts.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace instrumentindex {

// Writes a workbook as the parts of its package (content types, relationships,
// styles, the sheet, its shared strings, the workbook: SheetParts.h has their XML) to a
// PartSink, the sheet's rows streamed in chunks as they come: nothing holds the whole sheet. The
// columns' widths go before the rows in the sheet, so they are measured first (ColumnWidths, on the
// same rows) and given up front. Standard C++ only: the browser builds it as the desktop does.
// After a failure the parts given so far are incomplete: whoever owns the sink throws them away.
class SheetPartsWriter {
public:
    // Writes the parts that need no rows, for a workbook of `sheets` sheets, and starts the
    // first sheet with its header; or why it cannot be.
    [[nodiscard]] static std::variant<std::unique_ptr<SheetPartsWriter>, std::string>
    create(PartSink& sink, std::string_view sheetName, std::span<const std::string_view> header,
           const ColumnWidths& widths, std::size_t sheets = 1);
    ~SheetPartsWriter();
    SheetPartsWriter(const SheetPartsWriter&) = delete;
    SheetPartsWriter& operator=(const SheetPartsWriter&) = delete;

    // One row under the header of the sheet begun last; false when it cannot be written
    // (error()).
    bool addRow(std::span<const CellValue> cells);
    // Ends the sheet begun last and begins the next of the `sheets`, with its header.
    bool addSheet(std::string_view sheetName, std::span<const std::string_view> header,
                  const ColumnWidths& widths);
    // Ends the last sheet and writes the workbook part; false with error() on any failure.
    bool finish();
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    SheetPartsWriter(PartSink& sink, std::size_t sheets);
    bool startSheet(std::string_view sheetName, std::span<const std::string_view> header,
                    const ColumnWidths& widths);
    bool endSheet();
    bool writePart(std::string_view name, std::string_view xml);
    bool flushChunk(bool always);
    bool sinkFailed(std::string_view what);

    PartSink& m_sink;
    std::size_t m_sheetCount;
    std::vector<sheetparts::SheetSummary> m_sheets; // those begun, the last one open
    std::string m_sheetPart;
    std::size_t m_columns = 0;
    std::unique_ptr<sheetparts::RowsXml> m_rows;
    std::size_t m_row = 0; // the next row to write, from 0 (the header)
    std::string m_chunk;   // the sheet's XML not yet given to the sink
    bool m_finished = false;
    std::string m_error;
};

} // namespace instrumentindex
