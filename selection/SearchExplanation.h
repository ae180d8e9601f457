#pragma once

#include "RowJudgement.h"

#include <array>
#include <cstddef>

namespace selection {

// Why one configuration passes or fails, with the figures an engineer asks for next.
struct RowExplanation {
    bool Tested = false; // false when the search stopped before it got to this row
    RowJudgement Judgement;
    // For a row that passed:
    double Margin = 0;        // mA delivered above the minimum exciting current
    double MarginPercent = 0; // the margin in % of the minimum; NaN when the minimum is 0
    // The largest cable resistance that still delivers the minimum, in ohm, rounded down to
    // a tenth so that the figure shown still delivers it; +infinity when any cable will do.
    double LargestCable = 0;
};

// One row explained against values that all read.
[[nodiscard]] RowExplanation ExplainRow(std::size_t row, const ValveValues& values);

// What a search says of every configuration.
struct SearchExplanation {
    MatchOutcome Outcome; // the search's own outcome, exactly as MatchDrivers gives it
    // False when the search ended before any row could be judged: a value missing or not a
    // number. The rows then say nothing.
    bool RowsJudged = false;
    ValveValues Values{}; // when RowsJudged; a value no row needed is NaN
    std::array<RowExplanation, DriverTableRowCount> Rows{};
};

// Explains the search MatchDrivers makes of the same query: each row is judged with the
// rule's own tests, in its order, and the rows that pass are exactly those the search lists.
// Rows after a zero loop resistance are not tested, as the search stops there.
[[nodiscard]] SearchExplanation ExplainSearch(const DriverQuery& query);

} // namespace selection
