/*
 * Puts into words why one row of the driver table passes or fails for a valve. explainRow has
 * JudgeRow test the row and words the result with the judgement's own figures, so text and
 * decision agree. A passing row also gets its margin and the largest cable it allows.
 * configurationName labels the same row; neither function checks the index.
 */
#include "Explanation.h"

#include "TextFormat.h"

#include <array>
#include <cmath>

namespace cli {

const std::string& configurationName(std::size_t row)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::array<std::string, selection::DriverTableRowCount> names = [] {
        std::array<std::string, selection::DriverTableRowCount> all;
        for (std::size_t r = 0; r < all.size(); ++r)
            all[r] = std::string(selection::DriverTable[r].Model) + "/" +
                     std::to_string(selection::DriverTable[r].Channels);
        return all;
    }();
    return names[row];
}

std::string explainRow(std::size_t row, const selection::ValveValues& v)
{
    using selection::RowTest;
    const selection::TTableEntry& entry = selection::DriverTable[row];
    const selection::RowJudgement judgement = selection::JudgeRow(entry, v);
    switch (judgement.Result) {
    case RowTest::UiTooLow:
        return "Ui " + formatNumber(v.Ui) + " V not above " +
               formatNumber(selection::VoltageBound) + " V";
    case RowTest::Current:
        return "max current " + formatNumber(entry.MaxCurrent) + " mA > Ii " + formatNumber(v.Ii) +
               " mA";
    // Equality fails here but not for current: MaxPower equal to Pi is refused, MaxCurrent equal
    // to Ii is not.
    case RowTest::Power:
        return "max power " + formatNumber(entry.MaxPower) + " mW \u2265 Pi " + formatNumber(v.Pi) +
               " mW";
    case RowTest::ZeroLoop:
        return "loop resistance 0 \u03a9: division by zero";
    case RowTest::ExcitingCurrent:
        return "delivers " + formatFigure(judgement.DeliveredCurrent) + " mA < " +
               formatNumber(v.MinimumCurrent) + " mA needed (loop " +
               formatFigure(judgement.LoopResistance) + " \u03a9)";
    case RowTest::SingleOutput:
        return "single output not offered above " + formatNumber(selection::HighCurrentThreshold) +
               " mA";
    case RowTest::Passed:
        break;
    }
    const double margin = judgement.DeliveredCurrent - v.MinimumCurrent;
    std::string text = "passed: delivers " + formatFigure(judgement.DeliveredCurrent) +
                       " mA (loop " + formatFigure(judgement.LoopResistance) + " \u03a9), margin " +
                       formatFigure(margin) + " mA";
    // A zero minimum would divide by zero, so the share is left out. A margin of 5 over 40 mA
    // gives 12.5.
    if (v.MinimumCurrent > 0)
        text += " (" + formatFigure(margin / v.MinimumCurrent * 100) + " %)";
    // Rounded down, so that the figure shown still delivers the minimum.
    const double cable =
        selection::LargestCableResistance(entry, v.CoilResistance, v.MinimumCurrent);
    // A limit of 87.68 becomes 876.8, then 876, then 87.6; rounding to nearest would give 87.7,
    // over the limit.
    text += ", cable up to " +
            formatFigure(std::isfinite(cable) ? std::floor(cable * 10) / 10 : cable) + " \u03a9";
    return text;
}

} // namespace cli
