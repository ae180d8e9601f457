#pragma once

#include "PageTexts.h"
#include "RowJudgement.h"

#include <array>
#include <cstddef>
#include <string>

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
                              // or the share is beyond a double
    // The largest cable resistance that still delivers the minimum, in ohm, as the figure
    // shown (see LargestCableFigure): +infinity when any cable will do, NaN when no figure
    // could be proved.
    double LargestCable = 0;
    int LargestCableDecimals = 1; // the decimal places the figure is written with
};

// One row explained against values that all read, as a search that lists it would.
[[nodiscard]] RowExplanation ExplainRow(std::size_t row, const ValveValues& values);

// The largest cable figure for a row: the largest number, written with one decimal (or
// more where no tenth will do, or none where tenths are beyond a double), that typed back
// as the cable still gives a loop the rule accepts. Proved by the rule's own reading and
// arithmetic, never at or past a zero loop.
struct CableFigure {
    double Value;     // +infinity when any cable will do; NaN when no figure could be proved
    int Decimals = 1; // the decimal places it is written with
};
[[nodiscard]] CableFigure LargestCableFigure(const TTableEntry& row, double coilResistance,
                                             double minimumCurrent);
// A finite figure as written, with the style's decimal separator.
[[nodiscard]] std::string CableFigureText(double value, int decimals, NumberStyle style = {});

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
