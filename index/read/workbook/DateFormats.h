#pragma once

#include <string_view>

// Which number formats show a cell's number as a date or a time: how a workbook's dates are
// told from its numbers.
namespace instrumentindex {

// A number format's code shows a date or time: d, m, y, h or s outside quotes, brackets and
// escapes.
[[nodiscard]] bool isDateCode(std::string_view code);
// One of the built-in number formats that show a date or a time (14 to 22, 45 to 47).
[[nodiscard]] bool isBuiltInDate(unsigned id);

} // namespace instrumentindex
