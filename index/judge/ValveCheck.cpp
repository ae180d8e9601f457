/*
 * Turns a valve's six texts into a verdict, a message and a mask of suitable table rows.
 * checkValve first tries to read all six as numbers and hands them to matchRowMask; when one does
 * not read, checkEachValue goes through the texts again to find which value to blame, and leaves
 * the rest to MatchDrivers. The outcomes the two roads share go through one switch, so their
 * wording cannot differ.
 */
#include "ValveCheck.h"

#include "EntryCheck.h"
#include "MessageText.h"
#include "RowMask.h"
#include "TypedNumber.h"

#include <array>
#include <bit>

namespace instrumentindex {

namespace {

using selection::MatchOutcome;
using selection::QueryField;
// The NotANumber branch casts a QueryField straight to a valueIndex, so a reordering that moves
// one of these three must stop the build.
static_assert(ValueNames[static_cast<int>(QueryField::CoilResistance)] == "coil" &&
                  ValueNames[static_cast<int>(QueryField::CableResistance)] == "cable" &&
                  ValueNames[static_cast<int>(QueryField::MinimumCurrent)] == "min_current",
              "the value names follow the query's order");
namespace o = selection::outcome;

} // namespace

ValveResult errorResult(Outcome outcome, std::string message, int valueIndex)
{
    ValveResult result;
    result.verdict = ValveResult::Verdict::Error;
    result.outcome = outcome;
    result.ownMessage = std::move(message);
    result.valueIndex = valueIndex;
    return result;
}

namespace {

// Makes `result` one that carries a fixed message (or none) and these rows, whatever it held.
void setResult(ValveResult& result, ValveResult::Verdict verdict, Outcome outcome,
               std::string_view message, std::uint32_t rows)
{
    result.verdict = verdict;
    result.outcome = outcome;
    result.fixedMessage = message;
    // message() prefers ownMessage whenever it is not empty, so text left from an earlier valve
    // would hide fixedMessage.
    result.ownMessage.clear();
    result.valueIndex = -1;
    result.rows = rows;
    // `values` is left as it was; it counts only while explainable is true, which checkValve sets
    // afterwards.
    result.explainable = false;
}

// The outcomes both roads share, in the window's words, in `result` (whatever it held).
void decide(const RowMaskOutcome& outcome, ValveResult& result)
{
    using Verdict = ValveResult::Verdict;
    switch (outcome.kind) {
    case RowMaskOutcome::Kind::UiTooLow:
        setResult(result, Verdict::None, Outcome::UiTooLow, selection::UiTooLowMessage, 0);
        return;
    case RowMaskOutcome::Kind::DivisionByZero:
        result =
            errorResult(Outcome::DivisionByZero, std::string(selection::DivisionByZeroMessage));
        return;
    case RowMaskOutcome::Kind::NoRowPasses:
        setResult(result, Verdict::None, Outcome::None, selection::NoRowPassesMessage, 0);
        return;
    case RowMaskOutcome::Kind::RowsPass:
        break;
    }
    setResult(result, Verdict::Suitable, Outcome::Suitable, {}, outcome.rows);
}

// The rule's outcome in the window's words.
ValveResult decide(const selection::MatchOutcome& outcome)
{
    using Kind = RowMaskOutcome::Kind;
    const auto shared = [](RowMaskOutcome masked) {
        ValveResult result;
        decide(masked, result);
        return result;
    };
    return std::visit(selection::Overloaded{
                          [](const o::ValueMissing&) {
                              // valueIndex stays -1 here, as this branch takes no field from the
                              // outcome; checkEachValue reports an empty text itself, with its
                              // index.
                              return errorResult(Outcome::ValueMissing,
                                                 std::string(selection::ValueMissingMessage));
                          },
                          [&](const o::UiTooLow&) {
                              return shared({Kind::UiTooLow, 0});
                          },
                          [](const o::NotANumber& n) {
                              // ValueNames follow the query's order.
                              return errorResult(Outcome::NotANumber,
                                                 selection::NotANumberMessage(excerpt(n.text)),
                                                 static_cast<int>(n.field));
                          },
                          [&](const o::DivisionByZero&) {
                              return shared({Kind::DivisionByZero, 0});
                          },
                          [&](const o::NoRowPasses&) {
                              return shared({Kind::NoRowPasses, 0});
                          },
                          [&](const o::RowsPass& pass) {
                              std::uint32_t rows = 0;
                              // Rows 0 and 3 give 1 | 8 = 9; the shift needs each row below 32,
                              // which rowList asserts for the table.
                              for (std::size_t row : pass.rows)
                                  rows |= std::uint32_t{1} << row;
                              return shared({Kind::RowsPass, rows});
                          },
                      },
                      outcome);
}

// The full road, for texts of which some value does not pass the entry check or read
// quickly: each value checked in turn, and an error naming the first that fails.
ValveResult checkEachValue(ValueTexts texts)
{
    std::array<std::string, 6> normalised;
    // The first failure ends the loop, so a refused second value hides an empty fifth. A
    // hexadecimal first value is reported only if the five after it pass, because the rule reads
    // nothing until the loop is done.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Tested before the entry check, so that an empty text gets its own outcome rather than
        // whatever the check makes of it.
        if (texts[i].empty())
            return errorResult(Outcome::ValueMissing,
                               std::string(selection::ValueMissingMessage) + " (" +
                                   std::string(ValueNames[i]) + " is empty)",
                               static_cast<int>(i));
        selection::EntryCheckResult check = selection::CheckEntry(texts[i]);
        if (check.warn)
            return errorResult(Outcome::BadValue,
                               std::string(ValueNames[i]) + " '" + excerpt(texts[i]) +
                                   "': " + std::string(selection::EntryCheckWarning),
                               static_cast<int>(i));
        normalised[i] = std::move(check.text);
    }

