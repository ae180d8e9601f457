#pragma once

#include "PageTexts.h"
#include "SearchExplanation.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The explanation of a search in the words the window and the browser page show: the
// headline, the table of configurations and the one line of a result row's tooltip.
namespace selection {

// What the engineer asked for.
enum class Request { None, Search, ListAll };

// A configuration as the model code and its outputs joined: "KV506C/2".
[[nodiscard]] std::string ConfigurationName(std::size_t row);

// One or two sentences: what the search said, or what "list all" shows.
[[nodiscard]] std::string ExplanationHeadline(Request request, const SearchExplanation& explanation,
                                              NumberStyle style = {});
// The rows the search listed ("KV506C/1, KV506C/2"), or "none".
[[nodiscard]] std::string SuitableList(const SearchExplanation& explanation);

inline constexpr std::array<std::string_view, 6> ExplanationHeaders = {
    "Configuration", "Verdict", "Why", "Delivered", "Margin", "Largest cable"};
// A row of the table; every cell but the name is empty when no row could be judged.
[[nodiscard]] std::array<std::string, 6> ExplanationCells(const SearchExplanation& explanation,
                                                          std::size_t row, NumberStyle style = {});
// The row in one line: its delivered current and margin, or why it fails; empty when the
// row was not judged.
[[nodiscard]] std::string ExplanationOneLine(const SearchExplanation& explanation, std::size_t row,
                                             NumberStyle style = {});

} // namespace selection
