#include "RowJudgement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace selection {

namespace {

// The values as the rule asks for them; every one reads.
struct ReadValues {
    const ValveValues& values;
    std::optional<double> operator()(QueryField field) const
    {
        switch (field) {
        case QueryField::Ui:
            return values.Ui;
        case QueryField::Ii:
            return values.Ii;
        case QueryField::Pi:
            return values.Pi;
        case QueryField::CoilResistance:
            return values.CoilResistance;
        case QueryField::CableResistance:
            return values.CableResistance;
        case QueryField::MinimumCurrent:
            break;
        }
        return values.MinimumCurrent;
    }
};

} // namespace

RowJudgement JudgeRow(const TTableEntry& row, const ValveValues& values)
{
    return *JudgeRowReading(row, ReadValues{values});
}

MatchOutcome MatchValues(const ValveValues& values)
{
    return *SearchRows(ReadValues{values}, [](std::size_t, const RowJudgement&) {});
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
