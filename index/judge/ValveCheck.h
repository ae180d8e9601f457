#pragma once

#include "GasGroup.h"
#include "Header.h"
#include "MatchDrivers.h"
#include "RowJudgement.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace instrumentindex {

// The six values in the rule's order, with the names the command line and the index use: the
// index's roles after the tag.
inline constexpr std::array<std::string_view, 6> ValueNames = {
    RoleShortNames[1], RoleShortNames[2], RoleShortNames[3],
    RoleShortNames[4], RoleShortNames[5], RoleShortNames[6]};

// How the check of one valve ended, as the outputs name it (outcomeName).
enum class Outcome {
    Suitable,       // suitable configurations found
    None,           // none suits the valve
    UiTooLow,       // Ui not above the voltage bound
    ValueMissing,   // a value is empty
    BadValue,       // a value the entry check refuses
    NotANumber,     // a value the rule cannot read (hexadecimal)
    DivisionByZero, // a loop resistance of zero
    BadRow          // the row itself cannot be read
};
// "suitable", "none", "ui-too-low", "value-missing", "bad-value", "not-a-number",
// "division-by-zero", "bad-row".
[[nodiscard]] std::string_view outcomeName(Outcome outcome);

// What the rule says of one valve, in the words of the window.
struct ValveResult {
    enum class Verdict { Suitable, None, Error };

    Verdict verdict = Verdict::Error;
    Outcome outcome = Outcome::BadRow;
    std::string_view fixedMessage; // one of the window's own messages, or:
    std::string ownMessage;        // what is wrong with the input
    // The window's message, or what is wrong with the input.
    [[nodiscard]] std::string_view message() const
    {
        return ownMessage.empty() ? fixedMessage : ownMessage;
    }
    int valueIndex = -1;    // the value (ValueNames order) an error is about, if one
    std::uint32_t rows = 0; // the suitable configurations: bit r for DriverTable row r
    // The suitable configurations as the window lists them.
    [[nodiscard]] selection::MatchList rowList() const;
    bool explainable = false;        // all six values read: every row can be judged
    selection::ValveValues values{}; // when explainable
    // What the index's optional columns say, when it has them (read by the batch): the gas
    // group of the valve's area, which `rows` already keep to; and the configuration the row
    // pins for a plan, or why that pin cannot stand (it names none, or does not suit).
    std::optional<GasGroup> gasGroup;
    int pinnedRow = -1;
    std::string pinProblem;
};

// A result that ends in an error: its outcome, its own message and the value (ValueNames
// order) it is about, if one.
[[nodiscard]] ValveResult errorResult(Outcome outcome, std::string message, int valueIndex = -1);

// Checks one valve from its six value texts (in ValueNames order): each is put through the
// window's entry check ("," or "." as decimal separator), and a text it would refuse is an
// error naming the value (never silently "0"), as is an empty text. Then the rule decides.
// With `explainable`, the values are also read for explaining every row.
using ValueTexts = std::span<const std::string_view, 6>;
[[nodiscard]] ValveResult checkValve(ValueTexts texts, bool explainable = true);
// The same, into `result`, whatever it held (a batch keeps one result for all its valves).
void checkValve(ValueTexts texts, bool explainable, ValveResult& result);

} // namespace instrumentindex
