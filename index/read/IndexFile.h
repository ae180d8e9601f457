#pragma once

#include "Batch.h"
#include "RowSource.h"
#include "Streams.h"

#include <memory>
#include <string>
#include <variant>

namespace instrumentindex {

// An index opened for reading: its rows, and what they are read through.
struct OpenedIndex {
    std::unique_ptr<ByteSource> start; // the first bytes read, then the rest of the input
    std::unique_ptr<RowSource> rows;
};

// Opens an index by its content: a workbook when its bytes start as a zip file does (the
// sheet named, or the first), text otherwise (options.encoding). A workbook is read from
// `path` in place; with no path (a pipe) its bytes are held in memory.
[[nodiscard]] std::variant<OpenedIndex, BatchFailure> openIndex(ByteSource& input,
                                                                const std::string& path,
                                                                const std::string& sheet,
                                                                const BatchOptions& options);

} // namespace instrumentindex
