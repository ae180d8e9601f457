#include "SearchExplanation.h"

#include "Figures.h"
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
    // No share of a minimum of 0, nor one beyond the range of a double (a minimum so small).
    const double share = explained.Margin / values.MinimumCurrent * 100;
    explained.MarginPercent =
        values.MinimumCurrent > 0 && std::isfinite(share) ? share : NotANumber;
    const CableFigure cable =
        LargestCableFigure(entry, values.CoilResistance, values.MinimumCurrent);
    explained.LargestCable = cable.Value;
    explained.LargestCableDecimals = cable.Decimals;
}

} // namespace

CableFigure LargestCableFigure(const TTableEntry& row, double coil, double minimum)
{
    const double boundary = LargestCableResistance(row, coil, minimum);
    if (std::isinf(boundary) && boundary > 0)
        return {boundary, 1};
    // A figure is kept only when its own text, read back as the page reads a typed cable,
    // gives a loop above zero that delivers the minimum.
    const auto delivers = [&](double value, int decimals) {
        const std::optional<double> typed =
            ReadNumber(FormatDecimals(value, decimals, NumberStyle{','}));
        if (!typed)
            return false;
        const double loop = LoopResistance(coil, *typed, row.Resistance);
        return loop > 0 && DeliversMinimum(DeliveredCurrent(loop), minimum);
    };
    if (!std::isfinite(boundary))
        return {NotANumber, 1};
    // The boundary to the fewest places from one: the step above the product first, as a
    // figure that reads back as the boundary itself may be a hair above it once scaled
    // (-290.41 * 100 is -29041.000000000004), then the product rounded down, then one step
    // lower where that rounding went the wrong way; more places only where a coarser step
    // would empty the loop.
    constexpr double exactIntegers = 9007199254740992.0; // 2^53
    double scale = 10;
    for (int decimals = 1; decimals <= 30; ++decimals, scale *= 10) {
        const double steps = std::floor(boundary * scale);
        if (!(std::abs(steps) + 1 < exactIntegers))
            break; // this many places are beyond a double here
        for (const double down : {steps + 1, steps, steps - 1})
            if (delivers(down / scale, decimals))
                return {down / scale, decimals};
    }
    // Tenths are beyond a double: a whole number, then the boundary itself.
    if (std::abs(boundary) < exactIntegers) {
        for (const double down : {std::floor(boundary), std::floor(boundary) - 1})
            if (delivers(down, 0))
                return {down, 0};
    } else if (delivers(boundary, 0)) {
        return {boundary, 0}; // a whole number, written out in full
    }
    return {NotANumber, 1};
}

std::string CableFigureText(double value, int decimals, NumberStyle style)
{
    return FormatDecimals(value, decimals, style);
}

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
    explanation.Outcome = SearchQuery(query, [&](std::size_t r, const RowJudgement& judgement) {
        explanation.Rows[r].Tested = true;
        explanation.Rows[r].Judgement = judgement;
    });
    if (std::holds_alternative<outcome::ValueMissing>(explanation.Outcome) ||
        std::holds_alternative<outcome::NotANumber>(explanation.Outcome)) {
        explanation.Rows = {}; // no row is explained when a value is missing or unreadable
        return explanation;
    }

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
