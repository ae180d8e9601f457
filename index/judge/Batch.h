#pragma once

#include "BatchOutput.h"
#include "CsvReader.h"
#include "Header.h"
#include "RowSource.h"
#include "Streams.h"
#include "TextDecoder.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace instrumentindex {

struct BatchSummary {
    std::size_t valves = 0;
    std::size_t suitable = 0;
    std::size_t none = 0;
    std::size_t errors = 0;
    // A read of the index failed: the rows so far are out, the rest was never read.
    int readError = 0;          // its errno, or 0 when the whole index was read
    std::string readFailure;    // why, when reading stopped before the end
    std::size_t headerLine = 0; // the line (or a sheet's row) the header is on
    std::size_t lastLine = 0;   // the line of the last row read (the header's, if none)
    // How the index was read, for the summary: "read as Windows-1252; header on line 4;
    // 3 lines above it skipped", or empty when there is nothing to say.
    std::string reading;
    bool gasGroupsChecked = false; // the index gives each valve's gas group
};

// The run could not go on.
struct BatchFailure {
    enum class Kind {
        Index, // the index cannot be used (its header)
        Read,  // the index could not be read (before its first row)
        Write  // the results could not be written
    };
    Kind kind;
    std::string message; // what went wrong, with the system's words for it
    int error = 0;       // the errno of a failed read or write
};

// Told how far a batch has come, every few thousand rows.
class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    // `inputSize` is 0 when the size of the index is not known.
    virtual void update(std::size_t valves, std::size_t bytesRead, std::size_t inputSize) = 0;
};

struct BatchOptions {
    bool explain = false; // the values are read for explaining every row as well
    std::size_t recordLimit = DefaultRecordLimit;
    BatchProgress* progress = nullptr;
    Encoding encoding = Encoding::Detect; // of a text index
    std::vector<ColumnChoice> columns;    // columns named for roles (ROLE=NAME)
};

// Checks every valve of an instrument index, streaming. The header is the first row that
// names every needed column (tag, ui, ii, pi, coil, cable, min_current, by the names Header
// knows, or as options.columns name them; any order, others ignored); the rows above it are
// skipped and said. Every row after it gives exactly one output row (but for one of empty
// or blank fields only, as spreadsheets write an empty row: no valve); a bad row is reported
// with its line and column, and the rest goes on. A failed write ends the run at once; a
// failed read ends it with the rows read so far written.
[[nodiscard]] std::variant<BatchSummary, BatchFailure>
runBatch(RowSource& rows, BatchOutput& output, const BatchOptions& options = {});
// The same for an index kept as text (TextRows).
[[nodiscard]] std::variant<BatchSummary, BatchFailure>
runBatch(ByteSource& input, BatchOutput& output, const BatchOptions& options = {});

} // namespace instrumentindex
