#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// How a results sheet is laid out, whichever writer writes it (WorkbookWriter's zip on the
// desktop, SheetPartsWriter's parts in the browser): one sheet, its header row frozen, an
// autofilter from the header over every column to the last row, each column as wide as its longest
// text within reason, numbers as numbers and texts always as strings, never formulas.
namespace instrumentindex {

// A cell written: nothing, a number, or a text (always a string, never a formula).
using CellValue = std::variant<std::monostate, double, std::string_view>;

// Rows a sheet holds, the header among them.
constexpr std::size_t MaxSheetRows = 1048576;
// The rows kept in view as the sheet scrolls: the header.
constexpr std::size_t FrozenRows = 1;
// Characters one cell's text holds at most.
constexpr std::size_t MaxCellCharacters = 32767;

// Column widths in characters, measured on the header and then each row as it comes: each
// column as wide as its longest cell with a little room, but never narrower than 6 nor wider
// than 80 characters.
class ColumnWidths {
public:
    explicit ColumnWidths(std::span<const std::string_view> header);
    void measure(std::span<const CellValue> cells);
    [[nodiscard]] std::size_t columns() const { return m_widths.size(); }
    [[nodiscard]] std::size_t characters(std::size_t column) const;

private:
    void measure(std::size_t column, const CellValue& value);
    std::vector<std::size_t> m_widths;
};

// The cells the autofilter covers, from 0: the header row to the last row, every column.
struct CellRange {
    std::size_t firstRow, firstColumn, lastRow, lastColumn;
};
[[nodiscard]] CellRange filterRange(std::size_t rows, std::size_t columns);

// "A1", "AB12": a cell's name, row and column from 0.
[[nodiscard]] std::string cellName(std::size_t row, std::size_t column);

// Characters as a sheet counts them: UTF-8 lead bytes.
[[nodiscard]] std::size_t characterCount(std::string_view text);

// The text as well-formed UTF-8: bytes that are not UTF-8 (an undecodable byte's mark among
// them) are each shown as U+FFFD, the sign for a character that could not be read. The
// characters XML cannot carry are left to the writer, which escapes them.
[[nodiscard]] std::string xmlSafeText(std::string_view text);
// The text is well-formed UTF-8 throughout: xmlSafeText(text) is the text itself.
[[nodiscard]] bool wellFormed(std::string_view text);
// The characters of xmlSafeText(text), counted without making it.
[[nodiscard]] std::size_t safeCharacterCount(std::string_view text);

// Why a cell cannot be written as it is ("row 2, column 1: ..."), or nothing; row and column
// from 0.
[[nodiscard]] std::optional<std::string> cellProblem(std::size_t row, std::size_t column,
                                                     std::string_view safeText);
[[nodiscard]] std::string cellPlace(std::size_t row, std::size_t column);

// Why a sheet cannot have this name (the rules every spreadsheet keeps), or nothing.
[[nodiscard]] std::optional<std::string> sheetNameProblem(std::string_view name);

} // namespace instrumentindex
