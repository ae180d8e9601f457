#pragma once

#include "MatchDrivers.h"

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
    UiTooLow,        // Ui not above 24.2 V: no row is tested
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

// Judges one row with the rule's own tests and arithmetic. For values that all read, a
// row passes here exactly when MatchDrivers lists it.
[[nodiscard]] RowJudgement JudgeRow(const TTableEntry& row, const ValveValues& values);

// The rule on values already read: the same outcome MatchDrivers gives for texts that all
// read as these values (reading can then fail nowhere, so the order of reading is moot).
[[nodiscard]] MatchOutcome MatchValues(const ValveValues& values);

// The largest cable resistance at which the row still delivers the minimum current, by the
// rule's arithmetic (the next larger double would fail); +infinity when any cable will do.
[[nodiscard]] double LargestCableResistance(const TTableEntry& row, double coilResistance,
                                            double minimumCurrent);

} // namespace selection
