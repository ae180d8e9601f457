/*
 * Turns a SearchExplanation into English text. The headline is chosen by the search's outcome, the
 * table cells by each row's judgement, and the one-line form is put together from those same
 * cells, so table and line use the same figures. No test of the rule is repeated here: the
 * explanation's rows and DriverTable are read by the same row index, and nothing is kept between
 * calls.
 */
#include "ExplanationText.h"

#include "Figures.h"

#include <cmath>

namespace selection {

namespace {

std::string milliamps(double value, NumberStyle style)
{
    // FormatFigure rounds to one decimal and drops a zero one: 571.04 becomes "571 mA".
    return FormatFigure(value, style) + " mA";
}

// The results for which the Delivered cell is filled. The others leave it empty; with a zero loop
// there is no current to show, as it would be a division by zero.
bool currentComputed(RowTest test)
{
    return test == RowTest::Passed || test == RowTest::ExcitingCurrent ||
           test == RowTest::SingleOutput;
}

std::string outcomeSentence(const SearchExplanation& explanation, NumberStyle style)
{
    namespace o = outcome;
    // The leading space lets this follow the full stop that ends the sentence before it.
    const std::string notTested = " No configuration was tested.";
    // Overloaded has no catch-all handler, so an outcome type added to the variant does not
    // compile until it is given a sentence here.
    return std::visit(
        Overloaded{
            [&](const o::ValueMissing&) {
                return std::string(ValueMissingMessage) + "." + notTested;
            },
            // Ui is the first test of every row, and every row fails it: the rows say so.
            [&](const o::UiTooLow&) {
                return std::string(UiTooLowMessage) + ". Every configuration fails this test.";
            },
            [&](const o::NotANumber& unreadable) {
                return NotANumberMessage(unreadable.text) + " (" +
                       std::string(QueryFieldName(unreadable.field)) + ")." + notTested;
            },
            [&](const o::DivisionByZero&) {
                // The outcome itself carries no row, so the one that stopped the search is found
                // again by its ZeroLoop result.
                std::string stop;
                for (std::size_t r = 0; r < explanation.Rows.size(); ++r)
                    if (explanation.Rows[r].Judgement.Result == RowTest::ZeroLoop)
                        stop = ConfigurationName(r);
                return std::string(DivisionByZeroMessage) + ". The search stopped at " + stop +
                       ", whose loop resistance is 0" + std::string(OhmUnit) + ".";
            },
            [&](const o::NoRowPasses&) {
                return std::string(NoRowPassesMessage) +
                       ". Each configuration fails the test shown.";
            },
            [&](const o::RowsPass& pass) {
                // With three rows in the list this reads "3 of 17 configurations suit this
                // application."
                return FormatNumber(static_cast<double>(pass.rows.size()), style) + " of " +
                       FormatNumber(static_cast<double>(DriverTableRowCount), style) +
                       " configurations suit this application.";
            },
        },
        explanation.Outcome);
}

} // namespace

// The index is not checked, so it must be below DriverTableRowCount. Row 1 gives "KV506C/2".
std::string ConfigurationName(std::size_t row)
{
    return std::string(DriverTable[row].Model) + "/" + std::to_string(DriverTable[row].Channels);
}

std::string ExplanationHeadline(Request request, const SearchExplanation& explanation,
                                NumberStyle style)
{
    switch (request) {
    case Request::None:
        break;
    case Request::Search:
        return outcomeSentence(explanation, style);
    case Request::ListAll:
        // Listing everything does not hide the search's own finding: its sentence, errors
        // included, follows.
        return "All " + FormatNumber(static_cast<double>(DriverTableRowCount), style) +
               " configurations are listed, whatever the values. Against the values typed: " +
               outcomeSentence(explanation, style);
    }
    return "No search has been made yet.";
}

std::string SuitableList(const SearchExplanation& explanation)
{
    std::string names;
    // Without judged rows the answer is "none", the same as when rows were judged but not one is
    // listed.
    if (explanation.RowsJudged)
        for (std::size_t r = 0; r < explanation.Rows.size(); ++r)
            if (explanation.Rows[r].Listed)
                names += (names.empty() ? "" : ", ") + ConfigurationName(r);
    return names.empty() ? "none" : names;
}

std::array<std::string, 6> ExplanationCells(const SearchExplanation& explanation, std::size_t row,
                                            NumberStyle style)
{
    // The cells stand in the order of ExplanationHeaders. Those not set below stay empty strings,
    // which ExplanationOneLine relies on to recognise a row that was not judged.
    std::array<std::string, 6> cells{ConfigurationName(row)};
    if (!explanation.RowsJudged)
        return cells;
    const RowExplanation& explained = explanation.Rows[row];
    // Returns before the judgement is used, since a row the search did not reach has no result to
    // put into words.
    if (!explained.Tested) {
        cells[1] = "Not tested";
        cells[2] = "The search stopped before this configuration";
        return cells;
    }

    const TTableEntry& entry = DriverTable[row];
    const ValveValues& v = explanation.Values;
    const RowJudgement& judgement = explained.Judgement;
    // Passing and being listed are separate: when the search stops in an error, a row that passed
    // its tests is "Not listed" rather than "Not suitable".
    cells[1] = explained.Listed                      ? "Suitable"
               : judgement.Result == RowTest::Passed ? "Not listed"
                                                     : "Not suitable";
    switch (judgement.Result) {
    case RowTest::Passed:
        cells[2] = explained.Listed ? "Passes every test"
                                    : "Passes every test, but the search stopped in an error";
        break;
    case RowTest::UiTooLow:
        cells[2] = "Ui " + FormatNumber(v.Ui, style) + " V is not above " +
                   FormatNumber(VoltageBound, style) + " V";
        break;
    // The wording follows the boundaries of the tests: equal currents pass, so a failure is
    // "above"; equal powers fail, so 499 mW against a Pi of 499 mW is "not below".
    case RowTest::Current:
        cells[2] = "Max current " + FormatNumber(entry.MaxCurrent, style) + " mA is above Ii " +
                   FormatNumber(v.Ii, style) + " mA";
        break;
    case RowTest::Power:
        cells[2] = "Max power " + FormatNumber(entry.MaxPower, style) + " mW is not below Pi " +
                   FormatNumber(v.Pi, style) + " mW";
        break;
    case RowTest::ZeroLoop:
        cells[2] = "Loop resistance 0" + std::string(OhmUnit) + ": division by zero";
        break;
    // For example, a 300 ohm coil without cable on KV506C/1 makes a loop of 300 * 1.2 + 334 = 694
    // ohm, which gets about 29.5 mA; a minimum of 30 mA ends here.
    case RowTest::ExcitingCurrent:
        cells[2] = "Delivers less than the " + FormatNumber(v.MinimumCurrent, style) +
                   " mA needed (loop " + FormatFigure(judgement.LoopResistance, style) +
                   std::string(OhmUnit) + ")";
        break;
    case RowTest::SingleOutput:
        cells[2] = "A single output is not offered above " +
                   FormatNumber(HighCurrentThreshold, style) + " mA";
        break;
    }
    if (currentComputed(judgement.Result))
        cells[3] = milliamps(judgement.DeliveredCurrent, style);
    if (explained.Listed) {
        cells[4] = milliamps(explained.Margin, style);
        // A margin percentage that is NaN is left out, and the margin in mA stands alone.
        if (!std::isnan(explained.MarginPercent))
            cells[4] += " (" + FormatFigure(explained.MarginPercent, style) + " %)";
        // An infinite figure means no cable is too large. NaN is neither infinite nor printable,
        // so it leaves the cell empty.
        if (std::isinf(explained.LargestCable))
            cells[5] = "any";
        else if (!std::isnan(explained.LargestCable))
            cells[5] =
                CableFigureText(explained.LargestCable, explained.LargestCableDecimals, style) +
                std::string(OhmUnit);
    }
    return cells;
}

std::string ExplanationOneLine(const SearchExplanation& explanation, std::size_t row,
                               NumberStyle style)
{
    const std::array<std::string, 6> c = ExplanationCells(explanation, row, style);
    if (c[1].empty())
        return {};
    // Tells a listed row by its flag, not by the verdict text, so the wording of the cells can
    // change freely.
    if (explanation.Rows[row].Listed)
        return "Delivers " + c[3] + ", margin " + c[4] + ", cable up to " + c[5];
    return c[1] + ": " + c[2];
}

} // namespace selection