    // Some value does not read: the rule reads the texts itself, and reports the first it
    // cannot read.
    return decide(selection::MatchDrivers({normalised[0], normalised[1], normalised[2],
                                           normalised[3], normalised[4], normalised[5]}));
}

} // namespace

selection::MatchList ValveResult::rowList() const
{
    static_assert(selection::DriverTableRowCount <= 32, "the rows must fit the mask");
    selection::MatchList list;
    // mask & (mask - 1) drops the lowest set bit, so the rows come out in ascending order: 0b10100
    // gives 2, then 4, and a mask of 0 gives an empty list.
    for (std::uint32_t mask = rows; mask != 0; mask &= mask - 1)
        list.push_back(static_cast<std::size_t>(std::countr_zero(mask)));
    return list;
}

std::string_view outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Suitable:
        return "suitable";
    case Outcome::None:
        return "none";
    case Outcome::UiTooLow:
        return "ui-too-low";
    case Outcome::ValueMissing:
        return "value-missing";
    case Outcome::BadValue:
        return "bad-value";
    case Outcome::NotANumber:
        return "not-a-number";
    case Outcome::DivisionByZero:
        return "division-by-zero";
    // Falls out of the switch to the shared return, which also answers for a value outside the
    // enumeration.
    case Outcome::BadRow:
        break;
    }
    return "bad-row";
}

void checkValve(ValueTexts texts, bool explainable, ValveResult& result)
{
    // The common road: six texts the entry check passes and the rule reads, decided on their
    // values. Anything else takes the full road, which names what is wrong.
    std::array<double, 6> quick{};
    bool allQuick = true;
    // Stops at the first text that does not read; the zeros left in `quick` are never used, since
    // the full road starts again from the texts.
    for (std::size_t i = 0; allQuick && i < texts.size(); ++i) {
        const std::optional<double> value =
            texts[i].empty() ? std::nullopt : readTypedNumber(texts[i]);
        allQuick = value.has_value();
        quick[i] = value.value_or(0);
    }
    if (!allQuick) {
        // No numbers are kept on this road, so explainable is false whatever the caller asked.
        result = checkEachValue(texts);
        return;
    }
    const selection::ValveValues values{quick[0], quick[1], quick[2], quick[3], quick[4], quick[5]};
    decide(matchRowMask(values), result);
    // Set after decide, which clears the flag. A Ui that is too low or a valve no row suits can
    // still be explained, but a zero loop resistance cannot.
    if (explainable && result.outcome != Outcome::DivisionByZero) {
        result.explainable = true;
        result.values = values;
    }
}

ValveResult checkValve(ValueTexts texts, bool explainable)
{
    ValveResult result;
    checkValve(texts, explainable, result);
    return result;
}

} // namespace instrumentindex
