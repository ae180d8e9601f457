#pragma once

#include "Container.h"
#include "StringTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace instrumentindex {

class XmlPart;

// One cell of a sheet, typed as the workbook stores it.
struct Cell {
    enum class Type {
        Empty,   // no cell, or one without a value
        Number,  // text: the number as stored ("27.5", "1.0000000000000001E-2")
        Text,    // a shared, inline or formula string
        Date,    // a number in a date format, or an ISO date: text as stored
        Boolean, // text: "TRUE" or "FALSE"
        Error    // text: the error shown ("#DIV/0!")
    };
    Type type = Type::Empty;
    std::string text;
    bool formula = false; // a formula: its cached value is the cell's (Empty if none was saved)
};
// "empty", "a number", "text", "a date", "a boolean", "an error (#DIV/0!)": what a message
// says a cell is.
[[nodiscard]] std::string cellKind(const Cell& cell);
// "F12" for column 5 (from 0) and row 12 (from 1).
[[nodiscard]] std::string cellReference(std::size_t column, std::size_t row);
// "sheet Index, cell F12: a date, not a number"
[[nodiscard]] std::string notANumberText(std::string_view sheet, std::size_t column,
                                         std::size_t row, const Cell& cell);

// One row: its number on the sheet (from 1) and its cells from column A, the missing ones empty.
struct SheetRow {
    std::size_t number = 0;
    std::vector<Cell> cells;
};

struct WorkbookLimits {
    InflateLimits inflate;
    std::size_t maxStringBytes = 32767 * 4; // a cell's text (a spreadsheet's own limit)
    std::size_t maxSharedStringBytes = std::size_t{512} << 20; // all shared strings together
};

// Reads one sheet of an .xlsx workbook row by row, holding only its shared strings, its
// styles and a few rows at a time, whatever the size of the sheet. A DTD or an entity
// declaration, a string over the limit or an inflated part out of proportion ends the
// reading with a clear error.
class WorkbookReader {
public:
    // The first sheet, or the one named; or why the workbook cannot be read.
    [[nodiscard]] static std::variant<std::unique_ptr<WorkbookReader>, std::string>
    open(std::unique_ptr<Container> container, std::string_view sheet = {},
         const WorkbookLimits& limits = {});
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    [[nodiscard]] const std::string& sheetName() const { return m_sheetName; }
    [[nodiscard]] const std::vector<std::string>& sheetNames() const { return m_sheetNames; }
    // The next row that holds a cell; false at the end of the sheet or on an error.
    bool read(SheetRow& row);
    // Why reading stopped before the end, or empty.
    [[nodiscard]] const std::string& error() const { return m_error; }
    // Progress: the sheet's bytes read so far, of its size (0: not known).
    [[nodiscard]] std::uint64_t sheetBytesRead() const;
    [[nodiscard]] std::uint64_t sheetSize() const;

    class SheetParser; // the sheet's XML, pushed through expat
private:
    WorkbookReader() = default;
    [[nodiscard]] std::unique_ptr<XmlPart> makeSheetParser(std::string partName); // SheetParser.cpp

    std::unique_ptr<Container> m_container;
    WorkbookLimits m_limits;
    std::string m_sheetName;
    std::vector<std::string> m_sheetNames;
    StringTable m_sharedStrings;
    std::vector<bool> m_dateStyles; // per cell style: a date format
    std::unique_ptr<EntryStream> m_sheet;
    std::unique_ptr<XmlPart> m_parser; // a SheetParser
    // The rows parsed from the last block: those from m_nextRow to m_rowCount not read yet;
    // the rest are kept for their memory.
    std::vector<SheetRow> m_rows;
    std::size_t m_rowCount = 0;
    std::size_t m_nextRow = 0;
    std::size_t m_pendingBytes = 0; // held by the rows not read yet
    bool m_end = false;
    std::string m_error;
    friend class SheetParser;
};

} // namespace instrumentindex
