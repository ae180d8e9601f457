#pragma once

#include "CsvReader.h"
#include "Header.h"

#include <cstddef>
#include <functional>
#include <string>

namespace instrumentindex {

// Where the rows of an index come from, one record at a time: a text in any encoding
// (TextRows) or a sheet of a workbook (SheetRows). Both give records of the same shape to the
// same judgement.
class RowSource {
public:
    virtual ~RowSource() = default;

    // The next row that may be the header (a text's delimiter is chosen for it); false at the
    // end or when reading failed. Past HeaderLineLimit it may be an empty row with only its
    // line (a text's blank lines are not read on beyond it).
    virtual bool readHeaderCandidate(CsvRecord& record) = 0;
    // The header was found: where its columns are, and how many it has.
    virtual void useHeader(const ColumnPlaces& columns, std::size_t fields) = 0;
    // The next row after the header; false at the end or when reading failed.
    virtual bool read(CsvRecord& record) = 0;

    // Reading stopped before the end: why, or empty. `readError()` is the errno of a failed
    // read, if that was it.
    [[nodiscard]] virtual std::string failure() const = 0;
    [[nodiscard]] virtual int readError() const { return 0; }
    // Why the input cannot be read as an index at all (an encoding the system lacks), or empty.
    [[nodiscard]] virtual std::string unusable() const { return {}; }

    // What the rows are counted in ("line" or "row"), and where the header search names a row.
    [[nodiscard]] virtual std::string rowWord() const = 0;
    [[nodiscard]] std::string rowPlace(std::size_t line) const
    {
        return rowPrefix() + rowWord() + " " + std::to_string(line);
    }
    // What the summary says of the reading, beyond the header ("read as Windows-1252"), or empty.
    [[nodiscard]] virtual std::string notes() const { return {}; }
    // What a field that is not well-formed UTF-8 holds, as a row's error says it.
    [[nodiscard]] virtual std::string undecodableField() const
    {
        return "bytes that are not UTF-8";
    }
    // The first byte that contradicted the encoding read, said, or empty; `passesThrough`:
    // bytes that are not UTF-8 reach the records as they are (the batch finds them there).
    [[nodiscard]] virtual std::string contradiction() const { return {}; }
    [[nodiscard]] virtual bool passesThrough() const { return false; }

    // Progress: how far into the input, of its size (0: not known).
    [[nodiscard]] virtual std::size_t bytesRead() const = 0;
    [[nodiscard]] virtual std::size_t size() const = 0;
    // See ByteSource::setBeforeWaiting.
    virtual void setBeforeWaiting(std::function<void()>) {}

protected:
    [[nodiscard]] virtual std::string rowPrefix() const { return {}; } // "sheet Index, "
};

} // namespace instrumentindex
