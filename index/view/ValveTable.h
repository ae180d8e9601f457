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

// The outcome as a person reads it, in the table ("Ui too low"); the outputs that programs
// read keep the codes (instrumentindex::outcomeName).
[[nodiscard]] std::string_view outcomeWords(instrumentindex::Outcome outcome);

// The six values as read, for a table that shows them beside the others: their captions in
// the rule's order, and value `v` of a valve as the entry check leaves it ("24.5" becomes
// "24,5"), its decimal comma given as `decimalSeparator` (the locale's), or as the index holds
// it when the check refuses it or it is empty.
constexpr std::array<std::string_view, 6> ValueCaptions = {
    "Ui [V]", "Ii [mA]", "Pi [mW]", "Coil [Ohm]", "Cable [Ohm]", "Min. current [mA]"};
[[nodiscard]] std::string valueText(const IndexValves& valves, std::size_t valve, std::size_t v,
                                    std::string_view decimalSeparator = ",");

// The order a table shows its valves in: by one column, or by one of the six values, up or
// down. Texts sort by their bytes, the configurations by their names, values by the numbers the
// rule reads (those it cannot read after them, by their texts), lines (and equal keys, whichever
// way) in the index's order.
struct SortOrder {
    Column column = LineColumn;
    bool descending = false;
    int value = -1; // 0 to 5: by that value (the rule's order), whatever `column` says
    bool operator==(const SortOrder&) const = default;
};

// Puts `shown` (valves) in `order`, of which its first `sortedPart` are in that order already
// (valves read since then come in at the end and move to their places).
void sortValves(const IndexValves& valves, std::vector<std::uint32_t>& shown, SortOrder order,
                std::size_t sortedPart = 0);

// A cell's text (UTF-8) as the table shows it.
[[nodiscard]] std::string cellText(const IndexValves& valves, std::size_t valve, Column column);

} // namespace indexview::ValveTable
