#pragma once

#include "SheetLayout.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A workbook's parts as SpreadsheetML, piece by piece, for the writers that put them together:
// SheetPartsWriter (the parts one after another, for the browser's zip) and WorkbookWriter
// (a streamed zip on the desktop). Standard C++ only.
namespace instrumentindex::sheetparts {

// "xl/worksheets/sheet1.xml" for the first sheet (from 0).
[[nodiscard]] std::string sheetPartName(std::size_t sheet);
constexpr std::string_view SharedStringsPart = "xl/sharedStrings.xml";
constexpr std::string_view WorkbookPart = "xl/workbook.xml";

// The parts that do not depend on the rows, for a workbook of `sheets` sheets: their names and
// XML (content types, relationships, styles).
[[nodiscard]] std::vector<std::pair<std::string, std::string>> fixedParts(std::size_t sheets);

// A sheet's XML up to its first row: the frozen header and the columns' widths.
[[nodiscard]] std::string sheetStart(const ColumnWidths& widths);
// A sheet's XML after its last row: the autofilter over `rows` rows (the header among them).
[[nodiscard]] std::string sheetEnd(std::size_t rows, std::size_t columns);

// What the workbook part says of each sheet.
struct SheetSummary {
    std::string name;
    std::size_t rows = 0;
    std::size_t columns = 0;
};
[[nodiscard]] std::string workbookPart(std::span<const SheetSummary> sheets);

// The rows' XML. A text goes inline as it is, unless a reader would take part of it for an
// escape (`_x` with four hex digits and `_`) or it holds a character XML cannot carry (the
// control characters but tab, line feed and carriage return; U+FFFE, U+FFFF): then it goes
// to the shared strings with those escaped (an escape's underscore as _x005F_, such a
// character as _xHHHH_), where spreadsheets decode them. Such texts are few; they are kept
// until sharedStrings() is asked for.
class RowsXml {
public:
    // Appends row `row` (from 0) of `cells` to `out`, up to `columns` cells; or why it cannot.
    [[nodiscard]] std::optional<std::string> append(std::string& out, std::size_t row,
                                                    std::span<const CellValue> cells,
                                                    std::size_t columns);
    // The shared strings part, with every text that went there.
    [[nodiscard]] std::string sharedStrings() const;

private:
    std::optional<std::string> appendCell(std::string& out, std::size_t row, std::size_t column,
                                          const CellValue& value);
    std::string m_shared; // the <si> items
    std::size_t m_sharedCount = 0;
};

} // namespace instrumentindex::sheetparts
