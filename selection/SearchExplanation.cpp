#include "SearchExplanation.h"

#include "LazyValues.h"
#include "NumberText.h"

#include <cmath>
#include <limits>

namespace selection {

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// A row the search lists, with the figures an engineer asks for next.
void addFigures(RowExplanation& explained, const TTableEntry& entry, const ValveValues& values)
{
    explained.Listed = true;
    explained.Margin = explained.Judgement.DeliveredCurrent - values.MinimumCurrent;
    explained.MarginPercent =
        values.MinimumCurrent > 0 ? explained.Margin / values.MinimumCurrent * 100 : NotANumber;
    const double cable =
        LargestCableResistance(entry, values.CoilResistance, values.MinimumCurrent);
    explained.LargestCable = std::isfinite(cable) ? std::floor(cable * 10) / 10 : cable;
}

} // namespace

RowExplanation ExplainRow(std::size_t row, const ValveValues& values)
{
    RowExplanation explained;
    explained.Tested = true;
    explained.Judgement = JudgeRow(DriverTable[row], values);
    if (explained.Judgement.Result == RowTest::Passed)
        addFigures(explained, DriverTable[row], values);
    return explained;
}

SearchExplanation ExplainSearch(const DriverQuery& query)
{
    SearchExplanation explanation;
    for (std::string_view text : {query.Ui, query.Ii, query.Pi, query.CoilResistance,
                                  query.CableResistance, query.MinimumCurrent})
        if (text.empty()) {
            explanation.Outcome = outcome::ValueMissing{};
            return explanation;
        }

    LazyValues lazy(query);
    std::optional<MatchOutcome> searched =
        SearchRows(lazy, [&](std::size_t r, const RowJudgement& judgement) {
            explanation.Rows[r].Tested = true;
            explanation.Rows[r].Judgement = judgement;
        });
    if (!searched) { // no row is explained when a value does not read
        explanation.Outcome = lazy.unreadable();
        explanation.Rows = {};
        return explanation;
    }
    explanation.Outcome = std::move(*searched);

    // A value no row needed may not read: it is NaN here.
    const auto read = [](std::string_view text) { return ReadNumber(text).value_or(NotANumber); };
    explanation.Values = {read(query.Ui),
                          read(query.Ii),
                          read(query.Pi),
                          read(query.CoilResistance),
                          read(query.CableResistance),
                          read(query.MinimumCurrent)};
    explanation.RowsJudged = true;
    // Only a search that ends in its list lists rows: one that stopped in an error lists
    // none, whatever tests the rows before the stop passed.
    if (std::holds_alternative<outcome::RowsPass>(explanation.Outcome))
        for (std::size_t r = 0; r < DriverTable.size(); ++r)
            if (explanation.Rows[r].Judgement.Result == RowTest::Passed)
                addFigures(explanation.Rows[r], DriverTable[r], explanation.Values);
    return explanation;
}

} // namespace selection
