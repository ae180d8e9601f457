#include "SearchExplanation.h"

#include "NumberText.h"

#include <cmath>
#include <limits>

namespace selection {

RowExplanation ExplainRow(std::size_t row, const ValveValues& values)
{
    const TTableEntry& entry = DriverTable[row];
    RowExplanation explained;
    explained.Tested = true;
    explained.Judgement = JudgeRow(entry, values);
    if (explained.Judgement.Result != RowTest::Passed)
        return explained;

    explained.Margin = explained.Judgement.DeliveredCurrent - values.MinimumCurrent;
    explained.MarginPercent = values.MinimumCurrent > 0
                                  ? explained.Margin / values.MinimumCurrent * 100
                                  : std::numeric_limits<double>::quiet_NaN();
    const double cable =
        LargestCableResistance(entry, values.CoilResistance, values.MinimumCurrent);
    explained.LargestCable = std::isfinite(cable) ? std::floor(cable * 10) / 10 : cable;
    return explained;
}

SearchExplanation ExplainSearch(const DriverQuery& query)
{
    SearchExplanation explanation;
    explanation.Outcome = MatchDrivers(query);
    if (std::holds_alternative<outcome::ValueMissing>(explanation.Outcome) ||
        std::holds_alternative<outcome::NotANumber>(explanation.Outcome))
        return explanation;

    // Every value the search needed read. One it never needed may not read: it is NaN
    // here, and no row's tests get to it, just as the search's did not.
    const auto read = [](std::string_view text) {
        return ReadNumber(text).value_or(std::numeric_limits<double>::quiet_NaN());
    };
    explanation.Values = {read(query.Ui),
                          read(query.Ii),
                          read(query.Pi),
                          read(query.CoilResistance),
                          read(query.CableResistance),
                          read(query.MinimumCurrent)};
    explanation.RowsJudged = true;
    for (std::size_t r = 0; r < DriverTable.size(); ++r) {
        explanation.Rows[r] = ExplainRow(r, explanation.Values);
        if (explanation.Rows[r].Judgement.Result == RowTest::ZeroLoop)
            break; // the search ends in its error here
    }
    return explanation;
}

} // namespace selection
