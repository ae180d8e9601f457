#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The cabinet plan's own words, in the index window and in the browser page alike. Plain C++,
// so that both faces say the same. An "&" marks the letter of a keyboard mnemonic.
namespace indexwindow {

inline constexpr std::string_view PlanCaption = "Plan &modules\u2026";
inline constexpr std::string_view PlanWindowTitle = "Cabinet Plan";
inline constexpr std::string_view BillLabel = "Bill of materials";
inline constexpr std::string_view BillTableName = "Bill of materials";
inline constexpr std::string_view PlanValvesLabel = "Valves on their modules and channels";
inline constexpr std::string_view PlanValvesTableName = "Valves on their modules and channels";
inline constexpr std::string_view PlanExportProgressName = "Writing the plan";
inline constexpr std::string_view CancelPlanExportName = "Cancel writing the plan";

// The summary: "12 modules of 2 models for 30 of 34 valves; 5 spare channels." and, where the
// index gives no gas groups, that they were not checked. `number` writes a count as the face
// writes counts (with the locale's group separators).
template <typename Number>
std::string planSummary(std::uint64_t modules, std::uint64_t models, std::uint64_t planned,
                        std::uint64_t valves, std::uint64_t spareChannels, bool gasGroupsChecked,
                        Number number)
{
    std::string text;
    if (planned == 0)
        text = "No valve can be planned: none of them is suitable.";
    else
        text = number(modules) + (modules == 1 ? " module of " : " modules of ") + number(models) +
               (models == 1 ? " model for " : " models for ") + number(planned) + " of " +
               number(valves) + (valves == 1 ? " valve; " : " valves; ") + number(spareChannels) +
               (spareChannels == 1 ? " spare channel." : " spare channels.");
    if (!gasGroupsChecked)
        text += " Gas groups were not checked: the index has no gas-group column.";
    return text;
}

// "The plan could not be exported to PATH: WHY".
inline constexpr std::string_view PlanExportFailed = "The plan could not be exported to ";

// The exports' save dialogs, and the name offered after the index's own ("plant-plan.csv").
struct PlanExportTexts {
    std::string_view title;
    std::string_view filter;
    std::string_view suffix;
};
inline constexpr PlanExportTexts PlanCsvExport = {"Export Plan as CSV", "CSV files (*.csv)",
                                                  "-plan.csv"};
inline constexpr PlanExportTexts PlanXlsxExport = {"Export Plan as Workbook",
                                                   "Excel workbooks (*.xlsx)", "-plan.xlsx"};
inline constexpr PlanExportTexts PlanPdfExport = {"Save Plan as PDF", "PDF documents (*.pdf)",
                                                  "-plan.pdf"};

} // namespace indexwindow
