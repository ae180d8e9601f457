#include "RowJudgement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace selection {

RowJudgement JudgeRow(const TTableEntry& row, const ValveValues& values)
{
    RowJudgement judgement;
    if (!UiAboveBound(values.Ui)) {
        judgement.Result = RowTest::UiTooLow;
        return judgement;
    }
    if (!CurrentWithinIi(row, values.Ii)) {
        judgement.Result = RowTest::Current;
        return judgement;
    }
    if (!PowerBelowPi(row, values.Pi)) {
        judgement.Result = RowTest::Power;
        return judgement;
    }
    judgement.LoopResistance =
        LoopResistance(values.CoilResistance, values.CableResistance, row.Resistance);
    if (judgement.LoopResistance == 0) {
        judgement.Result = RowTest::ZeroLoop;
        return judgement;
    }
    judgement.DeliveredCurrent = DeliveredCurrent(judgement.LoopResistance);
    if (!DeliversMinimum(judgement.DeliveredCurrent, values.MinimumCurrent))
        judgement.Result = RowTest::ExcitingCurrent;
    else if (!OutputCountAllowed(row, values.MinimumCurrent))
        judgement.Result = RowTest::SingleOutput;
    return judgement;
}

MatchOutcome MatchValues(const ValveValues& values)
{
    MatchList matches;
    for (std::size_t r = 0; r < DriverTable.size(); ++r) {
        switch (JudgeRow(DriverTable[r], values).Result) {
        case RowTest::UiTooLow:
            return outcome::UiTooLow{};
        case RowTest::ZeroLoop:
            return outcome::DivisionByZero{};
        case RowTest::Passed:
            matches.push_back(r);
            break;
        default:
            break;
        }
    }
    if (matches.empty())
        return outcome::NoRowPasses{};
    return outcome::RowsPass{matches};
}

double LargestCableResistance(const TTableEntry& row, double coil, double minimum)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (!(minimum > 0))
        return infinity; // any positive loop delivers a positive current
    const auto delivers = [&](double cable) {
        const double loop = LoopResistance(coil, cable, row.Resistance);
        return loop > 0 && DeliversMinimum(DeliveredCurrent(loop), minimum);
    };
    // The closed form, then settled onto the boundary the rule's own rounding draws: the
    // delivered current falls as the cable grows, so the boundary is found by bisection
    // between a cable that delivers and one that does not.
    const double estimate =
        LoopVoltage * MilliampsPerAmp / minimum - coil * CoilFactor - row.Resistance;
    if (!std::isfinite(estimate))
        return estimate;
    const double scale = std::max({std::abs(estimate), std::abs(coil * CoilFactor), 1.0});
    double passing = estimate;
    for (double step = scale * 1e-12; !delivers(passing) && std::isfinite(passing); step *= 2)
        passing = estimate - step;
    double failing = estimate;
    for (double step = scale * 1e-12; delivers(failing) && std::isfinite(failing); step *= 2)
        failing = estimate + step;
    if (!std::isfinite(passing) || !std::isfinite(failing))
        return estimate; // out of the range of doubles: the closed form is the best there is
    for (int step = 0; step < 2100; ++step) { // at most one halving per bit of the range
        const double middle = passing + (failing - passing) / 2;
        if (middle <= passing || middle >= failing)
            return passing; // no double lies between them
        (delivers(middle) ? passing : failing) = middle;
    }
    return passing;
}

} // namespace selection
