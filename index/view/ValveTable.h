#pragma once

#include "IndexValves.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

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

// A cell's text (UTF-8) as the table shows it.
[[nodiscard]] std::string cellText(const IndexValves& valves, std::size_t valve, Column column);

} // namespace indexview::ValveTable
