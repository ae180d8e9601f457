/*
 * Turns results of the selection rule into page words: a table entry into its six cell texts, and
 * a search outcome into the box that reports it. Both functions build new strings from their
 * arguments and keep no state, so they can be called in any order.
 */
#include "PageTexts.h"

#include "Figures.h"

namespace selection {

std::array<std::string, 6> ResultCells(const TTableEntry& entry, NumberStyle style)
{
    // The order must stay that of ResultHeaders, since a cell is matched to its heading by
    // position alone.
    return {std::string(entry.Model),
            std::string(entry.GasGroup),
            std::string(entry.Description),
            std::to_string(entry.MaxPower) + " mW",
            FormatNumber(entry.MaxCurrent, style) + " mA",
            std::to_string(entry.Resistance) + std::string(OhmUnit)};
}

std::optional<OutcomeBox> BoxFor(const MatchOutcome& outcome)
{
    // A kind of outcome added to MatchOutcome needs its own lambda here, or the visit does not
    // compile. The return type is spelled out on each lambda because std::visit requires one
    // common type, which a box and std::nullopt would not give.
    return std::visit(
        Overloaded{
            [](const outcome::ValueMissing&) -> std::optional<OutcomeBox> {
                return OutcomeBox{BoxKind::Warning, std::string(ValueMissingMessage)};
            },
            [](const outcome::UiTooLow&) -> std::optional<OutcomeBox> {
                return OutcomeBox{BoxKind::Warning, std::string(UiTooLowMessage)};
            },
            [](const outcome::NoRowPasses&) -> std::optional<OutcomeBox> {
                return OutcomeBox{BoxKind::Information, std::string(NoRowPassesMessage)};
            },
            [](const outcome::NotANumber& unreadable) -> std::optional<OutcomeBox> {
                return OutcomeBox{BoxKind::Error, NotANumberMessage(unreadable.text)};
            },
            [](const outcome::DivisionByZero&) -> std::optional<OutcomeBox> {
                return OutcomeBox{BoxKind::Error, std::string(DivisionByZeroMessage)};
            },
            [](const outcome::RowsPass&) -> std::optional<OutcomeBox> { return std::nullopt; },
        },
        outcome);
}

} // namespace selection
