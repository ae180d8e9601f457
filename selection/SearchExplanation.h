#pragma once

#include "RowJudgement.h"

#include <array>
#include <cstddef>

namespace selection {

// Why one configuration passes or fails, with the figures an engineer asks for next.
struct RowExplanation {
    bool Tested = false; // false when the search stopped before it got to this row
    RowJudgement Judgement;
    // True when the search lists the row: it passed, and the search ended in its list, not
    // in an error after it. Only a listed row is suitable, and only it has the figures below.
    bool Listed = false;
    double Margin = 0;        // mA delivered above the minimum exciting current
    double MarginPercent = 0; // the margin in % of the minimum; NaN when the minimum is 0
    // The largest cable resistance that still delivers the minimum, in ohm, rounded down to
    // a tenth so that the figure shown still delivers it; +infinity when any cable will do.
    double LargestCable = 0;
};

// One row explained against values that all read, as a search that lists it would.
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

// The search MatchDrivers makes of the same query, explained: each row is judged once, with
// the rule's own tests in its order, and the outcome is built from those judgements. Rows
// after a zero loop resistance are not tested, as the search stops there; the rows before it
// may have passed their tests, but none is listed.
[[nodiscard]] SearchExplanation ExplainSearch(const DriverQuery& query);

} // namespace selection
