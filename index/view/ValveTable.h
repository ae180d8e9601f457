#pragma once

#include "IndexValves.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The judged valves of an index as a table shows them, wherever it is shown (the desktop's
// window, the browser page): its columns, its filters by verdict, the tag search and each
// cell's text.
namespace indexview::ValveTable {

enum Column { LineColumn, TagColumn, OutcomeColumn, MessageColumn, ConfigurationsColumn };
constexpr std::size_t ColumnCount = 5;
constexpr std::array<std::string_view, ColumnCount> ColumnCaptions = {
    "Line", "Tag", "Outcome", "Message", "Suitable configurations"};

enum class Filter { All, Suitable, NoneFound, Errors };
constexpr std::size_t FilterCount = 4;
// In the order of Filter.
constexpr std::array<std::string_view, FilterCount> FilterCaptions = {"All", "Suitable",
                                                                      "None found", "Errors"};

// What a tag search looks for: the text typed, its ASCII letters in lower case (the search
// ignores their case, and only theirs).
[[nodiscard]] std::string searchKey(std::string_view typed);

// True when the valve is shown under `filter` and its tag holds `key` (from searchKey; empty
// holds everywhere).
[[nodiscard]] bool shows(const IndexValves& valves, std::size_t valve, Filter filter,
                         std::string_view key);

// The order a table shows its valves in: by one column, up or down. Texts sort by their bytes,
// the configurations by their names, lines (and equal keys, whichever way) in the index's order.
struct SortOrder {
    Column column = LineColumn;
    bool descending = false;
    bool operator==(const SortOrder&) const = default;
};

// Puts `shown` (valves) in `order`, of which its first `sortedPart` are in that order already
// (valves read since then come in at the end and move to their places).
void sortValves(const IndexValves& valves, std::vector<std::uint32_t>& shown, SortOrder order,
                std::size_t sortedPart = 0);

// A cell's text (UTF-8) as the table shows it.
[[nodiscard]] std::string cellText(const IndexValves& valves, std::size_t valve, Column column);

} // namespace indexview::ValveTable
