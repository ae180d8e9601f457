#pragma once

#include <cstddef>
#include <string>

// How the outputs write numbers and table columns.
namespace instrumentindex {

// A number as the window writes it: at most 15 significant digits, no trailing zeros.
[[nodiscard]] std::string formatNumber(double value);
// A computed figure, to one decimal, without a trailing ".0".
[[nodiscard]] std::string formatFigure(double value);

// A table column: the text padded with blanks to `width` characters (not bytes: cells may
// hold "Ω" or a tag beyond ASCII), and at least one blank after it.
[[nodiscard]] std::string padded(std::string text, std::size_t width);

} // namespace instrumentindex
