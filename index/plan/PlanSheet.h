#pragma once

#include "BatchOutput.h"
#include "Plan.h"
#include "PlanChoice.h"
#include "SheetLayout.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

// The plan as tables, whichever writer writes them (CSV, the terminal's table, a workbook):
// the bill of materials (model, modules, configurations, and a total), then one row per valve
// (line, tag, outcome, message, configuration, modules, channels).
namespace instrumentindex {

constexpr std::string_view BillSheetName = "Bill of materials";
constexpr std::string_view ValvesSheetName = "Valves";

[[nodiscard]] std::span<const std::string_view> billHeader();
[[nodiscard]] std::span<const std::string_view> planValvesHeader();

// "KV506C/1: 3; KV506C/2: 1": the modules in each configuration of a model.
[[nodiscard]] std::string billConfigurations(const BillLine& line);
// The total line's words: "2 models, 3 spare channels" and, where the index gives no gas
// groups, "; gas groups not checked (the index has no gas-group column)".
[[nodiscard]] std::string planTotalWords(const Plan& plan, bool gasGroupsChecked);
// What the plan says once where the index gives no gas groups.
inline constexpr std::string_view GasGroupsNotChecked =
    "gas groups not checked (the index has no gas-group column)";
// "3" or "3 4" (a valve with several modules), "1 2": the numbers as space-separated text.
[[nodiscard]] std::string placementModules(const Placement& placement);
[[nodiscard]] std::string placementChannels(const Placement& placement);

// One line of the bill of materials, or its total (`line` null), as cells.
class BillRow {
public:
    explicit BillRow(const BillLine& line);
    BillRow(const Plan& plan, bool gasGroupsChecked); // the total
    BillRow(const BillRow&) = delete;
    BillRow& operator=(const BillRow&) = delete;
    [[nodiscard]] std::span<const CellValue> cells() const { return m_cells; }

private:
    std::string m_words;
    std::array<CellValue, 3> m_cells;
};

// One valve of the plan as cells: the module is a number where the valve has one, its list
// as text where it has several; the texts are held here while the cells are used.
class PlanValveRow {
public:
    PlanValveRow(const ValveRow& row, const PlanChoice& choice, const Placement& placement);
    PlanValveRow(const PlanValveRow&) = delete;
    PlanValveRow& operator=(const PlanValveRow&) = delete;
    [[nodiscard]] std::span<const CellValue> cells() const { return m_cells; }
    [[nodiscard]] const std::string& modulesText() const { return m_modules; }
    [[nodiscard]] const std::string& channelsText() const { return m_channels; }

private:
    std::string m_modules;
    std::string m_channels;
    std::array<CellValue, 7> m_cells;
};

} // namespace instrumentindex
