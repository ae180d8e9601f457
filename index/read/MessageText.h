#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What messages say of the input, on every road: the texts they quote and the sizes they name.
namespace instrumentindex {

// What a message quotes of a text from the input (a value, a header's names, a cell): at
// most `characters` characters, then "…" where it goes on; control characters shown by their
// pictures (U+2400 to U+2421: "␛" for ESC), a C1 control or a byte that is not UTF-8 as
// U+FFFD. So that a value of pages, or a file that is no index, is said in a line, and a
// message never passes a cell's limit nor moves a terminal's cursor.
inline constexpr std::size_t ExcerptCharacters = 80;
[[nodiscard]] std::string excerpt(std::string_view text,
                                  std::size_t characters = ExcerptCharacters);

// A size as messages say it: "2 KiB", "1 MiB", "4 GiB" when it is a whole number of the unit,
// or its bytes ("1500 bytes"), which a limit's message must give exactly.
[[nodiscard]] std::string sizeText(std::uint64_t bytes);

} // namespace instrumentindex
