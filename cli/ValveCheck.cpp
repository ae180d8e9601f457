#include "ValveCheck.h"

#include "EntryCheck.h"
#include "NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace cli {

namespace {

using selection::MatchOutcome;
using selection::QueryField;
static_assert(ValueNames[static_cast<int>(QueryField::CoilResistance)] == "coil" &&
                  ValueNames[static_cast<int>(QueryField::CableResistance)] == "cable" &&
                  ValueNames[static_cast<int>(QueryField::MinimumCurrent)] == "min_current",
              "the value names follow the query's order");
namespace o = selection::outcome;

ValveResult error(std::string_view outcome, std::string message, int valueIndex = -1)
{
    ValveResult result;
    result.verdict = ValveResult::Verdict::Error;
    result.outcome = outcome;
    result.ownMessage = std::move(message);
    result.valueIndex = valueIndex;
    return result;
}

// No configuration suits the valve, in the window's words.
ValveResult noneFound(std::string_view outcome, std::string_view message)
{
    ValveResult result;
    result.verdict = ValveResult::Verdict::None;
    result.outcome = outcome;
    result.fixedMessage = message;
    return result;
}

} // namespace

std::string formatNumber(double value)
{
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    return std::string(buffer, end);
}

std::string formatFigure(double value)
{
    if (std::isinf(value))
        return value > 0 ? "unlimited" : "-unlimited";
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    std::string text(buffer, end);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    if (text == "-0")
        text = "0";
    return text;
}

namespace {

// The rule's outcome in the window's words.
ValveResult decide(const selection::MatchOutcome& outcome);

} // namespace

std::string padded(std::string text, std::size_t width)
{
    std::size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    text.append(characters < width ? width - characters : 1, ' ');
    return text;
}

ValveResult checkValve(const std::array<std::string_view, 6>& texts, bool explainable)
{
    // The common road: six texts the entry check passes and the rule reads, decided on their
    // values. Anything else takes the full road below, which names what is wrong.
    std::array<double, 6> quick{};
    bool allQuick = true;
    for (std::size_t i = 0; allQuick && i < texts.size(); ++i) {
        const std::optional<double> value =
            texts[i].empty() ? std::nullopt : selection::ReadEnteredNumber(texts[i]);
        allQuick = value.has_value();
        quick[i] = value.value_or(0);
    }
    if (allQuick) {
        const selection::ValveValues values{quick[0], quick[1], quick[2],
                                            quick[3], quick[4], quick[5]};
        ValveResult result = decide(selection::MatchValues(values));
        if (explainable && result.outcome != "division-by-zero") {
            result.explainable = true;
            result.values = values;
        }
        return result;
    }

    std::array<std::string, 6> normalised;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty())
            return error("value-missing",
                         std::string(selection::ValueMissingMessage) + " (" +
                             std::string(ValueNames[i]) + " is empty)",
                         static_cast<int>(i));
        selection::EntryCheckResult check = selection::CheckEntry(texts[i]);
        if (check.warn)
            return error("bad-value",
                         std::string(ValueNames[i]) + " '" + std::string(texts[i]) +
                             "': " + std::string(selection::EntryCheckWarning),
                         static_cast<int>(i));
        normalised[i] = std::move(check.text);
    }

    // Some value does not read: the rule reads the texts itself, and reports the first it
    // cannot read.
    return decide(selection::MatchDrivers({normalised[0], normalised[1], normalised[2],
                                           normalised[3], normalised[4], normalised[5]}));
}

namespace {

ValveResult decide(const selection::MatchOutcome& outcome)
{
    return std::visit(
        selection::Overloaded{
            [](const o::ValueMissing&) {
                return error("value-missing", std::string(selection::ValueMissingMessage));
            },
            [](const o::UiTooLow&) { return noneFound("ui-too-low", selection::UiTooLowMessage); },
            [](const o::NotANumber& n) {
                // ValueNames follow the query's order.
                return error("not-a-number", selection::NotANumberMessage(n.text),
                             static_cast<int>(n.field));
            },
            [](const o::DivisionByZero&) {
                return error("division-by-zero", std::string(selection::DivisionByZeroMessage));
            },
            [](const o::NoRowPasses&) { return noneFound("none", selection::NoRowPassesMessage); },
            [](const o::RowsPass& pass) {
                ValveResult r;
                r.verdict = ValveResult::Verdict::Suitable;
                r.outcome = "suitable";
                r.rows = pass.rows;
                return r;
            },
        },
        outcome);
}

} // namespace

const std::string& configurationName(std::size_t row)
{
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
    if (v.MinimumCurrent > 0)
        text += " (" + formatFigure(margin / v.MinimumCurrent * 100) + " %)";
    // Rounded down, so that the figure shown still delivers the minimum.
    const double cable =
        selection::LargestCableResistance(entry, v.CoilResistance, v.MinimumCurrent);
    text += ", cable up to " +
            formatFigure(std::isfinite(cable) ? std::floor(cable * 10) / 10 : cable) + " \u03a9";
    return text;
}

} // namespace cli
