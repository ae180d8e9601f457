#pragma once

#include "BatchOutput.h"
#include "SheetLayout.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// The results as a sheet, whichever writer writes it: its name, its columns (those of the CSV
// output) and which cells are numbers (the line) and which texts (the rest).
namespace instrumentindex {

constexpr std::string_view ResultsSheetName = "Results";

// The header: line, tag, outcome, message, configurations, and with `explain` explanation.
[[nodiscard]] std::span<const std::string_view> resultsHeader(bool explain);

// One valve's cells; the texts it makes are held here, so it is kept while its cells are used.
class ResultsRow {
public:
    ResultsRow(const ValveRow& row, bool explain);
    ResultsRow(const ResultsRow&) = delete;
    ResultsRow& operator=(const ResultsRow&) = delete;
    [[nodiscard]] std::span<const CellValue> cells() const;

private:
    std::string m_configurations;
    std::string m_explanation;
    std::array<CellValue, 6> m_cells;
    std::size_t m_count;
};

} // namespace instrumentindex
