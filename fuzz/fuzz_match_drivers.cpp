// MatchDrivers on any six texts ends in one of its outcomes; its list is ascending within
// 0..16; an empty text always gives "value missing"; and when all six read as numbers, the
// rows it lists are exactly those the row judgement passes, and the batch's rule on the
// values agrees.
#include "MatchDrivers.h"
#include "NumberText.h"
#include "RowJudgement.h"
#include "RowMask.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Whether the batch's rule says what the rule says.
bool sameAsMask(const instrumentindex::RowMaskOutcome& masked,
                const selection::MatchOutcome& outcome)
{
    namespace o = selection::outcome;
    switch (masked.kind) {
    case instrumentindex::RowMaskOutcome::Kind::UiTooLow:
        return std::holds_alternative<o::UiTooLow>(outcome);
    case instrumentindex::RowMaskOutcome::Kind::DivisionByZero:
        return std::holds_alternative<o::DivisionByZero>(outcome);
    case instrumentindex::RowMaskOutcome::Kind::NoRowPasses:
        return std::holds_alternative<o::NoRowPasses>(outcome);
    case instrumentindex::RowMaskOutcome::Kind::RowsPass:
        break;
    }
    const auto* pass = std::get_if<o::RowsPass>(&outcome);
    std::uint32_t rows = 0;
    if (pass)
        for (std::size_t r : pass->rows)
            rows |= std::uint32_t{1} << r;
    return pass && rows == masked.rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Six texts separated by '|'; missing ones are empty.
    std::array<std::string_view, 6> texts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t bar = i < 5 ? rest.find('|') : std::string_view::npos;
        texts[i] = rest.substr(0, bar);
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    const selection::MatchOutcome outcome =
        selection::MatchDrivers({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});

    bool anyEmpty = false;
    for (std::string_view text : texts)
        anyEmpty |= text.empty();
    if (anyEmpty != std::holds_alternative<selection::outcome::ValueMissing>(outcome))
        std::abort();

    if (const auto* pass = std::get_if<selection::outcome::RowsPass>(&outcome)) {
        if (pass->rows.empty())
            std::abort();
        for (std::size_t i = 0; i < pass->rows.size(); ++i)
            if (pass->rows[i] > 16 || (i > 0 && pass->rows[i] <= pass->rows[i - 1]))
                std::abort();
    }

    std::array<double, 6> values{};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto value = selection::ReadNumber(texts[i]);
        if (!value)
            return 0;
        values[i] = *value;
    }
    const selection::ValveValues valve{values[0], values[1], values[2],
                                       values[3], values[4], values[5]};
    selection::MatchList judged;
    bool zeroLoop = false;
    for (std::size_t r = 0; r < selection::DriverTable.size() && !zeroLoop; ++r) {
        const selection::RowJudgement judgement =
            selection::JudgeRow(selection::DriverTable[r], valve);
        zeroLoop = judgement.Result == selection::RowTest::ZeroLoop;
        if (judgement.Result == selection::RowTest::Passed)
            judged.push_back(r);
    }
    if (selection::MatchValues(valve) != outcome)
        std::abort(); // the rule on read values disagrees with the rule on texts
    if (!sameAsMask(instrumentindex::matchRowMask(valve), outcome))
        std::abort(); // the batch's rule disagrees
    if (zeroLoop)
        return std::holds_alternative<selection::outcome::DivisionByZero>(outcome)
                   ? 0
                   : (std::abort(), 0);
    if (!selection::UiAboveBound(values[0]))
        return std::holds_alternative<selection::outcome::UiTooLow>(outcome) ? 0
                                                                             : (std::abort(), 0);
    const selection::MatchOutcome expected =
        judged.empty() ? selection::MatchOutcome(selection::outcome::NoRowPasses{})
                       : selection::MatchOutcome(selection::outcome::RowsPass{judged});
    if (outcome != expected || selection::MatchValues(valve) != outcome)
        std::abort();
    return 0;
}
