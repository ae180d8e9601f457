#pragma once

#include "SheetLayout.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace instrumentindex {

// Writes results as an .xlsx workbook with libxlsxwriter, laid out as SheetLayout.h says (the
// browser's SheetPartsWriter lays it out alike). Rows stream to disk as they come. The workbook is
// written beside the target under a temporary name and renamed onto it only once complete: a
// failure leaves no file.
class WorkbookWriter {
public:
    // Starts the workbook for `target` with the header row; or why it cannot be.
    [[nodiscard]] static std::variant<std::unique_ptr<WorkbookWriter>, std::string>
    create(const std::string& target, std::string_view sheetName,
           std::span<const std::string_view> header);
    ~WorkbookWriter(); // without finish(): the temporary file is removed
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // One row under the header; false when it cannot be written (error()).
    bool addRow(std::span<const CellValue> cells);
    // Completes the workbook and puts it in place; false with error() on any failure.
    bool finish();
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    WorkbookWriter() = default;
    bool write(std::size_t column, const CellValue& value);
    void discard();

    struct Handles; // libxlsxwriter's workbook and sheet
    std::unique_ptr<Handles> m_handles;
    std::string m_target;
    std::string m_temporary;
    std::size_t m_columns = 0;
    std::size_t m_row = 0;                  // the next row to write, from 0 (the header)
    std::unique_ptr<ColumnWidths> m_widths; // measured as the rows come
    std::string m_error;
};

} // namespace instrumentindex
