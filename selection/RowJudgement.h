#pragma once

#include "MatchDrivers.h"

#include <optional>

namespace selection {

// The six values of a valve, read.
struct ValveValues {
    double Ui;              // V
    double Ii;              // mA
    double Pi;              // mW
    double CoilResistance;  // ohm
    double CableResistance; // ohm
    double MinimumCurrent;  // mA
};

// Which test excluded a row, in the order the rule applies them.
enum class RowTest {
    Passed,
    UiTooLow,        // Ui not above 24.2 V: every row fails it, and no other value is read
    Current,         // MaxCurrent above Ii
    Power,           // MaxPower not below Pi
    ZeroLoop,        // the loop resistance is zero: the search stops with an error
    ExcitingCurrent, // delivers less than the minimum exciting current
    SingleOutput,    // one output, and the minimum is above 22 mA
};

// Why one row passes or fails, with the figures the rule computed for it.
struct RowJudgement {
    RowTest Result = RowTest::Passed;
    double LoopResistance = 0;   // ohm; computed once the power test passed
    double DeliveredCurrent = 0; // mA; computed once the loop is not zero
};

// The rule for one row, written once. `value(field)` gives a value as a
// std::optional<double>, empty when its text is not a number; it is asked for each value
// only when a test needs it, in the order the rule reads them: Ui, Ii, Pi, cable, coil,
// then the minimum current. Empty when a value the row needs does not read.
template <typename ReadValue>
[[nodiscard]] std::optional<RowJudgement> JudgeRowReading(const TTableEntry& row, ReadValue&& value)
{
    RowJudgement judgement;
    const std::optional<double> ui = value(QueryField::Ui);
    if (!ui)
        return std::nullopt;
    if (!UiAboveBound(*ui)) {
        judgement.Result = RowTest::UiTooLow;
        return judgement;
    }
    const std::optional<double> ii = value(QueryField::Ii);
    if (!ii)
        return std::nullopt;
    if (!CurrentWithinIi(row, *ii)) {
        judgement.Result = RowTest::Current;
        return judgement;
    }
    const std::optional<double> pi = value(QueryField::Pi);
    if (!pi)
        return std::nullopt;
    if (!PowerBelowPi(row, *pi)) {
        judgement.Result = RowTest::Power;
        return judgement;
    }
    const std::optional<double> cable = value(QueryField::CableResistance);
    if (!cable)
        return std::nullopt;
    const std::optional<double> coil = value(QueryField::CoilResistance);
    if (!coil)
        return std::nullopt;
    judgement.LoopResistance = LoopResistance(*coil, *cable, row.Resistance);
    const std::optional<double> minimum = value(QueryField::MinimumCurrent);
    if (!minimum)
        return std::nullopt;
    if (judgement.LoopResistance == 0) {
        judgement.Result = RowTest::ZeroLoop;
        return judgement;
    }
    judgement.DeliveredCurrent = DeliveredCurrent(judgement.LoopResistance);
    if (!DeliversMinimum(judgement.DeliveredCurrent, *minimum))
        judgement.Result = RowTest::ExcitingCurrent;
    else if (!OutputCountAllowed(row, *minimum))
        judgement.Result = RowTest::SingleOutput;
    return judgement;
}

// The search, written once: every row judged in table order and `judged(row, judgement)`
// told of each, up to a zero loop, where the search stops in its error. Empty when a value
// some row needs does not read.
template <typename ReadValue, typename Judged>
[[nodiscard]] std::optional<MatchOutcome> SearchRows(ReadValue&& value, Judged&& judged)
{
    MatchList matches;
    bool uiTooLow = false;
    for (std::size_t r = 0; r < DriverTable.size(); ++r) {
        const std::optional<RowJudgement> judgement = JudgeRowReading(DriverTable[r], value);
        if (!judgement)
            return std::nullopt;
        judged(r, *judgement);
        switch (judgement->Result) {
        case RowTest::UiTooLow:
            uiTooLow = true;
            break;
        case RowTest::ZeroLoop:
            return outcome::DivisionByZero{};
        case RowTest::Passed:
            matches.push_back(r);
            break;
        default:
            break;
        }
    }
    if (uiTooLow)
        return outcome::UiTooLow{};
    if (matches.empty())
        return outcome::NoRowPasses{};
    return outcome::RowsPass{matches};
}

// Judges one row on values already read. For values that all read, a row passes here
// exactly when MatchDrivers lists it.
[[nodiscard]] RowJudgement JudgeRow(const TTableEntry& row, const ValveValues& values);

// The rule on values already read: the same outcome MatchDrivers gives for texts that all
// read as these values (reading can then fail nowhere, so the order of reading is moot).
[[nodiscard]] MatchOutcome MatchValues(const ValveValues& values);

// The largest cable resistance at which the row still delivers the minimum current, by the
// rule's arithmetic (the next larger double would fail); +infinity when any cable will do.
[[nodiscard]] double LargestCableResistance(const TTableEntry& row, double coilResistance,
                                            double minimumCurrent);

} // namespace selection
