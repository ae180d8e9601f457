#pragma once

#include "MessageText.h"
#include "RowSource.h"
#include "WorkbookReader.h"

#include <memory>

namespace instrumentindex {

// The rows of one sheet of a workbook, as records: a cell's text as the workbook stores it
// (a formula's saved value; a number in a value column in the shortest decimals that stand
// for the double stored), the row's number on the sheet as its line.
// Below the header each row has the header's columns (a missing cell is empty, cells beyond
// them are left out), and a value cell that holds a date, a boolean, an error or a formula
// without a saved value is a problem naming the cell.
class SheetRows final : public RowSource {
public:
    explicit SheetRows(std::unique_ptr<WorkbookReader> reader);

    bool readHeaderCandidate(CsvRecord& record) override { return next(record, false); }
    void useHeader(const ColumnPlaces& columns, std::size_t fields) override;
    bool read(CsvRecord& record) override;

    std::string failure() const override { return m_reader->error(); }
    std::string rowWord() const override { return "row"; }
    std::string notes() const override { return "sheet " + excerpt(m_reader->sheetName()); }
    // How much of the sheet's XML has been read, of all of it.
    std::size_t bytesRead() const override
    {
        return static_cast<std::size_t>(m_reader->sheetBytesRead());
    }
    std::size_t size() const override { return static_cast<std::size_t>(m_reader->sheetSize()); }

protected:
    std::string rowPrefix() const override
    {
        return "sheet " + excerpt(m_reader->sheetName()) + ", ";
    }

private:
    bool next(CsvRecord& record, bool belowHeader);

    std::unique_ptr<WorkbookReader> m_reader;
    SheetRow m_row;
    ColumnPlaces m_columns{};
    std::size_t m_fields = 0;
};

} // namespace instrumentindex
