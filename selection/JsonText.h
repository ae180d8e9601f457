#pragma once

#include <string>
#include <string_view>

namespace selection {

// Appends text to `out` as a JSON string: the quote, the backslash and the control characters
// below U+0020 escaped (\n, \r and \t by their short forms, the rest as \u00XX); every other
// byte, UTF-8 beyond ASCII included, as it is. The command line's JSON rows and the browser
// page's answers both write their strings with it.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace selection
