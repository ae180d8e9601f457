#pragma once

#include "RowJudgement.h"

#include <cstdint>

namespace instrumentindex {

// The rule on values already read, for the batch: the same outcome as selection::MatchValues
// (a test and a fuzz property hold the two equal), with the rows as a mask. The current and
// power tests of all rows are taken at once, without a branch per row (on an index those
// branches follow the data and are mispredicted), and so is the delivered-current test, against
// the largest loop that still delivers the minimum: one division per valve, not one per row.
struct RowMaskOutcome {
    enum class Kind { UiTooLow, DivisionByZero, NoRowPasses, RowsPass };
    Kind kind;
    std::uint32_t rows; // bit r set: DriverTable row r suits the valve (RowsPass only)
};

[[nodiscard]] RowMaskOutcome matchRowMask(const selection::ValveValues& values);

} // namespace instrumentindex
