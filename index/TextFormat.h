#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How the outputs write numbers and table columns.
namespace instrumentindex {

// A number as the window writes it: at most 15 significant digits, no trailing zeros.
[[nodiscard]] std::string formatNumber(double value);
// A computed figure, to one decimal, without a trailing ".0".
[[nodiscard]] std::string formatFigure(double value);

// A size as messages say it: "2 KiB", "1 MiB", "4 GiB" when it is a whole number of the unit,
// or its bytes ("1500 bytes"), which a limit's message must give exactly.
[[nodiscard]] std::string sizeText(std::uint64_t bytes);

// A table column: the text padded with blanks to `width` characters (not bytes: cells may
// hold "Ω" or a tag beyond ASCII), and at least one blank after it.
[[nodiscard]] std::string padded(std::string text, std::size_t width);

} // namespace instrumentindex
