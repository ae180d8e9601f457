#pragma once

#include "SheetLayout.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace instrumentindex {

class ZipWriter;
namespace sheetparts {
class RowsXml;
struct SheetSummary;
} // namespace sheetparts

// Writes an .xlsx workbook laid out as SheetLayout.h says, with the parts SheetPartsWriter
// gives the browser (SheetParts.h), zipped as they come by ZipWriter: the rows are deflated
// into a spill file as they are added, and each sheet's start (its column widths, measured
// on every row) is put before them when the sheet is complete. Memory stays flat whatever the
// number of rows. The workbook is written beside the target under a temporary name and
// renamed onto it only once complete: a failure leaves no file.
class WorkbookWriter {
public:
    // Starts the workbook for `target` with its first sheet and the sheet's header row; or why
    // it cannot be.
    [[nodiscard]] static std::variant<std::unique_ptr<WorkbookWriter>, std::string>
    create(const std::string& target, std::string_view sheetName,
           std::span<const std::string_view> header);
    ~WorkbookWriter(); // without finish(): the temporary file is removed
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // One row under the header of the sheet begun last; false when it cannot be written
    // (error()).
    bool addRow(std::span<const CellValue> cells);
    // Completes the sheet begun last and begins another, with its header row.
    bool addSheet(std::string_view sheetName, std::span<const std::string_view> header);
    // Completes the workbook and puts it in place; false with error() on any failure.
    bool finish();
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    WorkbookWriter();
    bool startSheet(std::string_view sheetName, std::span<const std::string_view> header);
    bool endSheet();
    bool fail(std::string why);
    void discard();

    std::string m_target;
    std::string m_temporary;
    int m_file = -1;
    int m_spill = -1;
    std::unique_ptr<ZipWriter> m_zip;
    std::unique_ptr<sheetparts::RowsXml> m_rows; // the rows' XML, shared strings for all sheets
    std::vector<sheetparts::SheetSummary> m_sheets;
    std::unique_ptr<ColumnWidths> m_widths; // of the sheet begun last, measured as rows come
    std::string m_chunk;                    // its XML not yet deflated
    std::size_t m_columns = 0;
    std::size_t m_row = 0; // the next row to write, from 0 (the header)
    bool m_sheetOpen = false;
    std::string m_error;
};

} // namespace instrumentindex
