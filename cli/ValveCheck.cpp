/*
 * Turns six typed values of one valve into a verdict, a message and a mask of suitable rows.
 * checkValve first tries to read all six as numbers and decide them with matchRowMask; if one does
 * not read, it goes through the texts again to name the fault, or hands them to MatchDrivers. Both
 * roads end in a decide overload, which maps the outcome to a ValveResult through the same small
 * builders, so equal outcomes carry equal messages.
 */
#include "ValveCheck.h"

#include "EntryCheck.h"
#include "RowMask.h"
#include "TypedNumber.h"

#include <array>
#include <bit>

namespace cli {

namespace {

using selection::MatchOutcome;
using selection::QueryField;
// decide casts a QueryField straight to an index into ValueNames, so a change in either order
// would blame the wrong value; this stops the build instead.
static_assert(ValueNames[static_cast<int>(QueryField::CoilResistance)] == "coil" &&
                  ValueNames[static_cast<int>(QueryField::CableResistance)] == "cable" &&
                  ValueNames[static_cast<int>(QueryField::MinimumCurrent)] == "min_current",
              "the value names follow the query's order");
namespace o = selection::outcome;

// A valueIndex of -1 means that the error belongs to no single value, as with a division by zero.
ValveResult error(Outcome outcome, std::string message, int valueIndex = -1)
{
    ValveResult result;
    result.verdict = ValveResult::Verdict::Error;
    result.outcome = outcome;
    result.ownMessage = std::move(message);
    result.valueIndex = valueIndex;
    return result;
}

// No configuration suits the valve, in the window's words.
ValveResult noneFound(Outcome outcome, std::string_view message)
{
    ValveResult result;
    result.verdict = ValveResult::Verdict::None;
    result.outcome = outcome;
    result.fixedMessage = message;
    return result;
}

// No configuration passes the rule's tests.
ValveResult noneSuits()
{
    return noneFound(Outcome::None, selection::NoRowPassesMessage);
}

// Configurations suit the valve: these (bit r for DriverTable row r).
ValveResult suitable(std::uint32_t rows)
{
    ValveResult result;
    result.verdict = ValveResult::Verdict::Suitable;
    result.outcome = Outcome::Suitable;
    result.rows = rows;
    return result;
}

// The rule's outcome in the window's words.
ValveResult decide(const selection::MatchOutcome& outcome)
{
    // std::visit compiles only if there is a handler for every alternative, so a new outcome has
    // to be given its wording here.
    return std::visit(
        selection::Overloaded{
            [](const o::ValueMissing&) {
                return error(Outcome::ValueMissing, std::string(selection::ValueMissingMessage));
            },
            [](const o::UiTooLow&) {
                return noneFound(Outcome::UiTooLow, selection::UiTooLowMessage);
            },
            [](const o::NotANumber& n) {
                // ValueNames follow the query's order.
                return error(Outcome::NotANumber, selection::NotANumberMessage(n.text),
                             static_cast<int>(n.field));
            },
            [](const o::DivisionByZero&) {
                return error(Outcome::DivisionByZero,
                             std::string(selection::DivisionByZeroMessage));
            },
            [](const o::NoRowPasses&) { return noneSuits(); },
            [](const o::RowsPass& pass) {
                // Passing rows 0 and 3 set bits 1 and 8, giving a mask of 9, the same form
                // matchRowMask returns.
                std::uint32_t rows = 0;
                for (std::size_t row : pass.rows)
                    rows |= std::uint32_t{1} << row;
                return suitable(rows);
            },
        },
        outcome);
}

// The fast road's outcome in the window's words: that of the rule's own outcome.
ValveResult decide(const RowMaskOutcome& outcome)
{
    namespace o = selection::outcome;
    // The two kinds that have a message of the rule are rebuilt as its own outcome types and sent
    // through the overload above, which keeps the wording in one place.
    switch (outcome.kind) {
    case RowMaskOutcome::Kind::UiTooLow:
        return decide(o::UiTooLow{});
    case RowMaskOutcome::Kind::DivisionByZero:
        return decide(o::DivisionByZero{});
    case RowMaskOutcome::Kind::NoRowPasses:
        return noneSuits();
    case RowMaskOutcome::Kind::RowsPass:
        break;
    }
    return suitable(outcome.rows);
}

} // namespace

selection::MatchList ValveResult::rowList() const
{
    static_assert(selection::DriverTableRowCount <= 32, "the rows must fit the mask");
    selection::MatchList list;
    // Each turn takes the lowest set bit and clears it, so rows come out in ascending order. A
    // mask of 9 gives row 0, then 9 & 8 = 8 gives row 3, then 0 ends the loop.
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
    // BadRow leaves the switch for the return below, which also gives the function a value on
    // every path.
    case Outcome::BadRow:
        break;
    }
    return "bad-row";
}

// The texts come in the order of ValueNames, and an index into them is also the valueIndex
// reported. Values are kept for explaining only if the caller asks and the quick road decides the
// valve.
ValveResult checkValve(const std::array<std::string_view, 6>& texts, bool explainable)
{
    // The common road: six texts the entry check passes and the rule reads, decided on their
    // values. Anything else takes the full road below, which names what is wrong.
    std::array<double, 6> quick{};
    // The first text that does not read ends the loop. The zeros left in quick are then never
    // used, because they count only when allQuick still holds.
    bool allQuick = true;
    for (std::size_t i = 0; allQuick && i < texts.size(); ++i) {
        // An empty text counts as unread without being parsed, so the full road can report it as
        // missing.
        const std::optional<double> value =
            texts[i].empty() ? std::nullopt : readTypedNumber(texts[i]);
        allQuick = value.has_value();
        quick[i] = value.value_or(0);
    }
    if (allQuick) {
        const selection::ValveValues values{quick[0], quick[1], quick[2],
                                            quick[3], quick[4], quick[5]};
        ValveResult result = decide(matchRowMask(values));
        // After a division by zero the result stays unexplainable, so a caller must test
        // explainable before using values.
        if (explainable && result.outcome != Outcome::DivisionByZero) {
            result.explainable = true;
            result.values = values;
        }
        return result;
    }

    std::array<std::string, 6> normalised;
    // Values are checked in order and the first fault is returned: if the first is refused and the
    // second is empty, the error is BadValue with index 0.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty())
            return error(Outcome::ValueMissing,
                         std::string(selection::ValueMissingMessage) + " (" +
                             std::string(ValueNames[i]) + " is empty)",
                         static_cast<int>(i));
        selection::EntryCheckResult check = selection::CheckEntry(texts[i]);
        if (check.warn)
            return error(Outcome::BadValue,
                         std::string(ValueNames[i]) + " '" + std::string(texts[i]) +
                             "': " + std::string(selection::EntryCheckWarning),
                         static_cast<int>(i));
        // The rule gets the text as the entry check left it, not as typed. Past this loop all six
        // are non-empty and have passed the check.
        normalised[i] = std::move(check.text);
    }

    // Some value does not read: the rule reads the texts itself, and reports the first it
    // cannot read.
    return decide(selection::MatchDrivers({normalised[0], normalised[1], normalised[2],
                                           normalised[3], normalised[4], normalised[5]}));
}

} // namespace cli
