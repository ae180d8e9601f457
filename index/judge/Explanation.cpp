/*
 * Turns table rows into text and back: a row's name, the row a name stands for, and the rule's
 * judgement of a row as one phrase. Look-up by name compares with the same cached names that are
 * printed, so both directions agree. explainRow leaves the judging to selection::ExplainRow and
 * looks at the gas group only once the rule has passed the row. Row numbers are not checked here:
 * they must be below DriverTableRowCount.
 */
#include "Explanation.h"

#include "ExplanationText.h"
#include "SearchExplanation.h"
#include "TextFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace instrumentindex {

const std::string& configurationName(std::size_t row)
{
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid.
    static const std::array<std::string, selection::DriverTableRowCount> names = [] {
        std::array<std::string, selection::DriverTableRowCount> all;
        for (std::size_t r = 0; r < all.size(); ++r)
            all[r] = selection::ConfigurationName(r);
        return all;
    }();
    return names[row];
}

std::optional<std::size_t> findConfiguration(std::string_view name)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!name.empty() && blank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && blank(name.back()))
        name.remove_suffix(1);
    // Folds ASCII letters only, whatever the locale: 'k' (107) becomes 'K' (75), and other bytes
    // stay as they are.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (std::size_t r = 0; r < selection::DriverTableRowCount; ++r) {
        const std::string& known = configurationName(r);
        // The sizes must be compared first: std::equal reads as many characters from `name` as
        // `known` has.
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(),
                       [&](char a, char b) { return upper(a) == upper(b); }))
            return r;
    }
    return std::nullopt;
}

std::string explainRow(std::size_t row, const selection::ValveValues& v,
                       std::optional<GasGroup> gasGroup)
{
    using selection::RowTest;
    const selection::TTableEntry& entry = selection::DriverTable[row];
    const selection::RowExplanation explained = selection::ExplainRow(row, v);
    const selection::RowJudgement& judgement = explained.Judgement;
    switch (judgement.Result) {
    case RowTest::UiTooLow:
        return "Ui " + formatNumber(v.Ui) + " V not above " +
               formatNumber(selection::VoltageBound) + " V";
    case RowTest::Current:
        return "max current " + formatNumber(entry.MaxCurrent) + " mA > Ii " + formatNumber(v.Ii) +
               " mA";
    case RowTest::Power:
        // Equality fails here, unlike for the current above: a row whose maximum power equals Pi
        // is refused.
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
    // The shift binds before the "&": for row 3, bit 3 moves to bit 0 and is tested there.
    if (gasGroup && !(rowsForGasGroup(*gasGroup) >> row & 1))
        return "not for gas group " + std::string(gasGroupName(*gasGroup));
    std::string text = "passed: delivers " + formatFigure(judgement.DeliveredCurrent) +
                       " mA (loop " + formatFigure(judgement.LoopResistance) + " \u03a9), margin " +
                       formatFigure(explained.Margin) + " mA";
    // NaN means there is no percentage to give, so the margin stands in mA alone.
    if (!std::isnan(explained.MarginPercent))
        text += " (" + formatFigure(explained.MarginPercent) + " %)";
    if (std::isnan(explained.LargestCable))
        return text; // no cable figure could be proved: none is promised
    // An infinite or one-decimal figure takes the common format; others keep the number of
    // decimals they came with.
    text +=
        ", cable up to " +
        (std::isinf(explained.LargestCable) || explained.LargestCableDecimals == 1
             ? formatFigure(explained.LargestCable)
             : selection::CableFigureText(explained.LargestCable, explained.LargestCableDecimals)) +
        " \u03a9";
    return text;
}

} // namespace instrumentindex
