/*
 * Turns a plan's lines, total and valves into rows of cells, so that CSV and the workbooks show
 * the same values; the terminal table uses its text helpers directly. A row object owns the texts
 * it builds and its cells only view them, so the cells must be used while the row lives.
 */
#include "PlanSheet.h"

#include "Explanation.h"

namespace instrumentindex {

namespace {

constexpr std::array<std::string_view, 3> BillHeader = {"model", "modules", "configurations"};
// The order must match the cells PlanValveRow fills, as header and cells are paired by position
// alone.
constexpr std::array<std::string_view, 7> ValvesHeader = {
    "line", "tag", "outcome", "message", "configuration", "modules", "channels"};

// First 3 and count 2 give "3 4"; a count of 0 gives an empty text.
std::string numbers(std::uint64_t first, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += std::to_string(first + static_cast<std::uint64_t>(i));
    }
    return text;
}

} // namespace

std::span<const std::string_view> billHeader()
{
    return BillHeader;
}

std::span<const std::string_view> planValvesHeader()
{
    return ValvesHeader;
}

std::string billConfigurations(const BillLine& line)
{
    std::string text;
    for (std::size_t r = 0; r < line.configurations.size(); ++r)
        if (line.configurations[r] > 0)
            text += (text.empty() ? "" : "; ") + configurationName(r) + ": " +
                    std::to_string(line.configurations[r]);
    return text;
}

std::string planTotalWords(const Plan& plan, bool gasGroupsChecked)
{
    std::string text = std::to_string(plan.models) + (plan.models == 1 ? " model, " : " models, ") +
                       std::to_string(plan.spareChannels) +
                       (plan.spareChannels == 1 ? " spare channel" : " spare channels");
    if (!gasGroupsChecked)
        text += "; " + std::string(GasGroupsNotChecked);
    return text;
}

std::string placementModules(const Placement& placement)
{
    return numbers(placement.firstModule, placement.modules);
}

std::string placementChannels(const Placement& placement)
{
    return numbers(static_cast<std::uint64_t>(placement.firstChannel), placement.channels);
}

// m_words is declared before m_cells and so is built first; the last cell views it. A copied row
// would still view the first row's text, which is why copying is deleted.
BillRow::BillRow(const BillLine& line)
    : m_words(billConfigurations(line))
    , m_cells{planModels()[line.model], static_cast<double>(line.modules),
              std::string_view(m_words)}
{
}

BillRow::BillRow(const Plan& plan, bool gasGroupsChecked)
    : m_words(planTotalWords(plan, gasGroupsChecked))
    , m_cells{std::string_view("total"), static_cast<double>(plan.modules),
              std::string_view(m_words)}
{
}

PlanValveRow::PlanValveRow(const ValveRow& row, const PlanChoice& choice,
                           const Placement& placement)
    : m_modules(placementModules(placement))
    , m_channels(placementChannels(placement))
{
    const bool placed = placement.row >= 0;
    // One module becomes a number cell, say 5; several become the text "5 6", viewed in m_modules.
    // Without a place the cell is empty.
    const CellValue modules = !placed ? CellValue{}
                              : placement.modules == 1
                                  ? CellValue{static_cast<double>(placement.firstModule)}
                                  : CellValue{std::string_view(m_modules)};
    // Filled in the body, when both texts exist. Channels are text even when there is one; the
    // message is a view into the valve's result, which must outlive the row.
    m_cells = {static_cast<double>(row.line),
               row.tag,
               outcomeName(choice.outcome),
               choice.message,
               placed ? CellValue{std::string_view(
                            configurationName(static_cast<std::size_t>(placement.row)))}
                      : CellValue{},
               modules,
               placed ? CellValue{std::string_view(m_channels)} : CellValue{}};
}

} // namespace instrumentindex
