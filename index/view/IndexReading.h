#pragma once

#include "Batch.h"
#include "Container.h"
#include "RowSource.h"
#include "Streams.h"
#include "TextDecoder.h"

#include <cstddef>
#include <memory>
#include <string>

namespace indexview {

class IndexValves;

// Turns an instrument index file into judged valves a slice at a time, so that a window or a
// page stays responsive over a long file: the one place they meet the index library, whose
// source of rows (a text in any encoding, a sheet of a workbook), header search and per-valve
// judgement are the command line's own. Each slice is a batch run over the next rows.
class IndexReading {
public:
    // Opens the file (a workbook or a text, by its content) and finds its header; failure()
    // says why the index cannot be used. (The desktop's: its workbooks are read with libzip.)
    explicit IndexReading(const std::string& path);
    // Reads from `source` instead (a test's failing disk, say), by its content as well.
    explicit IndexReading(std::unique_ptr<instrumentindex::ByteSource> source);
    // An index known to be text, in `encoding` (Detect: found from its bytes).
    IndexReading(std::unique_ptr<instrumentindex::ByteSource> text,
                 instrumentindex::Encoding encoding);
    // A workbook whose parts `workbook` holds: its sheet named `sheet`, or its first.
    IndexReading(std::unique_ptr<instrumentindex::Container> workbook, const std::string& sheet);
    ~IndexReading();
    IndexReading(const IndexReading&) = delete;
    IndexReading& operator=(const IndexReading&) = delete;

    [[nodiscard]] bool usable() const { return m_failure.empty(); }
    [[nodiscard]] const std::string& failure() const { return m_failure; }

    // What the reader says of the index: "read as Windows-1252; header on line 4; 3 lines
    // above it skipped", or empty when there is nothing to say.
    [[nodiscard]] const std::string& readingNotes() const { return m_notes; }
    [[nodiscard]] std::size_t headerLine() const;
    // The header's name of the column read for `role` (instrumentindex::Role: the tag, then
    // the six values), as the index spells it; empty before the header is found.
    [[nodiscard]] std::string columnName(std::size_t role) const;
    // The index gives each valve's gas group (a gas-group column): the judgement keeps to it.
    [[nodiscard]] bool gasGroupsChecked() const { return m_gasGroupsChecked; }
    // What the index counts its rows in: "line", or "row" for a sheet.
    [[nodiscard]] std::string rowWord() const;

    // Reads and judges up to `count` more valves into `valves`; false once the index is done.
    bool readSlice(IndexValves& valves, std::size_t count);
    [[nodiscard]] bool finished() const { return m_finished; }
    // Why reading stopped before the end of the index; empty otherwise.
    [[nodiscard]] const std::string& readError() const { return m_readError; }
    // The line of the last row read (the header's before any).
    [[nodiscard]] std::size_t lastLine() const { return m_lastLine; }

    [[nodiscard]] std::size_t bytesRead() const;
    [[nodiscard]] std::size_t size() const; // 0 when not known

private:
    class SliceRows; // the index's rows, a slice at a time
    class Collector; // keeps each judged valve

    void open(instrumentindex::ByteSource& input, const std::string& path); // by its content
    void start(); // the rows are there: reading begins with the header search
    void fail(std::string why);

    int m_fd = -1;
    std::unique_ptr<instrumentindex::ByteSource> m_source;
    std::unique_ptr<instrumentindex::ByteSource> m_start; // what m_rows reads, if not m_source
    std::unique_ptr<instrumentindex::RowSource> m_rows;
    // Deleted where SliceRows is known: the constructors that open a file live apart from it.
    struct SliceRowsDeleter {
        void operator()(SliceRows* slices) const;
    };
    std::unique_ptr<SliceRows, SliceRowsDeleter> m_slices;
    std::string m_failure;
    std::string m_notes;
    std::string m_readError;
    std::size_t m_lastLine = 0;
    bool m_finished = false;
    bool m_gasGroupsChecked = false;
};

} // namespace indexview
