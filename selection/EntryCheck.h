#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selection {

// What the entry check makes of the text of a value field that the user has just left.
struct EntryCheckResult {
    std::string text;  // the field's new text: empty becomes "0", the first "." becomes ","
    bool warn = false; // the text is not a number: warn, then replace it by "0"

    // The text the field holds once the check, and any warning, is over.
    [[nodiscard]] std::string finalText() const { return warn ? std::string("0") : text; }

    friend bool operator==(const EntryCheckResult&, const EntryCheckResult&) = default;
};

inline constexpr std::string_view EntryCheckWarning = "Please insert only numeric values.";

// Puts a typed value into the form the matching rule reads, a number with "," as decimal
// separator, and flags text that is not one. The test is a 32-bit integer probe of the text
// with its comma turned into a digit, so it lets through a few texts the rule cannot read
// (the hexadecimal forms "$1F", "0x1F"); the rule reports those when it reads them.
[[nodiscard]] EntryCheckResult CheckEntry(std::string_view text);

} // namespace selection
