#pragma once

#include "BatchOutput.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

namespace cli {

struct BatchSummary {
    std::size_t valves = 0;
    std::size_t suitable = 0;
    std::size_t none = 0;
    std::size_t errors = 0;
};

// The index could not be read at all (its header).
struct BatchFailure {
    std::string message;
};

// The delimiter of an index: the one of "," and ";" its header line uses more often outside
// quotes.
[[nodiscard]] char findDelimiter(std::string_view header);

// Checks every valve of an instrument index, streaming: a CSV file whose header names the
// columns tag, ui, ii, pi, coil, cable and min_current (any order and case; others ignored),
// separated by "," or ";" (whichever the header uses). Every row gives exactly one output
// row; a bad row is reported with its line and column, and the rest goes on.
// `explain`: the values are read for explaining every row as well.
[[nodiscard]] std::variant<BatchSummary, BatchFailure> runBatch(std::FILE* input, BatchOutput& output,
                                                               bool explain = false);

} // namespace cli
